// The appointment book: the day list, its drawing, the view's key loop and
// the new, edit and delete commands.
#include "scheduler/day_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/screen_setup.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"
#include "runtime/scroll_bars.h"
#include "scheduler/alarms.h"
#include "scheduler/appointment_file.h"
#include "scheduler/appointment_form.h"
#include "scheduler/calendar_view.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/views.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// The scroll position and cursor outlive a single run of the view. draw_day_list writes first and
// last_shown, the key loop moves cursor, and rebuild and settle_cursor bring the three back into
// agreement.
DayViewState day_view_state;

void reset_day_view_state() { day_view_state = DayViewState{}; }

namespace {

constexpr int16_t LIST_FIRST_ROW = 3;
constexpr int16_t TIME_COLUMN = 5;
// Two cells, columns 2 and 3: the note mark, then the alarm mark.
constexpr int16_t MARK_COLUMN = 2;
// The six characters of format_minutes fill columns 5 to 10, which leaves column 11 blank before
// the description.
constexpr int16_t TEXT_COLUMN = 12;
constexpr uint8_t NOTE_MARK = 240;
constexpr uint8_t ALARM_MARK = 14;

// The first row past the list: the pane's bottom border.
int16_t list_end_row() { return static_cast<int16_t>(tk.win_height - 1); }
// This measures the currently selected window, so the appointments pane must be selected. A height
// of 20 gives rows 3 to 18, 16 lines.
int16_t list_rows() { return static_cast<int16_t>(list_end_row() - LIST_FIRST_ROW); }

}  // namespace

// First lays out one free line per time step, then puts each appointment of the day on its line or
// adds a line for it. slots needs room for DAY_SLOT_LINES entries and one more for the end mark,
// which the returned count leaves out.
int16_t build_day_slots(int16_t month, int16_t day, int16_t year, DaySlot* slots) {
  int16_t n = 0;
  const int16_t resolution = sched_config.resolution;
  const int16_t first = sched_config.display_start, last = sched_config.display_end;
  // With a resolution of 0 or less there are no free lines, and the list holds only the day's
  // appointments.
  if (resolution > 0) {
    for (int m = first; m <= last && n < DAY_SLOT_LINES; m += resolution) slots[n++] = {static_cast<int16_t>(m), -1};
  }
  // Lines from here on are added ones, so an index worked out from the time is valid only below
  // grid.
  const int16_t grid = n;
  bool appended = false;
  for (int16_t k = 0; k < sched.appointment_count; ++k) {
    const int16_t m = get_occurrence_minutes(month, day, year, &sched.appointments[k]);
    if (m < 0) continue;
    if (resolution > 0 && m >= first && m <= last && (m - first) % resolution == 0) {
      const int slot = (m - first) / resolution;
      // The grid may have been cut short at DAY_SLOT_LINES, hence the range check. A second
      // appointment at the same time finds the line taken and is added below.
      if (slot < grid && slots[slot].appointment == -1) {
        slots[slot].appointment = k;
        continue;
      }
    }
    // When the list is full, further appointments are left out of the display but stay in the
    // table.
    if (n < DAY_SLOT_LINES) {
      slots[n++] = {m, k};
      appended = true;
    }
  }
  // Sorting has to wait until the last appointment is placed, because it moves the grid lines away
  // from their computed positions. Lines with equal times may end up in either order.
  if (appended)
    std::sort(slots, slots + n, [](const DaySlot& a, const DaySlot& b) { return a.minutes < b.minutes; });
  // n is at most DAY_SLOT_LINES here, so the end mark takes the one extra entry.
  slots[n] = {-1, -1};
  fill_alarm_table();
  return n;
}

void draw_day_list(int16_t month, int16_t day, int16_t year, int16_t first, const DaySlot* slots, int16_t count) {
  // Declared outside the branch so that a list built here lives until the drawing is done.
  std::unique_ptr<DaySlot[]> own;
  // Without slots the list is built afresh and the count passed in is replaced.
  if (slots == nullptr) {
    own = std::make_unique<DaySlot[]>(DAY_SLOT_ENTRIES);
    count = build_day_slots(month, day, year, own.get());
    slots = own.get();
  }
  // The caller's window is pushed here and comes back with pop_window at the end, so the list can
  // be drawn while another pane is selected.
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(main_panes.appointments);
  const auto right = static_cast<int16_t>(tk.win_width - 2);  // last cell inside the border

  clear_window_span(1, 1, right);
  const int16_t weekday = compute_weekday(month, day, year);
  // A month outside 1-12 uses entry 0 of the names, the empty text, instead of reading past the
  // array.
  const int16_t m = static_cast<int16_t>(month >= 1 && month <= 12 ? month : 0);
  print_centred(1, tk.attr_normal, "%s, %d of %s %d", weekday_names[static_cast<std::size_t>(weekday % 7)], day,
                month_names[static_cast<std::size_t>(m)], year);

  if (first < 0) first = 0;
  // last_drawn stays -1 when no line is drawn. The cursor painting and the mouse zone both rely on
  // that.
  int16_t row = LIST_FIRST_ROW, index = first, last_drawn = -1;
  for (; row < list_end_row() && index < count; ++row, ++index) {
    const DaySlot& slot = slots[index];
    print_at(row, TIME_COLUMN, tk.attr_normal, "%s", format_minutes(slot.minutes));
    // Free lines carry -1. The upper check keeps an index from an outdated list from reading past
    // the table.
    if (slot.appointment >= 0 && slot.appointment < sched.appointment_count) {
      const Appointment& a = sched.appointments[slot.appointment];
      print_at(row, MARK_COLUMN, tk.attr_normal, "%c%c", a.note_number != NO_NOTE ? NOTE_MARK : ' ',
               a.alarm_type != ALARM_TYPE_OFF ? ALARM_MARK : ' ');
      clear_window_span(row, TEXT_COLUMN, right);
      // The description is padded or cut to 30 characters; the clearing before it removes whatever
      // stood further right.
      print_at(row, TEXT_COLUMN, tk.attr_normal, "%-30.30s", a.description);
    } else {
      clear_window_span(row, MARK_COLUMN, MARK_COLUMN + 1);
      clear_window_span(row, TEXT_COLUMN, right);
    }
    last_drawn = index;
  }
  day_view_state.first = first;
  day_view_state.last_shown = last_drawn;
  // Rows below the last line are blanked, or a longer list drawn before would show through.
  for (; row < list_end_row(); ++row) {
    clear_window_span(row, MARK_COLUMN, MARK_COLUMN + 1);
    clear_window_span(row, TIME_COLUMN, TEXT_COLUMN - 2);
    clear_window_span(row, TEXT_COLUMN, right);
  }

  // The list takes mouse clicks only while the day view is active, though it can be drawn at other
  // times.
  if (sched.view == VIEW_DAY) {
    const auto zone_right = static_cast<int16_t>(tk.win_width - 3);
    // The rectangle stops short of the right border, so the scroll bar's zone from run_day_view
    // survives each redraw.
    remove_zones_in_rect(0, 0, static_cast<int16_t>(tk.win_height - 1), zone_right);
    if (last_drawn >= first)
      add_zone(LIST_FIRST_ROW, 0, static_cast<int16_t>(LIST_FIRST_ROW + last_drawn - first), zone_right, KEY_MOUSE,
               nullptr);
  }
  pop_window();
}

void redraw_current_day_list() {
  // Null slots make draw_day_list rebuild the list from the table, while the scroll position is
  // kept.
  draw_day_list(sched.current_month, sched.current_day, sched.current_year, day_view_state.first, nullptr, 0);
}

// ---- The record commands --------------------------------------------------------------

int16_t find_same_start(uint32_t seconds) {
  for (int16_t i = 0; i < sched.appointment_count; ++i) {
    if (sched.appointments[i].start == seconds) return i;
    // The search can stop early because the table is sorted by start. The commands that add or
    // change an entry therefore sort before they return.
    if (sched.appointments[i].start > seconds) break;
  }
  return -1;
}

// Gives -1 when the given date is before the day of the start, 0 on that day and 1 after it. The
// time of day plays no part.
int compare_start_with_date(int16_t month, int16_t day, int16_t year, const Appointment* appointment) {
  const LocalTime start = local_time_of(appointment->start);
  const long given = (static_cast<long>(year) * 100 + month) * 100 + day;
  const long at = (static_cast<long>(start.year) * 100 + start.month) * 100 + start.day;
  return given < at ? -1 : (given > at ? 1 : 0);
}

// Deletes the entry together with its note file and counts the change in sched.dirty. Later
// entries move down by one, so a DaySlot list built before holds wrong indexes until it is
// rebuilt.
void remove_appointment(int16_t index) {
  if (index < 0 || index >= sched.appointment_count) return;
  if (sched.appointments[index].note_number != NO_NOTE) delete_note_file(sched.appointments[index].note_number);
  for (int16_t i = index; i + 1 < sched.appointment_count; ++i) sched.appointments[i] = sched.appointments[i + 1];
  // The last entry now exists twice; its old place is cleared before the count drops.
  sched.appointments[sched.appointment_count - 1] = zero_appointment();
  --sched.appointment_count;
  ++sched.dirty;
}

namespace {

// Takes entry index out of the table without touching its note file.
void close_gap(int16_t index) {
  // Unlike remove_appointment this leaves sched.dirty alone; the calling command raises it.
  for (int16_t i = index; i + 1 < sched.appointment_count; ++i) sched.appointments[i] = sched.appointments[i + 1];
  sched.appointments[sched.appointment_count - 1] = zero_appointment();
  --sched.appointment_count;
}

// "Ok" when the record's date is not before today, or the user says Ok.
bool accept_past_date(const Appointment& record) {
  int16_t month = 0, day = 0, year = 0;
  get_today(&month, &day, &year);
  // Only days are compared, so an earlier hour of today is accepted without a question.
  if (compare_start_with_date(month, day, year, &record) <= 0) return true;
  const char* const lines[] = {"You are making an appointment on a day prior to the",
                               "current date.  Do you still want to make the appointment?", nullptr};
  const char* const buttons[] = {"Ok", "Cancel", nullptr};
  // Buttons are counted from 1, so 1 is Ok and any other answer refuses the record.
  return run_action_prompt(-1, -1, lines, buttons, 1, PAST_WARNING_TITLE) == 1;
}

// These values are the positions of the buttons in ask_same_start and must change along with their
// order.
constexpr int16_t SAME_REPLACE = 1, SAME_INSERT = 2, SAME_CANCEL = 3;

int16_t ask_same_start() {
  const char* const lines[] = {"An appointment already exists for given time!", "Please select action:", nullptr};
  const char* const buttons[] = {"Replace", "Insert", "Cancel", nullptr};
  const int16_t answer = run_action_prompt(-1, -1, lines, buttons, SAME_CANCEL, SAME_TIME_TITLE);
  return answer == 0 ? SAME_INSERT : answer;  // Esc inserts
}

}  // namespace

// Fills a record for the shown day, lets the user edit it in the form and stores it only after the
// checks have passed. Returns 1 when the table changed and 0 when it did not. Negative minutes
// stand for the present time.
int16_t new_appointment(int16_t minutes) {
  if (minutes < 0) {
    const DosTime now = dos_get_time();
    minutes = static_cast<int16_t>(now.hour * 60 + now.minute);
  }
  // Checked before the form opens, so a full table refuses even an entry that would replace
  // another.
  if (sched.appointment_count >= MAX_APPOINTMENTS) {
    show_error_box(APPOINTMENT_LIMIT_MESSAGE, MAX_APPOINTMENTS);
    return 0;
  }
  Appointment record = zero_appointment();
  record.note_number = NO_NOTE;
  char date[40], time[24];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", sched.current_month, sched.current_day, sched.current_year);
  // Written in 24-hour form without a suffix. parse_date_time reads that correctly in both
  // formats: 870 minutes give "14:30", and the hour 14 stands.
  std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
  // With all three equal, the record starts as a single occurrence on the shown day.
  record.start = record.stop = record.repeat_until = parse_date_time(date, time);
  const int16_t weekday = compute_weekday(sched.current_month, sched.current_day, sched.current_year);
  // The flags are indexed from Sunday, as compute_weekday counts, and only the shown day's weekday
  // is preset.
  for (int d = 0; d < WEEKDAY_FLAGS_SIZE; ++d) record.weekdays[d] = d == weekday ? 'Y' : 'N';
  record.alarm_type = ALARM_TYPE_OFF;
  record.frequency = FREQUENCY_ONCE;

  if (run_appointment_form(&record, NEW_APPOINTMENT_TITLE) != 1) return 0;
  if (!accept_past_date(record)) return 0;
  const int16_t j = find_same_start(record.start);
  bool replaced = false;
  if (j != -1) {
    const int16_t answer = ask_same_start();
    if (answer == SAME_CANCEL) return 0;
    if (answer == SAME_REPLACE) {
      sched.appointments[j] = record;
      replaced = true;
    }
  }
  // A new record goes to the end of the table, and the sort below moves it to its place.
  if (!replaced) {
    sched.appointments[sched.appointment_count] = record;
    ++sched.appointment_count;
  }
  sort_appointments();
  ++sched.dirty;
  return 1;
}

int16_t edit_appointment(int16_t index) {
  if (index < 0 || index >= sched.appointment_count) return 0;
  // The form works on a copy, so leaving it or refusing a question keeps the table as it was.
  Appointment copy = sched.appointments[index];
  if (run_appointment_form(&copy, EDIT_APPOINTMENT_TITLE) != 1) return 0;
  if (!accept_past_date(copy)) return 0;
  const int16_t j = find_same_start(copy.start);
  // Finding the entry itself only means that its start is unchanged, which is no clash.
  if (j == -1 || j == index) {
    sched.appointments[index] = copy;
  } else {
    const int16_t answer = ask_same_start();
    if (answer == SAME_CANCEL) return 0;
    if (answer == SAME_REPLACE) {
      // The edited entry goes; its note file stays with the copy.
      close_gap(index);
      // Closing the gap moved the entries behind index down by one, so j may be out of date and
      // the search is repeated.
      const int16_t target = find_same_start(copy.start);
      // If no such entry is found the copy is appended; close_gap has just freed a place for it.
      sched.appointments[target >= 0 ? target : sched.appointment_count++] = copy;
    } else {
      // Insert keeps both entries with the same start.
      sched.appointments[index] = copy;
    }
  }
  sort_appointments();
  ++sched.dirty;
  return 1;
}

int16_t delete_appointment(const DaySlot* slot) {
  // The end mark has negative minutes and a free line has appointment -1; neither can be deleted.
  if (slot == nullptr || slot->minutes < 0 || slot->appointment < 0 || slot->appointment >= sched.appointment_count)
    return 0;
  char question[96];
  std::snprintf(question, sizeof question, "Delete '%s' at %s", sched.appointments[slot->appointment].description,
                format_minutes(slot->minutes));
  if (ask_yes_no(-1, -1, DELETE_APPOINTMENT_TITLE, question, 0) != 'Y') return 0;
  // The caller must rebuild its list after a return of 1, because slot and the lines after it may
  // point to moved entries.
  remove_appointment(slot->appointment);
  return 1;
}

// ---- Options / Delete old entries ------------------------------------------------------

namespace {

KeyCode cutoff_date_hook(FormField* fields, int16_t index, const KeyCode*) {
  // Only the date field is edited here; for other fields the hook returns 0.
  return fields[index].type == FT_DATE_TEXT ? edit_date_field(fields, index) : 0;
}

}  // namespace

void delete_old_entries() {
  if (sched.appointment_count == 0) {
    show_error_box("No appointments in current scheduler file to delete!");
    return;
  }
  char date[40];
  std::snprintf(date, sizeof date, "%02d/%02d/%4d", sched.current_month, sched.current_day, sched.current_year);
  // The text lines carry their length as width, which sizes the pop-up.
  const char* const line_1 = "Please select the cutoff date for deleting old entries. All";
  const char* const line_2 = "entries which stop  before or on this date will be deleted.";
  // The empty entry at the end closes the form's field list.
  FormField form[] = {
      {2, 2, FT_TEXT, static_cast<uint16_t>(std::strlen(line_1)), line_1, nullptr},
      {3, 2, FT_TEXT, static_cast<uint16_t>(std::strlen(line_2)), line_2, nullptr},
      {5, 23, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Enter month/day/year", date},
      {},
  };
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  // Zones and window are saved first and restored in reverse order below, before any result is
  // looked at, so each way out leaves the screen state balanced.
  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t hint = show_field_hint();
  // Enter and Esc are remapped only while the pop-up runs. They are cleared right after it, or the
  // views would get the remapped keys too.
  set_hotkey(KEY_ENTER, remap_accept_cancel_key);
  set_hotkey(KEY_ESC, remap_accept_cancel_key);
  const int16_t result = run_form_popup(-1, -1, form, exit_keys, &cutoff_date_hook, nullptr, &redraw_text_field,
                                        nullptr, " Delete Old Entries ");
  if (hint > 0) close_window(hint);
  set_hotkey(KEY_ENTER, nullptr);
  set_hotkey(KEY_ESC, nullptr);
  pop_window();
  pop_zones();
  if (result != 1) return;
  // The pop-up is already closed here, so an invalid date ends the command.
  if (check_date_text(date) == 0) {
    show_error_box("Invalid date!");
    return;
  }
  char question[128];
  std::snprintf(question, sizeof question, "Do you wish to delete all appointments which end before/on %s?", date);
  if (ask_yes_no(-1, -1, " Delete Old Entries ", question, 0) != 'Y') return;

  const int16_t box = show_message_titled(-1, -1, "Deleting old appointments.... please wait!!!", " Delete Old Entries ");
  // Written without a suffix, 23:59 means the end of the day in both time formats. A cutoff of
  // 03/31/1999 takes an entry that stops at 10:00 that day and keeps one that stops at 00:00 on 1
  // April.
  const uint32_t cutoff = parse_date_time(date, "23:59");
  bool removed = false;
  // i advances only when an entry stays. After a removal the next entry has moved to i and must be
  // tested as well.
  for (int16_t i = 0; i < sched.appointment_count;) {
    if (sched.appointments[i].stop <= cutoff) {
      remove_appointment(i);
      removed = true;
    } else {
      ++i;
    }
  }
  if (box > 0) close_text_box(box);
  // The day view answers this key by rebuilding its list, whose indexes no longer match the table.
  if (removed) push_key(KEY_REFRESH);
}

// ---- The view -----------------------------------------------------------------------------

namespace {

struct DayList {
  DaySlot slots[DAY_SLOT_ENTRIES];
  int16_t count = 0;
};

void rebuild(DayList& list) {
  // Reads the shown date and the table anew, then repairs the positions. The cursor is settled
  // first because the top line is derived from it. The appointments pane must be selected, as
  // list_rows measures the current window.
  list.count = build_day_slots(sched.current_month, sched.current_day, sched.current_year, list.slots);
  DayViewState& s = day_view_state;
  if (s.cursor >= list.count) s.cursor = static_cast<int16_t>(list.count > 0 ? list.count - 1 : 0);
  if (s.cursor < 0) s.cursor = 0;
  if (s.first > s.cursor) s.first = s.cursor;
  if (s.first >= list.count) s.first = static_cast<int16_t>(list.count > 0 ? list.count - 1 : 0);
  if (s.cursor - s.first >= list_rows()) s.first = static_cast<int16_t>(s.cursor - list_rows() + 1);
}

void redraw(const DayList& list) {
  // Passing the list already built spares draw_day_list a second build.
  draw_day_list(sched.current_month, sched.current_day, sched.current_year, day_view_state.first, list.slots,
                list.count);
}

void paint_cursor_row(const DayList& list, uint8_t attr) {
  const DayViewState& s = day_view_state;
  // Nothing is painted when the cursor's line is not on the screen, for then the row would lie
  // outside the list.
  if (list.count == 0 || s.cursor < s.first || s.cursor > s.last_shown) return;
  const auto row = static_cast<int16_t>(s.cursor - s.first + LIST_FIRST_ROW);
  paint_rect_in_window(row, TEXT_COLUMN, row, static_cast<int16_t>(tk.win_width - 2), attr);
}

bool is_menu_key(KeyCode key) {
  switch (key) {
    case KEY_F2: case KEY_F10: case KEY_CTRL_L: case KEY_ALT_A: case KEY_ALT_C:
    case KEY_ALT_F: case KEY_ALT_O: case KEY_ALT_Q: case KEY_ALT_W:
      return true;
    default:
      return false;
  }
}

bool is_navigation_key(KeyCode key) {
  return key == KEY_LEFT || key == KEY_RIGHT || key == KEY_CTRL_HOME || key == 'G' || key == 'g' || key == KEY_CTRL_G;
}

// The cursor back in the list and on the screen after a movement.
void settle_cursor(DayList& list, int16_t old_cursor) {
  DayViewState& s = day_view_state;
  // Handled apart because an empty list would give std::clamp an upper limit of -1, below its
  // lower one.
  if (list.count < 2) s.cursor = 0;
  else s.cursor = std::clamp<int16_t>(s.cursor, 0, static_cast<int16_t>(list.count - 1));
  (void)old_cursor;
  // last_shown comes from the latest drawing. Past it, the list scrolls just far enough to put the
  // cursor on the bottom row; above the first line, it scrolls to put it on the top row.
  if (s.cursor > s.last_shown) {
    s.first = static_cast<int16_t>(std::max(0, s.cursor - list_rows() + 1));
    redraw(list);
  } else if (s.cursor < s.first) {
    s.first = s.cursor;
    redraw(list);
  }
}

}  // namespace

void run_day_view() {
  // Selected first, because the zone, the row count and the painting below all use the size of the
  // current window.
  select_window(main_panes.appointments);
  add_zone(1, static_cast<int16_t>(tk.win_width - 1), static_cast<int16_t>(tk.win_height - 2),
           static_cast<int16_t>(tk.win_width - 1), KEY_MOUSE, nullptr);
  auto list = std::make_unique<DayList>();
  DayViewState& s = day_view_state;
  rebuild(*list);
  // The cursor starts on the top visible line. The first rebuild has brought that line into range,
  // and the second settles the positions again with the new cursor.
  s.cursor = s.first;
  rebuild(*list);
  redraw(*list);

  // A key that switches views only sets sched.view; the loop then ends at this test.
  while (sched.view == VIEW_DAY) {
    sched.help_topic = APPOINTMENT_BOOK_HELP;
    draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, s.cursor, list->count);
    // The cursor line is reversed only while waiting for a key. It is set back before the key is
    // handled, so no highlight stays behind when the list scrolls or another view takes over.
    paint_cursor_row(*list, tk.attr_reverse);
    const KeyCode key = get_key();
    paint_cursor_row(*list, tk.attr_normal);
    const int16_t old_cursor = s.cursor;
    bool moved = false;
    const int16_t page = static_cast<int16_t>(tk.win_height - 5);
    switch (key) {
      case KEY_REFRESH:
        rebuild(*list);
        redraw(*list);
        break;
      case KEY_ENTER:
        if (s.cursor < list->count && list->slots[s.cursor].appointment >= 0) {
          if (edit_appointment(list->slots[s.cursor].appointment) == 1) {
            rebuild(*list);
            redraw(*list);
          }
        } else {
          // Enter on a free line, or in an empty list, is turned into Ins and so offers a new
          // appointment.
          push_key(KEY_INS);
        }
        break;
      case KEY_INS:
        // The line's time is the proposed start; an empty list passes -1, which new_appointment
        // takes as the present time.
        if (new_appointment(list->count > 0 ? list->slots[s.cursor].minutes : -1) == 1) {
          rebuild(*list);
          redraw(*list);
        }
        break;
      case KEY_DEL:
        if (list->count > 0 && delete_appointment(&list->slots[s.cursor]) == 1) {
          rebuild(*list);
          redraw(*list);
        }
        break;
      case KEY_UP: --s.cursor; moved = true; break;
      case KEY_DOWN: ++s.cursor; moved = true; break;
      case KEY_HOME: s.cursor = 0; moved = true; break;
      // An empty list gives -1 here, which settle_cursor brings back to 0.
      case KEY_END: s.cursor = static_cast<int16_t>(list->count - 1); moved = true; break;
      case KEY_PGUP:
        // The first Page Up goes to the top visible line, and only the next one turns the page.
        // Page Down does the same at the bottom.
        s.cursor = s.cursor == s.first ? static_cast<int16_t>(s.cursor - page) : s.first;
        moved = true;
        break;
      case KEY_PGDN:
        s.cursor = s.cursor == s.last_shown ? static_cast<int16_t>(s.cursor + page)
                                            : std::max<int16_t>(s.last_shown, 0);
        moved = true;
        break;
      case KEY_MOUSE: {
        uint16_t position = static_cast<uint16_t>(s.cursor);
        // A result of 1 means that position holds the new cursor line; otherwise the click is
        // looked up in the list.
        if (apply_scroll_click(main_panes.appointments, SCROLL_EDGE_RIGHT, &position,
                               static_cast<uint16_t>(list->count)) == 1) {
          s.cursor = static_cast<int16_t>(position);
        } else {
          const auto entry = static_cast<int16_t>(s.first + get_mouse_row_in_window() - LIST_FIRST_ROW);
          if (entry >= s.first && entry <= s.last_shown) {
            // A click on the line that already has the cursor acts as Enter; on another line it
            // only moves the cursor.
            if (entry == s.cursor) push_key(KEY_ENTER);
            else s.cursor = entry;
          }
        }
        moved = true;
        break;
      }
      case KEY_TAB: sched.view = static_cast<SchedulerView>((sched.view + 1) % 4); break;
      case KEY_SHIFT_TAB: sched.view = static_cast<SchedulerView>(sched.view - 1); break;
      case KEY_F3: sched.view = VIEW_CALENDAR; break;
      case KEY_F5: sched.view = VIEW_MEMO_PAD; break;
      case KEY_F6: sched.view = VIEW_TODO; break;
      case KEY_F7: sched.view = VIEW_WEEK; break;
      case KEY_F8: sched.view = VIEW_MONTH; break;
      case KEY_CTRL_U: sched.view = VIEW_USAGE_GRAPH; break;
      case KEY_F9: switch_task(&update_key_bar); break;
      default:
        if (is_navigation_key(key)) {
          const int16_t month = sched.current_month, day = sched.current_day, year = sched.current_year;
          navigate_calendar(key);
          // The list is rebuilt only when the date has really changed, so a cancelled move costs
          // no redraw.
          if (month != sched.current_month || day != sched.current_day || year != sched.current_year) {
            rebuild(*list);
            redraw(*list);
          }
        } else if (is_menu_key(key)) {
          run_menu_command(key);
        }
        break;
    }
    // Runs after the key is handled and before the next highlight, so the cursor is back in the
    // list and on the screen when it is painted.
    if (moved) settle_cursor(*list, old_cursor);
  }
}
