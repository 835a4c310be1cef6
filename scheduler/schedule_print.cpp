// Schedule printing: the dialog, the job around the day pages, the pages
// and the PrintLine operations.
#include "scheduler/schedule_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "printing/driver_messages.h"
#include "printing/fonts.h"
#include "printing/page_layout.h"
#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "scheduler/dates.h"
#include "scheduler/day_view.h"
#include "scheduler/print_driver_load.h"
#include "scheduler/printer_setup.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/todo_view.h"
#include "scheduler/views.h"
#include "toolkit/dialogs.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int FORMAT_BUFFER_SIZE = 82;  // at most 81 characters
constexpr int DATE_FIELD_SIZE = 20;
constexpr int TODO_COLUMN = 0;
// The To-Do box is 35 cells wide (0 to 34), so cell 35 stays blank between the boxes; the
// Appointments box takes 42 cells, 36 to 77.
constexpr int APPOINTMENTS_COLUMN = 36;
constexpr int CALENDAR_WEEKDAY_LINE = 1;
constexpr int CALENDAR_FIRST_WEEK_LINE = 2;
constexpr int TODO_TOP_LINE = 9;
// Must not be 0, because the job routine in print_schedule takes 0 as the first entry and would
// start printing.
constexpr uint16_t BREAK_UNWIND = 1;

// The position is saved as print_quality, and load_print_fonts asks for LETTER_QUALITY when it is
// 1.
const char* const QUALITY_CHOICES[] = {"Draft", "Letter", nullptr};

// The box texts, in code page 437.
constexpr const char TODO_TOP[] =
    "\xda\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4  To-Do  \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf";
// The widths must add up to those of the borders: 1 + 2 + 1 + 30 + 1 = 35. The format pads a
// description to 30 characters but does not cut a longer one.
constexpr const char TODO_ROW[] = "\xb3%c%c\xb3%-30s\xb3";
constexpr const char TODO_BOTTOM[] =
    "\xc0\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"
    "\xc4\xc4\xc4\xc4\xc4\xc4\xd9";
constexpr const char APPOINTMENTS_TOP[] =
    "\xda\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xc4\xc2\xc4\xc4  Appointments  \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"
    "\xc4\xbf";
constexpr const char APPOINTMENTS_ROW[] = "\xb3%c%c\xb3%-6s\xb3%-30s\xb3";
constexpr const char APPOINTMENTS_BOTTOM[] =
    "\xc0\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"
    "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9";

struct Marks {
  char note, alarm, done, overdue;
};
// For printers whose font lacks the codes from 160 up; print_day_page picks the set from
// print_setup.symbol_set_flag.
constexpr Marks PLAIN_MARKS{'N', 'A', 'x', '!'};
constexpr Marks SYMBOL_MARKS{'\xf0', '\xed', '\xfb', '!'};

// The date the header prints.
struct HeaderDate {
  int16_t month = 1, day = 1, year = 1980;
};
// The header hook takes no arguments, so print_day_page leaves the date here for
// print_page_header.
HeaderDate header_date;

// A day's lists (kept here: too large for the stack of a small program).
DaySlot day_slots[DAY_SLOT_ENTRIES];
TodoItem* day_todos[TODO_DAY_LIST_SIZE];

// Formats into a buffer of 82 bytes and places each character as a cell
// from the column on; cells past the line's width are dropped.
void place_text(PrintLine& line, int column, uint8_t slot, const char* text) {
  for (int i = 0; text[i]; ++i) {
    const int cell = column + i;
    // Skipping a cell instead of stopping lets a text that starts left of column 0 still show its
    // tail.
    if (cell < 0 || cell >= PRINT_LINE_CELLS) continue;
    // A cell is two bytes, the font slot and then the character: cell 5 lies in bytes 10 and 11.
    line.bytes[static_cast<std::size_t>(2 * cell)] = slot;
    line.bytes[static_cast<std::size_t>(2 * cell + 1)] = static_cast<uint8_t>(text[i]);
  }
}

void format_text(char* out, const char* format, va_list args) {
  std::vsnprintf(out, FORMAT_BUFFER_SIZE, format, args);
}

uint8_t dialog_attr() {
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  return attr;
}

// The day numbers of one calendar line, from the weekday of the next day
// number up to Saturday.
void put_calendar_week(PrintLine& line, int16_t& next_day, int16_t from_weekday, int16_t days, int16_t today) {
  // next_day is the caller's counter and carries on from line to line. In a month that begins on
  // weekday 3, the first line puts 1 to 4 at columns 15, 19, 23 and 27, and the next call starts
  // with 5 at weekday 0. Nothing is placed after the month's last day.
  for (int weekday = from_weekday; weekday < 7 && next_day <= days; ++weekday, ++next_day)
    put_line_text(line, 4 * weekday + 3, next_day == today ? HIGHLIGHT_SLOT : TEXT_SLOT, "%2d", next_day);
}

}  // namespace

// ---------------------------------------------------------------- PrintLine

void clear_print_line(PrintLine& line, int count, uint8_t slot) {
  // A line has to be cleared before text is put on it: this sets the cells and the end mark, which
  // the put routines never move. Text placed beyond the end mark would not print.
  if (count > PRINT_LINE_CELLS) count = PRINT_LINE_CELLS;
  int cell = 0;
  for (; cell < count; ++cell) {
    line.bytes[static_cast<std::size_t>(2 * cell)] = slot;
    line.bytes[static_cast<std::size_t>(2 * cell + 1)] = ' ';
  }
  // The mark stands where a slot number would, so no font slot may have this value. The array
  // needs room for one cell beyond PRINT_LINE_CELLS.
  line.bytes[static_cast<std::size_t>(2 * cell)] = PRINT_LINE_END;
  line.bytes[static_cast<std::size_t>(2 * cell + 1)] = 0;
}

void put_line_text(PrintLine& line, int column, uint8_t slot, const char* format, ...) {
  char text[FORMAT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  format_text(text, format, args);
  va_end(args);
  place_text(line, column, slot, text);
}

void put_line_left(PrintLine& line, uint8_t slot, const char* format, ...) {
  char text[FORMAT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  format_text(text, format, args);
  va_end(args);
  place_text(line, 0, slot, text);
}

void put_line_right(PrintLine& line, int column, uint8_t slot, const char* format, ...) {
  char text[FORMAT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  format_text(text, format, args);
  va_end(args);
  // column is the first cell after the text: 5 characters with column 80 fill cells 75 to 79. A
  // text too long to start at 0 or later is left out whole, not cut.
  const int start = column - static_cast<int>(std::strlen(text));
  if (start >= 0) place_text(line, start, slot, text);
}

void put_line_centred(PrintLine& line, int width, uint8_t slot, const char* format, ...) {
  char text[FORMAT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  format_text(text, format, args);
  va_end(args);
  // "Wednesday" in a width of 80 leaves 71 cells, so it starts at 35; the odd cell goes to the
  // right. A text wider than the width is left out.
  const int room = width - static_cast<int>(std::strlen(text));
  if (room >= 0) place_text(line, room / 2, slot, text);
}

void print_line(const PrintLine& line) {
  // Paired with pop_font below, so that the slots selected for single cells do not change the
  // caller's font.
  push_font();
  page.x = page.layout.left_margin;
  // No slot byte equals -1, so the first cell always selects its font; after that a font is
  // selected only where the slot changes.
  int previous = -1;
  for (std::size_t i = 0; i + 1 < line.bytes.size() && line.bytes[i] != PRINT_LINE_END; i += 2) {
    if (line.bytes[i] != previous) {
      previous = line.bytes[i];
      select_font_slot(line.bytes[i]);
    }
    print_char(line.bytes[i + 1]);
  }
  pop_font();
  print_string("\n");
}

// ---------------------------------------------------------------- pages

void print_page_header() {
  PrintLine line;
  // The month number is used directly as the index, so January is entry 1 and header_date must
  // hold a valid month.
  const char* month = month_names[static_cast<std::size_t>(header_date.month)];
  const int16_t weekday = compute_weekday(header_date.month, header_date.day, header_date.year);
  clear_print_line(line, PRINT_LINE_CELLS, TEXT_SLOT);
  put_line_left(line, TEXT_SLOT, "%s %d, %d", month, header_date.day, header_date.year);
  put_line_centred(line, PRINT_LINE_CELLS, HIGHLIGHT_SLOT, "%s", weekday_names[static_cast<std::size_t>(weekday)]);
  put_line_right(line, PRINT_LINE_CELLS, TEXT_SLOT, "%s %d, %d", month, header_date.day, header_date.year);
  print_line(line);
}

void print_day_page(uint32_t day) {
  const Marks& marks = print_setup.symbol_set_flag ? SYMBOL_MARKS : PLAIN_MARKS;
  // Drops a break left from before this day; the test at each body line then sees only a new one.
  sched.break_flag = 0;

  char date[DATE_TEXT_BYTES] = {};
  format_date_time(day, date, nullptr);
  // The text is read by position as MM/DD/YYYY, and atoi stops at the slash: "07/04/1995" gives 7,
  // 4 and 1995.
  const auto month = static_cast<int16_t>(std::atoi(date));
  const auto today = static_cast<int16_t>(std::atoi(date + 3));
  const auto year = static_cast<int16_t>(std::atoi(date + 6));
  const int16_t first_weekday = compute_weekday(month, 1, year);
  const int16_t days = get_days_in_month(month, year);
  const int16_t slot_count = build_day_slots(month, today, year, day_slots);
  const int16_t todo_count = build_todo_day_list(month, today, year, day_todos);
  // Set before the first line goes out, since print_page_header reads it when a page starts.
  header_date = HeaderDate{month, today, year};

  select_font_slot(TEXT_SLOT);
  int16_t slot_index = 0, todo_index = 0, page_number = 1;
  PrintLine line;
  // The body runs before the test, so a day with no slots and no to-dos still prints one page.
  // Further pages follow until both lists are used up.
  do {
    // Reset for each page, so the whole calendar is repeated on every page of the day.
    int16_t next_day = 1;
    bool first_week = true;
    for (int16_t body = 0; body < print_setup.body_lines; ++body) {
      close_printer_message();
      // Control leaves the page here and comes back in the job routine of print_schedule, which
      // aborts the job.
      if (sched.break_flag == 1) unwind_job_context(job_context, BREAK_UNWIND);
      clear_print_line(line, PRINT_LINE_CELLS, TEXT_SLOT);

      // The small calendar.
      if (body == CALENDAR_WEEKDAY_LINE) {
        for (int weekday = 0; weekday < 7; ++weekday)
          put_line_text(line, 4 * weekday + 2, TEXT_SLOT, "%.3s", weekday_names[static_cast<std::size_t>(weekday)]);
      } else if (body >= CALENDAR_FIRST_WEEK_LINE && next_day <= days) {
        // Only the first week starts at the weekday of the 1st; later weeks start at 0.
        // put_calendar_week moves next_day on, and once it passes the month's last day the
        // remaining lines get no calendar.
        put_calendar_week(line, next_day, first_week ? first_weekday : 0, days, today);
        first_week = false;
      }

      // The To-Do box.
      if (body == TODO_TOP_LINE) {
        put_line_text(line, TODO_COLUMN, TEXT_SLOT, "%s", TODO_TOP);
      } else if (body > TODO_TOP_LINE) {
        char note = ' ', status = ' ';
        const char* text = "";
        if (todo_index < todo_count) {
          const TodoItem* item = day_todos[todo_index];
          if (item->note_number != NO_NOTE) note = marks.note;
          // Done is tested first, so a finished item is never marked overdue. Overdue is judged
          // against the day being printed, not the current date.
          if (item->status == TODO_DONE)
            status = marks.done;
          else if (item->due_date < day)
            status = marks.overdue;
          text = item->description;
        }
        put_line_text(line, TODO_COLUMN, TEXT_SLOT, TODO_ROW, note, status, text);
        // Goes on counting past the end of the list; those rows print empty and keep the box
        // closed down to the foot. With 55 body lines a page holds 45 to-do rows and 54
        // appointment rows.
        ++todo_index;
      }

      // The Appointments box.
      if (body == 0) {
        put_line_text(line, APPOINTMENTS_COLUMN, TEXT_SLOT, "%s", APPOINTMENTS_TOP);
      } else {
        char note = ' ', alarm = ' ';
        char time[TIME_TEXT_BYTES] = {};
        const char* text = "";
        if (slot_index < slot_count) {
          const DaySlot& slot = day_slots[slot_index];
          std::snprintf(time, sizeof time, "%s", format_minutes(slot.minutes));
          // A negative index marks a slot without an appointment: its time is printed and the rest
          // of the row stays blank.
          if (slot.appointment >= 0) {
            const Appointment& a = sched.appointments[slot.appointment];
            if (a.note_number != NO_NOTE) note = marks.note;
            if (a.alarm_type > 0) alarm = marks.alarm;
            text = a.description;
          }
        }
        put_line_text(line, APPOINTMENTS_COLUMN, TEXT_SLOT, APPOINTMENTS_ROW, note, alarm, time, text);
        ++slot_index;
      }
      print_line(line);
    }

    // The page foot: both bottom borders, an empty line, the page number.
    clear_print_line(line, PRINT_LINE_CELLS, TEXT_SLOT);
    // The foot takes three lines, which set_up_page has already taken off body_lines; a line added
    // here must be taken off there too.
    put_line_text(line, TODO_COLUMN, TEXT_SLOT, "%s", TODO_BOTTOM);
    put_line_text(line, APPOINTMENTS_COLUMN, TEXT_SLOT, "%s", APPOINTMENTS_BOTTOM);
    print_line(line);
    print_formatted("\n");
    clear_print_line(line, PRINT_LINE_CELLS, TEXT_SLOT);
    put_line_centred(line, PRINT_LINE_CELLS, HIGHLIGHT_SLOT, "%d", page_number);
    print_line(line);
    // Every page is ejected, the last one included, so the next day starts on a fresh sheet with
    // its numbering back at 1.
    eject_page();
    ++page_number;
  } while (slot_index < slot_count || todo_index < todo_count);
}

uint32_t next_print_day(uint32_t day) {
  const LocalTime t = local_time_of(day);
  // Steps by calendar date, not by a fixed number of seconds, so the result is midnight of the
  // next date. After the 31st it passes day 32 and counts on make_local_seconds to carry it into
  // the next month.
  return make_local_seconds(t.year, t.month, t.day + 1, 0, 0, 0);
}

// ---------------------------------------------------------------- the dialog

KeyCode edit_print_date_field(FormField* fields, int16_t index, const KeyCode*) {
  // Only the two date fields have their own editor; for the others 0 is returned.
  return index == 0 || index == 1 ? edit_date_field(fields, index) : 0;
}

int16_t check_print_date_field(FormField* fields, int16_t index, KeyCode) {
  if ((index == 0 || index == 1) && !check_date_text(static_cast<const char*>(fields[index].value)))
    return FKA_IGNORE;
  return 0;
}

int16_t run_print_dialog(uint32_t* start, uint32_t* stop) {
  char start_text[DATE_FIELD_SIZE] = {}, stop_text[DATE_FIELD_SIZE] = {};
  char today[32];
  std::snprintf(today, sizeof today, "%02d/%02d/%04d", sched.current_month, sched.current_day, sched.current_year);
  // The precision cuts the text to the 19 characters that fit the field's buffer. Both dates start
  // as the current day.
  std::snprintf(start_text, sizeof start_text, "%.19s", today);
  std::snprintf(stop_text, sizeof stop_text, "%s", start_text);
  FormField form[] = {
      {2, 16, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Start date", start_text},
      {2, 40, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Stop date", stop_text},
      {4, 16, FT_CHOICE, static_cast<uint16_t>(sched_config.print_quality == 1 ? 1 : 0), "Print quality",
       const_cast<const char**>(QUALITY_CHOICES)},
      {},
  };
  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t hint = show_field_hint();
  sched.help_topic = "Printing Appointments";
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  int16_t accepted = 0;
  for (;;) {
    const int16_t result = run_form_popup(-1, -1, form, exit_keys, &edit_print_date_field, &check_print_date_field,
                                          &redraw_text_field, nullptr, PRINT_DIALOG_TITLE);
    // Any result but 1 leaves with accepted still 0, and the caller then must not use start and
    // stop.
    if (result != 1) break;
    *start = parse_date_time(start_text, "00:00a");
    *stop = parse_date_time(stop_text, "00:00a");
    // Both are taken at midnight, so equal dates are allowed and print one day. After the error
    // the loop opens the form again with the typed dates still in it.
    if (*start > *stop) {
      show_error_box("%s", PRINT_STOP_BEFORE_START);
      continue;
    }
    sched_config.print_quality = static_cast<int16_t>(form[2].width % 2);
    save_scheduler_config();
    accepted = 1;
    break;
  }
  if (hint > 0) close_window(hint);
  pop_window();
  pop_zones();
  return accepted;
}

// ---------------------------------------------------------------- the command

void print_schedule() {
  if (sched_config.printer_name[0] == 0) {
    show_error_box("%s", PRINT_NOT_CONFIGURED);
    return;
  }
  uint32_t start = 0, stop = 0;
  if (!run_print_dialog(&start, &stop)) return;
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  // box and popped live outside the job routine because it can run more than once; they tell a
  // later run what an earlier one has already closed.
  int16_t box = 0;
  bool popped = false;
  char fatal[PRINTER_MESSAGE_SIZE];
  take_fatal_printer_message(fatal, sizeof fatal);  // none from an earlier job

  // A Ctrl-Break or a fatal driver message comes back here with its value;
  // so may one raised while the job is closed (a print program that failed
  // shows itself when its input ends). Each return aborts, then closes again.
  with_job_context(job_context, [&](uint16_t value) {
    bool printed = false;
    // Only the first entry, with value 0, prints. A return after a break or a fatal message skips
    // this block with printed false and goes on to the abort below.
    if (value == 0 && load_print_driver()) {
      load_print_fonts();
      // 1000 thousandths put the top margin at one inch; there is no bottom margin, and the footer
      // hook is left as it is.
      if (set_up_page(1000, 0, &print_page_header, nullptr)) {
        box = open_status_window(-1, -1, COLOUR_CLASS_DIALOG, PRINTING_TEXT, PRINTING_TITLE);
        for (uint32_t day = start; day <= stop; day = next_print_day(day)) {
          char date[DATE_TEXT_BYTES] = {};
          format_date_time(day, date, nullptr);
          if (box > 0) {
            // The date has to be written with the status window selected; the window that was
            // current is selected again before the page prints.
            const int16_t current = static_cast<int16_t>(tk.current_window_id);
            select_window(box);
            const Window* w = find_window(box);
            put_string_in_window(2, PRINTING_DATE_COLUMN, w ? w->normal : dialog_attr(), date);
            select_window(current);
          }
          print_day_page(day);
          // At the top of the uint32_t range the next day would wrap to a small value, still be no
          // later than stop, and keep the loop running for ever.
          if (next_print_day(day) <= day) break;  // the last day a stored time can hold
        }
        printed = true;
      }
    }
    // Covers a failed driver load, a page too short and an unwound job; printed is true only after
    // the day loop has ended.
    if (!printed) abort_print_job(0);
    close_printer_message();
    if (box > 0) close_window(box);
    // Zeroed so that another run of this routine does not close the same window twice.
    box = 0;
    if (!popped) {
      pop_window();
      pop_zones();
      popped = true;
    }
    // Comes last because closing the job can itself raise a fatal message; by then the windows are
    // closed and the flags record it.
    end_print_job();
  });
  // Waits until the job is closed, and shows nothing when no fatal message was kept, as after a
  // plain Ctrl-Break.
  show_fatal_printer_message();
}
