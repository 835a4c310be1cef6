// The appointment form and its hooks.
#include "scheduler/appointment_form.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "scheduler/alarms.h"
#include "scheduler/dates.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/memo_field.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The position in the list is the value kept in the record, so reordering the texts would change
// the meaning of stored appointments. A null pointer ends the list.
const char* const ALARM_TYPE_CHOICES[] = {"Off", "Program", "Sound only", "Message", nullptr};
const char* const FREQUENCY_CHOICES[] = {"Once", "Daily", "Weekly", "Monthly", nullptr};
const char* const NO_YES_CHOICES[] = {"No", "Yes", nullptr};
const char* const WEEKDAY_LABELS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr uint8_t WEEKDAY_COLUMNS[] = {29, 36, 43, 50, 57, 64, 71};

// What the hooks of the running form work on.
struct FormWork {
  // The message and weekday fields of the form point into this copy, so the caller's record stays
  // as it was until the form is accepted.
  Appointment copy{};
  char date[DATE_TEXT_BYTES] = {};
  char start[TIME_TEXT_BYTES] = {};
  char stop[TIME_TEXT_BYTES] = {};
  char until[DATE_TEXT_BYTES] = {};
  int16_t previous_frequency = 0;
};
// Null while no form runs; the hooks then return without touching the fields.
FormWork* work = nullptr;

void redraw(FormField* fields, int16_t index) { draw_field(fields, index, &redraw_text_field); }

void set_time_text(char* text, int16_t minutes) {
  std::snprintf(text, TIME_TEXT_BYTES, "%.6s", format_minutes(minutes));
}

void set_time_text_of(char* text, uint32_t seconds) {
  char buffer[TIME_TEXT_BYTES] = {};
  format_date_time(seconds, nullptr, buffer);
  std::snprintf(text, TIME_TEXT_BYTES, "%s", buffer);
}

// The stored times from the texts.
void store_times() {
  // Start and stop share the one date, so an appointment lies within a single day. The repeat
  // limit takes the stop time: with equal dates it is then not before the start, provided start is
  // not after stop.
  work->copy.start = parse_date_time(work->date, work->start);
  work->copy.stop = parse_date_time(work->date, work->stop);
  work->copy.repeat_until = parse_date_time(work->until, work->stop);
}

// Text that doesn't hold three numbers gives 0, which apply_frequency turns into the Sunday field.
int16_t weekday_of_text(const char* date) {
  int month = 0, day = 0, year = 0;
  if (std::sscanf(date, "%d/%d/%d", &month, &day, &year) != 3) return 0;
  return compute_weekday(static_cast<int16_t>(month), static_cast<int16_t>(day), static_cast<int16_t>(year));
}

// The engine counts edits of the fields it edits itself; the hook's
// editors are counted the same way.
void count_hook_edit() {
  // run_appointment_form reads this count to decide whether leaving needs the abandon question.
  if (tk.pick.edit_key_count > 0) ++form_options.edit_count;
}

}  // namespace

void load_note(Appointment* record, EditBuffer* buffer) {
  std::memset(buffer->text, 0, buffer->capacity);
  buffer->length = 0;
  if (record->note_number != NO_NOTE)
    buffer->length = static_cast<uint16_t>(load_note_text(record->note_number, buffer->text, buffer->capacity));
}

void save_note(Appointment* record, EditBuffer* buffer) {
  // The length is measured from the text, bounded by the capacity in case no zero byte is found;
  // buffer->length is not used.
  const std::size_t length = strnlen(buffer->text, buffer->capacity);
  save_note_text(&record->note_number, buffer->text, length);
}

// A choice field keeps its selected index in width. Daily sets all seven flags to Y and lets the
// user change them; the other frequencies set N and lock them. Once and Weekly then mark the
// weekday of the date: a result of 3 marks field 9, Wed. Monthly marks none.
void apply_frequency(FormField* fields) {
  if (work == nullptr) return;
  const auto f = static_cast<int16_t>(fields[AF_FREQUENCY].width);
  // Without this return, passing through an unchanged Daily would put back the days the user had
  // switched off.
  if (f == work->previous_frequency) return;
  for (int16_t i = AF_SUNDAY; i <= AF_SATURDAY; ++i) {
    char* flag = static_cast<char*>(fields[i].value);
    if (f == FREQUENCY_DAILY) {
      fields[i].type = FT_YES_NO;
      *flag = 'Y';
    } else {
      fields[i].type = FT_YES_NO | FF_READ_ONLY;
      *flag = 'N';
    }
  }
  if (f == FREQUENCY_ONCE || f == FREQUENCY_WEEKLY)
    *static_cast<char*>(fields[AF_SUNDAY + weekday_of_text(work->date)].value) = 'Y';
  work->previous_frequency = f;
}

// The date and time fields are edited here and the key that ended the edit is returned; 0 leaves
// the field to the form engine.
KeyCode appointment_pre_field_hook(FormField* fields, int16_t index, const KeyCode*) {
  if (work == nullptr) return 0;
  KeyCode key = 0;
  switch (index) {
    case AF_DATE:
    case AF_REPEAT_UNTIL: {
      // The span is taken before the edit so that one date can push the other along. With March 10
      // until March 15 it is 5: moving the date to March 20 moves the limit to March 25, while
      // March 12 leaves it alone.
      const long days = days_between_date_texts(work->date, work->until);
      key = edit_date_field(fields, index);
      count_hook_edit();
      if (index == AF_DATE && compare_date_texts(work->date, work->until) > 0) {
        std::snprintf(work->until, sizeof work->until, "%s", add_days_to_date_text(work->date, days));
        redraw(fields, AF_REPEAT_UNTIL);
      } else if (index == AF_REPEAT_UNTIL && compare_date_texts(work->until, work->date) < 0) {
        std::snprintf(work->date, sizeof work->date, "%s", add_days_to_date_text(work->until, -days));
        redraw(fields, AF_DATE);
      }
      break;
    }
    case AF_START_TIME: {
      // Moving the start keeps the duration. From 9:00 to 10:30 is 90 minutes, so a start of 14:00
      // gives 840 + 90 = 930, or 15:30. A start of 23:00 would reach 1470, past midnight at 1440,
      // so the stop becomes 23:00 too.
      const int duration = parse_minutes(work->stop) - parse_minutes(work->start);
      key = edit_time_field(fields, index);
      count_hook_edit();
      if (check_time_text(work->start)) {
        const int start = parse_minutes(work->start);
        const int stop = start + duration >= 1440 ? start : start + duration;
        set_time_text(work->stop, static_cast<int16_t>(stop));
        redraw(fields, AF_STOP_TIME);
      }
      break;
    }
    case AF_STOP_TIME:
      key = edit_time_field(fields, index);
      count_hook_edit();
      break;
    case AF_FREQUENCY:
      // Noted on entry, so that the post-key hook can tell whether the choice changed.
      work->previous_frequency = static_cast<int16_t>(fields[AF_FREQUENCY].width);
      return 0;
    default:
      return 0;
  }
  // The post-key hook compares the stored times, not the texts, so they must be refreshed before
  // it runs.
  if (key != 0) store_times();
  return key;
}

int16_t appointment_post_key_hook(FormField* fields, int16_t index, KeyCode key) {
  if (work == nullptr) return 0;
  Appointment& a = work->copy;
  switch (index) {
    case AF_DATE:
      if (!check_date_text(work->date)) return FKA_IGNORE;
      break;
    case AF_REPEAT_UNTIL:
      if (!check_date_text(work->until)) return FKA_IGNORE;
      break;
    case AF_START_TIME:
      if (!check_time_text(work->start)) return FKA_IGNORE;
      // The field just edited wins and the other follows. Stored time and text change together,
      // because the next store_times rebuilds the times from the texts.
      if (a.start > a.stop) {
        a.stop = a.start;
        set_time_text_of(work->stop, a.stop);
        redraw(fields, AF_STOP_TIME);
      }
      break;
    case AF_STOP_TIME:
      if (!check_time_text(work->stop)) return FKA_IGNORE;
      // With 10:00 to 11:00, a stop of 9:00 pulls the start to 9:00 as well.
      if (a.start > a.stop) {
        a.start = a.stop;
        set_time_text_of(work->start, a.start);
        redraw(fields, AF_START_TIME);
      }
      break;
    case AF_FREQUENCY:
      if (static_cast<int16_t>(fields[AF_FREQUENCY].width) != work->previous_frequency) {
        apply_frequency(fields);
        // apply_frequency changes just the data, so the seven weekday fields are drawn again here.
        for (int16_t i = AF_SUNDAY; i <= AF_SATURDAY; ++i) redraw(fields, i);
      }
      break;
    default:
      break;
  }
  // The checks above concern the field being left; those below concern the whole record and wait
  // for F9.
  if (key != KEY_F9) return 0;
  if (a.start > a.stop) {
    show_error_box("%s", START_AFTER_STOP_MESSAGE);
    return FKA_IGNORE;
  }
  if (a.start > a.repeat_until) {
    show_error_box("%s", START_AFTER_REPEAT_MESSAGE);
    return FKA_IGNORE;
  }
  // Index 0 of the program list stands for no program.
  if (fields[AF_ALARM_TYPE].width == static_cast<uint16_t>(ALARM_TYPE_PROGRAM) && fields[AF_PROGRAM].width == 0) {
    show_error_box("%s", PROGRAM_MISSING_MESSAGE);
    return FKA_IGNORE;
  }
  return 0;
}

int16_t run_appointment_form(Appointment* record, const char* title) {
  ProgramListEntry programs[PROGRAM_LIST_ENTRIES] = {};
  const char* choices[PROGRAM_CHOICE_COUNT] = {};
  load_program_choices(programs, choices);
  const int16_t clock = set_clock_enabled(0);
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();

  auto state = std::make_unique<FormWork>();
  // Kept and put back at the end, so a form opened while another runs does not leave the outer
  // one's hooks without their state.
  FormWork* const outer = work;
  work = state.get();
  state->copy = *record;
  format_date_time(record->start, state->date, state->start);
  format_date_time(record->stop, nullptr, state->stop);
  format_date_time(record->repeat_until, state->until, nullptr);

  auto note_text = std::make_unique<char[]>(NOTE_CAPACITY);
  EditBuffer note{};
  note.text = note_text.get();
  note.capacity = NOTE_CAPACITY;
  note.flags = NOTE_BUFFER_FLAGS;
  note.max_lines = NOTE_MAX_LINES;
  // The note area grows with the screen: a last row of 24 gives 6 rows, 49 gives 31.
  note.owner_data[MEMO_ROWS] = static_cast<int16_t>(tk.last_row == 24 ? 6 : tk.last_row - 18);
  load_note(record, &note);
  state->previous_frequency = record->frequency;
  const int16_t hint = show_field_hint();
  sched.help_topic = APPOINTMENT_FORM_HELP;

  Appointment& c = state->copy;
  // A stored value outside its list selects entry 0, so a damaged record cannot index past the
  // choices: alarm type 7 of 4 shows as Off.
  const auto choice = [](int16_t value, int16_t count) {
    return static_cast<uint16_t>(value >= 0 && value < count ? value : 0);
  };
  int16_t program_count = 0;
  while (choices[program_count] != nullptr) ++program_count;
  // The entries must stand in the order of the AF_ field indexes, since the hooks find fields by
  // them. The extra last entry stays empty.
  FormField form[AF_FIELD_COUNT + 1] = {
      {2, 16, FT_TEXT | FF_CLEAR_ON_KEY, DESCRIPTION_SIZE - 1, "Message", c.description},
      {2, 62, FT_CHOICE, choice(c.alarm_type, 4), "Alarm type", const_cast<const char**>(ALARM_TYPE_CHOICES)},
      {4, 16, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Date", state->date},
      {4, 44, FT_TIME_TEXT, TIME_TEXT_LENGTH, "Start time", state->start},
      {4, 67, FT_TIME_TEXT, TIME_TEXT_LENGTH, "Stop time", state->stop},
      {6, 16, FT_CHOICE, choice(c.frequency, 4), "Frequency", const_cast<const char**>(FREQUENCY_CHOICES)},
  };
  for (int d = 0; d < WEEKDAY_FLAGS_SIZE; ++d) {
    // Anything but Y counts as N, so the field starts with one of its two letters.
    if (c.weekdays[d] != 'Y') c.weekdays[d] = 'N';
    form[AF_SUNDAY + d] = {6, WEEKDAY_COLUMNS[d], FT_YES_NO, 1, WEEKDAY_LABELS[d], &c.weekdays[d]};
  }
  form[AF_REPEAT_UNTIL] = {8, 16, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Repeat until", state->until};
  form[AF_PROGRAM] = {10, 16, FT_CHOICE,
                      choice(find_program_index(programs, c.program_id), program_count),
                      "Program to run", choices};
  form[AF_ASK] = {10, 67, FT_CHOICE, choice(c.ask_before_run, 2), "Ask before launching program",
                  const_cast<const char**>(NO_YES_CHOICES)};
  form[AF_NOTES] = {12, 16, FT_MEMO, 55, "Notes", &note};
  form[AF_FIELD_COUNT] = {};

  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  int16_t accepted = 0;
  for (;;) {
    const int16_t result = run_form_popup(2, -1, form, exit_keys, &appointment_pre_field_hook,
                                          &appointment_post_key_hook, &redraw_text_field, nullptr, title);
    if (result == 1) {
      accepted = 1;
      break;
    }
    if (result != 0 || form_options.edit_count <= 0) break;
    // Any answer but Y runs the form again on the same fields and buffers, so the edits are still
    // there.
    if (ask_yes_no(-1, -1, " Warning! ", ABANDON_QUESTION, 1) == 'Y') break;
  }

  if (accepted) {
    *record = c;
    // The selected choices live in the form's widths, not in the copy, so they are fetched after
    // the copy is stored.
    record->alarm_type = static_cast<int16_t>(form[AF_ALARM_TYPE].width);
    record->frequency = static_cast<int16_t>(form[AF_FREQUENCY].width);
    record->ask_before_run = static_cast<int16_t>(form[AF_ASK].width);
    const uint16_t program = form[AF_PROGRAM].width;
    // Entry 0 has no program behind it, so choice 3 is programs[2].
    record->program_id = program == 0 ? 0 : programs[program - 1].program_id;
    // Must follow the assignment of the copy, which would otherwise overwrite a note number set
    // while saving.
    save_note(record, &note);
  }

  if (hint > 0) close_window(hint);
  // From here the setup is undone in reverse: zones before window, then the clock setting found on
  // entry.
  work = outer;
  pop_zones();
  pop_window();
  set_clock_enabled(clock);
  return accepted;
}
