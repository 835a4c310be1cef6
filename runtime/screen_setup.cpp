// Screen mode, line windows and colour classes.
#include "runtime/screen_setup.h"

#include <cstring>

#include "platform/video_extension.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "toolkit/dialogs.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

LineWindows line_windows;

void reset_line_windows() { line_windows = LineWindows{}; }

namespace {

constexpr uint8_t GLYPH_LOWER_HALF = 220;
constexpr uint8_t GLYPH_UPPER_HALF = 223;
constexpr uint8_t VIDEO_EXT_MODE_NORMAL = 0x11;
constexpr uint8_t VIDEO_EXT_MODE_TALL = 0x12;

// The mask keeps the index within 0 to 7, so an index out of range wraps (9 gives class 1) instead
// of reading past the classes.
const ColourClass& colour_class(int16_t index) {
  return kconfig.colour_scheme.classes[static_cast<std::size_t>(index) & 7];
}

// A null text counts as empty, so callers can pass an optional title or label without testing it.
int16_t text_length(const char* text) { return text != nullptr ? static_cast<int16_t>(std::strlen(text)) : 0; }

// A title centred on row 0 of the current window, in its bright attribute.
void put_border_title(const char* title) {
  int16_t length = text_length(title);
  if (length == 0) return;
  // A 7-character title in a 20-column window starts at column 6. One wider than the window starts
  // at its left edge and is not cut.
  int column = (tk.win_width - length) / 2;
  if (column < 0) column = 0;
  put_string(tk.win_top, static_cast<int16_t>(tk.win_left + column), tk.attr_bright, title);
}

bool tall_adapter(bool with_vga) {
  return tk.adapter == ADAPTER_EGA || tk.adapter == ADAPTER_BW || (with_vga && tk.adapter == ADAPTER_VGA);
}

}  // namespace

// The mouse is stopped before the mode changes and started again after init_screen. The line
// windows come last because their size is taken from tk.last_row and tk.last_col. Only the value 1
// asks for the tall screen; other nonzero values give the normal one.
void set_text_mode(int16_t tall) {
  stop_mouse();
  set_video_mode(tk.adapter == ADAPTER_MONO ? 7 : 3);
  uint16_t special = kernel_link.block != nullptr ? kb_special_video_flag(kernel_link.block) : 0;
  if (special == 1) {
    reset_special_video();
    set_special_video_mode(tall == 1 && tall_adapter(true) ? VIDEO_EXT_MODE_TALL : VIDEO_EXT_MODE_NORMAL);
  } else {
    int16_t lines = 25;
    if (tall == 1 && (tk.adapter == ADAPTER_EGA || tk.adapter == ADAPTER_BW)) lines = 43;
    else if (tall == 1 && tk.adapter == ADAPTER_VGA) lines = 50;
    set_screen_lines(lines);
  }
  init_screen();
  start_mouse();
  open_line_windows();
}

void set_special_video_mode(uint8_t mode) { video_ext_set_mode(mode); }

// Walks fixed-size records that each begin with a 16-bit mode number, low byte first. The end mark
// is tested before the match, and it is the loop's only bound, so the list must carry one.
int16_t has_special_video_mode(uint16_t mode) {
  const uint8_t* record = video_ext_mode_list();
  for (;;) {
    uint16_t first = static_cast<uint16_t>(record[0] | record[1] << 8);
    if (first == VIDEO_EXT_LIST_END) return 0;
    if (first == mode) return 1;
    record += VIDEO_EXT_MODE_RECORD_SIZE;
  }
}

void reset_special_video() {
  if (video_ext_query() != 0) video_ext_reset();
}

void open_line_windows() {
  if (line_windows.top_line > 0) close_window(line_windows.top_line);
  if (line_windows.bottom_line > 0) close_window(line_windows.bottom_line);
  // Cleared before the new windows are created, so the old handles cannot be used once their
  // windows are gone.
  line_windows.top_line = 0;
  line_windows.bottom_line = 0;
  int16_t top = create_coloured_window(0, 0, 0, tk.last_col, WF_CLEAR_ON_SHOW, COLOUR_CLASS_TOP_LINE);
  int16_t bottom =
      create_coloured_window(tk.last_row, 0, tk.last_row, tk.last_col, WF_CLEAR_ON_SHOW, COLOUR_CLASS_BOTTOM_LINE);
  // A failed creation (-1) is stored as 0, the "none yet" value that the > 0 tests here and in
  // apply_colour_scheme skip.
  line_windows.top_line = top > 0 ? top : 0;
  line_windows.bottom_line = bottom > 0 ? bottom : 0;
  apply_colour_scheme();
}

void apply_colour_scheme() {
  auto give = [](int16_t selector, int16_t index) {
    const ColourClass& c = colour_class(index);
    set_colours(selector, c.normal, c.highlight, c.hot, c.border);
  };
  give(0, COLOUR_CLASS_SCREEN);
  // The test matters because selector 0 means the screen itself: a missing line window would
  // otherwise overwrite the screen's colours.
  if (line_windows.top_line > 0) give(line_windows.top_line, COLOUR_CLASS_TOP_LINE);
  give(COLOUR_SET_MENU, COLOUR_CLASS_TOP_LINE);
  if (line_windows.bottom_line > 0) give(line_windows.bottom_line, COLOUR_CLASS_BOTTOM_LINE);
  give(COLOUR_SET_DIALOG, COLOUR_CLASS_DIALOG);
  give(COLOUR_SET_FIELD, COLOUR_CLASS_ROW_MESSAGE);
}

int16_t create_coloured_window(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t flags,
                               int16_t colour_class) {
  int16_t handle = create_window(top, left, bottom, right);
  if (handle <= 0) return -1;
  // The -1 has to be replaced before the cast, which would turn it into a word with every flag
  // set.
  set_window_flags(handle, flags == -1 ? DEFAULT_CLASS_WINDOW_FLAGS : static_cast<uint16_t>(flags));
  apply_colour_class(handle, colour_class);
  return handle;
}

int16_t open_window(int16_t top, int16_t left, int16_t bottom, int16_t right, const char* title, int16_t flags,
                    int16_t colour_class) {
  int16_t handle = create_coloured_window(top, left, bottom, right, flags, colour_class);
  if (handle < 0) return -1;
  // save_under comes before any drawing, so close_window can put back what was there.
  // select_window must precede the title, which is placed by the current window's tk.win_ fields.
  // The new window stays current on return.
  save_under(handle);
  select_window(handle);
  put_border_title(title);
  return handle;
}

int16_t close_window(int16_t handle) {
  // The handle must still be valid here, so the restore comes before the delete.
  restore_under(handle);
  return delete_window(handle);
}

void apply_colour_class(int16_t handle, int16_t colour_class_index) {
  const ColourClass& c = colour_class(colour_class_index);
  set_colours(handle, c.normal, c.highlight, c.hot, c.border);
}

void set_pane_border(int16_t handle, int16_t style, const char* title) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(handle);
  // The box is drawn first because the title lies on its top row and would be overwritten. With
  // another style the border stays and only the title is printed.
  if (style == 1) draw_window_box_single();
  else if (style == 2) draw_window_box_double();
  put_border_title(title);
  pop_window();
}

int16_t open_button(int16_t row, int16_t column, int16_t colour_class_index, int16_t shadow_attr, const char* label,
                    KeyCode key) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  int16_t length = text_length(label);
  bool shadow = shadow_attr != -1;
  int16_t bottom = static_cast<int16_t>(row + (shadow ? 1 : 0));
  // The right column is inclusive, so the button has one cell more than its label. "OK" at column
  // 10 with a shadow spans columns 10 to 13: two for the label, one blank, one for the shadow.
  int16_t right = static_cast<int16_t>(column + length + (shadow ? 1 : 0));
  int16_t handle = open_window(row, column, bottom, right, nullptr, WF_CLEAR_ON_SHOW, colour_class_index);
  if (handle > 0) {
    if (label != nullptr) put_string_in_window(0, 0, tk.attr_normal, label);
    if (shadow) {
      uint8_t attr = static_cast<uint8_t>(shadow_attr);
      int16_t last = static_cast<int16_t>(tk.win_width - 1);
      put_char_attr_in_window(0, last, attr, GLYPH_LOWER_HALF);
      put_char_in_window(1, 0, ' ');
      // The lower shadow starts at cell 1, one to the right of the button, which makes it look
      // raised; cell 0 of that row is blanked above.
      for (int16_t c = 1; c <= last; ++c) put_char_attr_in_window(1, c, attr, GLYPH_UPPER_HALF);
    }
    add_window_zone(handle, key, nullptr);
  }
  // Runs on failure too, so that each push_window has its pop.
  pop_window();
  return handle;
}

int16_t open_status_window(int16_t row, int16_t column, int16_t colour_class_index, const char* message,
                           const char* title) {
  if (message == nullptr) message = "";
  if (title == nullptr) title = "";
  constexpr int16_t height = 5;
  int16_t message_length = text_length(message);
  int16_t title_length = text_length(title);
  // The 4 extra columns are a frame cell and a blank on each side: a 20-character message makes a
  // box 24 wide, with the text in columns 2 to 21. Row 2 is the middle of the 5.
  int16_t width = static_cast<int16_t>((message_length > title_length ? message_length : title_length) + 4);
  if (row == -1) row = place_row(-1, height);
  if (column == -1) column = place_col(-1, width);
  // The flags -1 select the default framed style. Unlike open_button, this leaves the new window
  // current.
  int16_t handle = open_window(row, column, static_cast<int16_t>(row + height - 1),
                               static_cast<int16_t>(column + width - 1), title_length > 0 ? title : nullptr, -1,
                               colour_class_index);
  if (handle > 0 && message_length > 0) put_string_in_window(2, 2, tk.attr_normal, message);
  return handle;
}
