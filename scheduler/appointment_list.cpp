// The list of all appointments: one line per appointment with its date,
// times, description, alarm type and note flag.
#include "scheduler/appointment_list.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "runtime/idle_hook.h"
#include "scheduler/dates.h"
#include "scheduler/day_view.h"
#include "scheduler/list_popup.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Runs a key loop over a pop-up table of sched.appointments, with the single ListPopup shown
// holding the window handle, the visible index range, the count and the cursor. Each pass paints
// the cursor bar, waits for a key and then changes the table, moves the cursor or ends the loop.
// The table itself belongs to sched, so the list draws from it directly and must bring its own
// count and cursor back in line after each change. On the way out, sched.dirty is compared with
// its value on entry to decide whether the view underneath must redraw.
constexpr int16_t ENTRY_COLUMN = 2;
constexpr std::array<const char*, 4> ALARM_TYPE_NAMES = {"Off", "Program", "Sound only", "Message"};

// The open list (one at a time).
ListPopup shown;

const char* alarm_type_name(int16_t type) {
  // A type outside 0 to 3 gives an empty string, so the row prints with a blank column instead of
  // indexing past the table.
  return type >= 0 && type < static_cast<int16_t>(ALARM_TYPE_NAMES.size())
             ? ALARM_TYPE_NAMES[static_cast<std::size_t>(type)]
             : "";
}

void print_entry(int16_t row, const Appointment& a) {
  const LocalTime day = local_time_of(a.start);
  // The date with the year in two digits ("mm/dd/yy").
  char date[24];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
  char start[TIME_TEXT_BYTES], stop[TIME_TEXT_BYTES];
  format_date_time(a.start, nullptr, start);
  format_date_time(a.stop, nullptr, stop);
  // The precision in %-30.30s cuts as well as pads, so a long description cannot push the later
  // columns out of line.
  print_at(row, ENTRY_COLUMN, tk.attr_normal, "%s %6s %6s %-30.30s %-13s %-3s", date, start, stop, a.description,
           alarm_type_name(a.alarm_type), a.note_number != NO_NOTE ? "Yes" : "No");
}

// The cursor's appointment as a day-list line: its start minutes and index.
DaySlot cursor_slot() {
  // Needs at least one appointment, which the delete key checks first. A start at 14:30 gives 14 *
  // 60 + 30 = 870.
  const LocalTime start = local_time_of(sched.appointments[shown.cursor].start);
  return DaySlot{static_cast<int16_t>(start.hour * 60 + start.minute), shown.cursor};
}

}  // namespace

void draw_appointment_list(int16_t first) {
  shown.count = sched.appointment_count;
  // With no entries the upper bound is max(-1, 0) = 0, which keeps the clamp's bounds in order.
  shown.first = std::clamp<int16_t>(first, 0, static_cast<int16_t>(std::max(shown.count - 1, 0)));
  begin_list_popup_rows(shown);
  const int16_t bottom = list_popup_last_row();
  const auto right = static_cast<int16_t>(tk.win_width - 2);
  if (shown.count == 0) {
    for (int16_t row = LIST_POPUP_FIRST_ROW; row <= static_cast<int16_t>(tk.win_height - 2); ++row)
      clear_window_span(row, 1, right);
    print_centred(static_cast<int16_t>(tk.win_height / 2), tk.attr_normal, "%s", APPOINTMENT_LIST_EMPTY);
    return;
  }
  // All rows are blanked first, so a list that has become shorter leaves no old lines below its
  // end.
  for (int16_t row = LIST_POPUP_FIRST_ROW; row <= bottom; ++row) clear_window_span(row, 1, right);
  int16_t row = LIST_POPUP_FIRST_ROW;
  for (int16_t i = shown.first; i < shown.count && row <= bottom; ++i, ++row) {
    print_entry(row, sched.appointments[i]);
    shown.last = i;
  }
  end_list_popup_rows(shown);
}

void run_appointment_list() {
  const int16_t dirty = sched.dirty;
  shown = ListPopup{};
  open_list_popup(shown, 1, static_cast<int16_t>(tk.last_col - 2), APPOINTMENT_LIST_TITLE, APPOINTMENT_LIST_HEADER);
  if (shown.handle > 0 && sched.appointments != nullptr) {
    draw_appointment_list(0);
    shown.cursor = 0;
    bool open = true;
    while (open) {
      sched.help_topic = "List All Appointments";
      select_window(shown.handle);
      paint_list_popup_cursor(shown, true);
      const KeyCode key = get_key();
      select_window(shown.handle);
      bool changed = false;
      // -1 means no scrolling, since 0 is a valid first entry.
      int16_t scroll_to = -1;
      const int16_t old_cursor = shown.cursor;
      switch (key) {
        case KEY_ENTER:
        case KEY_F7:
          if (sched.appointment_count > 0) changed = edit_appointment(shown.cursor) != 0;
          break;
        case KEY_INS:
        case KEY_F3: changed = new_appointment(-1) != 0; break;
        case KEY_DEL:
        case KEY_F4:
          if (sched.appointment_count > 0) {
            // The slot is built before the deletion, because it reads the start time from the
            // record about to go.
            const DaySlot slot = cursor_slot();
            if (delete_appointment(&slot) != 0) {
              changed = true;
              // Uses the count after the deletion: with 4 entries left, a cursor at 4 moves to 3,
              // and with none left it becomes 0.
              const auto last = static_cast<int16_t>(std::max(sched.appointment_count - 1, 0));
              shown.cursor = std::min(shown.cursor, last);
              shown.first = std::min(shown.first, shown.cursor);
            }
          }
          break;
        case KEY_ESC:
        case KEY_F10:
        case KEY_F9: open = false; break;
        default:
          if (move_list_popup_cursor(shown, key, &scroll_to) == 0) {
            flush_keys_beep();
            continue;  // nothing is redrawn
          }
          break;
      }
      select_window(shown.handle);
      if (changed) {
        draw_appointment_list(shown.first);
        shown.cursor = std::min<int16_t>(shown.cursor, static_cast<int16_t>(std::max(shown.count - 1, 0)));
      } else if (scroll_to >= 0) {
        draw_appointment_list(scroll_to);
      } else if (shown.cursor != old_cursor) {
        // Works on a copy so that shown keeps the new cursor, whose bar is painted at the top of
        // the next pass.
        ListPopup old = shown;  // the old row painted back
        old.cursor = old_cursor;
        paint_list_popup_cursor(old, false);
      }
    }
  }
  close_list_popup(shown);
  // The key is queued, so the view redraws when it next reads the keyboard.
  if (sched.dirty != dirty) push_key(KEY_REFRESH);
  update_key_bar();
}
