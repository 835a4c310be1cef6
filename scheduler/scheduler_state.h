// The scheduler's globals, alive for the whole run and shared by its views,
// its dialogs and the schedule printing. One object; tests reset it.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "scheduler/appointment_records.h"
#include "toolkit/key_codes.h"

// The view that the view loop runs next.
using SchedulerView = int16_t;
constexpr SchedulerView VIEW_CALENDAR = 0;
constexpr SchedulerView VIEW_DAY = 1;
constexpr SchedulerView VIEW_MEMO_PAD = 2;
constexpr SchedulerView VIEW_TODO = 3;
constexpr SchedulerView VIEW_WEEK = 4;
constexpr SchedulerView VIEW_MONTH = 5;
constexpr SchedulerView VIEW_USAGE_GRAPH = 6;
constexpr SchedulerView VIEW_REBUILD = 254;
constexpr SchedulerView VIEW_QUIT = 255;

// Pushed into the KeyQueue by a routine that changed what the current view
// shows: the view's key loop rebuilds and redraws.
constexpr KeyCode KEY_REFRESH = 1;

constexpr int16_t EXIT_OK = 0;
constexpr int16_t EXIT_FATAL = 255;

constexpr int MEMO_TEXT_SIZE = 4097;  // 4096 characters and the NUL
constexpr int SCHEDULER_PATH_SIZE = 80;

struct SchedulerState {
  Appointment* appointments = nullptr;  // MAX_APPOINTMENTS, zero-filled at start-up
  int16_t appointment_count = 0;
  MemoIndexEntry* memo_index = nullptr;  // MAX_MEMOS
  int16_t memo_count = 0;
  TodoItem* todo_items = nullptr;  // MAX_TODO_ITEMS
  int16_t todo_count = 0;
  char* memo_text = nullptr;  // MEMO_TEXT_SIZE bytes: the Memo Pad page shown
  int16_t dirty = 0;          // changes not yet in the appointment file
  SchedulerView view = VIEW_CALENDAR;
  int16_t current_month = 0, current_day = 0, current_year = 0;
  char file_path[SCHEDULER_PATH_SIZE] = {};
  // The open file: its hold against other schedulers (0: none), and
  // whether it is read-only (its changes are then never written).
  int file_hold = 0;
  bool file_read_only = false;
  char printer_db_path[SCHEDULER_PATH_SIZE] = {};
  int16_t print_width = 80;
  int16_t break_flag = 0;  // set by the Ctrl-Break trap
  // The INT 2Fh vector found at start-up. The stand-in's vectors may be
  // empty, so whether it was saved is kept beside it.
  InterruptHandler old_task_switch_vector = nullptr;
  bool task_switch_hooked = false;
  const char* help_file = nullptr;
  const char* help_topic = nullptr;
};

extern SchedulerState sched;
// Back to the values at load; frees nothing (tests start from a fresh machine).
void reset_scheduler_state();

// The whole scheduler layer as at load: this block, the settings, the main
// screen's panes and the views' pages. One call per layer, beside
// reset_toolkit and reset_runtime. A scheduler module whose state outlives
// a program run adds its reset here, not to the tests' fixtures.
void reset_scheduler();
