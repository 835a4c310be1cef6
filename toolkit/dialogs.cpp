// Pop-up dialogs: placement, the pop-up window, input boxes, message boxes
// and the text viewer, boxes left on screen and the button dialog.
#include "toolkit/dialogs.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/char_class.h"
#include "toolkit/field_editor.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// The boxes draw these help texts on their bottom border, and map_border_click reads them back
// from the screen. The word Esc and the arrows 18h and 19h (GLYPH_UP and GLYPH_DOWN) can therefore
// be clicked, so changing those characters here also changes what a click on them returns.
const char* const KEY_HELP_INPUT = " \x11\xc4\xd9 accepts, Esc exits ";
const char* const KEY_HELP_CONTINUE = " \x11\xc4\xd9 to continue ";
const char* const KEY_HELP_SCROLL = " \x18\x19 scroll, \x11\xc4\xd9 to continue ";

namespace {

constexpr uint8_t GLYPH_UP = 24, GLYPH_DOWN = 25, GLYPH_RIGHT = 26, GLYPH_LEFT = 27;
constexpr char MARK_TOGGLE = 8;  // backspace: normal <-> bright in viewer lines

int16_t text_length(const char* text) { return text != nullptr ? static_cast<int16_t>(std::strlen(text)) : 0; }

// The list ends at its first null pointer. A null list counts as empty, while an empty string
// counts as a line and takes a row.
int16_t count_lines(LineList lines) {
  int16_t n = 0;
  if (lines != nullptr)
    while (lines[n] != nullptr) ++n;
  return n;
}

// Length of a viewer line as shown: backspaces take no cell.
int16_t visible_length(const char* text) {
  int16_t n = 0;
  for (const char* p = text; p != nullptr && *p != 0; ++p)
    if (*p != MARK_TOGGLE) ++n;
  return n;
}

// With marked set, backspaces are left out of the width, as the viewer draws them in no cell:
// "ab", a backspace and "cd" measure 4, or 5 without marked.
int16_t widest_line(LineList lines, bool marked) {
  int16_t widest = 0;
  for (int16_t i = 0; lines != nullptr && lines[i] != nullptr; ++i)
    widest = std::max(widest, marked ? visible_length(lines[i]) : text_length(lines[i]));
  return widest;
}

// A text centred on the current window's bottom border in its bright colour.
void put_bottom_border_text(const char* text) {
  int16_t length = text_length(text);
  if (length == 0) return;
  // A text wider than the window would give a negative offset, so it starts at the left edge
  // instead. In a window 44 wide, a text of 24 starts at column 10.
  int column = std::max(0, (tk.win_width - length) / 2);
  put_string(tk.win_bottom, static_cast<int16_t>(tk.win_left + column), tk.attr_bright, text);
}

// Runs work with the current window remembered and selected again after it.
template <typename Work>
void keeping_current_window(Work work) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  work();
  pop_window();
}

// An id of 0 is what open_popup returns when no window could be made, so a caller may pass on such
// a result unchecked. close_popup works on the current window only, which is why the box is
// selected first and the caller's window comes back afterwards.
void close_box_left_on_screen(int16_t id) {
  if (id <= 0) return;
  keeping_current_window([id] {
    select_window(id);
    close_popup();
  });
}

}  // namespace

// --- Placement ----------------------------------------------------------------

int16_t place_row(int16_t row, int16_t height) {
  // A negative row asks for centring, in the current window if place_in_window is set and
  // otherwise on the screen. With last_row 24, a height of 7 gives 12 - 3 = 9, so the box covers
  // rows 9 to 15.
  int r;
  if (tk.place_in_window) r = row < 0 ? tk.win_top + ((tk.win_height - 1) >> 1) - (height >> 1) : tk.win_top + row;
  else r = row < 0 ? (tk.last_row >> 1) - (height >> 1) : row;
  // The limit is the screen even when placing in a window. With last_row 24, a box of height 5
  // asked for at row 22 moves up to 20 and ends on row 24. A box taller than the screen starts at
  // row 0.
  if (r + height > tk.last_row) r = tk.last_row - height + 1;
  return static_cast<int16_t>(std::max(r, 0));
}

// Works as place_row does, but across the screen. With last_col 79 and a width of 30, a negative
// column gives 39 - 15 = 24, and an asked column of 60 is pulled back to 50.
int16_t place_col(int16_t column, int16_t width) {
  int c;
  if (tk.place_in_window)
    c = column < 0 ? tk.win_left + ((tk.win_width - 1) >> 1) - (width >> 1) : tk.win_left + column;
  else c = column < 0 ? (tk.last_col >> 1) - (width >> 1) : column;
  if (c + width > tk.last_col) c = tk.last_col - width + 1;
  return static_cast<int16_t>(std::max(c, 0));
}

// --- Pop-ups ------------------------------------------------------------------

int16_t open_popup(int16_t top, int16_t left, int16_t bottom, int16_t right, const char* title, int16_t selector) {
  // Each before_write needs its after_write, so the early return for a failed window calls it too.
  // On success the new window stays selected, and callers rely on that when they read the tk.win_
  // fields and colours right after the call.
  tk.hooks.before_write();
  int16_t title_length = text_length(title);
  // A title that doesn't fit between the corners widens the box on both sides. With left 10, right
  // 24 and a title of 20, grow is (20 - 14 + 2) / 2 = 4, giving columns 6 to 28 with 21 cells
  // inside the frame. The clipping below can take some of that away again at the screen edge.
  if (title_length > 0 && title_length >= right - left) {
    int16_t grow = static_cast<int16_t>((title_length - (right - left) + 2) / 2);
    left = static_cast<int16_t>(left - grow);
    right = static_cast<int16_t>(right + grow);
  }
  right = std::min<int16_t>(right, tk.last_col);
  left = std::max<int16_t>(left, 0);
  top = std::max<int16_t>(top, 0);
  bottom = std::min<int16_t>(bottom, tk.last_row);

  // The caller's default flags are set aside so that they don't apply to the pop-up. Both ways out
  // of the function must put them back.
  uint16_t default_flags = set_default_window_flags(0);
  int16_t id = create_window(top, left, bottom, right);
  if (id <= 0) {
    set_default_window_flags(default_flags);
    tk.hooks.after_write();
    return 0;
  }
  set_window_flags(id, WF_FRAMED);
  // The screen beneath has to be saved before anything of the box is drawn, because close_popup
  // puts back what is saved here.
  save_under(id);
  uint8_t normal = 0, reverse = 0, bright = 0, border = 0;
  get_colours(selector, &normal, &reverse, &bright, &border);
  set_colours(id, normal, reverse, bright, border);
  select_window(id);

  // The whole bottom border becomes a click zone with Enter as its key. map_border_click then
  // swaps that key for another if the click fell on a key name or an arrow.
  if (tk.popup_close_zone)
    tk.hooks.add_screen_zone(tk.win_bottom, tk.win_left, tk.win_bottom, tk.win_right, KEY_ENTER, map_border_click);
  clear_rect(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right);
  if (tk.popup_box_style > 0) draw_box(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right, tk.popup_box_style);
  if (tk.popup_shadow) show_shadow();
  hide_cursor();

  if (title_length > 0) {
    // A title column of 0 means centred, so a title can't be asked for at column 0 itself.
    int column = tk.popup_title_col != 0 ? tk.popup_title_col : std::max(0, (tk.win_width - title_length) / 2);
    put_string(tk.win_top, static_cast<int16_t>(tk.win_left + column), tk.attr_bright, title);
  }
  set_default_window_flags(default_flags);
  tk.hooks.after_write();
  return id;
}

void close_popup() {
  // Acts on whichever window is current, so the pop-up must be selected when this is called. The
  // shadow, the click zones and the saved screen are dealt with while the window still exists, and
  // only then is it deleted.
  tk.hooks.before_write();
  hide_shadow();
  uint16_t default_flags = set_default_window_flags(0);
  int16_t id = static_cast<int16_t>(tk.current_window_id);
  tk.hooks.remove_window_zones(id);
  restore_under(id);
  delete_window(id);
  set_default_window_flags(default_flags);
  tk.hooks.after_write();
}

// Turns a click on a border into a key by reading the character under the mouse from the screen.
// With the mouse off the screen, or on a character that names no key, the zone's own key is
// returned.
uint16_t map_border_click(KeyCode key) {
  int16_t row = get_mouse_row();
  int16_t column = get_mouse_col();
  if (row < 0 || row > tk.last_row || column < 0 || column > tk.last_col) return encode_bios_key(key);

  // read_screen_char moves the toolkit's cursor; this runs in the middle of
  // whatever the program was doing, so the cursor goes back afterwards.
  uint8_t cursor_row = tk.cursor_row, cursor_col = tk.cursor_col;
  // The offset is saved apart from the row and column and written back after set_cursor, so that
  // the saved value is the one that stays.
  uint16_t cursor_offset = tk.cursor_offset;
  auto char_at = [row](int c) -> uint8_t {
    if (c < 0 || c > tk.last_col) return 0;  // off the screen: matches nothing
    return read_screen_char(row, static_cast<int16_t>(c));
  };
  uint8_t ch = char_at(column);
  // A click may land on any of the three letters, so each is checked with its neighbours. With Esc
  // at columns 20 to 22, a click on 21 reads s, finds E at 20 and c at 22, and returns 27.
  bool on_esc = (ch == 'E' && char_at(column + 1) == 's' && char_at(column + 2) == 'c') ||
                (ch == 's' && char_at(column - 1) == 'E' && char_at(column + 1) == 'c') ||
                (ch == 'c' && char_at(column - 2) == 'E' && char_at(column - 1) == 's');
  set_cursor(cursor_row, cursor_col);
  tk.cursor_offset = cursor_offset;

  if (on_esc) return 27;
  // Arrow keys have no character, so their codes carry the scan code in the high byte and 0 in the
  // low byte.
  switch (ch) {
    case GLYPH_UP: return 0x4800;
    case GLYPH_DOWN: return 0x5000;
    case GLYPH_RIGHT: return 0x4D00;
    case GLYPH_LEFT: return 0x4B00;
    case 'N': return 'N';
    case 'Y': return 'Y';
    default: return encode_bios_key(key);
  }
}

// --- The form pop-up ------------------------------------------------------------

namespace {
int16_t one_memo_row(const FormField*) { return 1; }
}  // namespace

// Gives the number of rows a memo field takes. The default of 1 adds nothing to the form's height.
// run_form_popup calls it without a check, so it must never be null.
int16_t (*form_memo_rows)(const FormField* field) = one_memo_row;

int16_t run_form_popup(int16_t top, int16_t left, FormField* fields, const KeyCode* exit_keys,
                       FormPreFieldHook pre_field, FormPostKeyHook post_key, FormDrawHook draw_hook,
                       const char* prompt, const char* title) {
  // The box is sized from the visible fields: the lowest row and the rightmost column any of them
  // reaches. The field list ends at the first entry of type 0.
  int first_row = tk.last_row, last_row = 0, width = 0;
  for (const FormField* f = fields; f != nullptr && f->type != 0; ++f) {
    if (f->type & FF_HIDDEN) continue;
    uint16_t type = f->type & FT_TYPE_MASK;
    first_row = std::min<int>(first_row, f->row);
    last_row = std::max<int>(last_row, f->row);
    if (type == FT_MEMO) last_row = std::max(last_row, f->row + form_memo_rows(f) - 1);
    int right = f->column + f->width;
    // A choice field is as wide as its list of items, not its own width. FT_CHOICE holds the list
    // directly in value, while FT_CHOICE_REF reaches it through a ChoiceRef. Without a value the
    // field's own width counts.
    if (type == FT_CHOICE && f->value != nullptr)
      right = f->column + get_list_width(static_cast<const char* const*>(f->value));
    else if (type == FT_CHOICE_REF && f->value != nullptr)
      right = f->column + get_list_width(static_cast<const ChoiceRef*>(f->value)->items);
    width = std::max(width, right);
  }
  width = std::max<int>(width, text_length(prompt));
  int height = last_row + 3;
  width += 3;
  int asked_top = top;
  // place_row may move a tall box up, but here the larger of its row and the asked one wins. A box
  // that then reaches too low is shortened at the bottom instead.
  top = std::max<int16_t>(place_row(top, static_cast<int16_t>(height)), static_cast<int16_t>(asked_top));
  left = place_col(left, static_cast<int16_t>(width));
  int bottom = top + height;
  // Rows that aren't needed are dropped: one if a field starts above row 2, one if there is no
  // status line. Fields on rows 1 to 8 give a height of 11, so with top 5 the bottom goes from 16
  // to 15, or to 14 without a status line.
  if (first_row < 2) --bottom;
  if (form_options.status_line == 0) --bottom;
  // The bottom stays at least three rows above the last screen row. If that leaves too little
  // height, the top moves up so that the box keeps four rows.
  bottom = std::min(bottom, tk.last_row - 3);
  if (top + 3 >= bottom) top = static_cast<int16_t>(bottom - 3);
  open_popup(top, left, static_cast<int16_t>(bottom), static_cast<int16_t>(left + width), title, COLOUR_SET_DIALOG);
  int16_t result = run_form(fields, exit_keys, pre_field, post_key, draw_hook, prompt);
  close_popup();
  return result;
}

// --- Input boxes ----------------------------------------------------------------

KeyCode run_input_box(int16_t top, int16_t left, LineList prompts, char* buffer, int16_t width,
                      const KeyCode* exit_keys, const char* key_help, const char* title) {
  int16_t prompt_count = count_lines(prompts);
  // Without prompts no box is opened and the buffer is left alone; the caller sees the same key as
  // for a cancelled input.
  if (prompt_count == 0) return KEY_ESC;
  int16_t help_length = text_length(key_help);

  bool one_line = false;
  int16_t w = 0, height = 0;
  int16_t prompt_length = text_length(prompts[0]);
  if (prompt_count == 1) {
    // One prompt shares a row with the field if the box stays within 60 columns. A prompt of 5 and
    // a field of 20 need 30: the prompt starts at column 2, the field covers 8 to 27, and a blank
    // and the frame follow.
    w = std::max<int16_t>(static_cast<int16_t>(width + prompt_length + 5), static_cast<int16_t>(help_length + 4));
    one_line = w <= 60 && (top < 0 || left + w - 1 <= tk.last_col);
    height = 5;
  }
  if (!one_line) {
    w = static_cast<int16_t>(std::max({width, widest_line(prompts, false), help_length}) + 4);
    // Prompts start at row 2 and the field lies at height - 3, with a blank row between. Three
    // prompts give a height of 9, with prompts on rows 2 to 4, the field on 6 and the border on 8.
    height = static_cast<int16_t>(prompt_count + 6);
  }
  top = place_row(top, height);
  left = place_col(left, w);
  open_popup(top, left, static_cast<int16_t>(top + height - 1), static_cast<int16_t>(left + w - 1), title,
             COLOUR_SET_DIALOG);
  // Only the value 1 shows the help here, while the text viewer accepts any value but 0. The width
  // above allows for the help in either case.
  if (key_help != nullptr && tk.pick.box_key_help == 1) put_bottom_border_text(key_help);

  int16_t field_row, field_col;
  if (one_line) {
    put_string_in_window(2, 2, tk.attr_normal, prompts[0]);
    field_row = 2;
    field_col = static_cast<int16_t>(prompt_length + 3);
  } else {
    for (int16_t i = 0; i < prompt_count; ++i) {
      int16_t column = tk.centre_box_lines ? static_cast<int16_t>((tk.win_width - text_length(prompts[i])) / 2) : 2;
      put_string_in_window(static_cast<int16_t>(i + 2), column, tk.attr_normal, prompts[i]);
    }
    field_row = static_cast<int16_t>(height - 3);
    field_col = static_cast<int16_t>((tk.win_width - width) / 2);
  }
  int16_t screen_row = static_cast<int16_t>(tk.win_top + field_row);
  int16_t screen_col = static_cast<int16_t>(tk.win_left + field_col);
  // Read after open_popup, so this is the pop-up's reverse colour and not that of the caller's
  // window.
  uint8_t edit_attr = tk.attr_reverse;
  // The field's cells in the reverse colour with the current text, then
  // the editor on them.
  fill_rect(screen_row, screen_col, screen_row, static_cast<int16_t>(screen_col + width - 1), edit_attr, ' ');
  std::array<char, 256> shown{};
  // The precision cuts the text to the field's width. A negative precision would count as none at
  // all and let the whole text through, hence the lower limit of 0.
  std::snprintf(shown.data(), shown.size(), "%.*s", std::max<int>(width, 0), buffer != nullptr ? buffer : "");
  put_string(screen_row, screen_col, edit_attr, shown.data());
  set_cursor(screen_row, screen_col);
  show_cursor();
  KeyCode key = edit_text_field(screen_row, screen_col, width, tk.input_edit_type, buffer, nullptr, exit_keys,
                                edit_attr);
  close_popup();
  return key;
}

KeyCode run_input_box_titled(int16_t top, int16_t left, LineList prompts, char* buffer, int16_t width,
                             const char* title) {
  return run_input_box(top, left, prompts, buffer, width, tk.keys_enter_esc.data(), KEY_HELP_INPUT, title);
}

// --- Message boxes and the text viewer -----------------------------------------------

const char* choose_key_help(int16_t visible, LineList lines) {
  // The choice is made before the box exists, so for a visible count of 0 the room is taken as
  // last_row - 4, which is 20 lines when last_row is 24.
  int16_t rows = visible != 0 ? visible : static_cast<int16_t>(tk.last_row - 4);
  return count_lines(lines) <= rows ? KEY_HELP_CONTINUE : KEY_HELP_SCROLL;
}

KeyCode run_message_box(int16_t top, int16_t left, int16_t visible, LineList lines, const char* title) {
  return run_text_viewer(top, left, visible, lines, choose_key_help(visible, lines), tk.keys_enter_esc.data(), title);
}

KeyCode run_message(int16_t top, int16_t left, const char* text, const char* title) {
  // The viewer needs a list that ends in null. This one lives on the stack, which is enough
  // because the call returns only after the box has closed.
  const char* lines[2] = {text, nullptr};
  return run_message_box(top, left, 0, lines, title);
}

KeyCode run_message_printf(int16_t top, int16_t left, const char* title, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(tk.print_buffer.data(), tk.print_buffer.size(), format, args);
  va_end(args);
  // A copy, so that printing done while the box is up cannot change it.
  std::array<char, PRINT_BUFFER_SIZE> text = tk.print_buffer;
  return run_message(top, left, text.data(), title);
}

int16_t open_text_viewer(int16_t top, int16_t left, int16_t visible, LineList lines, const char* key_help,
                         const char* title) {
  // Returns the number of all lines, not of the rows shown, so that run_text_viewer can tell
  // whether there is more to scroll to. A visible count of 0, or one above the number of lines,
  // means all of them.
  int16_t n = count_lines(lines);
  if (visible == 0 || visible > n) visible = n;
  int16_t margin = static_cast<int16_t>(tk.pick.margin);
  // The height is the rows shown plus a margin and a frame row on both sides, at most the full
  // screen. With 10 visible lines and a margin of 1 it is 14, and the page computed below comes
  // back to 10.
  int16_t height = std::min<int16_t>(static_cast<int16_t>(visible + 2 * margin + 2), static_cast<int16_t>(tk.last_row + 1));
  int16_t width = widest_line(lines, true);
  if (key_help != nullptr && tk.pick.box_key_help) width = std::max(width, text_length(key_help));
  width = std::min<int16_t>(width, static_cast<int16_t>(tk.last_col - 3));
  width = static_cast<int16_t>(width + 2 * margin + 2);
  top = place_row(top, height);
  left = place_col(left, width);
  open_popup(top, left, static_cast<int16_t>(top + height - 1), static_cast<int16_t>(left + width - 1), title,
             COLOUR_SET_DIALOG);
  // Rows that fit inside the box (a box taller than the screen was cut).
  int16_t page = static_cast<int16_t>(tk.win_height - (2 * margin + 2));
  for (int16_t i = 0; i < std::min(visible, page); ++i) draw_marked_line(static_cast<int16_t>(margin + 1 + i), lines[i]);
  return n;
}

void draw_marked_line(int16_t row, const char* text) {
  if (text == nullptr || *text == 0) return;
  // Each line starts in the normal colour, so a bright stretch left open on one line doesn't run
  // on into the next. Lines without a mark take the shorter way of a single put_string_in_window.
  int16_t length = visible_length(text);
  int16_t column = tk.centre_box_lines ? static_cast<int16_t>((tk.win_width - length) / 2)
                                       : static_cast<int16_t>(tk.pick.margin + 1);
  if (std::strchr(text, MARK_TOGGLE) == nullptr) {
    put_string_in_window(row, column, tk.attr_normal, text);
    return;
  }
  // The last column that may be written, just inside the frame if there is one: 38 in a framed
  // window 40 wide.
  int16_t last = static_cast<int16_t>(tk.win_width - ((tk.win_flags & WF_FRAMED) ? 2 : 1));
  bool bright = false;
  for (const char* p = text; *p != 0 && column <= last; ++p) {
    if (*p == MARK_TOGGLE) {
      bright = !bright;
      continue;
    }
    put_char_attr_in_window(row, column++, bright ? tk.attr_bright : tk.attr_normal, static_cast<uint8_t>(*p));
  }
}

KeyCode run_text_viewer(int16_t top, int16_t left, int16_t visible, LineList lines, const char* key_help,
                        const KeyCode* exit_keys, const char* title) {
  int16_t n = open_text_viewer(top, left, visible, lines, key_help, title);
  int16_t margin = static_cast<int16_t>(tk.pick.margin);
  int16_t page = static_cast<int16_t>(tk.win_height - (2 * margin + 2));
  bool scrolls = page < n;
  if (key_help != nullptr && tk.pick.box_key_help) put_bottom_border_text(key_help);

  // first and last are the indexes of the top and bottom lines shown. The two step functions move
  // them together, so last stays first + page - 1.
  int16_t first = 0, last = static_cast<int16_t>(page - 1);
  int16_t rect_top = static_cast<int16_t>(tk.win_top + 1 + margin);
  int16_t rect_left = static_cast<int16_t>(tk.win_left + 1 + margin);
  int16_t rect_bottom = static_cast<int16_t>(tk.win_bottom - 1 - margin);
  int16_t rect_right = static_cast<int16_t>(tk.win_right - 1 - margin);
  // Scrolls the text area by one line and draws only the line that came in. The result is false at
  // the start of the text, which is what ends the page and Home loops below; step_down does the
  // same at the end.
  auto step_up = [&]() {
    if (first <= 0) return false;
    scroll_rect_down(rect_top, rect_left, rect_bottom, rect_right);
    --first;
    --last;
    draw_marked_line(static_cast<int16_t>(margin + 1), lines[first]);
    return true;
  };
  auto step_down = [&]() {
    if (last >= n - 1) return false;
    scroll_rect_up(rect_top, rect_left, rect_bottom, rect_right);
    ++first;
    ++last;
    draw_marked_line(static_cast<int16_t>(margin + page), lines[last]);
    return true;
  };

  KeyCode key = 0;
  for (;;) {
    // The bar gets the number of positions first can take: 30 lines with a page of 10 give 21, for
    // first from 0 to 20.
    if (scrolls && tk.pick.scroll_bars) draw_scroll_bar(first, static_cast<int16_t>(n - page + 1));
    key = get_key();
    bool moving = key == KEY_UP || key == KEY_DOWN || key == KEY_PGUP || key == KEY_PGDN || key == KEY_HOME ||
                  key == KEY_END;
    // Movement keys are handled before exit_keys is searched, so listing one there doesn't make it
    // close the box. If all lines fit they only beep.
    if (moving) {
      if (!scrolls) {
        flush_keys_beep();
        continue;
      }
      if (key == KEY_UP) step_up();
      else if (key == KEY_DOWN) step_down();
      else if (key == KEY_PGUP) for (int16_t i = 0; i < page - 1 && step_up(); ++i) {}
      else if (key == KEY_PGDN) for (int16_t i = 0; i < page - 1 && step_down(); ++i) {}
      else if (key == KEY_HOME) while (step_up()) {}
      else while (step_down()) {}
      continue;
    }
    if (find_key(key, exit_keys) >= 0) break;
    flush_keys_beep();
  }
  close_popup();
  return key;
}

// --- Boxes left on screen ----------------------------------------------------------

int16_t show_text_box(int16_t top, int16_t left, int16_t visible, LineList lines, const char* title) {
  int16_t id = 0;
  keeping_current_window([&] {
    open_text_viewer(top, left, visible, lines, nullptr, title);
    // open_text_viewer returns a line count, so the id is read from the current window, before
    // keeping_current_window selects the caller's window again.
    id = static_cast<int16_t>(tk.current_window_id);
  });
  return id;
}

void close_text_box(int16_t id) { close_box_left_on_screen(id); }

int16_t show_message_lines(int16_t top, int16_t left, int16_t count, LineList lines) {
  return show_text_box(top, left, count, lines, nullptr);
}

int16_t show_message_lines_titled(int16_t top, int16_t left, int16_t count, LineList lines, const char* title) {
  return show_text_box(top, left, count, lines, title);
}

int16_t show_message(int16_t top, int16_t left, const char* text) {
  // The list may go out of scope while the box is still up, because the line is drawn before the
  // call returns.
  const char* lines[2] = {text, nullptr};
  return show_text_box(top, left, 1, lines, nullptr);
}

int16_t show_message_titled(int16_t top, int16_t left, const char* text, const char* title) {
  const char* lines[2] = {text, nullptr};
  return show_text_box(top, left, 1, lines, title);
}

int16_t open_status_box(int16_t top, int16_t left, uint8_t attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(tk.print_buffer.data(), tk.print_buffer.size(), format, args);
  va_end(args);
  std::array<char, PRINT_BUFFER_SIZE> text = tk.print_buffer;
  // Longer texts are cut so that the box fits the screen. With last_col 79 the limit is 72, and
  // the box is then 78 cells wide.
  std::size_t limit = static_cast<std::size_t>(std::max(tk.last_col - 7, 0));
  if (std::strlen(text.data()) > limit) text[limit] = 0;
  int16_t width = static_cast<int16_t>(std::strlen(text.data()) + 5);
  top = place_row(top, 3);
  left = place_col(left, width);
  int16_t id = 0;
  keeping_current_window([&] {
    // Three rows: frame, text, frame. The right edge is left + width, so a text of 10 makes a box
    // of 16 cells with the text on columns 3 to 12 and three cells on either side.
    id = open_popup(top, left, static_cast<int16_t>(top + 2), static_cast<int16_t>(left + width), nullptr,
                    COLOUR_SET_DIALOG);
    if (id > 0) put_string_in_window(1, 3, attr, text.data());
  });
  return id;
}

void close_status_box(int16_t id) { close_box_left_on_screen(id); }

// --- The button dialog --------------------------------------------------------------

int16_t run_button_dialog(int16_t top, int16_t left, LineList lines, LineList buttons, int16_t default_button,
                          const KeyCode* exit_keys, const char* key_help, const char* title) {
  int16_t n = count_lines(buttons);
  int16_t line_count = count_lines(lines);
  int16_t s = 0;
  // s is the width of all button boxes without gaps, each being its label and two side lines. What
  // is left of w is split into n + 1 gaps of at least 2. For Yes and No, s is 9; with w at 34 the
  // gap is 25 / 3 = 8.
  for (int16_t i = 0; i < n; ++i) s = static_cast<int16_t>(s + text_length(buttons[i]) + 2);
  int16_t w = static_cast<int16_t>(std::max({widest_line(lines, false), s, text_length(key_help)}) + 4);
  int16_t gap = static_cast<int16_t>((w - s) / (n + 1));
  if (gap <= 2) gap = 2;
  // Raising a small gap to 2 can need more room than w has. With s at 9 and w at 13 the gap goes
  // from 1 to 2, and w grows to 9 + 3 * 2 = 15.
  w = std::max<int16_t>(static_cast<int16_t>(s + (n + 1) * gap), w);
  int16_t height = static_cast<int16_t>(line_count + 7);
  top = place_row(top, height);
  left = place_col(left, w);
  open_popup(top, left, static_cast<int16_t>(top + height - 1), static_cast<int16_t>(left + w - 1), title,
             COLOUR_SET_DIALOG);
  if (text_length(key_help) > 0) put_bottom_border_text(key_help);
  for (int16_t i = 0; i < line_count; ++i) {
    int16_t column = tk.centre_box_lines ? static_cast<int16_t>((tk.win_width - text_length(lines[i])) / 2) : 2;
    put_string_in_window(static_cast<int16_t>(i + 2), column, tk.attr_normal, lines[i]);
  }

  // Button i's box starts at columns[i]; its label is drawn one column in.
  constexpr int MAX_BUTTONS = 16;
  std::array<int16_t, MAX_BUTTONS> columns{};
  std::array<uint8_t, MAX_BUTTONS> hot{};
  // Keeps every button index inside the two arrays; buttons past the sixteenth are not drawn and
  // can't be chosen.
  n = std::min<int16_t>(n, MAX_BUTTONS);
  int16_t button_row = static_cast<int16_t>(height - 3);
  auto draw_button = [&](int16_t i, bool current) {
    uint8_t attr = current ? tk.attr_reverse : tk.attr_normal;
    uint8_t hot_attr = current ? tk.attr_reverse : tk.attr_bright;
    int16_t column = static_cast<int16_t>(columns[static_cast<std::size_t>(i)] + 1);
    put_string_in_window(button_row, column, attr, buttons[i]);
    const char* label = buttons[i];
    for (int16_t k = 0; label[k] != 0; ++k) {
      // Only the first place where the hot letter occurs is coloured. A button without one has 0
      // here, which no character of the label equals. On the current button the letter has the
      // same colour as the rest.
      if (static_cast<uint8_t>(label[k]) == hot[static_cast<std::size_t>(i)]) {
        put_attr_in_window(button_row, static_cast<int16_t>(column + k), hot_attr);
        break;
      }
    }
  };
  int16_t column = gap;
  for (int16_t i = 0; i < n; ++i) {
    auto slot = static_cast<std::size_t>(i);
    int16_t length = text_length(buttons[i]);
    columns[slot] = column;
    hot[slot] = find_hot_letter(buttons[i]);
    // draw_box is given screen positions, so the window's corner is added, while add_zone below
    // gets positions within the window. The zone carries the hot letter, the same code the key
    // loop looks up.
    draw_box(static_cast<int16_t>(tk.win_top + height - 4), static_cast<int16_t>(tk.win_left + column),
             static_cast<int16_t>(tk.win_top + height - 2), static_cast<int16_t>(tk.win_left + column + length + 1),
             BOX_SINGLE);
    draw_button(i, false);
    if (hot[slot] != 0)
      add_zone(static_cast<int16_t>(height - 4), column, static_cast<int16_t>(height - 2),
               static_cast<int16_t>(column + length + 1), hot[slot], nullptr);
    column = static_cast<int16_t>(column + length + gap + 2);
  }

  // default_button counts from 1. Values out of range go to the nearest button: with three
  // buttons, 0 selects the first and 5 the third.
  int16_t current = std::clamp<int16_t>(static_cast<int16_t>(default_button - 1), 0, std::max<int16_t>(n - 1, 0));
  if (n > 0) draw_button(current, true);
  auto move_to = [&](int16_t next) {
    if (next == current) return;
    draw_button(current, false);
    current = next;
    draw_button(current, true);
  };

  int16_t result = 0;
  for (;;) {
    KeyCode key = get_key();
    if (n > 0 && (key == KEY_RIGHT || key == KEY_TAB || key == ' ')) {
      move_to(static_cast<int16_t>((current + 1) % n));
    } else if (n > 0 && (key == KEY_LEFT || key == KEY_SHIFT_TAB || key == KEY_BACKSPACE)) {
      // Adding n - 1 rather than subtracting 1 keeps the value from going negative: from button 0
      // of 3 it gives 2, the last one.
      move_to(static_cast<int16_t>((current + n - 1) % n));
    } else if (n > 0 && key == KEY_ENTER) {
      result = static_cast<int16_t>(current + 1);
      break;
    } else if (key > 0 && key < 256 && (char_is_letter(static_cast<uint8_t>(key)) || char_is_digit(static_cast<uint8_t>(key)))) {
      // Letters and digits are only compared with the hot letters and never reach exit_keys. A
      // typed y is looked up as Y; accented letters are compared as typed.
      uint8_t letter = fold_upper(static_cast<uint8_t>(key));
      int16_t match = -1;
      for (int16_t i = 0; i < n && match < 0; ++i)
        if (hot[static_cast<std::size_t>(i)] == letter) match = i;
      if (match < 0) {
        flush_keys_beep();
      } else if (tk.button_hot_letters) {
        result = static_cast<int16_t>(match + 1);
        break;
      } else {
        move_to(match);
      }
    } else {
      int16_t index = find_key(key, exit_keys);
      if (index >= 0) {
        // Buttons return 1 and up, exit keys 0 and down: the first key in exit_keys gives 0, the
        // second -1. The order of that list is therefore part of what the caller gets back.
        result = static_cast<int16_t>(0 - index);
        break;
      }
      flush_keys_beep();
    }
  }
  close_popup();
  return result;
}
