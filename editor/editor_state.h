// The editor's program-wide state: the document (a doubly linked list of
// lines under a static sentinel, and the 512-character line buffer that
// holds the line under the cursor), the screen's rows and scrolls, the
// block and markers, the settings, and the run's file name, modes and
// windows. One instance, `ed`, for the program's lifetime.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "editor/editor_config.h"
#include "platform/interrupts.h"
#include "runtime/hint_lines.h"
#include "toolkit/key_codes.h"

// A line number or a count of lines: 1-based, 32-bit, so that a file of
// millions of lines is numbered whole; -1 marks a block bound not set.
using LineNumber = int32_t;

// One line of the document, on the heap. The text is zero-ended, never ends
// in a blank and is null for an empty line (capacity 0); capacity is the
// bytes allocated for it (length + 1).
struct LineNode {
  char* text = nullptr;
  int16_t capacity = 0;
  LineNode* previous = nullptr;  // the sentinel for the first line
  LineNode* next = nullptr;      // null for the last line
};

// The line buffer: at most 512 characters and the terminator; bytes after
// the text are zero. The cursor never reaches LINE_BUFFER_SIZE (the
// cursor-end limit), where typing is refused.
constexpr int LINE_BUFFER_SIZE = 512;
using LineBuffer = std::array<char, LINE_BUFFER_SIZE + 1>;
// A new line is refused while fewer bytes than this are free on the heap.
constexpr std::size_t MEMORY_RESERVE = 8000;
// The longest line a file's line gives (a longer one is split).
constexpr int LOADED_LINE_MAX = LINE_BUFFER_SIZE - 1;

// How the file's text was laid out in bytes, kept from the load for the
// save: a new document has CR LF line ends, the last line ended too, and
// no end mark.
struct TextLayout {
  bool lf_only = false;        // every line ended in LF alone
  bool final_line_end = true;  // the last line ended with a line end
  bool end_mark = false;       // a Ctrl-Z was the file's last byte
};

// The current file's full path: at most 79 characters and the NUL.
constexpr std::size_t FILE_NAME_SIZE = 80;
constexpr int MARKER_COUNT = 10;

// Movement codes telling the screen what happened since the last redraw.
constexpr int16_t MOVED_NONE = 0;
constexpr int16_t MOVED_SCROLLED = 1;  // the view was scrolled
// Otherwise KEY_UP, KEY_DOWN (across lines), KEY_LEFT, KEY_RIGHT (in the line).

// The four rows of function-key labels: plain, Alt, Ctrl, Shift.
constexpr int FKEY_ROW_PLAIN = 0, FKEY_ROW_ALT = 1, FKEY_ROW_CTRL = 2, FKEY_ROW_SHIFT = 3;
using FKeyLabelRows = std::array<FKeyLabels, 4>;

struct RememberedPosition {
  int16_t column = 0;
  LineNode* line = nullptr;
  LineNumber number = 1;
};

struct EditorState {
  // ---- The program run ----
  int16_t clipboard_mode = 0;
  std::array<char, FILE_NAME_SIZE> file_name{};
  int16_t modified = 0;
  const char* help_topic = "";
  const char* help_file = "";
  InterruptHandler old_task_switch_vector = nullptr;
  bool task_switch_hooked = false;
  FKeyLabelRows fkey_labels{};
  int16_t status_window = 0;  // rows 1-3
  int16_t text_window = 0;    // row 4 to the row above the key bar
  int file_hold = 0;          // the platform's hold on the file edited (0: none)
  bool file_in_use = false;   // another program held it when it was opened

  // ---- The document ----
  TextLayout layout{};
  LineNode sentinel{};  // heads the list; never counted or shown
  LineNode* current_line = nullptr;  // the sentinel when the document is empty
  LineNumber current_line_number = 1;
  LineNumber line_count = 0;
  LineBuffer line_buffer{};
  int16_t cursor = 0;  // index in line_buffer of the character under the cursor
  uint8_t line_dirty = 0;

  // ---- Movement ----
  int16_t movement_code = MOVED_NONE;
  LineNumber lines_moved = 0;
  RememberedPosition remembered{};

  // ---- The screen ----
  int16_t first_text_row = 1;  // 2 with the ruler
  int16_t last_text_row = 1;   // the text window's last inner row
  int16_t cursor_row = 1;
  int16_t cursor_column = 0;   // display column, tabs expanded
  int16_t horizontal_scroll = 0;  // a multiple of 8
  int16_t right_edge = 0;
  LineNumber top_line = 1;  // number of the line on the first text row
  LineNode* top_node = nullptr;
  LineNode* bottom_node = nullptr;

  // ---- Block and markers (line numbers; -1 = not set) ----
  LineNumber block_start = -1;
  LineNumber block_end = -1;
  int16_t block_marked = 0;
  std::array<LineNumber, MARKER_COUNT> markers{};

  // ---- Settings ----
  EditorConfig config{};
};

extern EditorState ed;
// The state of a program just loaded (the line list empty, the sentinel
// current). Frees nothing.
void reset_editor_state();
// The editor layer as at load: its state and the drop-down module's.
void reset_editor();

// True while the document has no line.
inline bool document_empty() { return ed.current_line == &ed.sentinel; }
