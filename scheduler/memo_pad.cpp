// The Memo Pad: the page of the current date in the memo window, its
// editing and how it is kept in the memo index and a note file.
#include "scheduler/memo_pad.h"

#include <cstdio>
#include <cstring>

#include "runtime/common_boxes.h"
#include "scheduler/appointment_file.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/memo_pad_editor.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

MemoPageState memo_page;

void reset_memo_page() { memo_page = MemoPageState{}; }

namespace {

uint32_t current_midnight() {
  char date[24];
  std::snprintf(date, sizeof date, "%02d/%02d/%4d", sched.current_month, sched.current_day, sched.current_year);
  return parse_date_time(date, "00:00");
}

std::size_t page_length() { return strnlen(sched.memo_text, MEMO_PAGE_CAPACITY); }

uint16_t page_sum() { return sum_bytes(sched.memo_text, MEMO_PAGE_CAPACITY); }

// The entry taken out of the memo index, the gap closed.
void remove_memo_entry(int16_t index) {
  if (index < 0 || index >= sched.memo_count) return;
  for (int16_t i = index; i + 1 < sched.memo_count; ++i) sched.memo_index[i] = sched.memo_index[i + 1];
  --sched.memo_count;
  sched.memo_index[sched.memo_count] = MemoIndexEntry{};
}

SchedulerView view_of_key(KeyCode key) {
  switch (key) {
    case KEY_TAB: return static_cast<SchedulerView>((VIEW_MEMO_PAD + 1) % 4);
    case KEY_SHIFT_TAB: return static_cast<SchedulerView>(VIEW_MEMO_PAD - 1);
    case KEY_CTRL_U: return VIEW_USAGE_GRAPH;
    case KEY_F3: return VIEW_CALENDAR;
    case KEY_F4: return VIEW_DAY;
    case KEY_F6: return VIEW_TODO;
    case KEY_F7: return VIEW_WEEK;
    case KEY_F8: return VIEW_MONTH;
    default: return -1;
  }
}

bool is_menu_key(KeyCode key) {
  switch (key) {
    case KEY_F2: case KEY_F10: case KEY_ALT_A: case KEY_ALT_C: case KEY_ALT_F: case KEY_ALT_O: case KEY_ALT_Q:
    case KEY_ALT_W:
      return true;
    default:
      return false;
  }
}

}  // namespace

void load_memo_page() {
  if (sched.memo_text == nullptr || main_panes.memo <= 0) return;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(main_panes.memo);
  std::memset(sched.memo_text, 0, MEMO_TEXT_SIZE);
  EditBuffer& e = memo_page.editor;
  e = EditBuffer{};
  e.text = sched.memo_text;
  e.capacity = MEMO_PAGE_CAPACITY;
  e.flags = MEMO_EDITOR_FLAGS;
  e.max_lines = MEMO_MAX_LINES;
  e.line_width = static_cast<int16_t>(tk.win_width - 1);
  e.key_callback = memo_key_callback;
  memo_page.entry = -1;
  memo_page.date = current_midnight();
  if (sched.memo_count > 0 && sched.memo_index != nullptr) {
    const uint32_t midnight = memo_page.date;
    for (int16_t i = 0; i < sched.memo_count && i < MAX_MEMOS; ++i) {
      if (sched.memo_index[i].date != midnight) continue;
      memo_page.entry = i;
      if (sched.memo_index[i].note_number != NO_NOTE) {
        char path[NOTE_PATH_SIZE];
        make_note_path(sched.memo_index[i].note_number, path);
        if (load_memo_file(path, &e) != 0) std::memset(sched.memo_text, 0, MEMO_TEXT_SIZE);
      }
      break;
    }
  }
  sched.memo_text[MEMO_PAGE_CAPACITY] = '\0';
  e.length = static_cast<uint16_t>(page_length());
  show_memo_text(&e);
  memo_page.checksum = page_sum();
  pop_window();
}

void run_memo_pad() {
  if (sched.memo_text == nullptr || main_panes.memo <= 0) {
    sched.view = VIEW_CALENDAR;
    return;
  }
  // The page shown is the current date's unless a view moved the date
  // without the calendar pane.
  if (memo_page.editor.text != sched.memo_text || memo_page.date != current_midnight()) load_memo_page();
  for (;;) {
    select_window(main_panes.memo);
    sched.help_topic = MEMO_PAD_HELP;
    run_memo_editor(&memo_page.editor);
    save_memo_page();
    const KeyCode key = memo_page.menu_key;
    if (key == 0) return;
    // A menu key: the page is kept before the command runs, as a command
    // may save the appointment file or load another one; the page is then
    // shown again from the tables as they are now.
    memo_page.menu_key = 0;
    run_menu_command(key);
    if (sched.view != VIEW_MEMO_PAD) return;
    load_memo_page();
  }
}

void save_memo_page() {
  if (sched.memo_text == nullptr || sched.memo_index == nullptr) return;
  sched.memo_text[MEMO_PAGE_CAPACITY] = '\0';
  const uint16_t sum = page_sum();
  if (sum == memo_page.checksum) return;
  memo_page.checksum = sum;
  const std::size_t length = page_length();
  memo_page.editor.length = static_cast<uint16_t>(length);
  if (memo_page.entry < 0 || memo_page.entry >= sched.memo_count) {
    memo_page.entry = -1;
    if (length <= 2) {
      ++sched.dirty;
      return;
    }
    if (sched.memo_count >= MAX_MEMOS) {
      show_error_box(MEMO_LIMIT_MESSAGE, MAX_MEMOS);
      return;
    }
    sched.memo_index[sched.memo_count] = MemoIndexEntry{memo_page.date, NO_NOTE};
    memo_page.entry = sched.memo_count++;
  }
  MemoIndexEntry& entry = sched.memo_index[memo_page.entry];
  if (length > 2) {
    if (entry.note_number == NO_NOTE) entry.note_number = find_free_note_number();
    if (entry.note_number == NO_NOTE) {
      // No note file name is free: an entry without a file would stand for
      // an empty page, so the page is not kept.
      remove_memo_entry(memo_page.entry);
      memo_page.entry = -1;
    } else {
      char path[NOTE_PATH_SIZE];
      make_note_path(entry.note_number, path);
      save_memo_file(path, &memo_page.editor);
    }
  } else {
    if (entry.note_number != NO_NOTE) delete_note_file(entry.note_number);
    remove_memo_entry(memo_page.entry);
    memo_page.entry = -1;
  }
  ++sched.dirty;
}

KeyCode memo_key_callback(EditBuffer* buffer, KeyCode key, int16_t* row, int16_t* column) {
  (void)buffer;
  (void)row;
  (void)column;
  if (key == 0) return 0;
  sched.help_topic = MEMO_PAD_HELP;
  if (key == KEY_ALT_H) return KEY_F1;
  if (const SchedulerView view = view_of_key(key); view >= 0) {
    sched.view = view;
  } else if (key == KEY_F9) {
    switch_task(&update_key_bar);
  } else if (is_menu_key(key)) {
    memo_page.menu_key = key;  // run by run_memo_pad once the page is kept
    return KEY_F3;
  } else {
    return key;
  }
  return sched.view == VIEW_MEMO_PAD ? 0 : KEY_F3;
}
