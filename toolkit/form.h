// The form engine: runs a data-entry form in the current window. A form is
// a 0-ended array of FormField records (the last has type word 0), each
// binding a labelled value cell to a variable of the caller. run_form draws
// the labels and values, edits one field after another, moves between
// fields on Tab, Enter and the arrow keys, scrolls or pages long forms and
// ends on a key of the caller's exit-key list. Edited values go straight
// into the bound variables.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

// Field types (low 10 bits of FormField::type).
constexpr uint16_t FT_TEXT = 1;
constexpr uint16_t FT_NUMERIC_TEXT = 2;
constexpr uint16_t FT_HEX_TEXT = 3;
constexpr uint16_t FT_DECIMAL_TEXT = 4;
constexpr uint16_t FT_MASKED_NUMBER = 5;
constexpr uint16_t FT_PASSWORD = 6;
constexpr uint16_t FT_ALPHA = 7;
constexpr uint16_t FT_CHOICE = 16;
constexpr uint16_t FT_BYTE = 17;
constexpr uint16_t FT_SHORT = 18;
constexpr uint16_t FT_LONG = 19;
constexpr uint16_t FT_HEX_BYTE = 20;
constexpr uint16_t FT_HEX_WORD = 21;
constexpr uint16_t FT_HEX_LONG = 22;
constexpr uint16_t FT_WORD = 23;
constexpr uint16_t FT_DWORD = 24;
constexpr uint16_t FT_MASKED_TEXT = 25;
constexpr uint16_t FT_CHOICE_REF = 26;
constexpr uint16_t FT_YES_NO = 27;
constexpr uint16_t FT_MEMO = 28;
constexpr uint16_t FT_MEMO_ALT = 29;
constexpr uint16_t FT_SPEC = 30;
constexpr uint16_t FT_POPUP_CHOICE = 31;
constexpr uint16_t FT_POPUP_CHOICE_REF = 32;
constexpr uint16_t FT_UBYTE = 35;
constexpr uint16_t FT_CUSTOM = 128;  // 128 and up
constexpr uint16_t FT_TYPE_MASK = 0x03FF;

// Field flags (high 6 bits of FormField::type).
constexpr uint16_t FF_UPPER = 0x0400;
constexpr uint16_t FF_AUTO_EXIT = 0x0800;
constexpr uint16_t FF_CLEAR_ON_KEY = 0x1000;
constexpr uint16_t FF_HIDDEN = 0x2000;
constexpr uint16_t FF_READ_ONLY = 0x4000;
constexpr uint16_t FF_REVERSE = 0x8000;

// Numeric fields are edited in a 12-byte buffer: at most 11 cells.
constexpr uint16_t FORM_NUMBER_WIDTH_MAX = 11;

struct FormField {
  uint8_t row = 0;     // window row
  uint8_t column = 0;  // the label ends at column - 1; the value fills column + 1 .. column + width
  uint16_t type = 0;   // FieldType | field flags; 0 ends the array
  uint16_t width = 0;  // value cells; for the choice types the current index (0-based)
  const char* label = nullptr;
  void* value = nullptr;  // bound variable; null makes the record a text line
};

// The record an FT_CHOICE_REF / FT_POPUP_CHOICE_REF field's value points to.
struct ChoiceRef {
  int16_t* index = nullptr;
  const char* const* items = nullptr;
};

// One per running form, newest first from form_options.state_head.
struct FormState {
  FormState* next = nullptr;
  FormField* fields = nullptr;
  int16_t window_id = 0;
  int16_t scroll = -1;
  int16_t first_usable_row = 1;
  int16_t last_usable_row = 0;
  int16_t highest_field_row = 0;
};

// Results of the post-key hook.
constexpr int16_t FKA_REDRAW_FIELD_AND_END = 1;
constexpr int16_t FKA_IGNORE = 2;
constexpr int16_t FKA_REDRAW_AND_IGNORE = 3;
constexpr int16_t FKA_REDRAW_AND_MOVE = 4;
constexpr int16_t FKA_REDRAW_AND_NEXT = 5;
constexpr int16_t FKA_REDRAW_AND_PREVIOUS = 6;
constexpr int16_t FKA_MOVE = 7;
constexpr int16_t FKA_NEXT = 8;
constexpr int16_t FKA_PREVIOUS = 9;

// Hooks. A null hook is not called.
// Before a field is edited: a non-zero key ends the field unedited.
using FormPreFieldHook = KeyCode (*)(FormField* fields, int16_t index, const KeyCode* exit_keys);
// After a field ended with a key of the extended list: a FormKeyAction.
using FormPostKeyHook = int16_t (*)(FormField* fields, int16_t index, KeyCode key);
// After a field is drawn; the field's row is temporarily its displayed row.
using FormDrawHook = void (*)(FormField* field);
using MemoDrawHook = int16_t (*)(FormField* fields, int16_t index);
using MemoEditHook = KeyCode (*)(FormField* fields, int16_t index);
using FormExitHook = void (*)(FormField* fields);

// form_flags bits.
constexpr uint16_t FORM_SCROLL = 0x01;
constexpr uint16_t FORM_PAGING = 0x02;
constexpr uint16_t FORM_SCROLL_BAR = 0x04;
constexpr uint16_t FORM_ENTER_ENDS = 0x08;
constexpr uint16_t FORM_MEMO_FRAME = 0x10;
constexpr uint16_t FORM_MEMO_REVERSE = 0x20;
constexpr uint16_t FORM_LIST_TITLE_SELECT = 0x40;

int16_t default_memo_draw_hook(FormField* fields, int16_t index);  // does nothing, 0
KeyCode default_memo_edit_hook(FormField* fields, int16_t index);  // does nothing, 0
void default_form_exit_hook(FormField* fields);                   // does nothing

// Prompt word slots for "Enter %s".
constexpr int PROMPT_NUMBER = 0, PROMPT_DECIMAL = 1, PROMPT_TEXT = 2, PROMPT_PASSWORD = 3, PROMPT_HEX = 4,
              PROMPT_MASKED_NUMBER = 5, PROMPT_MASKED_TEXT = 6, PROMPT_ALPHA = 7, PROMPT_YES_NO = 8;

// The engine's settings, set once by an applet at start-up.
struct FormOptions {
  int16_t value_reverse = 1;
  int16_t numbers_left = 0;
  int16_t draw_hook_all = 0;
  int16_t edit_count = 0;
  int16_t status_line = 1;
  uint8_t label_separator = ':';
  uint16_t form_flags = 0;
  std::array<KeyCode, 4> paging_keys{KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP};
  KeyCode list_key = 0;
  const char* list_prompt = nullptr;
  const char* list_title = "Select Value";
  int16_t list_rows = 5;
  int16_t list_box_row_offset = 0, list_box_column_offset = 0;
  MemoDrawHook memo_draw_hook = default_memo_draw_hook;
  MemoEditHook memo_edit_hook = default_memo_edit_hook;
  FormExitHook exit_hook = default_form_exit_hook;
  int16_t direction = 0;  // 0 forward, 1 backward
  FormState* state_head = nullptr;
  std::array<const char*, 9> prompt_words{"number", "number", "text",  "password",     "hex number",
                                          "number", "text",   "text",  "Y(es) or N(o)"};
  const char* yes_no_chars = "YyNnTtFf ";
  const char* cycle_prompt = "Press \x1b\x1a to change";
};

extern FormOptions form_options;
// Back to the defaults (the state list is forgotten, not freed).
void reset_form_options();

// run_form's result when the key list or the form state cannot be
// allocated (tk.error is then TK_ERR_NO_MEMORY); nothing is drawn. Every
// other result is the index (>= 0) of the ending key in the extended key
// list: the caller's keys first, then Tab, Down, Enter, Shift-Tab, Up, the
// four paging keys with FORM_PAGING, and KEY_MOUSE while the mouse is on.
constexpr int16_t FORM_NO_MEMORY = -1;

int16_t run_form(FormField* fields, const KeyCode* exit_keys, FormPreFieldHook pre_field, FormPostKeyHook post_key,
                 FormDrawHook draw_hook, const char* prompt);
// Draws labels and visible values; returns the number of records.
int16_t draw_form(FormField* fields, FormDrawHook draw_hook);
void draw_field(FormField* fields, int16_t index, FormDrawHook draw_hook);
// Edits one field; returns the key that ended it.
KeyCode edit_field(FormField* fields, int16_t index, const KeyCode* exit_keys);

int16_t get_form_scroll(const FormField* fields);
FormState* create_form_state(FormField* fields);
FormState* find_form_state(const FormField* fields);
void free_form_state(FormState* state);
// 1-based index of the field under the mouse pointer, 0 when none.
int16_t find_field_at_mouse(FormField* fields, FormState* state);
void scroll_form_to(FormField* fields, int16_t index, FormDrawHook draw_hook, FormState* state);

// Hex digits after leading blanks up to the next blank or the end; any
// other character gives 0.
uint32_t parse_hex_number(const char* text);
