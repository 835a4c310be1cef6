// Memo fields in forms: the form engine's memo hooks and the widget's key
// list while memo fields are shown.
#include "toolkit/memo_field.h"

#include <algorithm>
#include <array>

#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

const char* memo_open_key_name = "Ctrl-Enter";
// Read when a memo field is drawn, not when the editor runs. memo_end_key_name is separate prompt
// text and has to be changed together with it.
KeyCode memo_end_key = KEY_ESC;
const char* memo_end_key_name = "Esc";
// A single static node linked straight into editor_keys, so it must be taken out before it is
// pushed again.
KeyBinding memo_exit_binding{nullptr, KEY_ESC, EC_EXIT};
// Non-null while the node is held out of editor_keys; null means there is nothing to give back.
KeyBinding* saved_f3_binding = nullptr;
KeyBinding* saved_f4_binding = nullptr;

namespace {

// Framed, single line, box on select.
constexpr uint16_t MEMO_WINDOW_FLAGS = WF_FRAMED | WF_SINGLE_LINE | WF_BOX_ON_SELECT;

uint16_t field_type(const FormField& f) { return f.type & FT_TYPE_MASK; }
bool is_memo_field(const FormField& f) {
  const uint16_t t = field_type(f);
  return (t == FT_MEMO || t == FT_MEMO_ALT) && f.value != nullptr;
}
EditBuffer* memo_of(const FormField& f) { return static_cast<EditBuffer*>(f.value); }
// At least one row, so that a window's bottom, top + rows - 1, never lies above its top.
int memo_rows(const EditBuffer* memo) { return std::max<int>(memo->owner_data[MEMO_ROWS], 1); }

// Casts the value without looking at the field type, so a non-null value must be an EditBuffer.
int16_t memo_rows_of_field(const FormField* field) {
  if (field == nullptr || field->value == nullptr) return 1;
  return static_cast<int16_t>(memo_rows(static_cast<const EditBuffer*>(field->value)));
}

uint8_t memo_value_attr() {
  const ColourSet& field = tk.colour_sets[COLOUR_SET_C];
  const bool reverse = form_options.value_reverse != 0 || (form_options.form_flags & FORM_MEMO_REVERSE) != 0;
  return reverse ? field.reverse : field.bright;
}

void clear_status_row() {
  clear_window_span(static_cast<int16_t>(tk.win_height - 2), 1, static_cast<int16_t>(tk.win_width - 2));
}

// Takes a node out of the widget's list wherever it is.
void remove_node(KeyBinding* node) {
  // Walking the links rather than the nodes lets the head be removed like any other node. A node
  // that is not in the list is left alone, so callers need not check first.
  for (KeyBinding** link = &editor_keys; *link != nullptr; link = &(*link)->next)
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return;
    }
}

// While memo fields are shown the end key ends editing, F3 and F4 do not.
void take_editor_keys() {
  // This runs at every memo draw, so it pushes only when the end key does not already exit. The
  // node may still be linked under an earlier end key, and pushing it a second time would corrupt
  // the list.
  if (get_binding_command(&editor_keys, memo_end_key) != EC_EXIT) {
    remove_node(&memo_exit_binding);
    memo_exit_binding.key = memo_end_key;
    memo_exit_binding.command = EC_EXIT;
    push_binding(&editor_keys, &memo_exit_binding);
  }
  // Unlinks only into an empty slot. A second draw would otherwise overwrite the kept node and
  // lose it.
  if (saved_f3_binding == nullptr) saved_f3_binding = unlink_binding(&editor_keys, KEY_F3);
  if (saved_f4_binding == nullptr) saved_f4_binding = unlink_binding(&editor_keys, KEY_F4);
}

void give_back_editor_keys() {
  // Only the node this module pushed: an end key bound before stays bound.
  remove_node(&memo_exit_binding);
  // A kept node goes back once: never twice into the list.
  for (KeyBinding** kept : {&saved_f3_binding, &saved_f4_binding}) {
    if (*kept == nullptr) continue;
    remove_node(*kept);
    push_binding(&editor_keys, *kept);
    *kept = nullptr;
  }
}

// The FT_MEMO field's window, made the first time it is needed.
int16_t memo_window(FormField* fields, int16_t index) {
  // The form's window must be current here, because the position is worked out from tk.win_top and
  // tk.win_left. With the form at screen row 2, field row 10, scroll 4 and 3 memo rows, the memo
  // window covers rows 8 to 10. The id is kept in the buffer's owner_data, where 0 means no window
  // yet.
  FormField& f = fields[index];
  EditBuffer* memo = memo_of(f);
  if (memo->owner_data[MEMO_WINDOW_ID] != 0) return memo->owner_data[MEMO_WINDOW_ID];
  const int top = tk.win_top + f.row - get_form_scroll(fields);
  const int left = tk.win_left + f.column + 1;
  const int16_t id = create_window(static_cast<int16_t>(top), static_cast<int16_t>(left),
                                   static_cast<int16_t>(top + memo_rows(memo) - 1),
                                   static_cast<int16_t>(left + f.width));
  // A failure is not recorded, so the next draw or edit tries again.
  if (id == 0) return 0;
  set_window_flags(id, (form_options.form_flags & FORM_MEMO_FRAME) != 0 ? MEMO_WINDOW_FLAGS : 0);
  memo->owner_data[MEMO_WINDOW_ID] = id;
  return id;
}

}  // namespace

void install_memo_field() {
  // The widget's key list starts afresh, so no node is kept out of it.
  init_text_editor();
  remove_node(&memo_exit_binding);
  saved_f3_binding = nullptr;
  saved_f4_binding = nullptr;
  // The form engine reaches this module only through these hooks. reset_form_options puts the
  // defaults back, so after a reset this function has to run again.
  form_options.memo_draw_hook = draw_memo_field;
  form_options.memo_edit_hook = memo_field_key;
  form_options.exit_hook = release_memo_fields;
  form_memo_rows = memo_rows_of_field;
}

// Returns 0 for a record that is not a memo or has no buffer, otherwise 1, even if the memo window
// could not be made. FT_MEMO shows its text in a window of its own, FT_MEMO_ALT only one line
// inside the form.
int16_t draw_memo_field(FormField* fields, int16_t index) {
  FormField& f = fields[index];
  if (!is_memo_field(f)) return 0;
  EditBuffer* memo = memo_of(f);
  const uint8_t attr = memo_value_attr();
  if (field_type(f) == FT_MEMO) {
    const int16_t id = memo_window(fields, index);
    if (id != 0) {
      push_window(static_cast<int16_t>(tk.current_window_id));
      select_window(id);
      // The text is shown in the memo value colour.
      const ColourSet saved = tk.colour_sets[COLOUR_SET_D];
      // Set D is shared, so it is changed only around this call and then restored.
      tk.colour_sets[COLOUR_SET_D].normal = attr;
      show_editor_text(memo);
      tk.colour_sets[COLOUR_SET_D] = saved;
      paint_rect_in_window(0, 0, static_cast<int16_t>(tk.win_height - 1), static_cast<int16_t>(tk.win_width - 1),
                           attr);
      pop_window();
    }
  } else {
    // The first line: the text up to its first CR.
    std::array<char, PRINT_BUFFER_SIZE> first{};
    // Capping the length at the capacity keeps the loop inside the buffer, and a null text counts
    // as empty.
    const std::size_t length = memo->text != nullptr ? std::min<std::size_t>(memo->length, memo->capacity) : 0;
    std::size_t n = 0;
    // Stopping one short of the array's end leaves the last zero in place as the terminator.
    while (n < length && n + 1 < first.size() && memo->text[n] != '\r' && memo->text[n] != '\0') {
      first[n] = memo->text[n];
      ++n;
    }
    // Pads and cuts to the field width: with width 10, "Hi" is followed by 8 blanks, which wipe a
    // longer earlier value.
    print_at(f.row, static_cast<int16_t>(f.column + 1), attr, "%-*.*s", f.width, f.width, first.data());
  }
  take_editor_keys();
  return 1;
}

// Waits for one key. Any key but Ctrl-Enter goes back to the caller unchanged; Ctrl-Enter runs the
// editor and yields 0, so neither it nor the editor's own ending key is passed on.
KeyCode memo_field_key(FormField* fields, int16_t index) {
  FormField& f = fields[index];
  if (!is_memo_field(f)) return 0;
  EditBuffer* memo = memo_of(f);
  const bool status = form_options.status_line != 0;
  const uint8_t bright = tk.colour_sets[COLOUR_SET_C].bright;
  if (status) {
    clear_status_row();
    print_centred(static_cast<int16_t>(tk.win_height - 2), bright, "Press %s to %s memo field", memo_open_key_name,
                  (memo->flags & EB_READ_ONLY) != 0 ? "Browse" : "Edit");
  }
  set_cursor_in_window(f.row, f.column);
  KeyCode key = get_key();
  if (key == KEY_CTRL_ENTER) {
    if (status) {
      clear_status_row();
      print_centred(static_cast<int16_t>(tk.win_height - 2), bright,
                    "Press %s to end editing memo field  Alt-H for editor help", memo_end_key_name);
    }
    if (field_type(f) == FT_MEMO_ALT) {
      const int rows = memo_rows(memo);
      // A field without a label borrows that of the record before it; the first record has none to
      // borrow.
      const char* title = f.label != nullptr ? f.label : (index > 0 ? fields[index - 1].label : nullptr);
      // The popup ends on the field's row and is two rows and two columns larger than the memo.
      // With the form at screen row 0, field row 12 and 4 memo rows, it covers rows 7 to 12.
      edit_memo_popup(static_cast<int16_t>(tk.win_top + f.row - rows - 1), static_cast<int16_t>(tk.win_left + f.column),
                      static_cast<int16_t>(tk.win_top + f.row),
                      static_cast<int16_t>(tk.win_left + f.column + f.width + 1), memo, title);
    } else {
      const int16_t id = memo_window(fields, index);
      if (id != 0) {
        const uint8_t attr = memo_value_attr();
        push_window(static_cast<int16_t>(tk.current_window_id));
        select_window(id);
        clear_window_in_colour(attr);
        run_text_editor(memo);
        clear_window_in_colour(attr);
        pop_window();
      }
    }
    // Shows the edited text again, after the pop so that the form's window is current for the
    // coordinates.
    draw_memo_field(fields, index);
    key = 0;
  }
  if (status) clear_status_row();
  return key;
}

// Undoes what drawing set up: deletes the memo windows and returns the editor keys. The buffers
// themselves are not freed.
void release_memo_fields(FormField* fields) {
  if (fields == nullptr) return;
  bool any = false;
  push_window(static_cast<int16_t>(tk.current_window_id));
  for (int i = 0; fields[i].type != 0; ++i) {
    FormField& f = fields[i];
    if (!is_memo_field(f)) continue;
    any = true;
    EditBuffer* memo = memo_of(f);
    if (field_type(f) == FT_MEMO && memo->owner_data[MEMO_WINDOW_ID] != 0) {
      delete_window(memo->owner_data[MEMO_WINDOW_ID]);
      // Without this reset memo_window would hand out the deleted window's id the next time the
      // form is shown.
      memo->owner_data[MEMO_WINDOW_ID] = 0;
    }
  }
  pop_window();
  // FT_MEMO_ALT fields count too: they have no window here, but drawing them took the keys. A form
  // without memo fields leaves the key list untouched.
  if (any) give_back_editor_keys();
}

// The result depends on the mode: with display_only set the popup stays open and its window id is
// returned; otherwise the editor runs, the popup is closed and the editor's result is returned. 0
// also stands for a popup that did not open.
KeyCode edit_memo_popup(int16_t top, int16_t left, int16_t bottom, int16_t right, EditBuffer* buffer,
                        const char* title) {
  const ColourSet saved = tk.colour_sets[COLOUR_SET_A];
  tk.colour_sets[COLOUR_SET_A] = tk.colour_sets[COLOUR_SET_D];
  KeyCode result = 0;
  const int16_t id = open_popup(top, left, bottom, right, title, COLOUR_SET_DIALOG);
  if (id > 0) {
    if (tk.pick.display_only != 0) {
      show_editor_text(buffer);
      result = id;
    } else {
      result = run_text_editor(buffer);
      close_popup();
    }
  }
  // Reached on every path, so set A is restored even when the popup fails to open.
  tk.colour_sets[COLOUR_SET_A] = saved;
  return result;
}
