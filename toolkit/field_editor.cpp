// The one-line field editor.
#include "toolkit/field_editor.h"

#include <array>
#include <cstring>

#include "toolkit/char_class.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"

const FieldKeyBinding default_field_key_map[] = {
    {KEY_LEFT, LE_LEFT},           {KEY_RIGHT, LE_RIGHT},         {KEY_END, LE_END},
    {KEY_HOME, LE_HOME},           {KEY_BACKSPACE, LE_BACKSPACE}, {KEY_DEL, LE_DELETE},
    {KEY_CTRL_END, LE_CLEAR_TO_END}, {KEY_CTRL_LEFT, LE_WORD_LEFT}, {KEY_CTRL_RIGHT, LE_WORD_RIGHT},
    {0, LE_NONE},
};
// May be null: map_field_key then finds no command for any key.
const FieldKeyBinding* field_key_map = default_field_key_map;

namespace {

constexpr uint8_t GLYPH_RIGHT_ARROW = 26;
constexpr uint8_t GLYPH_LEFT_ARROW = 27;

void refusal_tone() { play_tone(45, 1); }

bool in_exit_list(KeyCode key, const KeyCode* list) {
  if (list == nullptr) return false;
  for (; *list != 0; ++list)
    if (*list == key) return true;
  return false;
}

// The state of one edit.
struct Edit {
  FieldSpec* spec;
  char* text;
  int n;     // length
  // With n == 0 this is -1, so code that indexes the text from p or last must first rule out an
  // empty field, as run_command and the typing path do.
  int last;  // last position (n - 1)
  int p = 0;
  int offset = 0;
  bool masked;
  // Set once at the start of the edit. Deletes and inserts shift text around these positions, so
  // the table stays valid throughout.
  std::array<bool, 256> mask{};  // fixed punctuation positions when masked

  bool is_mask(int i) const { return masked && i >= 0 && i < n && mask[static_cast<size_t>(i)]; }

  // Move once more in the same direction when the new position is a mask
  // character, the other way when that would leave the field.
  void mask_skip(int direction) {
    // Takes at most one extra step. In "(12)" Left from position 1 lands on 0, where the next step
    // would be -1, so the cursor turns back to 1. Between two adjacent mask characters it can
    // still end on a mask; the typing code copes with that by looking for a free position.
    if (!is_mask(p)) return;
    int next = p + direction;
    if (next < 0 || next > last) next = p - direction;
    if (next >= 0 && next <= last) p = next;
  }

  // Blanks from `from` to the end; mask characters stay.
  void blank_from(int from) {
    for (int i = from; i < n; ++i)
      if (!is_mask(i)) text[i] = ' ';
  }

  // Characters after p move one place left, the last becomes a blank; with
  // a mask only the free characters move.
  void delete_at(int at) {
    // previous is the last free position passed, the target for the next free character. Deleting
    // at 1 in "12-34" with the dash masked moves 3 to position 1 and 4 to position 3, then blanks
    // position 4: "13-4 ".
    int previous = -1;
    for (int i = at; i < n; ++i) {
      if (is_mask(i)) continue;
      if (previous >= 0) text[previous] = text[i];
      previous = i;
    }
    if (previous >= 0) text[previous] = ' ';
  }

  // Characters from `at` to the second-to-last position move one place
  // right (the free ones only, with a mask); the last position is blank.
  void insert_at(int at, char ch) {
    // Runs from the right so that each character is read before its place is overwritten. The last
    // free character is lost, which is why the caller first checks that the last position is
    // blank. Inserting 9 at 1 in "12-3 " gives "19-23".
    int hole = -1;
    for (int i = last; i >= at; --i) {
      if (is_mask(i)) continue;
      if (hole >= 0) text[hole] = text[i];
      hole = i;
    }
    if (hole >= 0) text[hole] = ch;
  }
};

bool is_blank_at(const char* text, int i) { return text[i] == ' '; }

// Length of a text, at most limit.
size_t bounded_length(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

void word_left(Edit& e) {
  // A word starts at a non-blank that has a blank, or nothing, before it. From inside a word this
  // finds that word's own start; when there is no start to the left the cursor stays put, without
  // a tone.
  for (int i = e.p - 1; i >= 0; --i) {
    if (!is_blank_at(e.text, i) && (i == 0 || is_blank_at(e.text, i - 1))) {
      e.p = i;
      return;
    }
  }
}

void word_right(Edit& e) {
  for (int i = e.p + 1; i < e.last; ++i) {
    if (!is_blank_at(e.text, i) && is_blank_at(e.text, i - 1)) {
      e.p = i;
      return;
    }
  }
  // The loop stops short of the last position. When no later word starts, the cursor goes to the
  // last position if that is filled: in "ab cd" it moves from 0 to 3, then from 3 to 4.
  if (e.last > e.p && !is_blank_at(e.text, e.last)) e.p = e.last;
}

void run_command(Edit& e, LineEditCommand command) {
  // An empty field has no valid position to edit. Home is let through because it just sets p and
  // offset to 0.
  if (e.n == 0 && command != LE_HOME) {
    refusal_tone();
    return;
  }
  switch (command) {
    case LE_LEFT:
      if (e.p == 0) {
        refusal_tone();
      } else {
        --e.p;
        e.mask_skip(-1);
      }
      break;
    case LE_RIGHT:
      if (e.p >= e.last) {
        refusal_tone();
      } else {
        ++e.p;
        e.mask_skip(+1);
      }
      break;
    case LE_END: {
      if (e.p != e.last) {
        // Goes one past the last non-blank, ready to append: 3 for "abc  ". A full field would
        // give n, so that is held to last; an all-blank field gives 0.
        int end = 0;
        for (int i = e.last; i >= 0; --i) {
          if (!is_blank_at(e.text, i)) {
            end = i + 1;
            break;
          }
        }
        e.p = end > e.last ? e.last : end;
      }
      e.mask_skip(+1);
      break;
    }
    case LE_HOME:
      e.p = 0;
      e.offset = 0;
      break;
    case LE_BACKSPACE:
      if (e.p == 0) {
        refusal_tone();
      } else {
        // The step left, including the hop over a mask, must come before the delete so that it
        // starts at the character to remove. In "12-3" from position 3 the cursor goes to 2, then
        // 1, and the 2 is deleted.
        --e.p;
        e.mask_skip(-1);
        e.delete_at(e.p);
      }
      break;
    case LE_DELETE: e.delete_at(e.p); break;
    case LE_CLEAR_TO_END: e.blank_from(e.p); break;
    case LE_WORD_LEFT: word_left(e); break;
    case LE_WORD_RIGHT: word_right(e); break;
    case LE_NONE: break;
  }
}

}  // namespace

LineEditCommand map_field_key(KeyCode key) {
  // Key 0 ends the map, so it can't be looked up as a key.
  if (field_key_map == nullptr || key == 0) return LE_NONE;
  for (const FieldKeyBinding* b = field_key_map; b->key != 0; ++b)
    if (b->key == key) return b->command;
  return LE_NONE;
}

int16_t is_char_allowed(uint8_t char_class, uint16_t flags, int16_t position, KeyCode key) {
  // Must come before the cast: the low byte of an extended key could otherwise pass for an
  // ordinary character.
  if (key < 32 || key > 255) return 0;  // control characters and every extended key
  const auto c = static_cast<uint8_t>(key);
  if (c == ' ') return 1;
  switch (char_class) {
    case CC_LETTERS: return char_is_ascii_letter(c) ? 1 : 0;
    case CC_ALNUM: return (char_is_ascii_letter(c) || char_is_digit(c)) ? 1 : 0;
    case CC_INTEGER:
    case CC_DECIMAL:
      if (char_is_digit(c)) return 1;
      if (c == '-') return (position == 0 && (flags & FS_UPPER) == 0) ? 1 : 0;
      if (c == '.' && char_class == CC_DECIMAL) return 1;
      return 0;
    case CC_HEX: return char_is_hex(c) ? 1 : 0;
    default: return 1;  // CC_ANY (and any class the editor does not know)
  }
}

// An all-blank text becomes empty and gives 0, as does null.
int16_t trim_trailing_blanks(char* text) {
  if (text == nullptr) return 0;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  return static_cast<int16_t>(length);
}

void draw_field_text(int16_t row, int16_t column, uint8_t attr, int16_t cell_count, const FieldSpec* spec,
                     int16_t offset) {
  if (cell_count <= 0) return;
  for (int i = 0; i < cell_count; ++i) put_attr(row, static_cast<int16_t>(column + i), attr);
  // Without a text or with a negative offset the cells are coloured and keep their characters.
  if (spec == nullptr || spec->buffer == nullptr || offset < 0) return;
  const int end = static_cast<int>(bounded_length(spec->buffer, spec->length));
  const bool password = (spec->flags & FS_PASSWORD) != 0;
  for (int i = offset, cell = 0; i < end && cell < cell_count; ++i, ++cell) {
    auto ch = static_cast<uint8_t>(spec->buffer[i]);
    if (password) ch = ch == ' ' ? ' ' : '*';
    put_char(row, static_cast<int16_t>(column + cell), ch);
  }
}

// Each pass scrolls, draws and reads one key, then offers it in turn to the hook, the exit list,
// the command map, the allowed list, Ins and the class check. Whatever takes or refuses the key
// ends the pass, so the order of these tests decides which meaning wins.
KeyCode run_field_editor(int16_t row, int16_t column, uint8_t edit_attr, uint8_t exit_attr, int16_t shown_width,
                         const KeyCode* exit_keys, FieldSpec* spec) {
  tk.pick.edit_key_count = 0;
  const int16_t old_visible = hide_cursor();

  // The values follow the member order of Edit, so reordering its fields means changing this line
  // too.
  Edit e{spec, spec->buffer, spec->length, spec->length - 1, 0, 0, (spec->flags & FS_MASKED) != 0};
  const int w = shown_width < 1 ? 1 : shown_width;

  // Cut at length, pad with blanks, end with NUL.
  const size_t used = bounded_length(e.text, static_cast<size_t>(e.n));
  // The blanks make every position from 0 to n - 1 a real character, so the cursor may stand
  // anywhere and no edit has to move the NUL. They are trimmed again at the end.
  std::memset(e.text + used, ' ', static_cast<size_t>(e.n) - used);
  e.text[e.n] = '\0';
  if (e.masked) {
    for (int i = 0; i < e.n; ++i) e.mask[static_cast<size_t>(i)] = char_is_punct(static_cast<uint8_t>(e.text[i]));
    while (e.p < e.last && e.is_mask(e.p)) ++e.p;
    // Every position is a mask character, so there is no free one to start on.
    if (e.is_mask(e.p)) e.p = 0;
  }
  bool insert = false;
  // Just the character that triggers the clear disarms it. Cursor commands, typing elsewhere and
  // insert mode leave it armed.
  bool clear_armed = (spec->flags & (FS_CLEAR_ON_KEY | FS_BLANK_CLEARS)) != 0;
  const bool marks = e.n > w;
  // The mark cells must be on the screen row.
  const bool left_mark_cell = column > 0;
  const bool right_mark_cell = column + w <= tk.last_col;

  for (int i = 0; i < w; ++i) put_attr(row, static_cast<int16_t>(column + i), edit_attr);

  KeyCode key = 0;
  for (;;) {
    int cursor_col;
    // Keeps p inside the w cells shown. With w = 5 and offset 0, p = 7 gives offset 3 and cursor
    // cell 4; going back to p = 2 gives offset 2 and cell 0.
    if (e.offset + w - 1 < e.p) {
      e.offset = e.p - (w - 1);
      cursor_col = w - 1;
    } else if (e.p < e.offset) {
      e.offset = e.p;
      cursor_col = 0;
    } else {
      cursor_col = e.p - e.offset;
    }
    if (marks) {
      if (right_mark_cell) {
        const auto c = static_cast<int16_t>(column + w);
        // True while text remains beyond the right edge. With n = 10 and w = 4, offset 5 still
        // shows the arrow and offset 6 blanks it.
        if (e.last - e.offset > w - 1)
          put_char_attr(row, c, exit_attr, GLYPH_RIGHT_ARROW);
        else
          put_char(row, c, ' ');
      }
      if (left_mark_cell) {
        const auto c = static_cast<int16_t>(column - 1);
        if (e.offset > 0)
          put_char_attr(row, c, exit_attr, GLYPH_LEFT_ARROW);
        else
          put_char(row, c, ' ');
      }
    }
    draw_field_text(row, column, edit_attr, static_cast<int16_t>(w), spec, static_cast<int16_t>(e.offset));

    set_cursor(row, static_cast<int16_t>(column + cursor_col));
    show_cursor();
    key = get_key();
    hide_cursor();

    // Runs before the exit test, so the hook can turn a key into an exit key or hold one back. A
    // dropped key isn't counted.
    if (spec->key_hook != nullptr) {
      key = spec->key_hook(spec, key);
      if (key == 0) continue;
    }
    // Tested before the command map, so a key in both lists ends the edit instead of moving the
    // cursor.
    if (in_exit_list(key, exit_keys)) break;

    if (LineEditCommand command = map_field_key(key); command != LE_NONE) {
      ++tk.pick.edit_key_count;
      run_command(e, command);
      continue;
    }

    if (spec->allowed != nullptr) {
      const auto low = static_cast<char>(key & 0xFF);
      // strchr also finds the closing NUL, so a zero low byte has to be ruled out separately. Keys
      // refused here are dropped without a tone or a count.
      if (low == '\0' || std::strchr(spec->allowed, low) == nullptr) continue;
    }
    ++tk.pick.edit_key_count;
    if (key == KEY_INS) {
      insert = !insert;
      set_cursor_mode(insert ? 1 : 0);
      continue;
    }
    if (e.n == 0 || is_char_allowed(spec->char_class, spec->flags, static_cast<int16_t>(e.p), key) == 0) {
      refusal_tone();
      continue;
    }
    auto ch = static_cast<uint8_t>(key);
    if (spec->flags & FS_UPPER) ch = fold_upper(ch);
    // Never type over a mask character (the cursor can stand on one after
    // Home): the character goes to the next free position.
    if (e.is_mask(e.p)) {
      int free = e.p;
      while (free <= e.last && e.is_mask(free)) ++free;
      if (free > e.last) {
        refusal_tone();
        continue;
      }
      e.p = free;
    }

    if (insert) {
      // Shifting right would push a filled last character out of the field.
      if (!is_blank_at(e.text, e.last)) {
        refusal_tone();
        continue;
      }
      e.insert_at(e.p, static_cast<char>(ch));
    } else if (clear_armed && (e.p == 0 || (e.masked && e.p == 1 && e.is_mask(0)))) {
      // The second case in the condition covers a field that opens with a mask character, where
      // the first free position is 1.
      e.blank_from(e.p);
      if ((spec->flags & FS_BLANK_CLEARS) && ch == ' ') continue;
      clear_armed = false;
      e.text[e.p] = static_cast<char>(ch);
    } else {
      e.text[e.p] = static_cast<char>(ch);
    }

    if (e.p < e.last) {
      ++e.p;
      if (e.is_mask(e.p)) {
        // When the next position is a mask at the very end, the cursor returns to the character
        // just typed.
        if (e.p < e.last)
          ++e.p;
        else
          --e.p;
      }
    } else if (spec->flags & FS_AUTO_EXIT) {
      key = KEY_ENTER;
      break;
    }
  }

  if (marks) {
    if (left_mark_cell && read_screen_char(row, static_cast<int16_t>(column - 1)) == GLYPH_LEFT_ARROW)
      put_char(row, static_cast<int16_t>(column - 1), ' ');
    if (right_mark_cell && read_screen_char(row, static_cast<int16_t>(column + w)) == GLYPH_RIGHT_ARROW)
      put_char(row, static_cast<int16_t>(column + w), ' ');
  }
  // Must come before the trim: draw_field_text leaves cells past the text alone, so the padding
  // blanks are what wipe old characters from the scrolled view.
  draw_field_text(row, column, exit_attr, static_cast<int16_t>(w), spec, 0);
  trim_trailing_blanks(e.text);
  set_cursor_mode(0);
  set_cursor_visible(old_visible);
  return key;
}

KeyCode edit_text_field(int16_t row, int16_t column, int16_t width, uint16_t input_type, char* buffer,
                        const char* allowed, const KeyCode* exit_keys, uint8_t edit_attr) {
  struct TypeRow {
    uint8_t char_class;
    uint16_t flags;
  };
  // Indexed by the low byte of the input type, so the rows must stay in the order of the IT_
  // values.
  static constexpr TypeRow types[] = {
      {CC_ANY, 0},     {CC_ANY, 0},       {CC_INTEGER, 0},   {CC_HEX, 0},   {CC_DECIMAL, 0},
      {CC_INTEGER, FS_MASKED}, {CC_ANY, FS_PASSWORD}, {CC_LETTERS, 0}, {CC_ALNUM, FS_MASKED},
  };
  unsigned type = input_type & 0xFF;
  if (type > IT_MASKED_TEXT) type = IT_TEXT;

  FieldSpec spec;
  spec.length = static_cast<uint8_t>(width < 0 ? 0 : width > 255 ? 255 : width);
  spec.char_class = types[type].char_class;
  spec.flags = types[type].flags;
  if (input_type & IT_UPPER) spec.flags |= FS_UPPER;
  if (input_type & IT_CLEAR_ON_KEY) spec.flags |= FS_CLEAR_ON_KEY;
  if (input_type & IT_AUTO_EXIT) spec.flags |= FS_AUTO_EXIT;
  spec.buffer = buffer;
  spec.allowed = allowed;
  // Read before the editor recolours the cells, as this attribute is put back on exit.
  const uint8_t exit_attr = read_screen_attr(row, column);
  // The shown width equals the length, so the text doesn't scroll and no arrow marks appear.
  return run_field_editor(row, column, edit_attr, exit_attr, static_cast<int16_t>(spec.length), exit_keys, &spec);
}
