/*
 * Turns the appointments that have an alarm into the kernel's alarm table and acts on the entry
 * the kernel marks as due. The fired index in that table is the state the routines share: 0 to 49
 * names a due entry, -2 one being handled, -1 none. handle_alarm follows the due entry back to its
 * record in sched.appointments, then shows a box, opens the note for editing or picks a program to
 * start. Entries hold copies of dates and times plus a position in the appointment table, so the
 * table must be filled again after appointments are changed, added, removed or moved.
 */
#include "scheduler/alarms.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/kernel.h"
#include "platform/little_endian.h"
#include "platform/memory.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "scheduler/dates.h"
#include "scheduler/main_screen.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/memo_field.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/text_editor.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr const char* TOO_MANY_ALARMS_MESSAGE = "Pivora Professional kernel only supports %d active alarms!";
constexpr const char* PROGRAM_GONE_MESSAGE = "Program scheduled to run at %s no longer is defined!";
constexpr const char* NOTE_NO_MEMORY_MESSAGE = "Not enough memory to display message alarm!";
constexpr const char* ALARM_TITLE = " Alarm! ";
constexpr const char* PROGRAM_ALARM_TITLE = " Program Alarm! ";
constexpr const char* NO_PROGRAM_CHOICE = "None";

// The note window: a 16 KB text of at most 2000 lines, edited in insert
// mode with a scroll bar and the line/column display, 55 columns wide from
// row 1 to two rows above the last, centred as a width of 56 would be.
constexpr uint16_t NOTE_TEXT_CAPACITY = 16384;
constexpr int16_t NOTE_MAX_LINES = 2000;
constexpr uint16_t NOTE_EDIT_FLAGS = EB_INSERT | EB_SCROLL_BAR | EB_STATUS_BELOW;  // 0x16
constexpr int16_t NOTE_WINDOW_WIDTH = 55;
constexpr int16_t NOTE_CENTRED_WIDTH = 56;

// Entry 0 starts at byte 2 and entry 49 at 2 + 15 * 49 = 737, so the last entry ends at byte 751,
// just below the fired index. The caller keeps index within 0..49.
uint8_t* entry_at(uint8_t* table, int index) { return table + ALARM_TABLE_ENTRIES + ALARM_ENTRY_SIZE * index; }

// Negative states are stored in two's complement: -2 becomes the bytes FE FF, which
// alarm_fired_index turns back into -2.
void set_fired_index(uint8_t* table, int16_t index) {
  write_le16(table + ALARM_TABLE_FIRED_INDEX, static_cast<uint16_t>(index));
}

// Flag d sets bit d, so 'Y' at positions 1 and 3 gives 2 + 8 = 0x0A. Any character other than 'Y'
// leaves its bit clear.
uint8_t weekday_mask(const Appointment& a) {
  uint8_t mask = 0;
  for (int d = 0; d < WEEKDAY_FLAGS_SIZE; ++d)
    if (a.weekdays[d] == 'Y') mask = static_cast<uint8_t>(mask | 1 << d);
  return mask;
}

// Written byte by byte at fixed offsets, because the words for the years and the appointment index
// lie at odd offsets that a plain struct would pad.
void write_alarm_entry(uint8_t* entry, const Appointment& a, uint16_t appointment_index) {
  const LocalTime start = local_time_of(a.start);
  const LocalTime until = local_time_of(a.repeat_until);
  entry[AE_ALARM_TYPE] = static_cast<uint8_t>(a.alarm_type);
  entry[AE_FREQUENCY] = static_cast<uint8_t>(a.frequency);
  entry[AE_WEEKDAY_MASK] = weekday_mask(a);
  entry[AE_START_DAY] = static_cast<uint8_t>(start.day);
  entry[AE_START_MONTH] = static_cast<uint8_t>(start.month);
  write_le16(entry + AE_START_YEAR, static_cast<uint16_t>(start.year));
  entry[AE_UNTIL_DAY] = static_cast<uint8_t>(until.day);
  entry[AE_UNTIL_MONTH] = static_cast<uint8_t>(until.month);
  write_le16(entry + AE_UNTIL_YEAR, static_cast<uint16_t>(until.year));
  entry[AE_HOUR] = static_cast<uint8_t>(start.hour);
  entry[AE_MINUTE] = static_cast<uint8_t>(start.minute);
  write_le16(entry + AE_APPOINTMENT, appointment_index);
}

// The note window's key routine for the editor widget.
KeyCode note_editor_key(EditBuffer*, KeyCode key, int16_t*, int16_t*) { return note_alarm_key_filter(key); }

}  // namespace

void clear_alarm_table() {
  uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return;
  std::memset(table, 0, ALARM_TABLE_SIZE);
  // The zeroes just written would read as "entry 0 is due", so the index has to be set after them.
  set_fired_index(table, ALARM_NONE);
}

int16_t alarm_fired_index() {
  const uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return ALARM_NONE;
  // The cast to a signed type matters: the stored word 0xFFFF must compare as -1, not as 65535.
  return static_cast<int16_t>(read_le16(table + ALARM_TABLE_FIRED_INDEX));
}

void fill_alarm_table() {
  uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return;
  // What the fired index says now: emptying the table must not lose an
  // alarm the kernel marked since the idle hook last looked, nor end the
  // handling of one.
  const int16_t fired = alarm_fired_index();
  // The due entry is copied out because its slot is wiped below and may then hold another
  // appointment.
  std::array<uint8_t, ALARM_ENTRY_SIZE> fired_entry{};
  if (fired >= 0 && fired < ALARM_SLOT_COUNT) std::memcpy(fired_entry.data(), entry_at(table, fired), ALARM_ENTRY_SIZE);
  clear_alarm_table();

  int n = 0;
  for (int i = 0; i < sched.appointment_count && i < MAX_APPOINTMENTS; ++i) {
    const Appointment& a = sched.appointments[i];
    if (a.alarm_type == ALARM_TYPE_OFF) continue;
    // Tested only when a further alarm turns up, so exactly 50 alarms give no message; the 51st
    // does, and the first 50 stay in the table.
    if (n == ALARM_SLOT_COUNT) {
      show_error_box(TOO_MANY_ALARMS_MESSAGE, ALARM_SLOT_COUNT);
      break;
    }
    // Appointments without an alarm take no slot, so slot and appointment numbers drift apart:
    // with alarms on appointments 0 and 2 only, slot 1 holds appointment index 2.
    write_alarm_entry(entry_at(table, n), a, static_cast<uint16_t>(i));
    ++n;
  }

  if (fired == ALARM_HANDLING) {
    set_fired_index(table, ALARM_HANDLING);
  } else if (fired >= 0 && fired < ALARM_SLOT_COUNT) {
    // All 15 bytes must match, the appointment index included. An appointment that was edited or
    // moved therefore loses its mark, and the index stays ALARM_NONE from the clearing.
    for (int e = 0; e < n; ++e)
      if (std::memcmp(entry_at(table, e), fired_entry.data(), ALARM_ENTRY_SIZE) == 0) {
        set_fired_index(table, static_cast<int16_t>(e));
        break;
      }
  }
}

// The choices point at the names inside programs and are not copies, so programs must outlive
// them.
void load_program_choices(ProgramListEntry* programs, const char** choices) {
  programs[0].program_id = 0;  // an unreadable file leaves an empty list
  read_kernel_config(programs);
  int count = 0;
  choices[count++] = NO_PROGRAM_CHOICE;
  for (std::size_t i = 0; i < PROGRAM_LIST_ENTRIES && programs[i].program_id != 0; ++i)
    choices[count++] = programs[i].name;
  choices[count] = nullptr;
}

// Counting from 1 makes the result an index into the choice list, where 0 is "None": the program
// at programs[2] gives 3, and choices[3] is its name.
int16_t find_program_index(const ProgramListEntry* programs, uint16_t program_id) {
  for (std::size_t i = 0; i < PROGRAM_LIST_ENTRIES && programs[i].program_id != 0; ++i)
    if (programs[i].program_id == program_id) return static_cast<int16_t>(i + 1);
  return 0;
}

void return_to_kernel() { kernel_call(KERNEL_FN_RETURN, 0); }

void handle_alarm() {
  uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return;
  const int16_t fired = alarm_fired_index();
  if (fired < 0) return;
  // An index the table cannot hold, or an entry naming an appointment the
  // table no longer has, is dropped: there is nothing to show for it.
  uint16_t appointment_index = 0;
  if (fired < ALARM_SLOT_COUNT) appointment_index = read_le16(entry_at(table, fired) + AE_APPOINTMENT);
  if (fired >= ALARM_SLOT_COUNT || appointment_index >= static_cast<uint16_t>(sched.appointment_count) ||
      appointment_index >= MAX_APPOINTMENTS || sched.appointments == nullptr) {
    set_fired_index(table, ALARM_NONE);
    return;
  }
  // Taken into a local before the handling starts, so the choice below does not depend on what the
  // table holds later.
  const uint8_t alarm_type = entry_at(table, fired)[AE_ALARM_TYPE];
  set_fired_index(table, ALARM_HANDLING);
  Appointment* a = &sched.appointments[appointment_index];

  char date_text[DATE_TEXT_BYTES] = {};
  char time_text[TIME_TEXT_BYTES] = {};
  format_date_time(a->start, date_text, time_text);

  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));

  ProgramListEntry programs[PROGRAM_LIST_ENTRIES];
  const char* choices[PROGRAM_CHOICE_COUNT];
  // Stays 0 unless a Program alarm finds its program and the user does not refuse it; the start at
  // the end rests on this alone.
  int16_t p = 0;
  switch (alarm_type) {
    case ALARM_TYPE_PROGRAM:
      load_program_choices(programs, choices);
      p = find_program_index(programs, a->program_id);
      if (p == 0) {
        show_error_box(PROGRAM_GONE_MESSAGE, time_text);
      } else if (a->ask_before_run == 1) {
        char question[64];
        std::snprintf(question, sizeof question, "Do you wish to run '%s' now?", choices[p]);
        if (ask_yes_no(-1, -1, PROGRAM_ALARM_TITLE, question, 1) != 'Y') p = 0;
      }
      break;
    case ALARM_TYPE_SOUND:
      run_message_printf(-1, -1, ALARM_TITLE, "%s -\x10 %s", time_text, a->description);
      break;
    case ALARM_TYPE_MESSAGE:
      if (a->note_number == NO_NOTE)
        run_message_printf(-1, -1, ALARM_TITLE, "%s -\x10 %s", time_text, a->description);
      else
        show_note_alarm(a);
      break;
    default:
      break;
  }

  pop_window();
  pop_zones();
  set_fired_index(table, ALARM_NONE);

  // The index is already -1 here, since return_to_kernel comes back only when the scheduler is
  // resumed. The kernel block takes a position counted from 0, hence p - 1.
  if (p > 0) {
    if (kernel_link.block != nullptr) kb_set_program_to_run(kernel_link.block, static_cast<uint16_t>(p - 1));
    return_to_kernel();
  }
}

// The editor knows only F3 as its exit, so the real closing key is queued for show_note_alarm to
// fetch afterwards. A typed F3 is swallowed because it would end the edit with no such key
// waiting.
KeyCode note_alarm_key_filter(KeyCode key) {
  switch (key) {
    case KEY_ESC:
    case KEY_F9:
    case KEY_F10:
      push_key(key);
      return KEY_F3;
    case KEY_F3:
    case KEY_F4:
      return 0;
    default:
      return key;
  }
}

void show_note_alarm(Appointment* appointment) {
  // Allocated before anything is saved or drawn, so the early return has nothing to put back.
  char* text = static_cast<char*>(far_calloc(NOTE_TEXT_CAPACITY, 1));
  if (text == nullptr) {
    show_error_box("%s", NOTE_NO_MEMORY_MESSAGE);
    return;
  }
  EditBuffer buffer;
  buffer.text = text;
  buffer.capacity = NOTE_TEXT_CAPACITY;
  buffer.flags = NOTE_EDIT_FLAGS;
  buffer.max_lines = NOTE_MAX_LINES;
  buffer.key_callback = &note_editor_key;
  char title[64];
  std::snprintf(title, sizeof title, " PopUp Alarm -> %s ", appointment->description);
  // Room is left for the line end the editor adds to a text without one.
  buffer.length = static_cast<uint16_t>(load_note_text(appointment->note_number, text, NOTE_TEXT_CAPACITY - 2));

  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t clock = set_clock_enabled(0);
  const int16_t last_row = tk.last_row, last_col = tk.last_col;
  // The bottom line is kept in 256 words, so last_col may be at most 255.
  std::array<uint16_t, 256> last_line{};
  save_rect(last_row, 0, last_row, last_col, last_line.data());
  // Labels count from 0: labels[8] belongs to F9 and labels[9] to F10.
  FKeyLabels labels{};
  labels[8] = "RetPgm";
  labels[9] = "Exit";
  draw_fkey_bar(labels);

  // On an 80 by 25 screen left is (80 - 56) / 2 = 12, and the window covers columns 12 to 66 and
  // rows 1 to 22.
  const int16_t left = static_cast<int16_t>((last_col + 1 - NOTE_CENTRED_WIDTH) / 2);
  edit_memo_popup(1, left, static_cast<int16_t>(last_row - 2), static_cast<int16_t>(left + NOTE_WINDOW_WIDTH - 1),
                  &buffer, title);
  // Fetches the key the filter queued, which tells F9 from Esc and F10.
  const KeyCode key = check_key();

  // Saving the note may change its number, which is part of the appointment record; only then does
  // the appointment file need writing too. A change to the text alone leaves sched.dirty as it
  // was.
  const int16_t old_note = appointment->note_number;
  save_note_text(&appointment->note_number, text, buffer.length);
  if (appointment->note_number != old_note) ++sched.dirty;

  pop_zones();
  pop_window();
  set_clock_enabled(clock);
  restore_rect(last_row, 0, last_row, last_col, last_line.data());
  far_free(text);

  // Switching comes last, once the note is saved, the screen put back and the text freed.
  if (key == KEY_F9) switch_task(&update_key_bar);
}
