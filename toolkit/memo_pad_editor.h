// The memo pad editor: the text editor the Memo Pad edits its pages with.
// It works on the same EditBuffer, laid-out line format and commands as the
// text-editor widget (text_editor.h) but keeps its own key list, colours and
// settings, so that what memo fields change in the widget's does not reach
// it. Where it differs: the line width is held to the window width .. 1000
// and stored back; a laid-out line takes at most width - 1 characters; a
// max_lines of 0 becomes the number of lines the text gives; "End of Data"
// shows under the last line; line and column numbers show separately
// (MP_* bits); the key callback runs before and after every key read and
// may move the cursor; the cursor may open blank lines below the last one;
// EB_NO_WRAP refuses typing that would wrap; a blank typed at a line's end
// wraps the line at the cursor.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/text_editor.h"
#include "toolkit/toolkit_state.h"

// EditBuffer flags of the memo pad editor (0x04 .. 0x40 as in the widget;
// 0x01 has no meaning here).
constexpr uint16_t EB_NO_WRAP = 0x02;  // typing never wraps: a character that would wrap is refused
constexpr uint16_t MP_LINE_ABOVE = 0x100;
constexpr uint16_t MP_COL_ABOVE = 0x200;
constexpr uint16_t MP_LINE_BELOW = 0x400;
constexpr uint16_t MP_COL_BELOW = 0x800;

constexpr int16_t MEMO_LINE_WIDTH_MAX = 1000;

extern KeyBinding* memo_keys;        // initially its own 34 default nodes (help on F1)
extern ColourSet memo_colours;       // text (normal) and line/column display (border)
extern int16_t memo_tab_width;       // 8
extern int16_t memo_status_offset;   // 19: the line display starts this far left of the right edge
extern const char* end_of_data_text;  // "\x04\x04\x04 End of Data \x04\x04\x04"
extern uint16_t memo_default_capacity;  // 60000: load_memo_file's capacity for a 0
// The help box's lines: the widget's ten, the Shift line, a null.
extern const std::array<const char*, 12> memo_help_lines;

// The edit in the current window; returns the last key (the one that ran
// EC_EXIT). The key callback is called as (buffer, key, &row, &column) twice
// per key: before the key is read with last_key, redraw_request and key 0
// (its result unused), and after it with last_key and key the key read and
// redraw_request 0; its result becomes last_key (0: the next turn). When it
// leaves redraw_request at 1, the column it left is taken as a line
// position, brought into the window and the text redrawn.
KeyCode run_memo_editor(EditBuffer* buffer);
void show_memo_text(EditBuffer* buffer);
// memo_keys := its default nodes, memo_colours := the screen's normal,
// reverse, bright and border attributes, memo_tab_width := 8.
void init_memo_editor();
// The help box; with the eleventh line when the current window is narrower
// than the buffer's line width (never for a null buffer).
void show_memo_help(EditBuffer* buffer);

// As load_text_file / save_text_file, with memo_default_capacity for a
// capacity of 0.
int16_t load_memo_file(const char* path, EditBuffer* buffer);
int16_t save_memo_file(const char* path, EditBuffer* buffer);
void free_memo_buffer(EditBuffer* buffer);
