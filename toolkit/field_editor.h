// The one-line field editor: edits a fixed-length text in place on the
// screen, shown in a window of cells that may be narrower than the text
// (it then scrolls sideways with arrow marks at both ends). A character
// class decides which keys may be typed; a mask of fixed punctuation, upper
// casing, password echo, insert mode, a clear-on-first-key rule and an
// auto-exit on the last cell are chosen by flags. The edit ends on a key of
// the caller's exit-key list, which is returned.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// FieldSpec flags.
constexpr uint16_t FS_MASKED = 0x0001;        // punctuation already in the buffer is a fixed mask
constexpr uint16_t FS_UPPER = 0x0002;         // lower-case letters stored upper-cased; no minus sign
constexpr uint16_t FS_CLEAR_ON_KEY = 0x0004;  // first character typed at the start blanks the field
constexpr uint16_t FS_AUTO_EXIT = 0x0008;     // typing into the last position ends with Enter
constexpr uint16_t FS_PASSWORD = 0x0010;      // non-blank characters shown as '*'
constexpr uint16_t FS_BLANK_CLEARS = 0x1000;  // as FS_CLEAR_ON_KEY; a blank only clears (rule stays armed)

// Character classes (a blank is accepted in every class).
constexpr uint8_t CC_ANY = 0;      // 32..255
constexpr uint8_t CC_LETTERS = 1;  // A-Z, a-z
constexpr uint8_t CC_ALNUM = 2;    // A-Z, a-z, 0-9
constexpr uint8_t CC_INTEGER = 3;  // 0-9; '-' only at position 0 and only without FS_UPPER
constexpr uint8_t CC_DECIMAL = 4;  // as CC_INTEGER, and '.' anywhere
constexpr uint8_t CC_HEX = 5;      // 0-9, A-F, a-f

// Input types of edit_text_field: low byte the type, high byte modifiers.
// A type above IT_MASKED_TEXT is taken as IT_TEXT.
constexpr uint16_t IT_ANY = 0;
constexpr uint16_t IT_TEXT = 1;
constexpr uint16_t IT_NUMBER = 2;
constexpr uint16_t IT_HEX = 3;
constexpr uint16_t IT_DECIMAL = 4;
constexpr uint16_t IT_MASKED_NUMBER = 5;
constexpr uint16_t IT_PASSWORD = 6;
constexpr uint16_t IT_ALPHA = 7;
constexpr uint16_t IT_MASKED_TEXT = 8;
constexpr uint16_t IT_UPPER = 0x100;
constexpr uint16_t IT_CLEAR_ON_KEY = 0x200;
constexpr uint16_t IT_AUTO_EXIT = 0x400;

struct FieldSpec;
// Sees every key first; returns the key to use, 0 to drop it.
using FieldKeyHook = KeyCode (*)(FieldSpec* spec, KeyCode key);

struct FieldSpec {
  uint8_t length = 0;      // characters of the text; buffer holds length + 1 bytes
  uint8_t char_class = 0;  // CC_*
  uint16_t flags = 0;      // FS_*
  uint16_t reserved = 0;   // always 0; not read
  char* buffer = nullptr;  // the text, edited in place
  const char* allowed = nullptr;  // when set, only keys whose character occurs in it are taken
  FieldKeyHook key_hook = nullptr;
};

enum LineEditCommand : int16_t {
  LE_NONE = 0,
  LE_LEFT = 1,
  LE_RIGHT = 2,
  LE_END = 3,
  LE_HOME = 4,
  LE_BACKSPACE = 5,
  LE_DELETE = 6,
  LE_CLEAR_TO_END = 7,
  LE_WORD_LEFT = 8,
  LE_WORD_RIGHT = 9,
};

struct FieldKeyBinding {
  KeyCode key;
  LineEditCommand command;
};

// The default key map (ended by a pair with key 0) and the map in use.
extern const FieldKeyBinding default_field_key_map[];
extern const FieldKeyBinding* field_key_map;

// Runs the editor on spec's buffer, shown at (row, column) over shown_width
// cells; the cells left and right of them take the scroll marks. exit_keys
// is a 0-ended list (null: none). Returns the exit key, or 13 by
// FS_AUTO_EXIT. Sets tk.pick.edit_key_count to the number of keys counted.
KeyCode run_field_editor(int16_t row, int16_t column, uint8_t edit_attr, uint8_t exit_attr, int16_t shown_width,
                         const KeyCode* exit_keys, FieldSpec* spec);

// Builds a FieldSpec of length width (at most 255) from the input type and
// runs the editor with shown width = width and, as exit attribute, the
// attribute on the screen at (row, column).
KeyCode edit_text_field(int16_t row, int16_t column, int16_t width, uint16_t input_type, char* buffer,
                        const char* allowed, const KeyCode* exit_keys, uint8_t edit_attr);

// Sets the attribute of cell_count cells, then writes the text from offset,
// at most cell_count characters and at most to its end ('*' for non-blanks
// with FS_PASSWORD). Cells beyond the text keep their characters.
void draw_field_text(int16_t row, int16_t column, uint8_t attr, int16_t cell_count, const FieldSpec* spec,
                     int16_t offset);

// The command of a key in field_key_map, LE_NONE when absent.
LineEditCommand map_field_key(KeyCode key);

// 1 when the class accepts the key at the position, else 0.
int16_t is_char_allowed(uint8_t char_class, uint16_t flags, int16_t position, KeyCode key);

// Cuts trailing blanks in place; returns the new length.
int16_t trim_trailing_blanks(char* text);
