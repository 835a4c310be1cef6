// The text-editor widget: edits a multi-line text inside the current
// window. The text lives in one buffer of its owner, described by an
// EditBuffer. While the widget runs, the text is laid out in place as
// fixed-stride lines (blank-padded, then a NUL and a line-end mark: 1 hard,
// 0 soft, i.e. wrapped); when the edit ends the lines are joined back into a
// plain text (CR LF after a hard end, one blank after a soft end). Keys reach
// the commands through a KeyBinding list that owners may change. Also: a
// text shown without editing, the help box, and whole text files loaded into
// and saved from an EditBuffer.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

struct EditBuffer;

// The owner's key routine, or null. The widget calls it once per key read,
// with the key and the cursor's window row and column, and goes on with the
// key it returns (0 drops the key). The memo pad editor calls it twice per
// key and lets it move the cursor through row and column (memo_pad_editor.h).
using EditKeyCallback = KeyCode (*)(EditBuffer* buffer, KeyCode key, int16_t* row, int16_t* column);

// EditBuffer flags of the widget.
constexpr uint16_t EB_STATUS_ABOVE = 0x01;  // line/column display on the row above the text area
constexpr uint16_t EB_STATUS_BELOW = 0x02;  // ... on the row below it
constexpr uint16_t EB_SCROLL_BAR = 0x04;    // scroll bar on the frame of a framed window
constexpr uint16_t EB_READ_ONLY = 0x08;
constexpr uint16_t EB_INSERT = 0x10;     // start in insert mode
constexpr uint16_t EB_PARAGRAPH = 0x20;  // wrapped lines get soft ends; reformatting follows paragraphs
constexpr uint16_t EB_PRINTABLE = 0x40;  // only codes 32..255 may be typed

struct EditBuffer {
  char* text = nullptr;    // capacity bytes; may be null before load_text_file, which then allocates it
  uint16_t capacity = 0;   // buffer size in bytes
  uint16_t length = 0;     // text length, no NUL counted
  uint16_t flags = 0;      // EB_* (and the memo pad editor's bits)
  int16_t start_line = 0;  // 1-based line shown first when editing starts; 0 = the first line
  int16_t line_width = 0;  // characters per line; lines are at least as wide as the window
  int16_t max_lines = 0;   // most lines the text may have
  EditKeyCallback key_callback = nullptr;
  std::array<int16_t, 2> owner_data{};  // the owner's (memo fields: window id and row count)
  // Set by the widget:
  int16_t stride = 0;        // bytes per laid-out line: line width + 2
  int16_t first_column = 0;  // first shown column (horizontal scroll)
  int16_t top_line = 0;      // first shown line
  int16_t line_count = 0;    // laid-out lines
  int16_t last_key = 0;      // the last key read
  int16_t redraw_request = 0;  // used by the memo pad editor only
};

// Line-end marks of laid-out lines.
constexpr uint8_t LINE_END_SOFT = 0;
constexpr uint8_t LINE_END_HARD = 1;

// Commands of the key lists.
enum EditCommand : int16_t {
  EC_NONE = 0,
  EC_EXIT = 1,
  EC_HELP = 2,
  EC_NEW_LINE = 3,
  EC_DELETE_LINE = 4,
  EC_LEFT = 5,
  EC_RIGHT = 6,
  EC_DOWN = 7,
  EC_UP = 8,
  EC_PAGE_DOWN = 9,
  EC_PAGE_UP = 10,
  EC_LINE_START = 11,
  EC_LINE_END = 12,
  EC_FIRST_LINE = 13,
  EC_LAST_LINE = 14,
  EC_SCROLL_DOWN = 15,
  EC_SCROLL_UP = 16,
  EC_WORD_LEFT = 17,
  EC_WORD_RIGHT = 18,
  EC_TAB = 19,
  EC_BACK_TAB = 20,
  EC_INSERT_TOGGLE = 21,
  EC_DELETE_TO_END = 22,
  EC_DELETE_CHAR = 23,
  EC_BACKSPACE = 24,
  EC_TYPED_CTRL_S = 25,  // bound, but typed as a character
  EC_TYPED_CTRL_G = 26,  // bound, but typed as a character
  EC_SPLIT_LINE = 27,
  EC_JOIN_LINE = 28,
  EC_REFORMAT = 29,
  EC_ADD_LINE = 30,
  EC_SCROLL_RIGHT = 31,
  EC_SCROLL_LEFT = 32,
};

// A node of a singly linked key list.
struct KeyBinding {
  KeyBinding* next = nullptr;
  KeyCode key = 0;
  int16_t command = EC_NONE;
};

constexpr int EDITOR_DEFAULT_KEY_COUNT = 34;

// The widget's key list (initially its 34 default nodes), tab width (8) and
// the distance of the line/column display from the text area's right edge.
extern KeyBinding* editor_keys;
extern int16_t editor_tab_width;
extern int16_t editor_status_offset;
// The ten lines of the help box, null-ended.
extern const std::array<const char*, 11> editor_help_lines;

// Edits the text in the current window; returns the key that ended the
// edit. The buffer holds the edited (joined) text afterwards.
KeyCode run_text_editor(EditBuffer* buffer);
// Lays out and draws the text from start_line without reading a key, then
// joins it back.
void show_editor_text(EditBuffer* buffer);
// editor_keys := the default nodes, colour set D := the screen's four
// attributes, editor_tab_width := 8.
void init_text_editor();
// The help box: centred, titled " Help ", closed by any key.
void show_editor_help();

// Text files. load: 0 ok, -1 cannot open, -2 too long (64 KB or more, or
// capacity bytes or more), -3 no memory (tk.error TK_ERR_NO_MEMORY), -4
// short read. A capacity of 0 asks for 65280 bytes; a null text is
// allocated from the far heap. save: 0 ok, -1 cannot create, -5 short write.
// Both move the bytes unchanged (no CR LF or Ctrl-Z translation).
constexpr uint16_t TEXT_FILE_DEFAULT_CAPACITY = 65280;
constexpr int16_t TEXT_FILE_OK = 0, TEXT_FILE_CANNOT_OPEN = -1, TEXT_FILE_TOO_LONG = -2, TEXT_FILE_NO_MEMORY = -3,
                  TEXT_FILE_SHORT_READ = -4, TEXT_FILE_SHORT_WRITE = -5;
int16_t load_text_file(const char* path, EditBuffer* buffer);
int16_t save_text_file(const char* path, EditBuffer* buffer);
// Frees a text allocated by load_text_file (or any far-heap text) and sets
// text to null.
void free_edit_buffer(EditBuffer* buffer);

// Key lists. head points at the list's head pointer.
KeyBinding* find_binding(KeyBinding* const* head, KeyCode key);
// The command of the first node with the key, 0 when none.
int16_t get_binding_command(KeyBinding* const* head, KeyCode key);
// The node becomes the first of the list.
void push_binding(KeyBinding** head, KeyBinding* node);
// Takes the first node with the key out of the list and returns it, or null.
KeyBinding* unlink_binding(KeyBinding** head, KeyCode key);
