// The calculator's versions of common routines: the records of what differs
// from the host routines, and thin wrappers under the calculator's names.
#include "calculator/calculator_versions.h"

#include <cstdio>
#include <cstring>

#include "platform/bios_video.h"
#include "platform/dos_files.h"
#include "platform/pc_memory.h"
#include "platform/video_extension.h"
#include "runtime/common_boxes.h"
#include "runtime/critical_error.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/file_selector.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// ---- Records of what differs ----

// The message byte is left alone; only the dialog colour set is put back.
constexpr MessageBoxVersion CALC_MESSAGE_BOX{false, false};

// Both arrows are in the text itself; no overlay.
constexpr ActionPromptVersion CALC_ACTION_PROMPT{
    "\x1b\x1a and \x11\xc4\xd9 or press highlighted letter to select  F1-Help  F9-Accept  F10-Cancel",
    "Select action: "};

int16_t show_field_hint_for_input() { return show_field_hint_calculator(); }
// The input box edits the caller's buffer; the calculator's field hint.
constexpr TextInputVersion CALC_TEXT_INPUT{true, show_field_hint_for_input};

// Hint texts held by the routines (the host takes them from its table).
constexpr const char* CALC_FIELD_HINT_TEXT =
    "UD Move between fields   LR Move within field   F1-Help   F9-Accept   F10-Cancel";
constexpr const char* CALC_PICK_HINT_TEXT =
    "Use \x18\x19 and \x11\xc4\xd9 or press highlighted letter to select        F1-Help   F10-Cancel";
constexpr const char* CALC_TAB_FIELD_HINT_TEXT =
    "Tab Move between fields   LRUD Move within field  F1-Help  F9-Accept  F10-Cancel";
// The scroll hint's F1 and F10 zones are wider than the host's.
const HintLine CALC_SCROLL_HINT{
    "Use \x18\x19 to scroll list                                       F1-Help    F10-Exit",
    0,
    {},
    {{4, 4}, {5, 5}, {60, 61}, {71, 73}},
    {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {59, 67, KEY_F1}, {70, 79, KEY_F10}}};

// Opened for reading and writing; a bad file ends the program; the screen
// settings stay the calculator's own (25 lines).
constexpr KernelConfigReading CALC_KERNEL_CONFIG{DOS_OPEN_READ_WRITE,
                                                 "PVX definition file has been corrupted or deleted!", true, false};

constexpr int WORK_DIRECTORY_SIZE = 80;
constexpr uint8_t SPECIAL_VIDEO_MODE = 0x11;

}  // namespace

// ---- Boxes ----

void show_message_box_calculator(const char* text, LineList lines, const char* title) {
  show_message_box_as(CALC_MESSAGE_BOX, text, lines, title);
}

void show_error_box_calculator(const char* message) { show_error_text_as(CALC_MESSAGE_BOX, message); }

int16_t run_text_input_calculator(const char* title, LineList prompts, char* buffer, int16_t max_length) {
  // The two -1 values stand in place of a row and column, leaving the box to be centred.
  return run_text_input_as(CALC_TEXT_INPUT, -1, -1, prompts, buffer, max_length, title);
}

int16_t ask_text_calculator(const char* title, const char* prompt, char* buffer, int16_t max_length) {
  // The list must end with a null entry. It lives on the stack, which is enough because the input
  // is finished when the call returns.
  const char* prompts[2] = {prompt, nullptr};
  return run_text_input_calculator(title, prompts, buffer, max_length);
}

int16_t run_action_prompt_calculator(int16_t row, int16_t column, LineList lines, LineList buttons,
                                     int16_t default_button, const char* title) {
  return run_action_prompt_as(CALC_ACTION_PROMPT, row, column, lines, buttons, default_button, title);
}

// ---- Hint lines ----

int16_t show_field_hint_calculator() { return show_hint_line(field_hint_line(), CALC_FIELD_HINT_TEXT); }
int16_t show_pick_hint_calculator() { return show_hint_line(pick_hint_line(), CALC_PICK_HINT_TEXT); }
// CALC_SCROLL_HINT is a complete line with its own zones, so no text is passed; the other three
// take a shared line and replace only its text.
int16_t show_scroll_hint_calculator() { return show_hint_line(CALC_SCROLL_HINT); }
int16_t show_tab_field_hint_calculator() {
  return show_hint_line(tab_field_hint_line(), CALC_TAB_FIELD_HINT_TEXT);
}

// ---- Kernel configuration ----

void read_kernel_config_calculator() { read_kernel_config_as(CALC_KERNEL_CONFIG, nullptr); }

// Takes the mode from the same record as the full reading, so both ways of opening the file ask
// for the same access.
uint16_t open_kernel_config_calculator() { return open_kernel_config_as(CALC_KERNEL_CONFIG.open_mode); }

void make_work_path_calculator(char* out, const char* name) {
  // Filled with zeros so that without a kernel block join_path receives an empty directory. The
  // copy is given no size, so the kernel's path and its terminator must fit in these 80 bytes.
  char directory[WORK_DIRECTORY_SIZE] = {};
  if (kernel_link.block != nullptr) kb_copy_work_dir(kernel_link.block, directory);
  join_path(directory, name, out);
}

// ---- Screen ----

void reset_video_extension() { reset_special_video(); }

void set_text_mode_calculator() {
  uint8_t mode = tk.adapter == ADAPTER_MONO ? 7 : 3;
  // The null test has to come first, because the flag is read from the block. With the flag at 1
  // the extension is reset and the ordinary text mode set before the special mode is requested.
  if (kernel_link.block != nullptr && kb_special_video_flag(kernel_link.block) == 1) {
    reset_video_extension();
    set_video_mode(mode);
    set_special_video_mode(SPECIAL_VIDEO_MODE);
  } else {
    set_video_mode(mode);
  }
  // BIOS function 05h selects the display page, here page 0. A monochrome adapter is left out.
  if (tk.adapter != ADAPTER_MONO) call_video_bios(0x05, 0x00, 0, 0, 0, 0, 0, 0);
  // Repeated although start-up has already called it, because the mode has just been set again and
  // the toolkit must work from the present screen.
  init_screen();
}

// Dispatches on the function number in AH to the routine that does the work. BL is accepted to
// complete the register set, but none of the handled functions uses it, so the parameter has no
// name. An unhandled function, or a CCh call with AL other than 0 or 2, does nothing and reports
// nothing.
void call_video_bios(uint8_t ah, uint8_t al, uint8_t bh, uint8_t, uint8_t ch, uint8_t cl, uint8_t dh,
                     uint8_t dl) {
  switch (ah) {
    case 0x00: bios_set_video_mode(al); break;
    case 0x01: bios_set_cursor_shape(ch, cl); break;
    case 0x02: bios_set_cursor_position(dh, dl); break;
    case 0x05: break;  // the stand-in adapter has display page 0 only
    // For scrolling, AL is the number of lines, BH the attribute of the blank lines, CH and CL the
    // top left corner, DH and DL the bottom right.
    case 0x06: bios_scroll_up(al, bh, ch, cl, dh, dl); break;
    case 0x07: bios_scroll_down(al, bh, ch, cl, dh, dl); break;
    case 0xCC:
      if (al == 0x00) video_ext_query();
      else if (al == 0x02) video_ext_reset();
      break;
    default: break;
  }
}

// ---- Keyboard flags ----

void set_shift_flags(uint8_t mask) {
  uint8_t flags = peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE);
  // Only the upper four bits of the mask count: flags 02h with mask 23h become 22h, the low bits
  // of the mask being dropped.
  poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, static_cast<uint8_t>(flags | (mask & 0xF0)));
}

void clear_shift_flags(uint8_t mask) {
  uint8_t flags = peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE);
  // The mask is cut to its upper bits before it is inverted, so the low half of the flags is kept:
  // 62h with mask 20h becomes 42h.
  poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, static_cast<uint8_t>(flags & ~(mask & 0xF0)));
}

// ---- Critical errors ----

void handle_critical_error_calculator() { install_critical_error_handler(); }

// ---- Files and texts ----

int16_t ask_file_name(char* out, const char* title) {
  // The window selection and the zones are saved together and both are back in place before the
  // name prompt opens, so that box starts from the caller's screen.
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  int16_t hint = show_tab_field_hint_calculator();

  char current[67] = {};
  get_current_dir(get_drive_letter(), current);
  // Limits the directory to 64 characters before the pattern is joined to it.
  current[64] = 0;
  char pattern[SELECTOR_SPEC_SIZE] = {};
  join_path(current, "*.*", pattern);
  const char* chosen =
      select_file(4, -1, static_cast<int16_t>(tk.last_row - 7), FS_NEW_FILE, pattern, title);

  if (hint > 0) close_window(hint);
  pop_window();
  pop_zones();
  // After a cancel, out still holds what the caller had in it.
  if (chosen == nullptr) return 0;

  // The entry may come with a directory in front, so only the part behind the last backslash is
  // compared.
  const char* name = std::strrchr(chosen, '\\');
  name = name != nullptr ? name + 1 : chosen;
  // Eight characters are compared, without regard to case, so the entry is recognised even if its
  // end is cut off.
  if (strncasecmp(name, "[New Fil", 8) == 0) {
    // The input box edits the buffer in place, so it is emptied to start with a blank field. At
    // most 65 characters and the terminator are written, within the 80 bytes of out.
    out[0] = 0;
    return ask_text_calculator(title, "Enter filename:", out, 65);
  }
  // A longer path is cut to 79 characters and still counts as chosen.
  std::snprintf(out, FILE_NAME_BUFFER_SIZE, "%s", chosen);
  return 1;
}

// Keeps the drive letter and the last part of the path. With width 16, the 24 characters of
// C:\DATA\LETTERS\NOTE.TXT become C:\..\NOTE.TXT, 14 characters, which are then padded to 16. A
// long file name can still leave the result wider than width. A path without a backslash is copied
// whole, whatever its length.
char* shorten_path_padded(const char* path, char* out, int width, int16_t alignment) {
  int length = static_cast<int>(std::strlen(path));
  const char* tail = std::strrchr(path, '\\');
  if (length <= width || tail == nullptr || length == 0) {
    // memmove allows out and path to be the same buffer.
    std::memmove(out, path, static_cast<std::size_t>(length) + 1);
  } else {
    // Built in a separate buffer first, because tail points into path, which out may overlap.
    char result[256];
    std::snprintf(result, sizeof result, "%c:\\..%s", path[0], tail);
    std::memcpy(out, result, std::strlen(result) + 1);
  }
  pad_string(out, width, alignment == ALIGN_RIGHT || alignment == ALIGN_LEFT ? alignment : 0);
  return out;
}

char* trim_leading_blanks(char* text) {
  std::size_t blanks = 0;
  while (text[blanks] == ' ') ++blanks;
  // The count includes the terminator, and source and target overlap, hence memmove. Two blanks
  // before AB move three bytes; a text of blanks alone moves just the terminator and becomes
  // empty.
  if (blanks > 0) std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
  return text;
}
