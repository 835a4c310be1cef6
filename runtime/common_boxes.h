// The boxes every applet tells the user things in: the error box, message
// box, yes/no question, button choice with a hint line, one-line text input
// and the banner shown when the program cannot start. Also the frames drawn
// inside windows, the F9/F10 remapping that lets every box be accepted with
// F9 and cancelled with F10, the applet's MessageTable and a few small
// screen and keyboard helpers.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/dialogs.h"
#include "toolkit/key_codes.h"

// The texts the common modules show, by fixed index: table A (35 entries)
// and table B (25 entries). Entries no code shows are null.
constexpr int MESSAGE_TABLE_A_SIZE = 35;
constexpr int MESSAGE_TABLE_B_SIZE = 25;
struct MessageTable {
  std::array<const char*, MESSAGE_TABLE_A_SIZE> a{};
  std::array<const char*, MESSAGE_TABLE_B_SIZE> b{};
};
// Table A indexes.
constexpr int MSG_A_NO = 0;
constexpr int MSG_A_YES = 1;
constexpr int MSG_A_CONFIG_CORRUPTED = 3;
constexpr int MSG_A_CONFIG_NOT_FOUND = 5;
constexpr int MSG_A_CONFIG_UNOPENABLE = 6;
constexpr int MSG_A_DATE_PROMPT = 8;
constexpr int MSG_A_MILITARY_TIME_PROMPT = 9;
constexpr int MSG_A_TIME_PROMPT = 10;
constexpr int MSG_A_FIELD_HINT = 11;
constexpr int MSG_A_BAD_DAY = 12;
constexpr int MSG_A_BAD_HOUR = 13;
constexpr int MSG_A_BAD_MINUTES = 14;
constexpr int MSG_A_BAD_PROGRAM_EXTENSION = 16;
constexpr int MSG_A_BAD_YEAR = 17;
constexpr int MSG_A_NO_PROGRAM_NAME = 18;
constexpr int MSG_A_NO_PROGRAM_PATH = 19;
constexpr int MSG_A_NO_EXECUTABLE = 24;
constexpr int MSG_A_NOT_IN_PROGRAM_DIR = 25;
constexpr int MSG_A_HELP_NOT_FOUND = 26;
constexpr int MSG_A_HELP_NO_MEMORY = 27;
constexpr int MSG_A_HELP_FAILED = 28;
constexpr int MSG_A_MENU_BAR_HINT = 29;
constexpr int MSG_A_PICK_HINT = 30;
constexpr int MSG_A_SCROLL_HINT = 31;
constexpr int MSG_A_TAB_FIELD_HINT = 32;
constexpr int MSG_A_ENTRY_HINT = 33;
constexpr int MSG_A_SELECT_BAR_HINT = 34;
// Table B indexes (0..12: the DOS critical-error texts by error code).
constexpr int MSG_B_CRITICAL_ERRORS = 0;
constexpr int MSG_B_DOS_ERROR_TITLE = 13;
constexpr int MSG_B_FAIL = 14;
constexpr int MSG_B_IGNORE = 15;
constexpr int MSG_B_RETRY = 16;
constexpr int MSG_B_CONFIG_LOAD_FAILED = 17;
constexpr int MSG_B_WRONG_VERSION = 19;
constexpr int MSG_B_ACTION_HINT = 20;
constexpr int MSG_B_DISK_FULL = 23;
constexpr int MSG_B_OUT_OF_MEMORY = 24;

// The scheduler's tables; message_table points at the running applet's.
extern const MessageTable scheduler_message_table;
extern const MessageTable* message_table;
inline const char* message_a(int index) { return message_table->a[static_cast<std::size_t>(index)]; }
inline const char* message_b(int index) { return message_table->b[static_cast<std::size_t>(index)]; }

// Fixed texts.
extern const char* const ERROR_BOX_TITLE;       // " Error "
extern const char* const DEFAULT_ACTION_TEXT;   // "Select action: "
extern const char* const BANNER_LINE;           // "Pivora Professional Version 2.00" and the notice
constexpr int ERROR_TEXT_SIZE = 82;             // the error box's buffer: 81 characters and the NUL
constexpr int TEXT_INPUT_SIZE = 80;             // run_text_input's work buffer

// Frames and banner. The frames take current-window coordinates and are
// drawn in the window's border attribute, clipped to it and joined to the
// box lines they cross or touch.
void draw_double_frame(int16_t top, int16_t left, int16_t bottom, int16_t right);
void draw_single_frame(int16_t top, int16_t left, int16_t bottom, int16_t right);
// The screen cleared (text mode 3 unless it is 7), a single frame over rows
// 0-2 and the banner line centred on row 1; the cursor shown at row 4.
void draw_fatal_banner();

// Messages: a text centred on one line, else the lines in a viewer of 5
// visible rows, in the error colour class, until Enter or Esc.
void show_message_box(const char* text, LineList lines, const char* title);
void show_error_box(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What an applet's own version of the message box does differently.
struct MessageBoxVersion {
  bool clears_message_byte;    // the KernelBlock message byte is set to 0 first
  bool reapplies_colour_scheme;  // afterwards apply_colour_scheme; false: only
                                 // COLOUR_SET_DIALOG goes back to class 6
};
extern const MessageBoxVersion HOST_MESSAGE_BOX;  // show_message_box's own
void show_message_box_as(const MessageBoxVersion& version, const char* text, LineList lines, const char* title);
// The text (cut to ERROR_TEXT_SIZE - 1 characters) under " Error ".
void show_error_text_as(const MessageBoxVersion& version, const char* text);
void show_out_of_memory();
void show_disk_full();

// The hot-key handler behind "F9 accepts, F10 cancels": pushes Enter for F9,
// Esc for F10, F9 for Enter, F10 for Esc (any other key unchanged) into the
// KeyQueue. Two nested boxes mapping a pair in opposite directions (F9 to
// Enter inside a box that maps Enter to F9) never feed each other keys
// without end: the newer box's mapping decides and the chain stops there.
int16_t remap_accept_cancel_key(KeyCode key);

// Questions and input. An empty line list (null, or a null first entry)
// asks with the one line "Select action: ". Returns the 1-based button, 0
// when cancelled.
int16_t run_action_prompt(int16_t row, int16_t column, LineList lines, LineList buttons, int16_t default_button,
                          const char* title);
// What an applet's own action prompt does differently: its hint text (null:
// the MessageTable's, whose placeholder at column 1 is overlaid with the
// right arrow) and the prompt line shown for an empty line list.
struct ActionPromptVersion {
  const char* hint_text;
  const char* default_line;
};
extern const ActionPromptVersion HOST_ACTION_PROMPT;
int16_t run_action_prompt_as(const ActionPromptVersion& version, int16_t row, int16_t column, LineList lines,
                             LineList buttons, int16_t default_button, const char* title);
// 'Y' (89), 'N' (78) or Esc (27). default_yes 1 = Yes, 0 = No.
KeyCode run_yes_no_dialog(int16_t row, int16_t column, const char* title, LineList lines, int16_t default_yes);
KeyCode ask_yes_no(int16_t row, int16_t column, const char* title, const char* question, int16_t default_yes);
// 1 accepted (the text copied back), 0 cancelled (the buffer untouched).
// Text and maximum length are at most 79 characters.
int16_t run_text_input(int16_t row, int16_t column, LineList prompts, char* buffer, int16_t max_length,
                       const char* title);
// What an applet's own text input does differently: edits_in_place (the
// input box edits the caller's buffer, so after a cancel it holds what was
// typed; the maximum length is then the caller's, bounded by the buffer it
// promises) and the hint line it shows.
struct TextInputVersion {
  bool edits_in_place;
  int16_t (*show_hint)();
};
extern const TextInputVersion HOST_TEXT_INPUT;
int16_t run_text_input_as(const TextInputVersion& version, int16_t row, int16_t column, LineList prompts,
                          char* buffer, int16_t max_length, const char* title);
int16_t ask_text(int16_t row, int16_t column, const char* prompt, char* buffer, int16_t max_length,
                 const char* title);

// Small helpers.
uint8_t get_video_page();
void set_video_page(uint8_t page);
int16_t check_escape();   // 1 at the first waiting Esc, 0 when no key is left
void drain_keyboard();    // drops waiting keys (hot keys still fire)
int16_t find_top_bit(uint16_t n);  // index of the highest set bit; 0 for 0 and 1
// A callback that accepts everything; the second form serves as a hot-key
// handler that swallows its key.
int16_t return_true();
int16_t return_true(KeyCode key);
