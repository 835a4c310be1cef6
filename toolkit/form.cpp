// The form engine.
#include "toolkit/form.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "toolkit/char_class.h"
#include "toolkit/field_editor.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Runs data-entry forms in a text window, each described by an array of fields that ends at a type
// of 0. run_form is the centre: it builds one key list, links a FormState, draws the form, then
// repeats edit, hook and move until a key ends it. edit_field hands the value to the line editor,
// the choice cycler, a list box or the memo hook and passes back the key that ended it. The
// options and the list of states are shared by all the functions, and draw_field finds its scroll
// through that list. Mouse zones are computed from the scroll, so they must be removed before it
// changes.
FormOptions form_options;

// Replaces the whole structure, state_head with it, so call this only while no form runs:
// find_form_state could no longer find the state of a running one.
void reset_form_options() { form_options = FormOptions{}; }

int16_t default_memo_draw_hook(FormField*, int16_t) { return 0; }
// Its address also serves as a mark: memo_editable compares the installed hook with it to tell
// whether memo fields can be entered.
KeyCode default_memo_edit_hook(FormField*, int16_t) { return 0; }
void default_form_exit_hook(FormField*) {}

namespace {

FormOptions& fo = form_options;

// --- Field properties -------------------------------------------------------

uint16_t type_of(const FormField& f) { return f.type & FT_TYPE_MASK; }
// Tests the whole word, flags included: a field with code 0 but some flag set does not end the
// array.
bool is_end(const FormField& f) { return f.type == 0; }
bool is_hidden(const FormField& f) { return (f.type & FF_HIDDEN) != 0; }
// A field without a value is plain text: its label is drawn at the field's own column and it can
// be neither edited nor clicked.
bool is_text_line(const FormField& f) { return f.value == nullptr; }

bool is_choice(uint16_t t) {
  return t == FT_CHOICE || t == FT_CHOICE_REF || t == FT_POPUP_CHOICE || t == FT_POPUP_CHOICE_REF;
}
bool is_choice_ref(uint16_t t) { return t == FT_CHOICE_REF || t == FT_POPUP_CHOICE_REF; }
bool is_memo(uint16_t t) { return t == FT_MEMO || t == FT_MEMO_ALT; }
// Relies on the numeric order of the type codes. A new code placed between FT_BYTE and FT_DWORD
// counts as a number here and then needs its cases in format_number and store_number.
bool is_number(uint16_t t) { return (t >= FT_BYTE && t <= FT_DWORD) || t == FT_UBYTE; }
bool is_hex_number(uint16_t t) { return t == FT_HEX_BYTE || t == FT_HEX_WORD || t == FT_HEX_LONG; }

// A memo field can be edited only once memo support has installed its hook;
// with the do-nothing default it would end every edit with key 0 at once.
bool memo_editable() {
  return fo.memo_edit_hook != nullptr && fo.memo_edit_hook != default_memo_edit_hook;
}

// Decides where the form loop may stop. Read-only fields fail here but are still drawn and still
// get mouse zones.
bool is_editable(const FormField& f) {
  if (is_hidden(f) || (f.type & FF_READ_ONLY) != 0 || is_text_line(f)) return false;
  if (is_memo(type_of(f)) && !memo_editable()) return false;
  return true;
}

// The two reference types keep a ChoiceRef with the item list and a pointer to the index; for the
// other choices the value is the item list itself.
const char* const* choice_items(const FormField& f) {
  if (f.value == nullptr) return nullptr;
  if (is_choice_ref(type_of(f))) return static_cast<const ChoiceRef*>(f.value)->items;
  return static_cast<const char* const*>(f.value);
}

// The plain choice types have no separate index variable: their width word holds it, which is why
// value_width measures the items for them. A reference without an index pointer reads as item 0.
int choice_index(const FormField& f) {
  if (is_choice_ref(type_of(f))) {
    const auto* ref = static_cast<const ChoiceRef*>(f.value);
    return ref->index != nullptr ? *ref->index : 0;
  }
  return static_cast<int16_t>(f.width);  // the index word counts as signed: -1 is the last item
}

// Stores the index unchecked, so it may be one step outside the list for a moment. For a plain
// choice -1 becomes 65535 in the width word, and choice_index reads it back as -1.
void set_choice_index(FormField& f, int index) {
  if (is_choice_ref(type_of(f))) {
    auto* ref = static_cast<ChoiceRef*>(f.value);
    if (ref->index != nullptr) *ref->index = static_cast<int16_t>(index);
  } else {
    f.width = static_cast<uint16_t>(index);
  }
}

// An index brought into 0..count-1 the way a cycling choice wraps it.
int wrap_index(int index, int count) {
  if (count <= 0) return 0;
  if (index >= count) return 0;
  if (index < 0) return count - 1;
  return index;
}

// Number of value cells: the widest item for choices; numbers have at
// most the 11 cells of the engine's edit buffer.
int value_width(const FormField& f) {
  const uint16_t t = type_of(f);
  if (is_choice(t)) return f.value != nullptr ? get_list_width(choice_items(f)) : 0;
  if (is_number(t)) return std::min<int>(f.width, FORM_NUMBER_WIDTH_MAX);
  return f.width;
}

int label_length(const FormField& f) { return f.label != nullptr ? static_cast<int>(std::strlen(f.label)) : 0; }

// Walks to the end mark, so an array without a closing field of type 0 would be read past its end.
int count_fields(const FormField* fields) {
  int n = 0;
  while (!is_end(fields[n])) ++n;
  return n;
}

bool scroll_counts() { return (fo.form_flags & (FORM_SCROLL | FORM_PAGING)) != 0; }

// Without scrolling or paging the stored scroll is ignored, and a negative one, the mark of a
// state not yet laid out by draw_form, counts as 0.
int form_scroll(const FormState* state) {
  if (state == nullptr || !scroll_counts()) return 0;
  return std::max<int>(state->scroll, 0);
}

uint8_t value_attr(const FormField& f) {
  return (fo.value_reverse != 0 || (f.type & FF_REVERSE) != 0) ? tk.attr_reverse : tk.attr_bright;
}

// The last row, win_height - 1, is the bottom border, where run_form puts its prompt; the status
// line is the row above it.
int status_row() { return tk.win_height - 2; }

void clear_status_row() {
  clear_window_span(static_cast<int16_t>(status_row()), 1, static_cast<int16_t>(tk.win_width - 2));
}

void show_status(const char* text) {
  if (fo.status_line == 0) return;
  clear_status_row();
  if (text != nullptr) print_centred(static_cast<int16_t>(status_row()), tk.attr_bright, "%s", text);
}

// Takes screen cells and gives the hook units of 8 per cell, so row 5, column 10 becomes 40 and
// 80. The pointer is hidden while it moves and shown afterwards, whatever its state was before.
void move_pointer_to(int screen_row, int screen_col) {
  if (tk.using_mouse == 0) return;
  tk.hooks.hide_pointer();
  tk.hooks.move_pointer(static_cast<int16_t>(8 * screen_col), static_cast<int16_t>(8 * screen_row));
  tk.hooks.show_pointer();
}

// The pointer onto the cell where a field's label ends.
void pointer_to_label_end(const FormField& f, const FormState* state) {
  move_pointer_to(tk.win_top + f.row - form_scroll(state), tk.win_left + f.column - 1);
}

// --- Mouse zones --------------------------------------------------------------

struct ZoneRect {
  int16_t top, left, bottom, right;
};

// Gives the window cells from the start of the label to the last value cell. A 4-letter label at
// column 10 with 8 value cells covers columns 5 to 18: label 5 to 8, separator 9, a gap at 10,
// value 11 to 18. Returns false, leaving z alone, for fields that cannot be clicked or are
// scrolled out of the usable rows.
bool field_zone(const FormField& f, const FormState* state, ZoneRect& z) {
  if (is_text_line(f) || is_hidden(f)) return false;
  const int row = f.row - form_scroll(state);
  if (state != nullptr && (row < state->first_usable_row || row > state->last_usable_row)) return false;
  const int left = f.label != nullptr ? f.column - label_length(f) - 1 : f.column;
  z = ZoneRect{static_cast<int16_t>(row), static_cast<int16_t>(std::max(left, 0)), static_cast<int16_t>(row),
               static_cast<int16_t>(f.column + value_width(f))};
  return true;
}

void add_field_zones(const FormField* fields, const FormState* state) {
  for (int i = 0; !is_end(fields[i]); ++i) {
    ZoneRect z{};
    if (field_zone(fields[i], state, z)) tk.hooks.add_zone(z.top, z.left, z.bottom, z.right, KEY_MOUSE, nullptr);
  }
}

// Computes the same rectangles again instead of remembering them, so the scroll, the hidden flags
// and the widths must be as they were when the zones were added.
void remove_field_zones(const FormField* fields, const FormState* state) {
  for (int i = 0; !is_end(fields[i]); ++i) {
    ZoneRect z{};
    if (field_zone(fields[i], state, z)) tk.hooks.remove_zone(z.top, z.left, z.bottom, z.right);
  }
}

// --- Numbers --------------------------------------------------------------------

// Decimal text to a 32-bit value: blanks, an optional minus, digits;
// 32-bit arithmetic.
uint32_t parse_decimal(const char* text) {
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  return negative ? 0u - value : value;
}

// The longest result is "-2147483648", 11 characters, which with its ending 0 just fits the edit
// buffer of FORM_NUMBER_WIDTH_MAX + 1. Types that are no numbers give empty text.
void format_number(const FormField& f, char* out, size_t size) {
  const uint16_t t = type_of(f);
  switch (t) {
    case FT_BYTE: std::snprintf(out, size, "%d", *static_cast<const uint8_t*>(f.value)); break;
    case FT_UBYTE: std::snprintf(out, size, "%u", *static_cast<const uint8_t*>(f.value)); break;
    case FT_SHORT: std::snprintf(out, size, "%d", *static_cast<const int16_t*>(f.value)); break;
    case FT_LONG: std::snprintf(out, size, "%ld", static_cast<long>(*static_cast<const int32_t*>(f.value))); break;
    case FT_HEX_BYTE: std::snprintf(out, size, "%X", *static_cast<const uint8_t*>(f.value)); break;
    case FT_HEX_WORD: std::snprintf(out, size, "%X", *static_cast<const uint16_t*>(f.value)); break;
    case FT_HEX_LONG:
      std::snprintf(out, size, "%lX", static_cast<unsigned long>(*static_cast<const uint32_t*>(f.value)));
      break;
    case FT_WORD: std::snprintf(out, size, "%u", *static_cast<const uint16_t*>(f.value)); break;
    case FT_DWORD:
      std::snprintf(out, size, "%lu", static_cast<unsigned long>(*static_cast<const uint32_t*>(f.value)));
      break;
    default: out[0] = '\0';
  }
}

// There is no range check: a narrower type keeps the low bits, so 300 stored in a byte becomes 44,
// and -1 stored in an FT_WORD becomes 65535.
void store_number(FormField& f, const char* text) {
  const uint16_t t = type_of(f);
  const uint32_t v = is_hex_number(t) ? parse_hex_number(text) : parse_decimal(text);
  switch (t) {
    case FT_BYTE:
    case FT_UBYTE:
    case FT_HEX_BYTE: *static_cast<uint8_t*>(f.value) = static_cast<uint8_t>(v); break;
    case FT_SHORT: *static_cast<int16_t*>(f.value) = static_cast<int16_t>(v); break;
    case FT_WORD:
    case FT_HEX_WORD: *static_cast<uint16_t*>(f.value) = static_cast<uint16_t>(v); break;
    case FT_LONG: *static_cast<int32_t*>(f.value) = static_cast<int32_t>(v); break;
    case FT_DWORD:
    case FT_HEX_LONG: *static_cast<uint32_t*>(f.value) = v; break;
    default: break;
  }
}

// Maps a field type to the input class of the line editor. edit_field adds the modifiers from the
// field's flags to it; codes not listed are edited as plain text.
uint16_t input_type_of(uint16_t t) {
  switch (t) {
    case FT_NUMERIC_TEXT: return IT_NUMBER;
    case FT_HEX_TEXT: return IT_HEX;
    case FT_DECIMAL_TEXT: return IT_DECIMAL;
    case FT_MASKED_NUMBER: return IT_MASKED_NUMBER;
    case FT_PASSWORD: return IT_PASSWORD;
    case FT_ALPHA: return IT_ALPHA;
    case FT_MASKED_TEXT: return IT_MASKED_TEXT;
    case FT_BYTE:
    case FT_SHORT:
    case FT_LONG: return IT_NUMBER;
    case FT_WORD:
    case FT_DWORD:
    case FT_UBYTE: return IT_NUMBER | IT_UPPER;
    case FT_HEX_BYTE:
    case FT_HEX_WORD:
    case FT_HEX_LONG: return IT_HEX;
    default: return IT_TEXT;
  }
}

const char* prompt_word_of(uint16_t t) {
  int slot = PROMPT_TEXT;
  switch (t) {
    case FT_NUMERIC_TEXT:
    case FT_BYTE:
    case FT_SHORT:
    case FT_LONG:
    case FT_WORD:
    case FT_DWORD:
    case FT_UBYTE: slot = PROMPT_NUMBER; break;
    case FT_DECIMAL_TEXT: slot = PROMPT_DECIMAL; break;
    case FT_PASSWORD: slot = PROMPT_PASSWORD; break;
    case FT_HEX_TEXT:
    case FT_HEX_BYTE:
    case FT_HEX_WORD:
    case FT_HEX_LONG: slot = PROMPT_HEX; break;
    case FT_MASKED_NUMBER: slot = PROMPT_MASKED_NUMBER; break;
    case FT_MASKED_TEXT: slot = PROMPT_MASKED_TEXT; break;
    case FT_ALPHA: slot = PROMPT_ALPHA; break;
    case FT_YES_NO: slot = PROMPT_YES_NO; break;
    default: break;
  }
  const char* word = fo.prompt_words[static_cast<size_t>(slot)];
  // The word goes to a "%s", so a missing one becomes empty text.
  return word != nullptr ? word : "";
}

void show_enter_prompt(uint16_t t) {
  if (fo.status_line == 0) return;
  clear_status_row();
  print_centred(static_cast<int16_t>(status_row()), tk.attr_bright, "Enter %s", prompt_word_of(t));
}

// --- Choices ------------------------------------------------------------------

KeyCode popup_choice(FormField* fields, int16_t index, const KeyCode* exit_keys, int display_row) {
  FormField& f = fields[index];
  const char* const* items = choice_items(f);
  const int count = count_list_items(items);
  const char* title = ((fo.form_flags & FORM_LIST_TITLE_SELECT) != 0 || f.label == nullptr) ? "Select" : f.label;
  // The box fits the widest item with its margins, then the title, and is never narrower than 13.
  int w = get_list_width(items) + 2 * tk.pick.margin + 2;
  w = std::max(w, static_cast<int>(std::strlen(title)) + 2);
  w = std::max(w, 13);
  const int h = std::min<int>(count, fo.list_rows) + 2;
  int top = display_row + fo.list_box_row_offset;
  const int left = f.column + fo.list_box_column_offset;
  // A box that would reach too far down is moved up: in a window of 25 rows, a box of 12 rows
  // wanted at row 15 would pass row 23, so it starts at row 11.
  if (top + h > tk.win_height - 2) top = tk.win_height - h - 2;
  show_status(fo.list_title);

  // The list box counts items from 1 and the field from 0, hence the + 1 here and the - 1 on the
  // result.
  tk.pick.in_item = static_cast<uint16_t>(wrap_index(choice_index(f), count) + 1);
  const int16_t result = run_list_box(items, title, static_cast<int16_t>(tk.win_top + top),
                                      static_cast<int16_t>(tk.win_left + left),
                                      static_cast<int16_t>(tk.win_top + top + h - 1),
                                      static_cast<int16_t>(tk.win_left + left + w), exit_keys);
  if (result >= 1 && result <= count) {
    set_choice_index(f, result - 1);
    // Continues the way the user was moving: a pick made while going up leads to the previous
    // field, otherwise it acts as Enter, which can also end the form under FORM_ENTER_ENDS.
    return fo.direction == 1 ? KEY_UP : KEY_ENTER;
  }
  return 0;
}

// Edits a choice in place: left, right and space step through the items, a letter jumps to an
// item, and the list key opens the list box. The new index is stored at once, so leaving with any
// key keeps it.
KeyCode cycle_choice(FormField* fields, int16_t index, const KeyCode* exit_keys, int display_row) {
  FormField& f = fields[index];
  const char* const* items = choice_items(f);
  const int count = count_list_items(items);
  const int width = get_list_width(items);
  const auto row = static_cast<int16_t>(display_row);
  const auto col = static_cast<int16_t>(f.column + 1);
  show_status(fo.list_key != 0 && fo.list_prompt != nullptr ? fo.list_prompt : fo.cycle_prompt);

  auto draw_item = [&](uint8_t attr) {
    if (width > 0) fill_rect_in_window(row, col, row, static_cast<int16_t>(f.column + width), attr, ' ');
    if (count > 0) print_at(row, col, attr, "%s", items[wrap_index(choice_index(f), count)]);
  };

  for (;;) {
    // The one place that brings the index back into the list. The branches below just add or
    // subtract 1: right from the last of 3 items stores 3, and this line makes it 0 before the
    // item is drawn.
    if (count > 0) set_choice_index(f, wrap_index(choice_index(f), count));
    draw_item(tk.attr_reverse);
    set_cursor_in_window(row, col);
    const KeyCode key = get_key();
    if (fo.list_key != 0 && key == fo.list_key) {
      // An empty list has nothing to pick from.
      if (count == 0) {
        flush_keys_beep();
        continue;
      }
      return popup_choice(fields, index, exit_keys, display_row);
    }
    if (key == KEY_RIGHT || key == KEY_LEFT) {
      if (count > 0) set_choice_index(f, choice_index(f) + (key == KEY_RIGHT ? 1 : -1));
      ++fo.edit_count;
      continue;
    }
    // Keys below 32 leave the field, whether or not they are in the exit list; run_form refuses
    // those that are not and comes back here. The item is drawn again in its resting colour first,
    // as the loop showed it in reverse.
    if (key < 32) {
      draw_item(fo.value_reverse != 0 ? tk.attr_reverse : tk.attr_bright);
      return key;
    }
    ++fo.edit_count;
    const uint8_t typed = fold_upper(static_cast<uint8_t>(key & 0xFF));
    int match = -1;
    // Takes the first item with the typed first letter, ignoring case, so with "Red" and "Rose" an
    // R gives "Red" however often it is typed. Codes above 255 are no characters and match
    // nothing.
    for (int i = 0; i < count && key <= 255; ++i) {
      if (fold_upper(static_cast<uint8_t>(items[i][0])) == typed && items[i][0] != '\0') {
        match = i;
        break;
      }
    }
    if (match >= 0)
      set_choice_index(f, match);
    else if (key == ' ' && count > 0)
      set_choice_index(f, choice_index(f) + 1);
    else
      flush_keys_beep();
  }
}

// --- Scrolled redraws ---------------------------------------------------------

void redraw_whole_form(FormField* fields, FormDrawHook draw_hook, FormState* state) {
  remove_field_zones(fields, state);
  draw_form(fields, draw_hook);
  add_field_zones(fields, state);
}

// Blanks the usable rows and draws the form at the new scroll; the zones
// must have been removed at the old scroll.
void redraw_scrolled(FormField* fields, int current, FormDrawHook draw_hook, FormState* state) {
  fill_rect_in_window(state->first_usable_row, 1, state->last_usable_row, static_cast<int16_t>(tk.win_width - 2),
                      tk.attr_normal, ' ');
  draw_form(fields, draw_hook);
  add_field_zones(fields, state);
  pointer_to_label_end(fields[current], state);
}

// Moves the view by about a page and returns the field to edit next, which ends up on the first
// usable row unless the scroll would fall below 0. If no field qualifies, the current one is kept
// and its row becomes the top.
int page(FormField* fields, int count, int current, bool forward, FormDrawHook draw_hook, FormState* state) {
  const int scroll = form_scroll(state);
  int pick = -1;
  if (forward) {
    int best_row = 0;
    for (int i = current; i < count; ++i) {
      const int row = fields[i].row - scroll;
      // Going forward takes the topmost editable row below the view rather than the first in array
      // order; among fields on the same row the earlier one wins.
      if (is_editable(fields[i]) && row > state->last_usable_row && (pick < 0 || row < best_row)) {
        pick = i;
        best_row = row;
      }
    }
  } else {
    // The smallest form row that may become the new top. With usable rows 2 to 21 and a scroll of
    // 40 the view shows rows 42 to 61; lowest is 22, so the scroll becomes at least 20 and the
    // view at most goes back to rows 22 to 41.
    const int lowest = scroll - (state->last_usable_row - state->first_usable_row - 1);
    for (int i = 0; i < current; ++i) {
      if (is_editable(fields[i]) && fields[i].row >= lowest) {
        pick = i;
        break;
      }
    }
  }
  if (pick < 0) pick = current;
  // This must come before the new scroll is stored, since the old zones are found through the old
  // scroll.
  remove_field_zones(fields, state);
  state->scroll = static_cast<int16_t>(std::max(0, fields[pick].row - state->first_usable_row));
  redraw_scrolled(fields, pick, draw_hook, state);
  return pick;
}

bool in_view(const FormField& f, const FormState* state) {
  const int row = f.row - form_scroll(state);
  return row >= state->first_usable_row && row <= state->last_usable_row;
}

// Reads keys for a form that has no field to edit: a key of the caller's
// list ends it, any other key is refused.
int16_t wait_for_exit_key(const KeyCode* keys, int caller_count) {
  for (;;) {
    const KeyCode key = get_key();
    const int16_t index = find_key(key, keys);
    if (index >= 0 && index < caller_count) return index;
    flush_keys_beep();
  }
}

}  // namespace

// --- Form states --------------------------------------------------------------

FormState* create_form_state(FormField* fields) {
  void* block = far_calloc(1, sizeof(FormState));
  if (block == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    return nullptr;
  }
  auto* state = new (block) FormState{};
  state->fields = fields;
  state->window_id = static_cast<int16_t>(tk.current_window_id);
  state->next = fo.state_head;
  fo.state_head = state;
  return state;
}

// Looks for both the field array and the current window, so the same array can be open in two
// windows with different scrolls. While another window is current the state is not found.
FormState* find_form_state(const FormField* fields) {
  for (FormState* s = fo.state_head; s != nullptr; s = s->next)
    if (s->fields == fields && s->window_id == static_cast<int16_t>(tk.current_window_id)) return s;
  return nullptr;
}

// Unlinks by setting the head to the next state, so the state given must be the head: nested forms
// have to free theirs in the reverse order of creation.
void free_form_state(FormState* state) {
  if (state == nullptr) return;
  fo.state_head = state->next;
  state->~FormState();
  far_free(state);
}

int16_t get_form_scroll(const FormField* fields) {
  if (!scroll_counts()) return 0;
  return static_cast<int16_t>(form_scroll(find_form_state(fields)));
}

// --- Drawing ------------------------------------------------------------------

void draw_field(FormField* fields, int16_t index, FormDrawHook draw_hook) {
  FormField& f = fields[index];
  if (is_hidden(f) || is_text_line(f)) return;
  const int row = f.row - form_scroll(find_form_state(fields));
  if (row < 0 || row >= tk.win_height) return;  // scrolled out of the window
  const auto r = static_cast<int16_t>(row);
  const auto col = static_cast<int16_t>(f.column + 1);
  const uint8_t attr = value_attr(f);
  const uint16_t t = type_of(f);
  const int width = value_width(f);
  // Blanks all the value cells first, so that a shorter value leaves nothing of the longer one
  // before it.
  if (width > 0) fill_rect_in_window(r, col, r, static_cast<int16_t>(f.column + width), attr, ' ');

  auto left_text = [&](const char* text) { print_at(r, col, attr, "%.*s", width, text); };
  auto aligned_text = [&](const char* text) {
    // Right-aligned text is padded and cut to the field: with 6 cells "42" is printed as four
    // blanks and 42.
    if (fo.numbers_left != 0)
      left_text(text);
    else
      print_at(r, col, attr, "%*.*s", width, width, text);
  };

  switch (t) {
    case FT_TEXT:
    case FT_MASKED_NUMBER:
    case FT_ALPHA:
    case FT_MASKED_TEXT: left_text(static_cast<const char*>(f.value)); break;
    case FT_NUMERIC_TEXT:
    case FT_DECIMAL_TEXT: aligned_text(static_cast<const char*>(f.value)); break;
    case FT_HEX_TEXT: {
      auto* text = static_cast<char*>(f.value);
      // Upper-cases the caller's own buffer, not a copy, so drawing a hex field can change its
      // value.
      for (int i = 0; i < f.width && text[i] != '\0'; ++i) text[i] = static_cast<char>(fold_upper(static_cast<uint8_t>(text[i])));
      left_text(text);
      break;
    }
    case FT_PASSWORD: {
      std::array<char, 256> stars{};
      const auto* text = static_cast<const char*>(f.value);
      // Blanks stay visible as blanks, and at most 255 characters are masked so that the last byte
      // of the buffer still ends the text.
      for (size_t i = 0; i < stars.size() - 1 && static_cast<int>(i) < width && text[i] != '\0'; ++i)
        stars[i] = text[i] == ' ' ? ' ' : '*';
      left_text(stars.data());
      break;
    }
    case FT_CHOICE:
    case FT_CHOICE_REF:
    case FT_POPUP_CHOICE:
    case FT_POPUP_CHOICE_REF: {
      const char* const* items = choice_items(f);
      const int count = count_list_items(items);
      // Wraps the index for display only; a stored index outside the list is left as it is until
      // the field is edited.
      if (count > 0) print_at(r, col, attr, "%s", items[wrap_index(choice_index(f), count)]);
      break;
    }
    case FT_BYTE:
    case FT_UBYTE:
    case FT_SHORT:
    case FT_LONG:
    case FT_HEX_BYTE:
    case FT_HEX_WORD:
    case FT_HEX_LONG:
    case FT_WORD:
    case FT_DWORD: {
      std::array<char, 16> text{};
      format_number(f, text.data(), text.size());
      aligned_text(text.data());
      break;
    }
    case FT_YES_NO: {
      const uint8_t c = fold_upper(*static_cast<const uint8_t*>(f.value));
      if (c != 0) put_char_attr_in_window(r, col, attr, c);
      break;
    }
    case FT_MEMO:
    case FT_MEMO_ALT:
      if (fo.memo_draw_hook != nullptr) fo.memo_draw_hook(fields, index);
      break;
    case FT_SPEC:
      draw_field_text(static_cast<int16_t>(tk.win_top + r), static_cast<int16_t>(tk.win_left + col), attr,
                      static_cast<int16_t>(f.width), static_cast<const FieldSpec*>(f.value), 0);
      break;
    default: break;  // other codes below 128 show blanks; custom fields only by the draw hook
  }

  if (draw_hook != nullptr && (t >= FT_CUSTOM || fo.draw_hook_all != 0)) {
    // The hook sees the row in the window instead of the row in the form: a field at row 30 with a
    // scroll of 12 is passed with row 18. The form row is put back afterwards, because scrolling
    // and zones depend on it.
    const uint8_t saved_row = f.row;
    f.row = static_cast<uint8_t>(row);
    draw_hook(&f);
    f.row = saved_row;
  }
}

// Works with or without a running form and returns the number of fields. The labels are drawn here
// and the values by draw_field; fields outside the usable rows are left out.
int16_t draw_form(FormField* fields, FormDrawHook draw_hook) {
  FormState* state = find_form_state(fields);
  FormState temporary;
  const bool own = state == nullptr;
  if (own) {
    // Drawing alone needs no heap: the temporary state lives here.
    temporary.fields = fields;
    temporary.window_id = static_cast<int16_t>(tk.current_window_id);
    temporary.next = fo.state_head;
    // Linked into the list because draw_field looks the state up there; it must be unlinked again
    // before the function returns, as it lives on the stack.
    fo.state_head = &temporary;
    state = &temporary;
  }
  const int count = count_fields(fields);
  // A negative scroll means the state has no layout yet, so this runs once per state. In a window
  // of 25 rows the last usable row is 22 with a status line and 23 without.
  if (state->scroll < 0) {
    state->scroll = 0;
    state->last_usable_row = static_cast<int16_t>(fo.status_line != 0 ? tk.win_height - 3 : tk.win_height - 2);
    int smallest = -1, largest = 0;
    for (int i = 0; i < count; ++i) {
      if (is_hidden(fields[i])) continue;
      // The topmost field that is not hidden sets the first usable row, so anything drawn above it
      // stays in place when the form scrolls. Text lines count as fields here.
      if (smallest < 0 || fields[i].row < smallest) smallest = fields[i].row;
      largest = std::max<int>(largest, fields[i].row);
    }
    if (smallest < 0) smallest = 1;
    state->first_usable_row = static_cast<int16_t>(std::min<int>(smallest, state->last_usable_row));
    state->highest_field_row = static_cast<int16_t>(largest);
  }
  for (int i = 0; i < count; ++i) {
    FormField& f = fields[i];
    if (is_hidden(f) || !in_view(f, state)) continue;
    const auto row = static_cast<int16_t>(f.row - form_scroll(state));
    if (f.label != nullptr) {
      if (!is_text_line(f)) {
        // The label with its separator ends in the column before the field's own, so a field at
        // column 0 has no room for one.
        if (f.column >= 1)
          print_right(row, static_cast<int16_t>(f.column - 1), tk.attr_normal, "%s%c", f.label,
                      static_cast<char>(fo.label_separator));
      } else {
        print_at(row, f.column, tk.attr_normal, "%s", f.label);
      }
    }
    draw_field(fields, static_cast<int16_t>(i), draw_hook);
  }
  if (own) fo.state_head = temporary.next;
  return static_cast<int16_t>(count);
}

// --- Editing ------------------------------------------------------------------

KeyCode edit_field(FormField* fields, int16_t index, const KeyCode* exit_keys) {
  FormField& f = fields[index];
  const uint16_t t = type_of(f);
  const int row = f.row - form_scroll(find_form_state(fields));
  const auto screen_row = static_cast<int16_t>(tk.win_top + row);
  const auto screen_col = static_cast<int16_t>(tk.win_left + f.column + 1);
  uint16_t modifiers = 0;
  if (f.type & FF_CLEAR_ON_KEY) modifiers |= IT_CLEAR_ON_KEY;
  if (f.type & FF_UPPER) modifiers |= IT_UPPER;
  if (f.type & FF_AUTO_EXIT) modifiers |= IT_AUTO_EXIT;

  if (is_memo(t)) return fo.memo_edit_hook != nullptr ? fo.memo_edit_hook(fields, index) : 0;
  if (t == FT_CHOICE || t == FT_CHOICE_REF) return cycle_choice(fields, index, exit_keys, row);
  if (t == FT_POPUP_CHOICE || t == FT_POPUP_CHOICE_REF) {
    // An empty list cannot be opened, so the field is shown as a blank cycling choice, which
    // refuses the list key but can still be left.
    if (count_list_items(choice_items(f)) == 0) return cycle_choice(fields, index, exit_keys, row);
    return popup_choice(fields, index, exit_keys, row);
  }

  KeyCode key = 0;
  show_enter_prompt(t);
  if (t == FT_SPEC) {
    auto* spec = static_cast<FieldSpec*>(f.value);
    key = run_field_editor(screen_row, screen_col, tk.attr_reverse, tk.attr_bright, static_cast<int16_t>(f.width),
                           exit_keys, spec);
    // The editor worked in its own colours, so the field is drawn once more in its resting ones.
    draw_field_text(screen_row, screen_col, fo.value_reverse != 0 ? tk.attr_reverse : tk.attr_bright,
                    static_cast<int16_t>(f.width), spec, 0);
  } else if (is_number(t)) {
    // Numbers are edited as text in a copy; the value itself changes only after the editor has
    // returned.
    std::array<char, FORM_NUMBER_WIDTH_MAX + 1> text{};
    format_number(f, text.data(), text.size());
    key = edit_text_field(screen_row, screen_col, static_cast<int16_t>(value_width(f)), input_type_of(t) | modifiers,
                          text.data(), nullptr, exit_keys, tk.attr_reverse);
    store_number(f, text.data());  // whatever key ended the field
  } else if (t == FT_YES_NO) {
    auto* c = static_cast<char*>(f.value);
    // The value is a single character without an ending 0, so it is edited in a small text of its
    // own. T and Y are stored as 'Y' and all else as 'N', so a blank value becomes 'N' once the
    // field has been visited.
    std::array<char, 2> text{static_cast<char>(fold_upper(static_cast<uint8_t>(*c))), '\0'};
    key = edit_text_field(screen_row, screen_col, 1, IT_ALPHA | IT_UPPER | modifiers, text.data(), fo.yes_no_chars,
                          exit_keys, tk.attr_reverse);
    *c = (text[0] == 'T' || text[0] == 'Y') ? 'Y' : 'N';
  } else {
    // Text types, unknown codes and custom fields without a pre-field hook.
    key = edit_text_field(screen_row, screen_col, static_cast<int16_t>(f.width), input_type_of(t) | modifiers,
                          static_cast<char*>(f.value), nullptr, exit_keys, tk.attr_reverse);
  }
  if (fo.status_line != 0) clear_status_row();
  // Adds one for each visit in which the editor counted keys, not one for each key.
  if (tk.pick.edit_key_count > 0) ++fo.edit_count;
  return key;
}

// --- Mouse and scrolling ------------------------------------------------------

int16_t find_field_at_mouse(FormField* fields, FormState* state) {
  const int prow = get_mouse_row();
  const int pcol = get_mouse_col();
  const int scroll = form_scroll(state);
  for (int i = 0; !is_end(fields[i]); ++i) {
    const FormField& f = fields[i];
    if (tk.win_top + f.row - scroll != prow) continue;
    const int start = tk.win_left + f.column - label_length(f) - 1;
    const int end = tk.win_left + f.column + value_width(f);
    if (pcol >= start && pcol <= end) {
      move_pointer_to(prow, tk.win_left + f.column - 1);
      return static_cast<int16_t>(i + 1);
    }
  }
  return 0;
}

// Scrolls just far enough to bring the field into view. With a last usable row of 21 and a scroll
// of 5, a field at row 30 stands at 25, so the scroll grows by 4 to 9 and the field lands on row
// 21. Nothing is redrawn if it was in view already.
void scroll_form_to(FormField* fields, int16_t index, FormDrawHook draw_hook, FormState* state) {
  if ((fo.form_flags & FORM_SCROLL) == 0 || state == nullptr) return;
  const int row = fields[index].row - form_scroll(state);
  int change = 0;
  if (row > state->last_usable_row)
    change = row - state->last_usable_row;
  else if (row < state->first_usable_row)
    change = -(state->first_usable_row - row);
  if (change == 0) return;
  remove_field_zones(fields, state);
  state->scroll = static_cast<int16_t>(std::max(0, state->scroll + change));
  redraw_scrolled(fields, index, draw_hook, state);
}

// --- The form loop ------------------------------------------------------------

int16_t run_form(FormField* fields, const KeyCode* exit_keys, FormPreFieldHook pre_field, FormPostKeyHook post_key,
                 FormDrawHook draw_hook, const char* prompt) {
  tk.error = TK_ERR_NONE;
  const int16_t old_visible = show_cursor();
  fo.edit_count = 0;

  int caller = 0;
  while (exit_keys != nullptr && exit_keys[caller] != 0) ++caller;
  // Of the 12 extra places five are for the movement keys, one for the mouse key and one for the
  // ending 0, which leaves five for paging keys.
  auto* keys = static_cast<KeyCode*>(far_calloc(static_cast<size_t>(caller) + 12, sizeof(KeyCode)));
  if (keys == nullptr) {
    tk.error = TK_ERR_NO_MEMORY;
    set_cursor_visible(old_visible);
    return FORM_NO_MEMORY;
  }
  int n = 0;
  // The caller's keys come first so that their indexes are the same in both lists. With two of
  // them Tab is 2, Down 3 and Enter 4, so a form ended by FORM_ENTER_ENDS returns 4 if Enter is
  // not in the caller's list.
  for (int i = 0; i < caller; ++i) keys[n++] = exit_keys[i];
  for (KeyCode k : {KEY_TAB, KEY_DOWN, KEY_ENTER, KEY_SHIFT_TAB, KEY_UP}) keys[n++] = k;
  if (fo.form_flags & FORM_PAGING)
    for (KeyCode k : fo.paging_keys) keys[n++] = k;
  const bool mouse = tk.using_mouse != 0;
  if (mouse) keys[n++] = KEY_MOUSE;
  keys[n] = 0;

  std::array<uint16_t, 3> pointer{};
  const uint16_t pointer_was_shown = tk.pointer_shown;
  if (mouse) tk.hooks.pointer_state(pointer.data());

  FormState* state = create_form_state(fields);
  if (state == nullptr) {
    far_free(keys);
    set_cursor_visible(old_visible);
    return FORM_NO_MEMORY;
  }
  const int count = draw_form(fields, draw_hook);
  add_field_zones(fields, state);
  for (int i = 0; i < count; ++i) {
    if (!is_hidden(fields[i]) && (fields[i].type & FF_READ_ONLY) == 0) {
      pointer_to_label_end(fields[i], state);
      break;
    }
  }
  int current = 0;
  fo.direction = 0;
  if (prompt != nullptr)
    print_centred(static_cast<int16_t>(tk.win_height - 1), tk.attr_bright, " %s ", prompt);

  const bool scrolling = (fo.form_flags & FORM_SCROLL) != 0;
  // A scrolling form can bring any editable field into view; otherwise, with paging too, only the
  // fields now in view can be entered.
  auto editable_here = [&](int i) {
    return is_editable(fields[i]) && (scrolling || in_view(fields[i], state));
  };
  bool call_exit_hook = true;
  int16_t result = 0;
  int skipped = 0;

  for (;;) {
    // More than count skips in a row mean that a full round has found nothing to edit, as an
    // editable field sets the counter back to 0.
    if (count == 0 || skipped > count) {
      // No field can be edited: only the caller's keys end the form.
      result = wait_for_exit_key(keys, caller);
      break;
    }
    if (!editable_here(current)) {
      // Goes on in the direction of the last move, round the ends, so that moving up over a
      // read-only field reaches the one above it instead of bouncing back.
      current = fo.direction == 1 ? (current == 0 ? count - 1 : current - 1) : (current + 1 >= count ? 0 : current + 1);
      ++skipped;
      continue;
    }
    skipped = 0;
    FormField& f = fields[current];
    if (tk.pick.scroll_bars != 0 && (fo.form_flags & FORM_SCROLL_BAR) != 0)
      draw_scroll_bar(static_cast<int16_t>(f.row - state->first_usable_row),
                      static_cast<int16_t>(state->highest_field_row - state->first_usable_row));
    if (fo.status_line != 0) clear_status_row();

    // The hook may edit the field itself: any key but 0 that it returns stands for the result of
    // edit_field and is handled in the same way.
    KeyCode key = pre_field != nullptr ? pre_field(fields, static_cast<int16_t>(current), keys) : 0;
    if (key == 0) {
      key = edit_field(fields, static_cast<int16_t>(current), keys);
      // draw_field aligns numbers to the right when numbers_left is 0, so the edited value is
      // shown once more through it.
      if (fo.numbers_left == 0 && type_of(f) != FT_TEXT) draw_field(fields, static_cast<int16_t>(current), draw_hook);
    }

    int clicked = 0;
    if (key == KEY_MOUSE) {
      clicked = find_field_at_mouse(fields, state);
      // A click that hit no field is dropped, and the current field is edited again.
      if (clicked == 0) continue;
    }
    const int16_t index = find_key(key, keys);
    if (index < 0) {
      if (key != 0) flush_keys_beep();
      continue;
    }
    result = index;

    if (post_key != nullptr) {
      const int16_t action = post_key(fields, static_cast<int16_t>(current), key);
      if (action == FKA_REDRAW_FIELD_AND_END) {
        draw_field(fields, static_cast<int16_t>(current), draw_hook);
        // The hook has ended the form itself, so the exit hook is passed over; the result is still
        // the index of the key.
        call_exit_hook = false;
        break;
      }
      // Relies on the redrawing actions having consecutive codes.
      if (action >= FKA_REDRAW_AND_IGNORE && action <= FKA_REDRAW_AND_PREVIOUS)
        redraw_whole_form(fields, draw_hook, state);
      switch (action) {
        case FKA_IGNORE:
        case FKA_REDRAW_AND_IGNORE: key = 0; break;
        case FKA_REDRAW_AND_MOVE:
        // Turns the key into a plain move. An ending key thereby no longer ends the form, and
        // Enter becomes Down, which FORM_ENTER_ENDS does not look at.
        case FKA_MOVE:
          if (key == KEY_DOWN || key == KEY_ENTER || key == KEY_TAB)
            key = KEY_DOWN;
          else if (key == KEY_UP || key == KEY_SHIFT_TAB)
            key = KEY_UP;
          else
            key = fo.direction == 1 ? KEY_UP : KEY_DOWN;
          break;
        case FKA_REDRAW_AND_NEXT:
        case FKA_NEXT: key = KEY_DOWN; break;
        case FKA_REDRAW_AND_PREVIOUS:
        case FKA_PREVIOUS: key = KEY_UP; break;
        default: break;
      }
    }
    // Has to come before the key tests: KEY_MOUSE is in the list but is no movement key, so it
    // would reach the last break and end the form.
    if (clicked != 0) {
      current = clicked - 1;
      continue;
    }
    if (key == 0) continue;

    if ((fo.form_flags & FORM_PAGING) != 0 &&
        std::find(fo.paging_keys.begin(), fo.paging_keys.end(), key) != fo.paging_keys.end()) {
      // The first two paging keys go forward, the others back.
      const bool forward = key == fo.paging_keys[0] || key == fo.paging_keys[1];
      current = page(fields, count, current, forward, draw_hook, state);
      continue;
    }
    if (key == KEY_DOWN || key == KEY_TAB || key == KEY_ENTER) {
      fo.direction = 0;
      int next = current + 1;
      while (next < count && is_hidden(fields[next])) ++next;
      // Only hidden fields are stepped over above, so a read-only field or text line behind the
      // current field still counts as a next one and keeps Enter from ending the form.
      if (key == KEY_ENTER && (fo.form_flags & FORM_ENTER_ENDS) != 0 && next >= count) break;
      // A scrolling form stops at its last field instead of going round. It scrolls to the very
      // next field even if that cannot be edited, so that trailing text can be brought into view.
      if (scrolling) {
        next = std::min(next, count - 1);
        scroll_form_to(fields, static_cast<int16_t>(next), draw_hook, state);
        if (!is_editable(fields[next])) {
          int found = -1;
          for (int i = next; i < count; ++i)
            if (is_editable(fields[i])) {
              found = i;
              break;
            }
          if (found >= 0) {
            next = found;
            scroll_form_to(fields, static_cast<int16_t>(next), draw_hook, state);
          } else {
            // Nothing editable follows, so one step back from the text just shown normally leaves
            // the user on the field they came from.
            next = std::max(0, next - 1);
          }
        }
      } else if (next >= count) {
        next = 0;
      }
      current = next;
      continue;
    }
    if (key == KEY_UP || key == KEY_SHIFT_TAB) {
      fo.direction = 1;
      int next = current - 1;
      while (next > 0 && is_hidden(fields[next])) --next;
      // The mirror image of moving down: no wrap at the top, and lines of text above the first
      // editable field are still scrolled into view.
      if (scrolling) {
        next = std::max(next, 0);
        scroll_form_to(fields, static_cast<int16_t>(next), draw_hook, state);
        if (!is_editable(fields[next])) {
          int found = -1;
          for (int i = next; i >= 0; --i)
            if (is_editable(fields[i])) {
              found = i;
              break;
            }
          if (found >= 0) {
            next = found;
            scroll_form_to(fields, static_cast<int16_t>(next), draw_hook, state);
          } else {
            next = std::min(count - 1, next + 1);
          }
        }
      } else if (next < 0) {
        next = count - 1;
      }
      current = next;
      continue;
    }
    break;  // any other key of the list ends the form
  }

  set_cursor_visible(old_visible);
  far_free(keys);
  if (call_exit_hook && fo.exit_hook != nullptr) fo.exit_hook(fields);
  // The prompt was written over the border row, so the border has to be drawn again.
  if (prompt != nullptr) redraw_bottom_border();
  // Needs the state's scroll, so the state is freed only after this.
  remove_field_zones(fields, state);
  if (mouse) {
    if (pointer_was_shown != 0)
      tk.hooks.show_pointer();
    else
      tk.hooks.hide_pointer();
    // The second and third words filled in by pointer_state are the position the pointer had
    // before the form.
    tk.hooks.move_pointer(static_cast<int16_t>(pointer[1]), static_cast<int16_t>(pointer[2]));
  }
  free_form_state(state);
  return result;
}

// Reads up to the first blank and adds the digits from the right: "1F" gives 15 + 1 * 16 = 31. Any
// other character makes the whole result 0, as do null and empty text. Digits beyond the last
// eight add nothing, because place has overflowed to 0 by then.
uint32_t parse_hex_number(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ') ++text;
  const char* end = text;
  while (*end != '\0' && *end != ' ') ++end;
  uint32_t value = 0, place = 1;
  for (const char* p = end; p != text;) {
    const auto c = static_cast<uint8_t>(*--p);
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10u;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10u;
    else
      return 0;
    value += digit * place;
    place *= 16u;
  }
  return value;
}
