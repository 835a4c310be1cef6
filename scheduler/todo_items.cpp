// The to-do table's order, the record commands (new, edit, delete, status)
// and the to-do form.
#include "scheduler/todo_items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/memory.h"
#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/appointment_file.h"
#include "scheduler/dates.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/memo_field.h"
#include "toolkit/mouse.h"
#include "toolkit/text_editor.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The note buffer, as in the appointment form.
constexpr uint16_t TODO_NOTE_CAPACITY = 16384;
constexpr uint16_t TODO_NOTE_FLAGS = EB_INSERT | EB_SCROLL_BAR | EB_STATUS_BELOW;  // 0x16
constexpr int16_t TODO_NOTE_MAX_LINES = 2000;

// Field indexes of the form.
constexpr int16_t TF_DESCRIPTION = 0, TF_STATUS = 1, TF_PRIORITY = 2, TF_DUE_DATE = 3, TF_WARN_DATE = 4,
                  TF_NOTES = 5;

// The position of a text here is the number stored in the record's status, because run_todo_form
// writes the chosen index straight into it. The null pointer ends the list.
const char* const STATUS_CHOICES[] = {"Pending", "Done!", nullptr};
// The index is the stored priority, 0 for Low up to 2 for High, and both sorts put the larger
// number first.
const char* const PRIORITY_CHOICES[] = {"Low", "Medium", "High", nullptr};

// The record the running form edits and its two date texts.
struct TodoFormState {
  // The description is edited in place here. Status and priority stay in the form's choice fields
  // until the form is accepted.
  TodoItem work;
  char due[DATE_TEXT_BYTES] = {};
  char warn[DATE_TEXT_BYTES] = {};
};
// The two hooks receive just the fields, an index and a key, so the record they work on has to
// live at file level. This allows one to-do form at a time.
TodoFormState form_state;

// Goes through the same parser and the same "00:00" as the form's dates, so dates of the same day
// compare equal.
uint32_t today_at_midnight() {
  char date[24];  // room for any int16_t fields
  std::snprintf(date, sizeof date, "%02d/%02d/%4d", sched.current_month, sched.current_day, sched.current_year);
  return parse_date_time(date, "00:00");
}

bool is_date_field(int16_t index) { return index == TF_DUE_DATE || index == TF_WARN_DATE; }

// The two date fields are edited by edit_date_field, whose key is handed back to the form. Other
// fields give 0.
KeyCode todo_pre_field_hook(FormField* fields, int16_t index, const KeyCode*) {
  if (!is_date_field(index)) return 0;
  const KeyCode key = edit_date_field(fields, index);
  form_state.work.due_date = parse_date_time(form_state.due, "00:00");
  form_state.work.warn_date = parse_date_time(form_state.warn, "00:00");
  return key;
}

// Keeps the user in a date field while check_date_text rejects its text, whatever the key. The
// order of the two dates is compared on F9.
int16_t todo_post_key_hook(FormField* fields, int16_t index, KeyCode key) {
  if (is_date_field(index) && check_date_text(static_cast<const char*>(fields[index].value)) == 0) return FKA_IGNORE;
  if (key != KEY_F9) return 0;
  // Equal dates pass, so an item may warn on its due day itself.
  if (form_state.work.due_date < form_state.work.warn_date) {
    show_error_box("%s", TODO_DATE_ORDER_MESSAGE);
    return FKA_IGNORE;
  }
  return 0;
}

// A choice field holds its selection in width. The remainder brings it into 0 to count - 1: width
// 4 with 3 choices gives 1.
int16_t choice_of(const FormField& field, int16_t count) { return static_cast<int16_t>(field.width % count); }

}  // namespace

void sort_todo_items() {
  if (sched.todo_items == nullptr || sched.todo_count < 2) return;
  std::sort(sched.todo_items, sched.todo_items + sched.todo_count, [](const TodoItem& a, const TodoItem& b) {
    if (a.due_date != b.due_date) return a.due_date < b.due_date;
    if (a.priority != b.priority) return a.priority > b.priority;
    return std::strcmp(a.description, b.description) < 0;
  });
}

// Edits a copy and writes *item only on acceptance, so a cancelled form leaves the caller's record
// as it was. The window, zones and clock setting saved at the start are put back at the end.
int16_t run_todo_form(TodoItem* item, const char* title) {
  if (item == nullptr) return 0;
  const int16_t clock = set_clock_enabled(0);
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();

  form_state = TodoFormState{};
  form_state.work = *item;
  format_date_time(item->due_date, form_state.due, nullptr);
  format_date_time(item->warn_date, form_state.warn, nullptr);

  // Zero-filled, so the text starts out empty. If the allocation fails the form still runs, with
  // no buffer for Notes, and the stored note is neither loaded nor saved.
  char* note = static_cast<char*>(far_calloc(TODO_NOTE_CAPACITY, 1));
  EditBuffer buffer;
  buffer.text = note;
  buffer.capacity = TODO_NOTE_CAPACITY;
  buffer.flags = TODO_NOTE_FLAGS;
  buffer.max_lines = TODO_NOTE_MAX_LINES;
  // Ten rows when last_row is 24; otherwise the memo grows with the screen, so a last_row of 49
  // gives 28.
  buffer.owner_data[MEMO_ROWS] = static_cast<int16_t>(tk.last_row == 24 ? 10 : tk.last_row - 21);
  if (note != nullptr)
    buffer.length = static_cast<uint16_t>(load_note_text(item->note_number, note, TODO_NOTE_CAPACITY));

  const int16_t hint = show_field_hint();
  sched.help_topic = "Editting a To-Do Item";

  // The entries must stay in the order of the TF_ indexes, which the hooks and the code below use.
  // For the choice fields the fourth value is the starting index; a priority outside 0 to 2 starts
  // as Low.
  FormField form[] = {
      {2, 14, static_cast<uint16_t>(FT_TEXT | FF_CLEAR_ON_KEY), DESCRIPTION_SIZE - 1, "Description",
       form_state.work.description},
      {4, 14, FT_CHOICE, static_cast<uint16_t>(item->status == TODO_DONE ? 1 : 0), "Status",
       const_cast<const char**>(STATUS_CHOICES)},
      {4, 47, FT_CHOICE, static_cast<uint16_t>(item->priority >= 0 && item->priority <= 2 ? item->priority : 0),
       "Priority", const_cast<const char**>(PRIORITY_CHOICES)},
      {6, 14, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Due Date", form_state.due},
      {6, 47, FT_DATE_TEXT, DATE_TEXT_LENGTH, "Warn by date", form_state.warn},
      {8, 14, FT_MEMO, 59, "Notes", note != nullptr ? &buffer : nullptr},
      {},
  };
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  const int16_t result = run_form_popup(2, -1, form, exit_keys, &todo_pre_field_hook, &todo_post_key_hook,
                                        &redraw_text_field, nullptr, title);
  const int16_t accepted = result == 1 ? 1 : 0;
  if (accepted != 0) {
    TodoItem stored = form_state.work;
    stored.status = choice_of(form[TF_STATUS], 2);
    stored.priority = choice_of(form[TF_PRIORITY], 3);
    // Takes the number by address and so may change it, which is why it runs before the record is
    // copied to *item.
    if (note != nullptr) save_note_text(&stored.note_number, note, buffer.length);
    *item = stored;
  }

  if (hint > 0) close_window(hint);
  if (note != nullptr) far_free(note);
  pop_zones();
  pop_window();
  set_clock_enabled(clock);
  return accepted;
}

// The record is built outside the table and appended after the form is accepted. A full table is
// reported before the form opens, so nobody fills in an item that cannot be kept.
int16_t new_todo_item() {
  if (sched.todo_items == nullptr) return 0;
  if (sched.todo_count >= MAX_TODO_ITEMS) {
    show_error_box(TODO_LIMIT_MESSAGE, MAX_TODO_ITEMS);
    return 0;
  }
  TodoItem record = zero_todo_item();
  record.note_number = NO_NOTE;
  record.status = TODO_PENDING;
  record.priority = PRIORITY_LOW;
  // Equal dates satisfy the form's order check, and an item left Pending shows on the current day
  // at once.
  record.due_date = record.warn_date = today_at_midnight();
  if (run_todo_form(&record, NEW_TODO_TITLE) == 0) return 0;
  sched.todo_items[sched.todo_count] = record;
  ++sched.todo_count;
  sort_todo_items();
  ++sched.dirty;
  return 1;
}

int16_t edit_todo_item(TodoItem* item) {
  if (sched.todo_count == 0 || item == nullptr) return 0;
  TodoItem copy = *item;
  if (run_todo_form(&copy, EDIT_TODO_TITLE) == 0) return 0;
  *item = copy;
  // The edit may have changed any sort key, so after this call item may point at a different
  // record.
  sort_todo_items();
  ++sched.dirty;
  return 1;
}

int16_t delete_todo_item(TodoItem* item) {
  if (sched.todo_count == 0 || item == nullptr || sched.todo_items == nullptr) return 0;
  // The pointer must point into the table itself, not at a copy, for the subtraction to give an
  // index.
  const auto index = static_cast<int16_t>(item - sched.todo_items);
  if (index < 0 || index >= sched.todo_count) return 0;
  char question[80];
  std::snprintf(question, sizeof question, DELETE_TODO_QUESTION, item->description);
  if (ask_yes_no(-1, -1, DELETE_TODO_TITLE, question, 0) != 'Y') return 0;
  remove_todo_item(index);
  return 1;
}

void remove_todo_item(int16_t index) {
  if (sched.todo_items == nullptr || index < 0 || index >= sched.todo_count) return;
  // Done while the record still holds its note number; the shift below overwrites it.
  if (sched.todo_items[index].note_number != NO_NOTE) delete_note_file(sched.todo_items[index].note_number);
  // Closing the gap keeps the sort order, so no new sort is needed. With 5 items and index 2,
  // slots 3 and 4 move to 2 and 3, and slot 4 is blanked.
  for (int16_t i = index; i + 1 < sched.todo_count; ++i) sched.todo_items[i] = sched.todo_items[i + 1];
  --sched.todo_count;
  sched.todo_items[sched.todo_count] = zero_todo_item();
  ++sched.dirty;
}

// Setting the status an item already has returns 0 and leaves the dirty count alone. Status is no
// sort key, so the table keeps its order.
int16_t set_todo_status(TodoItem* item, int16_t status) {
  if (item == nullptr || item->status == status) return 0;
  item->status = status;
  ++sched.dirty;
  return 1;
}
