// The idle hook the toolkit's key reader calls while no key is waiting: it
// acts on an alarm the kernel has marked as due, picks up a finished task
// switch, hands out the keys the program has queued for itself (the
// KeyQueue) and keeps the date and time on the screen. Also the date and
// time texts of the kernel's date and time formats.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

// Where and how the clock is drawn. A row of -1: that text is not drawn.
struct ClockLayout {
  int16_t date_row = -1, date_col = 0;
  int16_t time_row = -1, time_col = 0;
  uint8_t date_attr = 0x07, time_attr = 0x07;
  int16_t clock_switch = 0;  // 1 = draw the clock, anything else = do not
};

// Keys the program feeds to itself, filled from the front and ended by the
// first 0 word. At most 99 keys, so the last word always stays 0.
constexpr int KEY_QUEUE_WORDS = 100;
constexpr int KEY_QUEUE_CAPACITY = KEY_QUEUE_WORDS - 1;
using KeyQueue = std::array<KeyCode, KEY_QUEUE_WORDS>;

// The default actions: nothing for an alarm, a fresh look-up of the return
// task after a suspension, the format_now text at the time's place.
void no_alarm_action();
void refresh_return_task();
void draw_time_text();

// What differs between the applets' idle hooks; each applet puts its own
// routines in at start-up.
struct IdleActions {
  void (*handle_alarm)() = no_alarm_action;               // the fired alarm index is 0 or more
  void (*refresh_after_suspend)() = refresh_return_task;  // a task switch has finished
  void (*draw_time)() = draw_time_text;                   // the time, when its row is not -1
  void (*draw_before_clock)() = nullptr;                  // an applet's own text, drawn with the clock
};

struct IdleState {
  ClockLayout clock{};
  KeyQueue key_queue{};
  IdleActions actions{};
  // Raised by the task-switcher callout at each query suspend; read and
  // cleared by the idle hook.
  volatile int16_t suspend_count = 0;
  // Raised and lowered around the critical-error box; the clock holds still
  // while it is not 0.
  volatile int16_t in_error_count = 0;
  // Keys handed out from the KeyQueue so far (wraps); lets a routine that
  // queued a key recognise it when it comes back out.
  uint16_t keys_served = 0;
};
extern IdleState idle;
void reset_idle_state();

// Stores the layout (date format 3 sets the date row to -1, time format 4
// the time row), puts run_idle_hook into the toolkit's idle-hook slot and
// switches the clock on.
void install_idle_hook(int16_t date_row, int16_t date_col, int16_t time_row, int16_t time_col, uint8_t date_attr,
                       uint8_t time_attr);
void remove_idle_hook();
// Stores the clock switch; returns the previous one.
int16_t set_clock_enabled(int16_t flag);

// In this order: the fired alarm, the suspend count, the first queued key
// (returned), and only when no key was handed out the applet's own text
// and the date and time.
KeyCode run_idle_hook();

// Stores the key in the first 0 word of the KeyQueue and returns it; a full
// queue drops the key (and still returns it).
KeyCode push_key(KeyCode key);
// The number keys_served will have when a key pushed now comes out.
uint16_t next_push_serial();
// push_key of every character of the text, as unsigned byte values.
void push_keys(const char* text);

// Out buffers: DATE_TEXT_SIZE and TIME_TEXT_SIZE bytes hold every text.
constexpr int DATE_TEXT_SIZE = 24;
constexpr int TIME_TEXT_SIZE = 16;
extern const std::array<const char*, 12> short_month_names;  // "Jan" .. "Dec"

// Date formats: 1 "5 Jan 1992", 2 "1992 Jan 5", any other "Jan 5, 1992".
// Out-of-range parts fall back to January, day 1 and 1980.
char* format_date(char* out, int16_t date_format, int16_t month, int16_t day, int16_t year);
// Time formats: 1 "01:05 pm", 2 "13:05:09", 3 "13:05", any other
// "01:05:09 pm". Out-of-range parts become 0; hour 0 shows as 00.
char* format_time(char* out, int16_t time_format, int16_t hour, int16_t minute, int16_t second);
// The DOS date / time in the kernel's date / time format.
char* format_today(char* out);
char* format_now(char* out);
