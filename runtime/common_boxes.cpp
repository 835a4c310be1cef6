// The common boxes, frames, the banner, the F9/F10 remapping, the
// MessageTable and the small screen and keyboard helpers.
#include "runtime/common_boxes.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Fills the entries by index. Both arrays start value-initialised, so an index that gets no text
// here stays null, and message_a or message_b hands that null to its caller.
MessageTable build_scheduler_table() {
  MessageTable t;
  auto& a = t.a;
  a[MSG_A_NO] = "No";
  a[MSG_A_YES] = "Yes";
  a[MSG_A_CONFIG_CORRUPTED] = "PVX definition file has been corrupted!";
  a[MSG_A_CONFIG_NOT_FOUND] = "Unable to find configuration file (has it been deleted?).";
  a[MSG_A_CONFIG_UNOPENABLE] = "Unable to open configuration file.";
  a[MSG_A_DATE_PROMPT] = "Enter date in MM/DD/YYYY";
  a[MSG_A_MILITARY_TIME_PROMPT] = "Enter time in military (24 hour based)";
  a[MSG_A_TIME_PROMPT] = "Enter time in format hh:mm a/p";
  a[MSG_A_FIELD_HINT] =
      "\x18\x19 Move between fields   \x1b\x1a Move within field   F1-Help   F9-Accept   F10-Cancel";
  a[MSG_A_BAD_DAY] = "The day value entered is invalid! Please try again";
  a[MSG_A_BAD_HOUR] = "The hour must have a value between 0-24";
  a[MSG_A_BAD_MINUTES] = "The minutes must have a value between 0-59";
  a[MSG_A_BAD_PROGRAM_EXTENSION] = "The program name must end with COM, EXE, or BAT";
  a[MSG_A_BAD_YEAR] = "The year must have a value between 1980-2099";
  a[MSG_A_NO_PROGRAM_NAME] = "A program name must be entered";
  a[MSG_A_NO_PROGRAM_PATH] = "A program path must be entered";
  a[MSG_A_NO_EXECUTABLE] = "No executable file exists for the specified program name";
  a[MSG_A_NOT_IN_PROGRAM_DIR] = "'%s' cannot be found in the program directory";
  a[MSG_A_HELP_NOT_FOUND] = "Help module not found (PXPHELP.EXE)!";
  a[MSG_A_HELP_NO_MEMORY] = "Not enough memory to load help module!";
  a[MSG_A_HELP_FAILED] = "Unable to load help system.";
  a[MSG_A_MENU_BAR_HINT] =
      "\x18\x19 to move bar  \x1b\x1a to change menus  \x11\xc4\xd9 to make selection  Esc cancels   F1-Help";
  a[MSG_A_PICK_HINT] = "Use \x18\x19 and \x11\xc4\xd9 or press highlighted letter to select        F1-Help   F10-Cancel";
  a[MSG_A_SCROLL_HINT] = "Use \x18\x19 to scroll list                                       F1-Help    F10-Exit";
  a[MSG_A_TAB_FIELD_HINT] =
      "Tab Move between fields   \x1b\x1a\x18\x19 Move within field  F1-Help  F9-Accept  F10-Cancel";
  a[MSG_A_ENTRY_HINT] = "UD moves to entry   Use \x11\xc4\xd9 or highlighted letter to select             F10-Exit";
  a[MSG_A_SELECT_BAR_HINT] =
      "Use \x18\x19 to move cursor selection bar   Press \x11\xc4\xd9 to select   F1-Help   F10-Cancel";
  auto& b = t.b;
  // The order is the meaning here: a text's position is the DOS error code it stands for, so "Not
  // ready" must stay third to answer code 2.
  const char* critical[] = {"Write protect",  "Undefined device", "Not ready",          "Invalid operation",
                            "Data",           "Invalid data length", "Seek",            "Invalid media",
                            "Sector not found", "Printer out of paper", "Write fault", "Read fault",
                            "General failure"};
  for (std::size_t i = 0; i < std::size(critical); ++i) b[MSG_B_CRITICAL_ERRORS + i] = critical[i];
  b[MSG_B_DOS_ERROR_TITLE] = " DOS Error ";
  // The leading comma and blank let the answers be drawn one after another as a sentence;
  // draw_answers in the critical-error box skips those two characters when the item comes first.
  b[MSG_B_FAIL] = ", Fail";
  b[MSG_B_IGNORE] = ", Ignore";
  b[MSG_B_RETRY] = "Retry";
  b[MSG_B_CONFIG_LOAD_FAILED] = "Unable to load PVX Pro configuration file.";
  b[MSG_B_WRONG_VERSION] = "Wrong version of Pivora Professional!";
  // run_action_prompt_as colours and makes clickable fixed columns of this text, so a change of
  // wording here must be matched by its Span and Zone lists.
  b[MSG_B_ACTION_HINT] = "\x1bR and \x11\xc4\xd9 or press highlighted letter to select  F1-Help  F9-Accept  F10-Cancel";
  b[MSG_B_DISK_FULL] = "Disk full!";
  b[MSG_B_OUT_OF_MEMORY] = "Out of memory!";
  return t;
}

// Keys remap_accept_cancel_key queued that another registration of
// remap_accept_cancel_key will receive (two nested boxes, one mapping F9 to
// Enter, the other Enter to F9): the key, the registration that queued it
// and the KeyQueue serial under which it comes out, so that a key typed
// meanwhile is not taken for it.
struct RemapEcho {
  // Key 0 marks a free slot.
  KeyCode key = 0;
  const HotKey* pusher = nullptr;
  uint16_t serial = 0;
};
constexpr std::size_t REMAP_ECHO_SLOTS = 8;
std::array<RemapEcho, REMAP_ECHO_SLOTS> remap_echoes{};

// Takes out the echo for a key that has just come out of the KeyQueue, and
// forgets echoes whose key came out without reaching a remap handler.
bool take_remap_echo(KeyCode key, RemapEcho& found) {
  bool hit = false;
  for (RemapEcho& echo : remap_echoes) {
    if (echo.key == 0) continue;
    // The signed 16-bit difference stays right when the serials wrap: serial 2 with keys_served at
    // 65534 gives 4, still to come, while a negative result means the key has already gone by.
    auto ahead = static_cast<int16_t>(echo.serial - idle.keys_served);
    // Only the echo due at exactly this serial with this key counts; the same key typed by the
    // user comes out under another serial and is mapped normally.
    if (!hit && ahead == 0 && echo.key == key) {
      found = echo;
      hit = true;
      echo = RemapEcho{};
    } else if (ahead <= 0) {
      // Echoes that are due or overdue but did not match can never match later, so their slots are
      // freed here; those still ahead are kept.
      echo = RemapEcho{};
    }
  }
  return hit;
}

// Uses the first free slot. With all eight taken the echo goes unrecorded, and the key is then
// treated like one that was typed.
void note_remap_echo(KeyCode key, const HotKey* pusher) {
  for (RemapEcho& echo : remap_echoes) {
    if (echo.key == 0) {
      echo = RemapEcho{key, pusher, next_push_serial()};
      return;
    }
  }
}

// The registration whose handler runs now: the key reader clears the
// handler of the node it is serving.
const HotKey* running_registration(KeyCode key) {
  // Matching on the key alone would not do, since nested boxes can register the same key; the
  // cleared handler singles out the one being served. The result is null when no such node exists.
  for (const HotKey* node = tk.hot_keys; node != nullptr; node = node->next)
    if (node->key == key && node->handler == nullptr) return node;
  return nullptr;
}

// True when registration a was made after registration b (newest first).
bool registered_after(const HotKey* a, const HotKey* b) {
  // Walking from the newest end, whichever node turns up first is the newer one. A node compared
  // with itself gives true, and a node no longer in the list is simply never met.
  for (const HotKey* node = tk.hot_keys; node != nullptr; node = node->next) {
    if (node == a) return true;
    if (node == b) return false;
  }
  return false;
}

// True when the newest active hot key for key is remap_accept_cancel_key.
bool served_by_remap(KeyCode key) {
  // Nodes whose handler is cleared are passed over, so a registration now being served does not
  // count; the first active one for the key settles the answer.
  for (HotKey* node = tk.hot_keys; node != nullptr; node = node->next)
    if (node->key == key && node->handler != nullptr) return node->handler == remap_accept_cancel_key;
  return false;
}

// The mapping is its own inverse: F9 gives Enter and Enter gives F9. That is why two nested boxes
// could pass a key back and forth without the echo records.
KeyCode accept_cancel_partner(KeyCode key) {
  switch (key) {
    case KEY_ENTER: return KEY_F9;
    case KEY_ESC: return KEY_F10;
    case KEY_F10: return KEY_ESC;
    case KEY_F9: return KEY_ENTER;
    default: return key;
  }
}

void frame(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style) {
  push_mouse_visibility();
  // The arguments are relative to the current window, while the line drawing takes screen
  // positions, so the window's origin is added first.
  int16_t row0 = static_cast<int16_t>(tk.win_top + top), row1 = static_cast<int16_t>(tk.win_top + bottom);
  int16_t col0 = static_cast<int16_t>(tk.win_left + left), col1 = static_cast<int16_t>(tk.win_left + right);
  // Both edges belong to the frame, hence the + 1: columns 0 to 79 make a width of 80.
  int16_t width = static_cast<int16_t>(col1 - col0 + 1), height = static_cast<int16_t>(row1 - row0 + 1);
  uint8_t attr = tk.attr_border;
  draw_hline(row0, col0, width, style, attr, 1);
  draw_hline(row1, col0, width, style, attr, 1);
  draw_vline(row0, col0, height, style, attr, 1);
  draw_vline(row0, col1, height, style, attr, 1);
  pop_mouse_visibility();
}

}  // namespace

// Built during dynamic initialisation, so a constructor of a static object in another source file
// may still find null texts here.
const MessageTable scheduler_message_table = build_scheduler_table();
// Holds a plain address and is valid from program start. The lookups read through it each time, so
// pointing it at another table changes the texts at once.
const MessageTable* message_table = &scheduler_message_table;

const char* const ERROR_BOX_TITLE = " Error ";
const char* const DEFAULT_ACTION_TEXT = "Select action: ";
const char* const BANNER_LINE = "Pivora Professional Version 2.00  -  Copyright (C) 1993 Pivora Software";

// --- Frames and banner ---------------------------------------------------------------

void draw_double_frame(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  frame(top, left, bottom, right, 2);
}

void draw_single_frame(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  frame(top, left, bottom, right, 1);
}

void draw_fatal_banner() {
  // Window 0 has to be current before the frame is drawn, because the frame's coordinates are
  // counted from the current window's origin.
  select_window(0);
  clear_window();
  // Mode 7 is the monochrome text mode and is kept; any other mode is replaced by 80-column colour
  // text, which the fixed width of 80 below relies on.
  if (get_video_mode() != 7) set_video_mode(3);
  draw_single_frame(0, 0, 2, 79);
  int16_t length = static_cast<int16_t>(std::strlen(BANNER_LINE));
  // The banner has 71 characters, so (80 - 71) / 2 puts its start at column 4, inside the frame.
  put_string(1, static_cast<int16_t>((80 - length) / 2), tk.attr_normal, BANNER_LINE);
  set_cursor(4, 0);
  show_cursor();
}

// --- Messages ------------------------------------------------------------------------

const MessageBoxVersion HOST_MESSAGE_BOX{true, true};

void show_message_box_as(const MessageBoxVersion& version, const char* text, LineList lines, const char* title) {
  // The block pointer can be null, and then there is no message byte to reset.
  if (version.clears_message_byte && kernel_link.block != nullptr) kb_set_message_byte(kernel_link.block, 0);
  // Zones and cursor are saved before the box and restored in reverse order after it, so the
  // caller's clickable areas and cursor survive.
  push_zones();
  CursorState cursor;
  save_cursor(&cursor);
  const ColourClass& c = kconfig.colour_scheme.classes[COLOUR_CLASS_ERROR];
  // The box borrows the dialog colour set: it is loaded with the error colours here and must be
  // given other values again before returning.
  set_colours(COLOUR_SET_DIALOG, c.normal, c.highlight, c.hot, c.border);
  flush_keys_beep();
  // A non-null text wins over the lines; the lines are looked at only when the text is null.
  if (text != nullptr) run_message(-1, -1, text, title);
  else run_message_box(-1, -1, 5, lines, title);
  if (version.reapplies_colour_scheme) {
    apply_colour_scheme();
  } else {
    // Only the dialog set was changed above, so a version that does not reapply the whole scheme
    // can put back just that one.
    const ColourClass& d = kconfig.colour_scheme.classes[COLOUR_CLASS_DIALOG];
    set_colours(COLOUR_SET_DIALOG, d.normal, d.highlight, d.hot, d.border);
  }
  restore_cursor(&cursor);
  pop_zones();
}

void show_message_box(const char* text, LineList lines, const char* title) {
  show_message_box_as(HOST_MESSAGE_BOX, text, lines, title);
}

void show_error_text_as(const MessageBoxVersion& version, const char* text) {
  char buffer[ERROR_TEXT_SIZE];
  // A null text becomes an empty one. The text is passed as an argument to "%s", so percent signs
  // in it are shown as they are.
  std::snprintf(buffer, sizeof buffer, "%s", text != nullptr ? text : "");
  show_message_box_as(version, buffer, nullptr, ERROR_BOX_TITLE);
}

void show_error_box(const char* format, ...) {
  char text[ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  // Longer results are cut to 81 characters, with the terminating NUL in the last byte of the
  // buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  show_message_box(text, nullptr, ERROR_BOX_TITLE);
}

// The table text goes through "%s" because the first argument is a format; a percent sign in the
// text would otherwise be read as a directive.
void show_out_of_memory() { show_error_box("%s", message_b(MSG_B_OUT_OF_MEMORY)); }

void show_disk_full() { show_error_box("%s", message_b(MSG_B_DISK_FULL)); }

// --- Questions and input -------------------------------------------------------------

int16_t remap_accept_cancel_key(KeyCode key) {
  // Must be looked up while the handler runs, as only then is its node's handler cleared.
  // Returning 0 lets the key go on to the reader's caller; returning 1 swallows it.
  const HotKey* self = running_registration(key);
  RemapEcho echo;
  // Of two nested boxes that map a key pair in opposite directions, the
  // newer box decides: a key the newer one queued goes on as it is; a key
  // the older one queued is mapped back once more, and the older one then
  // lets it pass. Either way the chain ends after two steps.
  if (take_remap_echo(key, echo) && !(self != nullptr && echo.pusher != nullptr && registered_after(self, echo.pusher)))
    return 0;
  // Example: an outer box maps F9 to Enter and an inner one Enter to F9. A typed F9 makes the
  // outer handler queue Enter; the inner one, being newer, queues F9 again; the outer one finds
  // that echo and lets F9 through.
  KeyCode mapped = accept_cancel_partner(key);
  // The echo is noted before the push, because next_push_serial names the serial the coming push
  // will get. Without a remap handler waiting for the mapped key, no record is needed.
  if (mapped != key && served_by_remap(mapped)) note_remap_echo(mapped, self);
  push_key(mapped);
  return 1;
}

const ActionPromptVersion HOST_ACTION_PROMPT{nullptr, DEFAULT_ACTION_TEXT};

int16_t run_action_prompt(int16_t row, int16_t column, LineList lines, LineList buttons, int16_t default_button,
                          const char* title) {
  return run_action_prompt_as(HOST_ACTION_PROMPT, row, column, lines, buttons, default_button, title);
}

int16_t run_action_prompt_as(const ActionPromptVersion& version, int16_t row, int16_t column, LineList lines,
                             LineList buttons, int16_t default_button, const char* title) {
  // Lives until the function returns, so lines may safely point at it for the whole dialog.
  const char* default_lines[2] = {version.default_line, nullptr};
  if (lines == nullptr || lines[0] == nullptr) lines = default_lines;
  // The hint line becomes the current window, so the caller's window is remembered here and
  // brought back by pop_window.
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();

  int16_t hint = open_window(tk.last_row, 0, tk.last_row, 79, nullptr, WF_CLEAR_ON_SHOW, COLOUR_CLASS_BOTTOM_LINE);
  if (version.hint_text != nullptr) {
    put_string_in_window(0, 0, tk.attr_normal, version.hint_text);
  } else {
    put_string_in_window(0, 0, tk.attr_normal, message_b(MSG_B_ACTION_HINT));
    // Character 26 is the right arrow in the PC character set. It doubles as the old end-of-file
    // mark, and here it is written as a single cell instead of as part of the string.
    put_char_in_window(0, 1, 26);
  }
  struct Span {
    int16_t first, last;
  };
  // These columns hold the key names of the standard hint: arrows at 0-1, the Enter sign at 7-9,
  // F1 at 50-51, F9 at 59-60 and F10 at 70-72. A hint_text of its own is highlighted at the same
  // places.
  for (Span s : {Span{0, 1}, Span{7, 9}, Span{50, 51}, Span{59, 60}, Span{70, 72}})
    paint_rect_in_window(0, s.first, 0, s.last, tk.attr_bright);
  struct Zone {
    int16_t first, last;
    KeyCode key;
  };
  // Clicks on the hint become keys. Each zone is wider than its key name, so F1 answers from
  // column 49 to 57, and a click on the Enter sign counts as F9.
  for (Zone z : {Zone{0, 0, KEY_LEFT}, Zone{1, 2, KEY_RIGHT}, Zone{6, 10, KEY_F9}, Zone{49, 57, KEY_F1},
                 Zone{58, 68, KEY_F9}, Zone{69, 79, KEY_F10}})
    add_zone(0, z.first, 0, z.last, z.key, nullptr);

  // While the dialog runs, F9 reaches it as Enter and F10 as Esc. The two registrations must be
  // undone afterwards, or the keys would stay mapped for the caller.
  set_hotkey(KEY_F9, remap_accept_cancel_key);
  set_hotkey(KEY_F10, remap_accept_cancel_key);
  int16_t result = run_button_dialog(row, column, lines, buttons, default_button, tk.keys_esc.data(), nullptr, title);
  set_hotkey(KEY_F9, nullptr);
  set_hotkey(KEY_F10, nullptr);

  // The hint window is closed while it is still ours, before the caller's window and zones come
  // back.
  close_window(hint);
  pop_window();
  pop_zones();
  return result;
}

KeyCode run_yes_no_dialog(int16_t row, int16_t column, const char* title, LineList lines, int16_t default_yes) {
  const ColourClass& c = kconfig.colour_scheme.classes[COLOUR_CLASS_QUESTION];
  set_colours(COLOUR_SET_DIALOG, c.normal, c.highlight, c.hot, c.border);
  const char* buttons[3] = {message_a(MSG_A_YES), message_a(MSG_A_NO), nullptr};
  // Buttons count from 1 with Yes first, so 2 - default_yes turns 1 into button 1 (Yes) and 0 into
  // button 2 (No).
  int16_t result = run_action_prompt(row, column, lines, buttons, static_cast<int16_t>(2 - default_yes), title);
  // Takes the question colours out of the dialog set again, whatever the answer was.
  apply_colour_scheme();
  if (result == 0) return KEY_ESC;
  return result == 1 ? 'Y' : 'N';
}

KeyCode ask_yes_no(int16_t row, int16_t column, const char* title, const char* question, int16_t default_yes) {
  const char* lines[2] = {question, nullptr};
  return run_yes_no_dialog(row, column, title, lines, default_yes);
}

const TextInputVersion HOST_TEXT_INPUT{false, show_field_hint};

int16_t run_text_input(int16_t row, int16_t column, LineList prompts, char* buffer, int16_t max_length,
                       const char* title) {
  return run_text_input_as(HOST_TEXT_INPUT, row, column, prompts, buffer, max_length, title);
}

int16_t run_text_input_as(const TextInputVersion& version, int16_t row, int16_t column, LineList prompts,
                          char* buffer, int16_t max_length, const char* title) {
  // Editing in place needs a buffer. The other way accepts null: the field starts empty and only
  // the accept or cancel result is reported.
  if (version.edits_in_place && buffer == nullptr) return 0;
  // With the work buffer the length is held to 0-79, so 200 becomes 79 and -5 becomes 0. In place
  // only negatives are corrected, and the caller answers for the upper bound.
  max_length = version.edits_in_place ? std::max<int16_t>(max_length, 0)
                                      : std::clamp<int16_t>(max_length, 0, TEXT_INPUT_SIZE - 1);
  set_hotkey(KEY_F9, remap_accept_cancel_key);
  set_hotkey(KEY_F10, remap_accept_cancel_key);
  push_zones();
  int16_t hint = version.show_hint != nullptr ? version.show_hint() : 0;

  bool accepted = false;
  if (version.edits_in_place) {
    accepted = run_input_box_titled(row, column, prompts, buffer, max_length, title) == KEY_ENTER;
  } else {
    char work[TEXT_INPUT_SIZE] = {};
    // The precision stops the copy at max_length characters, so a longer starting text is cut
    // before the input box sees it.
    std::snprintf(work, sizeof work, "%.*s", static_cast<int>(max_length), buffer != nullptr ? buffer : "");
    KeyCode key = run_input_box_titled(row, column, prompts, work, max_length, title);
    accepted = key == KEY_ENTER;
    if (accepted && buffer != nullptr) {
      // Up to max_length characters and a NUL are written back, so the caller's buffer must have
      // room for max_length + 1 bytes.
      std::size_t length = std::min(std::strlen(work), static_cast<std::size_t>(max_length));
      std::memcpy(buffer, work, length);
      buffer[length] = 0;
    }
  }

  // 0 stands for no hint window, which is also what a null show_hint leaves.
  if (hint > 0) close_window(hint);
  pop_zones();
  set_hotkey(KEY_F9, nullptr);
  set_hotkey(KEY_F10, nullptr);
  return accepted ? 1 : 0;
}

int16_t ask_text(int16_t row, int16_t column, const char* prompt, char* buffer, int16_t max_length,
                 const char* title) {
  const char* prompts[2] = {prompt, nullptr};
  return run_text_input(row, column, prompts, buffer, max_length, title);
}

// --- Small helpers -------------------------------------------------------------------

// The stand-in adapter has a single display page.
uint8_t get_video_page() { return 0; }

// With one page there is nothing to switch, so the request is ignored and get_video_page keeps
// answering 0.
void set_video_page(uint8_t) {}

// Keys read before the Esc are consumed and lost; keys behind it stay waiting, since the loop
// stops there.
int16_t check_escape() {
  // One pass of the reader per waiting key: a hot key among them is served
  // and never leaves this waiting for another key.
  while (is_key_waiting())
    if (check_key() == KEY_ESC) return 1;
  return 0;
}

void drain_keyboard() {
  while (check_key() != 0) {
  }
}

// Counts the shifts needed to bring the value down to 1: 80 goes 40, 20, 10, 5, 2, 1, giving 6,
// and bit 6 is worth 64.
int16_t find_top_bit(uint16_t n) {
  int16_t count = 0;
  while (n > 1) {
    n >>= 1;
    ++count;
  }
  return count;
}

int16_t return_true() { return 1; }

int16_t return_true(KeyCode) { return 1; }
