/*
 * Keeps the toolkit's windows with their colours, shadows and saved backgrounds, and prints text
 * and joined lines. One list chains the windows in creation order from tk.screen_window; a second
 * chains the shown ones from bottom to top, the current one last. select_window ties these
 * together: it raises a window and copies its rectangle, flags and colours into tk, where the
 * window print routines and clipped lines read them, so a window must be selected before it is
 * written to. save_under belongs before the window is drawn, and restore_under before hide_window,
 * which frees the saved cells.
 */
#include "toolkit/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/pc_memory.h"
#include "toolkit/box_join.h"
#include "toolkit/screen.h"
#include "toolkit/video_access.h"

namespace {

// The bitmap has 16 bytes, which is 128 bits for ids 0 to 127.
constexpr int MAX_WINDOW_ID = 127;

// The cell helpers open no bracket of their own, so the caller must hold a VideoAccess around
// them.
uint8_t cell_char(int row, int column) { return peek_byte(tk.screen_segment, screen_cell_offset(row, column)); }
// A cell is the character byte followed by the attribute byte, hence the offset plus one.
uint8_t cell_attr(int row, int column) {
  return peek_byte(tk.screen_segment, static_cast<uint16_t>(screen_cell_offset(row, column) + 1));
}
void set_cell_char(int row, int column, uint8_t ch) { poke_byte(tk.screen_segment, screen_cell_offset(row, column), ch); }
void set_cell_attr(int row, int column, uint8_t attr) {
  poke_byte(tk.screen_segment, static_cast<uint16_t>(screen_cell_offset(row, column) + 1), attr);
}
// Both bytes go out in one word with the attribute high: attribute 0x07 with 'A' (0x41) is 0x0741.
void set_cell(int row, int column, uint8_t attr, uint8_t ch) {
  poke_word(tk.screen_segment, screen_cell_offset(row, column), static_cast<uint16_t>(attr << 8 | ch));
}

// Bits count from the top of each byte: id 10 is byte 1, mask 0x80 >> 2 = 0x20. The id is not
// range-checked here.
bool id_taken(int id) { return (tk.window_id_bitmap[id / 8] & (0x80 >> (id % 8))) != 0; }
void take_id(int id) { tk.window_id_bitmap[id / 8] |= static_cast<uint8_t>(0x80 >> (id % 8)); }
void release_id(int id) { tk.window_id_bitmap[id / 8] &= static_cast<uint8_t>(~(0x80 >> (id % 8))); }

// The lowest free id from 1 up, or 0 when all are taken.
int free_window_id() {
  // Id 0 belongs to the screen window, so the search starts at 1 and 0 can mean failure.
  for (int id = 1; id <= MAX_WINDOW_ID; ++id)
    if (!id_taken(id)) return id;
  return 0;
}

// The window just below w in the shown list, or null when w is the bottom
// one or not shown.
Window* shown_below(const Window* w) {
  // w must not be null, or the empty link of the topmost window would match.
  for (Window* p = tk.shown_head; p; p = p->next_shown)
    if (p->next_shown == w) return p;
  return nullptr;
}

bool is_shown(const Window* w) {
  for (Window* p = tk.shown_head; p; p = p->next_shown)
    if (p == w) return true;
  return false;
}

void unlink_shown(Window* w) {
  // The head has nothing below it, so it needs its own case. For a window that is not in the list
  // only its own link is cleared.
  if (tk.shown_head == w) {
    tk.shown_head = w->next_shown;
  } else if (Window* below = shown_below(w)) {
    below->next_shown = w->next_shown;
  }
  w->next_shown = nullptr;
}

// The window becomes the topmost. It must be out of the list already: otherwise the walk could end
// at w itself and link it to itself.
void append_shown(Window* w) {
  w->next_shown = nullptr;
  if (!tk.shown_head) {
    tk.shown_head = w;
    return;
  }
  Window* p = tk.shown_head;
  while (p->next_shown) p = p->next_shown;
  p->next_shown = w;
}

// The two halves form one 64-bit shift register, so a push carries bit 31 of the low half into the
// high half.
uint64_t history_of(const Window* w) { return static_cast<uint64_t>(w->history_high) << 32 | w->history_low; }
void set_history(Window* w, uint64_t h) {
  w->history_low = static_cast<uint32_t>(h);
  w->history_high = static_cast<uint32_t>(h >> 32);
}

// Colour sets by lock bit, in the order A, B, C, D.
struct ColourSetSlot {
  // The table is needed because ToolkitState stores the sets as A, C, B, D, so a set's index does
  // not follow from its selector.
  int16_t selector;
  int index;
};
constexpr ColourSetSlot colour_set_slots[] = {
    {COLOUR_SET_DIALOG, COLOUR_SET_A},
    {COLOUR_SET_MENU, COLOUR_SET_B},
    {COLOUR_SET_FIELD, COLOUR_SET_C},
    {COLOUR_SET_EDIT, COLOUR_SET_D},
};
// Each selector is the complement of a single bit: ~(-2) = 1, ~(-3) = 2, ~(-5) = 4, ~(-9) = 8. A
// new selector has to keep to this pattern.
uint16_t lock_bit(int16_t selector) { return static_cast<uint16_t>(~selector); }

// The set a negative selector names, or null for any other value.
ColourSet* colour_set_of(int16_t selector) {
  for (const ColourSetSlot& slot : colour_set_slots)
    if (slot.selector == selector) return &tk.colour_sets[slot.index];
  return nullptr;
}

void take_window_colours(ColourSet& set, const Window* w) {
  set.normal = w->normal;
  set.reverse = w->reverse;
  set.bright = w->bright;
  set.border = w->border;
}

// create_window reads these attributes, so a new window inherits the colours loaded last.
void load_screen_colours(const Window* w) {
  tk.attr_normal = w->normal;
  tk.attr_reverse = w->reverse;
  tk.attr_bright = w->bright;
  tk.attr_border = w->border;
}

// The two strips of a window's shadow, clamped to the screen.
struct ShadowStrips {
  int v_column, v_first_row, v_last_row;  // the column right of the window
  int h_row, h_first_col, h_last_col;     // the row below it
};
// A window on rows 5 to 10 and columns 10 to 30 gets column 31, rows 6 to 11, and row 11, columns
// 11 to 31; cell (11, 31) belongs to both strips. For a window touching the right or bottom edge,
// clamping puts the strip on the window's own last column or row.
ShadowStrips shadow_strips(const Window* w) {
  ShadowStrips s{};
  s.v_column = std::min<int>(w->right + 1, tk.last_col);
  s.v_first_row = w->top + 1;
  s.v_last_row = std::min<int>(w->bottom + 1, tk.last_row);
  s.h_row = std::min<int>(w->bottom + 1, tk.last_row);
  s.h_first_col = w->left + 1;
  s.h_last_col = std::min<int>(w->right + 1, tk.last_col);
  return s;
}

bool shadows_allowed() { return tk.colour_screen != 0 || tk.shadow_on_mono != 0; }

// The state bits go with the buffer, because WS_SHADOW_CHARS describes its layout and WS_SHADOWED
// promises that there are cells to put back.
void free_shadow(Window* w) {
  far_free(w->shadow);
  w->shadow = nullptr;
  w->state &= static_cast<uint8_t>(~(WS_SHADOWED | WS_SHADOW_CHARS));
}

void free_under(Window* w) {
  far_free(w->under);
  // save_under reuses a non-null buffer and restore_under writes it back, so the pointer must not
  // outlive the memory.
  w->under = nullptr;
}

// Formatting into the print buffer: longer results are cut to 254
// characters and the NUL.
__attribute__((format(printf, 1, 0))) int format_print_buffer(const char* format, va_list args) {
  if (!format) {
    tk.print_buffer[0] = 0;
    return 0;
  }
  // No argument may point into the print buffer, since it is written while the arguments are read.
  std::vsnprintf(tk.print_buffer.data(), tk.print_buffer.size(), format, args);
  tk.print_buffer.back() = 0;
  // The length is measured again because vsnprintf reports the uncut one: a 300-character result
  // would return 300 while the buffer holds 254.
  return static_cast<int>(std::strlen(tk.print_buffer.data()));
}

// A print row in window coordinates (-1: the cursor's), or -1 when it lies
// outside the window or below the screen.
int print_row(int16_t row) {
  // A cursor outside the window gives a row below 0 or past the height, which the next test
  // refuses.
  int r = row == -1 ? tk.cursor_row - tk.win_top : row;
  if (r < 0 || r > tk.win_height - 1) return -1;
  if (tk.win_top + r > tk.last_row) return -1;
  return r;
}
// The column is not checked here; each caller deals with values left or right of the window in its
// own way.
int print_column(int16_t column) { return column == -1 ? tk.cursor_col - tk.win_left : column; }
int frame_inset() { return (tk.win_flags & WF_FRAMED) ? 1 : 0; }

}  // namespace

// The screen window is the first node and part of tk, so id 0 is found even when no window has
// been created.
Window* find_window(int16_t id) {
  if (id < 0 || id > MAX_WINDOW_ID) return nullptr;
  for (Window* w = &tk.screen_window; w; w = w->next)
    if (w->id == id) return w;
  return nullptr;
}

// Returns the new id, or 0 with the reason in tk.error. The window is only registered; nothing is
// drawn until select_window.
int16_t create_window(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  tk.error = TK_ERR_NONE;
  // A rectangle wholly above or left of the screen would wrap into the
  // 8-bit fields, so a negative bottom or right is refused as well.
  if (bottom > tk.last_row || bottom < top || bottom < 0) {
    tk.error = TK_ERR_ROWS;
    return 0;
  }
  if (right > tk.last_col || right < left || right < 0) {
    tk.error = TK_ERR_COLUMNS;
    return 0;
  }
  // The id is looked up here but marked as taken only at the end, so a failed allocation does not
  // use it up.
  int id = free_window_id();
  if (id == 0) {
    tk.error = TK_ERR_NO_ID;
    return 0;
  }
  void* block = far_calloc(1, sizeof(Window));
  if (!block) {
    tk.error = TK_ERR_NO_MEMORY;
    return 0;
  }
  // Placement new runs the member initialisers in far-heap memory, so the block must go back
  // through far_free and not delete.
  Window* w = new (block) Window{};
  Window* last = &tk.screen_window;
  while (last->next) last = last->next;
  last->next = w;

  // Clipping comes after the checks: top -3 with bottom 4 is accepted and becomes rows 0 to 4, so
  // the window gets smaller and does not move.
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  w->top = static_cast<uint8_t>(std::min(top, bottom));
  w->left = static_cast<uint8_t>(std::min(left, right));
  w->bottom = static_cast<uint8_t>(bottom);
  w->right = static_cast<uint8_t>(right);
  w->normal = tk.attr_normal;
  w->reverse = tk.attr_reverse;
  w->bright = tk.attr_bright;
  w->border = tk.attr_border;
  w->flags = tk.default_window_flags;
  // Both box flags imply a frame, and the print routines rely on WF_FRAMED to keep text off the
  // border.
  if (w->flags & (WF_BOX_ON_SHOW | WF_BOX_ON_SELECT)) w->flags |= WF_FRAMED;
  w->id = static_cast<uint8_t>(id);
  take_id(id);
  return static_cast<int16_t>(id);
}

// Raises the window to the top and makes it current. For an unknown id nothing changes and the
// current id is returned, so tk.error tells a failure apart.
int16_t select_window(int16_t id) {
  tk.error = TK_ERR_NONE;
  Window* w = find_window(id);
  if (!w) {
    tk.error = TK_ERR_NO_WINDOW;
    return static_cast<int16_t>(tk.current_window_id);
  }
  // This hook pair encloses further pairs, such as the one show_window_shadow opens, so the hooks
  // must cope with nesting.
  tk.hooks.before_write();
  // This must be known before append_shown puts the window in the list; the on-show flags below
  // depend on it.
  bool newly_shown = !is_shown(w);
  if (!newly_shown) unlink_shown(w);
  append_shown(w);

  tk.current_window_id = w->id;
  tk.current_window = w;
  // Added, not assigned: the shadow bits must survive a re-selection, or the
  // shadow would be drawn (and its cells saved) a second time.
  w->state |= WS_SHOWN;
  tk.win_top = w->top;
  tk.win_bottom = w->bottom;
  tk.win_left = w->left;
  tk.win_right = w->right;
  tk.win_height = static_cast<uint8_t>(w->bottom - w->top + 1);
  tk.win_width = static_cast<uint8_t>(w->right - w->left + 1);
  tk.win_flags = w->flags;
  load_screen_colours(w);

  // Sets B and C follow the selected window until set_colours locks them.
  if (!(tk.colour_set_locks & lock_bit(COLOUR_SET_MENU))) take_window_colours(tk.colour_sets[COLOUR_SET_B], w);
  if (!(tk.colour_set_locks & lock_bit(COLOUR_SET_FIELD))) take_window_colours(tk.colour_sets[COLOUR_SET_C], w);

  // The clear covers the border cells too, so the box has to be drawn after it.
  if ((w->flags & WF_CLEAR_ON_SELECT) || (newly_shown && (w->flags & WF_CLEAR_ON_SHOW)))
    clear_rect(w->top, w->left, w->bottom, w->right);
  if ((w->flags & WF_BOX_ON_SELECT) || (newly_shown && (w->flags & WF_BOX_ON_SHOW)))
    draw_box(w->top, w->left, w->bottom, w->right, (w->flags & WF_SINGLE_LINE) ? BOX_SINGLE : BOX_DOUBLE);
  // Where shadows are not allowed WS_SHADOWED stays clear, so the next selection tries again.
  if ((w->flags & WF_SHADOW) && !(w->state & WS_SHADOWED)) show_window_shadow(w);
  tk.hooks.after_write();
  return static_cast<int16_t>(w->id);
}

// Takes the window off the shown list but does not repaint what it covered. The screen window
// cannot be hidden.
int16_t hide_window(int16_t id) {
  if (id == 0) return static_cast<int16_t>(tk.current_window_id);
  Window* w = find_window(id);
  if (!w || !is_shown(w)) return static_cast<int16_t>(tk.current_window_id);
  // Selecting first lifts the window to the top, so the one below it is the former current window.
  // With 0, 3, 5 shown, hiding 3 gives 0, 5, 3 and then selects 5 again.
  if (w != tk.current_window) select_window(id);

  // The neighbour has to be found while w is still linked.
  Window* below = shown_below(w);
  unlink_shown(w);
  w->state &= static_cast<uint8_t>(~WS_SHOWN);
  free_under(w);
  // The shadow's cells are put back from the buffer that free_shadow releases next.
  if (w->state & WS_SHADOWED) hide_window_shadow(w);
  free_shadow(w);
  select_window(below ? below->id : 0);
  return static_cast<int16_t>(tk.current_window_id);
}

int16_t delete_window(int16_t id) {
  if (id == 0) return static_cast<int16_t>(tk.current_window_id);
  Window* w = find_window(id);
  if (!w) return static_cast<int16_t>(tk.current_window_id);
  tk.hooks.remove_window_zones(id);
  // Hiding moves tk.current_window to another window, so it does not point at freed memory
  // afterwards.
  if (is_shown(w)) hide_window(id);

  for (Window* p = &tk.screen_window; p; p = p->next) {
    if (p->next == w) {
      p->next = w->next;
      break;
    }
  }
  // The id is free again from here on, and create_window may give it to a new window, so callers
  // must drop old copies.
  release_id(w->id);
  free_under(w);
  free_shadow(w);
  far_free(w);
  return static_cast<int16_t>(tk.current_window_id);
}

// The selected window moves to the top, so repeated calls swap the upper two: 0, 3, 5 becomes 0,
// 5, 3 and then 0, 3, 5 again.
int16_t select_lower_window() {
  Window* below = shown_below(tk.current_window);
  if (!below) return static_cast<int16_t>(tk.current_window_id);
  return select_window(below->id);
}

// Records the window without selecting it. All histories shift together, so a bit position means
// the same push in every window: after pushing 3 and then 5, window 3 holds binary 10 and window 5
// holds 1. Pushes more than 64 deep fall off the top.
int16_t push_window(int16_t id) {
  Window* target = find_window(id);
  if (!target) return 0;
  for (Window* w = &tk.screen_window; w; w = w->next) set_history(w, history_of(w) << 1);
  target->history_low |= 1;
  return 1;
}

int16_t pop_window() {
  Window* target = nullptr;
  for (Window* w = &tk.screen_window; w; w = w->next) {
    if (w->history_low & 1) {
      target = w;
      break;
    }
  }
  // With no bit set, because nothing was pushed or the pushed window has been deleted, the current
  // window is selected again. The histories still move down one step.
  int16_t id = static_cast<int16_t>(target ? target->id : tk.current_window_id);
  for (Window* w = &tk.screen_window; w; w = w->next) set_history(w, history_of(w) >> 1);
  return select_window(id);
}

// Saves the cells in the window's rectangle and the cursor. A second call reuses the buffer and
// overwrites the earlier picture.
ScreenSave* save_under(int16_t id) {
  tk.error = TK_ERR_NONE;
  Window* w = find_window(id);
  if (!w) {
    tk.error = TK_ERR_NO_WINDOW;
    return nullptr;
  }
  if (!w->under) {
    // Rows 2 to 4 and columns 10 to 19 make 3 x 10 = 30 cells, or 60 bytes behind the header.
    std::size_t cells = static_cast<std::size_t>(w->bottom - w->top + 1) * (w->right - w->left + 1);
    void* block = far_calloc(1, sizeof(ScreenSave) + cells * sizeof(uint16_t));
    if (!block) {
      tk.error = TK_ERR_NO_MEMORY;
      return nullptr;
    }
    ScreenSave* save = new (block) ScreenSave{};
    // Header and cells share one block, so freeing the header frees both.
    save->cells = reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(block) + sizeof(ScreenSave));
    w->under = save;
  }
  ScreenSave* save = w->under;
  // A visible cursor may have been moved through the BIOS, so its real position is fetched before
  // the fields below are copied.
  if (tk.cursor_visible & 0xFF) {
    uint8_t bios[4];
    read_bios_cursor(bios);
    set_cursor(bios[0], bios[1]);
  }
  save->cursor_row = tk.cursor_row;
  save->cursor_col = tk.cursor_col;
  save->cursor_visible = static_cast<uint8_t>(tk.cursor_visible);
  save->cursor_offset = tk.cursor_offset;
  save_rect(w->top, w->left, w->bottom, w->right, save->cells);
  return save;
}

// Works once per save, because the buffer is freed at the end. Returns 0 when the window is
// unknown or has nothing saved.
int16_t restore_under(int16_t id) {
  Window* w = find_window(id);
  if (!w || !w->under) return 0;
  ScreenSave* save = w->under;
  restore_rect(w->top, w->left, w->bottom, w->right, save->cells);
  tk.cursor_row = save->cursor_row;
  tk.cursor_col = save->cursor_col;
  tk.cursor_visible = save->cursor_visible;
  tk.cursor_offset = save->cursor_offset;
  set_cursor(save->cursor_row, save->cursor_col);
  set_cursor_visible(save->cursor_visible);
  free_under(w);
  return 1;
}

uint16_t get_window_flags(int16_t id) {
  // An unknown id gives 0, the same as a window without flags.
  Window* w = find_window(id);
  return w ? w->flags : 0;
}

int16_t set_window_flags(int16_t id, uint16_t flags) {
  Window* w = find_window(id);
  if (!w) return 0;
  if (flags & (WF_BOX_ON_SHOW | WF_BOX_ON_SELECT)) flags |= WF_FRAMED;
  // For the current window, tk.win_flags takes over the new value at the next select_window.
  w->flags = flags;
  return 1;
}

uint16_t get_default_window_flags() { return tk.default_window_flags; }

// Returns the old value so that a caller can put it back. Windows that already exist keep their
// flags.
uint16_t set_default_window_flags(uint16_t flags) {
  uint16_t previous = tk.default_window_flags;
  tk.default_window_flags = flags;
  return previous;
}

// Any of the pointers may be null. An unknown selector leaves the outputs as they were.
void get_colours(int16_t selector, uint8_t* normal, uint8_t* reverse, uint8_t* bright, uint8_t* border) {
  ColourSet from{};
  if (selector < 0) {
    ColourSet* set = colour_set_of(selector);
    if (!set) return;
    from = *set;
  } else {
    Window* w = find_window(selector);
    if (!w) return;
    from = ColourSet{w->normal, w->reverse, w->bright, w->border};
  }
  if (normal) *normal = from.normal;
  if (reverse) *reverse = from.reverse;
  if (bright) *bright = from.bright;
  if (border) *border = from.border;
}

void set_colours(int16_t selector, uint8_t normal, uint8_t reverse, uint8_t bright, uint8_t border) {
  // A zero argument keeps the old colour, so attribute 0 cannot be set through this routine.
  auto take = [&](uint8_t& n, uint8_t& r, uint8_t& b, uint8_t& d) {
    if (normal) n = normal;
    if (reverse) r = reverse;
    if (bright) b = bright;
    if (border) d = border;
  };
  if (selector < 0) {
    ColourSet* set = colour_set_of(selector);
    if (!set) return;
    // The lock is set even when all four colours are zero, which freezes a set at its present
    // values.
    tk.colour_set_locks |= lock_bit(selector);
    take(set->normal, set->reverse, set->bright, set->border);
    return;
  }
  Window* w = find_window(selector);
  if (!w) return;
  take(w->normal, w->reverse, w->bright, w->border);
  // The attributes in tk are a copy, so they need refreshing when the current window's colours
  // change.
  if (w == tk.current_window) load_screen_colours(w);
}

void show_window_shadow(Window* w) {
  tk.error = TK_ERR_NONE;
  // A second showing would save the shadow's own cells as the background, so a shadowed window is
  // left alone.
  if (!w || (w->state & WS_SHADOWED) || !shadows_allowed()) return;
  if (!w->shadow) {
    // The strips have bottom - top + 1 and right - left + 1 cells before clamping. Rows 5 to 10
    // and columns 10 to 30 give 6 + 21 = 27. Clamped strips use less of the buffer.
    std::size_t cells = static_cast<std::size_t>(w->bottom - w->top) + (w->right - w->left) + 2;
    bool with_chars = tk.shadow_char != 0;
    w->shadow = static_cast<uint8_t*>(far_calloc(with_chars ? 2 * cells : cells, 1));
    if (!w->shadow) {
      tk.error = TK_ERR_NO_MEMORY;
      return;
    }
    if (with_chars)
      w->state |= WS_SHADOW_CHARS;
    else
      w->state &= static_cast<uint8_t>(~WS_SHADOW_CHARS);
  }
  w->state |= WS_SHADOWED;
  const ShadowStrips s = shadow_strips(w);
  // The layout comes from the state bit, not from tk.shadow_char, which may have changed since the
  // buffer was allocated.
  const bool chars = (w->state & WS_SHADOW_CHARS) != 0;

  // The attribute of the lowest cell of the vertical strip decides the
  // colours (the character saved after it plays no part).
  int lowest_attr = -1;
  {
    // Both strips are saved before either is painted because they share the corner cell.
    // hide_window_shadow reads the bytes back in this same order: down, then across, attribute
    // before character.
    VideoAccess access;
    uint8_t* out = w->shadow;
    for (int r = s.v_first_row; r <= s.v_last_row; ++r) {
      lowest_attr = cell_attr(r, s.v_column);
      *out++ = static_cast<uint8_t>(lowest_attr);
      if (chars) *out++ = cell_char(r, s.v_column);
    }
    for (int c = s.h_first_col; c <= s.h_last_col; ++c) {
      *out++ = cell_attr(s.h_row, c);
      if (chars) *out++ = cell_char(s.h_row, c);
    }
  }

  uint8_t attr;
  if (!tk.colour_screen) {
    attr = tk.mono_shadow_attr;
  } else {
    const uint8_t background = (tk.shadow_attr >> 4) & 7;
    const uint8_t foreground = tk.shadow_attr & 0x0F;
    attr = tk.shadow_attr;
    // On an equal background the shadow would not stand out, so its colours are swapped. With
    // shadow_attr 0x01, a cell of 0x07 gives 0x10, while 0x17 keeps 0x01. A one-row window on the
    // last screen row has no vertical strip; lowest_attr is then still -1 and nothing is swapped.
    if (lowest_attr >= 0 && ((lowest_attr >> 4) & 7) == background)
      attr = static_cast<uint8_t>((foreground & 7) << 4 | background);
  }
  paint_rect(static_cast<int16_t>(s.v_first_row), static_cast<int16_t>(s.v_column), static_cast<int16_t>(s.v_last_row),
             static_cast<int16_t>(s.v_column), attr);
  paint_rect(static_cast<int16_t>(s.h_row), static_cast<int16_t>(s.h_first_col), static_cast<int16_t>(s.h_row),
             static_cast<int16_t>(s.h_last_col), attr);
  if (chars) {
    fill_rect_chars(static_cast<int16_t>(s.v_first_row), static_cast<int16_t>(s.v_column),
                    static_cast<int16_t>(s.v_last_row), static_cast<int16_t>(s.v_column), tk.shadow_char);
    fill_rect_chars(static_cast<int16_t>(s.h_row), static_cast<int16_t>(s.h_first_col), static_cast<int16_t>(s.h_row),
                    static_cast<int16_t>(s.h_last_col), tk.shadow_char);
  }
}

// Puts the saved cells back but keeps the buffer and its layout bit for the next showing;
// free_shadow releases them.
void hide_window_shadow(Window* w) {
  if (!w || !w->shadow || !(w->state & WS_SHADOWED) || !shadows_allowed()) return;
  w->state &= static_cast<uint8_t>(~WS_SHADOWED);
  const ShadowStrips s = shadow_strips(w);
  const bool chars = (w->state & WS_SHADOW_CHARS) != 0;
  VideoAccess access;
  const uint8_t* in = w->shadow;
  for (int r = s.v_first_row; r <= s.v_last_row; ++r) {
    set_cell_attr(r, s.v_column, *in++);
    if (chars) set_cell_char(r, s.v_column, *in++);
  }
  for (int c = s.h_first_col; c <= s.h_last_col; ++c) {
    set_cell_attr(s.h_row, c, *in++);
    if (chars) set_cell_char(s.h_row, c, *in++);
  }
}

void show_shadow() { show_window_shadow(tk.current_window); }
void hide_shadow() { hide_window_shadow(tk.current_window); }

void redraw_bottom_border() {
  uint8_t corner, attr;
  {
    VideoAccess access;  // read in place: the toolkit's cursor stays put
    corner = cell_char(tk.win_bottom, tk.win_left);
    attr = cell_attr(tk.win_bottom, tk.win_left);
  }
  uint8_t line = ' ';
  // The line is chosen to match the bottom-left corner in the PC character set: 212 joins a single
  // side to a double bottom and gets 205, 211 is the reverse and gets 196. With any other corner
  // the border is filled with blanks.
  if (corner == 200 || corner == 212)
    line = 205;
  else if (corner == 192 || corner == 211)
    line = 196;
  else if (corner == 219)
    line = 220;
  // The fill stops one column short at both ends, so the corners stay.
  fill_rect(tk.win_bottom, static_cast<int16_t>(tk.win_left + 1), tk.win_bottom, static_cast<int16_t>(tk.win_right - 1),
            attr, line);
}

namespace {

struct Bounds {
  int top, left, bottom, right;
  bool contains(int row, int column) const { return row >= top && row <= bottom && column >= left && column <= right; }
};

// The current window's rectangle with clip set, else the screen; never
// beyond the screen.
Bounds line_bounds(int16_t clip) {
  Bounds b{0, 0, tk.last_row, tk.last_col};
  if (clip) {
    b.top = tk.win_top;
    b.left = tk.win_left;
    // The minimum matters when the screen has fewer rows or columns than the window's rectangle.
    b.bottom = std::min<int>(tk.win_bottom, tk.last_row);
    b.right = std::min<int>(tk.win_right, tk.last_col);
  }
  return b;
}

// Arms of the box character at a cell, 0 outside the bounds.
uint8_t arms_at(const Bounds& b, int row, int column) {
  // Cells outside the bounds are not read at all, so a clipped line does not join anything beyond
  // the window.
  return b.contains(row, column) ? box_arms(cell_char(row, column)) : 0;
}

// One joined line. Along the line the cells gain the two arms `along`; at
// its ends an arm toward a neighbour stays only when the neighbour has the
// matching arm. `horizontal` selects rows and columns.
void draw_joined_line(bool horizontal, int16_t row, int16_t column, int16_t length, int16_t style, uint8_t attr,
                      int16_t clip) {
  const Bounds b = line_bounds(clip);
  // A line that starts outside is not drawn, even if a later part would lie inside.
  if (!b.contains(row, column)) return;
  // Any style other than 1 draws a double line.
  const bool single = style == 1;
  const uint8_t plain = horizontal ? (single ? 196 : 205) : (single ? 179 : 186);
  const uint8_t back = horizontal ? ARM_LEFT : ARM_UP;       // toward the start
  const uint8_t ahead = horizontal ? ARM_RIGHT : ARM_DOWN;   // toward the end
  const uint8_t side_a = horizontal ? ARM_UP : ARM_LEFT;     // across the line
  const uint8_t side_b = horizontal ? ARM_DOWN : ARM_RIGHT;
  const uint8_t doubled = horizontal ? ARM_DOUBLE_H : ARM_DOUBLE_V;
  const int dr = horizontal ? 0 : 1, dc = horizontal ? 1 : 0;  // along the line
  const int sr = horizontal ? 1 : 0, sc = horizontal ? 0 : 1;  // across it

  VideoAccess access;
  for (int i = 0; i < length; ++i) {
    const int r = row + i * dr, c = column + i * dc;
    // A line cut off here does not reach its last cell, so the trimming for the far end is not
    // applied.
    if (!b.contains(r, c)) break;
    const uint8_t ch = cell_char(r, c);
    if (!is_box_char(ch)) {
      set_cell(r, c, attr, plain);
      continue;
    }
    // A horizontal line crossing a vertical one finds arms up and down and adds left and right,
    // which makes a cross. If it starts there and has no matching neighbour on the left, the left
    // arm goes and a tee remains.
    uint8_t arms = box_arms(ch) | back | ahead;
    if (!single) arms |= doubled;
    // With length 1 the cell is both ends and is trimmed on all four sides.
    const bool first = i == 0, last = i == length - 1;
    if (first && !(arms_at(b, r - dr, c - dc) & ahead)) arms &= static_cast<uint8_t>(~back);
    if (last && !(arms_at(b, r + dr, c + dc) & back)) arms &= static_cast<uint8_t>(~ahead);
    // Arms across the line are checked at its ends only; in between, what the cell already had is
    // kept.
    if (first || last) {
      if (!(arms_at(b, r - sr, c - sc) & side_b)) arms &= static_cast<uint8_t>(~side_a);
      if (!(arms_at(b, r + sr, c + sc) & side_a)) arms &= static_cast<uint8_t>(~side_b);
    }
    set_cell(r, c, attr, box_char(arms));
  }
}

}  // namespace

// Row and column are screen coordinates even with clip set, which only limits where the line may
// go.
void draw_hline(int16_t row, int16_t column, int16_t length, int16_t style, uint8_t attr, int16_t clip) {
  draw_joined_line(true, row, column, length, style, attr, clip);
}

void draw_vline(int16_t row, int16_t column, int16_t length, int16_t style, uint8_t attr, int16_t clip) {
  draw_joined_line(false, row, column, length, style, attr, clip);
}

int16_t vprint_at(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args) {
  // Formatting comes before the position checks, so the print buffer changes even when nothing is
  // printed.
  int length = format_print_buffer(format, args);
  const int r = print_row(row);
  if (r < 0) return 0;
  int c = print_column(column);
  const int f = frame_inset();
  if (c > tk.win_width - f) return 0;
  const char* text = tk.print_buffer.data();
  // Text starting left of the usable area loses its leading characters: "Hello" at column 0 of a
  // framed window prints "ello" from column 1.
  if (c < f) {
    const int drop = std::min(f - c, length);
    text += drop;
    length -= drop;
    c = f;
  }
  // In a framed window 10 columns wide, text at column 6 has 10 - 1 - 6 = 3 cells, so "Hello" is
  // cut to "Hel" and column 9 keeps the frame.
  const int room = tk.win_width - f - c;
  if (length > room) tk.print_buffer[static_cast<std::size_t>(text - tk.print_buffer.data() + room)] = 0;
  return put_string_in_window(static_cast<int16_t>(r), static_cast<int16_t>(c), attr, text);
}

int16_t vprint_centred(int16_t row, uint8_t attr, const char* format, va_list args) {
  const int length = format_print_buffer(format, args);
  const int r = print_row(row);
  // Text wider than the window is refused, not cut. The width counts the frame columns too.
  if (r < 0 || length > tk.win_width) return 0;
  // An odd blank goes to the right: 5 characters in 10 columns start at column 2.
  const int c = (tk.win_width - length) / 2;
  return put_string_in_window(static_cast<int16_t>(r), static_cast<int16_t>(c), attr, tk.print_buffer.data());
}

int16_t vprint_right(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args) {
  int length = format_print_buffer(format, args);
  const int r = print_row(row);
  if (r < 0) return 0;
  const int c = print_column(column);
  if (c < 0) return 0;
  const int f = frame_inset();
  const char* text = tk.print_buffer.data();
  // The given column is that of the last character: 5 characters ending at column 9 start at
  // column 5.
  int start = c - length + 1;
  if (start < f) {
    // The end of the text is what survives: "Hello" ending at column 3 of a framed window would
    // start at -1, loses two characters and prints "llo" on columns 1 to 3.
    const int drop = std::min(f - start, length);
    text += drop;
    length -= drop;
    start = f;
  }
  return put_string_in_window(static_cast<int16_t>(r), static_cast<int16_t>(start), attr, text);
}

// Works in screen coordinates and ignores the current window and its frame.
int16_t vprint_at_screen(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args) {
  format_print_buffer(format, args);
  // Off the screen nothing is written (a negative row asks for the cursor).
  if (row >= 0 && (row > tk.last_row || column < 0)) return 0;
  return put_string(row, column, attr, tk.print_buffer.data());
}

// The variadic forms only open the argument list for their v counterparts; a caller that already
// holds a va_list uses those directly.
int16_t print_at(int16_t row, int16_t column, uint8_t attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t n = vprint_at(row, column, attr, format, args);
  va_end(args);
  return n;
}

int16_t print_centred(int16_t row, uint8_t attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t n = vprint_centred(row, attr, format, args);
  va_end(args);
  return n;
}

int16_t print_right(int16_t row, int16_t column, uint8_t attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t n = vprint_right(row, column, attr, format, args);
  va_end(args);
  return n;
}

int16_t print_at_screen(int16_t row, int16_t column, uint8_t attr, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int16_t n = vprint_at_screen(row, column, attr, format, args);
  va_end(args);
  return n;
}
