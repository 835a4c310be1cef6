// The editor's versions of common routines. Each hands the one routine of
// the runtime or toolkit what differs for the editor; no routine is copied.
#include "editor/editor_versions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "calculator/calculator_versions.h"
#include "editor/editor_main.h"
#include "editor/editor_screen.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "platform/clock.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/memory.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/file_paths.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Adapts shared runtime and toolkit routines to the editor and adds its own key reader, path and
// drive helpers and start-up steps. Messages are formatted here into a buffer of ERROR_TEXT_SIZE
// bytes, longer text being cut, and go on to the shared error box. The key reader polls the
// keyboard and BIOS ticks, changing the label bar while a modifier is held. Screen set-up works
// from ed.clipboard_mode, kernel_link and kconfig, so these must hold their final values before it
// runs.
void show_error_box_editor(const char* format, ...) {
  char text[ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  show_error_box_calculator(text);
}

int16_t run_action_prompt_editor(LineList lines, LineList buttons, int16_t default_button, const char* title) {
  return run_action_prompt_calculator(-1, -1, lines, buttons, default_button, title);
}

int16_t show_tab_field_hint_editor() { return show_tab_field_hint_calculator(); }

int16_t show_form_hint_editor() { return show_field_hint_calculator(); }

void reset_video_extension_editor() { reset_video_extension(); }

// ---- The editor's own versions ----

namespace {

// "Available memory = %3ldk" ends at the screen's last column; the
// stand-in's heap is larger than its three digits show.
constexpr int16_t MEMORY_TEXT_COLUMNS = 23;
constexpr long MEMORY_TEXT_MOST_KILOBYTES = 999;

void draw_memory_text() {
  uint8_t normal = 0;
  get_colours(COLOUR_SET_MENU, &normal, nullptr, nullptr, nullptr);
  char text[MEMORY_TEXT_COLUMNS + 8];
  const long kilobytes = std::min<long>(static_cast<long>(far_heap_free() / 1024), MEMORY_TEXT_MOST_KILOBYTES);
  std::snprintf(text, sizeof text, "Available memory = %3ldk", kilobytes);
  put_string(0, static_cast<int16_t>(tk.last_col + 1 - MEMORY_TEXT_COLUMNS), normal, text);
}

// After a task switch: where F9 leads now (update_key_bar_editor looks up
// the return task first). No alarms: the editor has no alarm table.
constexpr IdleActions EDITOR_IDLE_ACTIONS{nullptr, &update_key_bar_editor, &draw_time_text, &draw_memory_text};

}  // namespace

KeyCode run_idle_hook_editor() { return run_idle_hook(); }

void install_idle_hook_editor() {
  uint8_t normal = 0;
  get_colours(0, &normal, nullptr, nullptr, nullptr);
  // Date and time hidden (rows -1).
  install_idle_hook(-1, 2, -1, 67, normal, normal);
  idle.actions = EDITOR_IDLE_ACTIONS;
  tk.idle_hook = &run_idle_hook_editor;
}

uint32_t read_bios_ticks() { return bios_timer_ticks(); }

namespace {

// Tests the BIOS shift flags in order of precedence, Alt, then Ctrl, then either Shift key: flags
// 0x0A (Alt with left Shift) give FKEY_ROW_ALT.
int16_t modifier_row() {
  uint16_t shift = get_shift_state();
  if (shift & 0x08) return FKEY_ROW_ALT;
  if (shift & 0x04) return FKEY_ROW_CTRL;
  if (shift & 0x03) return FKEY_ROW_SHIFT;
  return FKEY_ROW_PLAIN;
}

bool key_queue_waiting() { return idle.key_queue[0] != 0; }

}  // namespace

// Waits for a key from the keyboard or the idle hook. It takes the plain labels to be on the bar
// at entry and puts them back before returning; a key already waiting is returned without touching
// the bar.
KeyCode read_key_with_bar(FKeyLabelRows& rows) {
  if (is_key_waiting() || key_queue_waiting()) return get_key();
  uint32_t deadline = read_bios_ticks() + 3;
  CursorState cursor{};
  save_cursor(&cursor);
  int16_t shown = FKEY_ROW_PLAIN;
  KeyCode key = 0;
  while (key == 0 && !is_key_waiting()) {
    int16_t row = modifier_row();
    if (row == FKEY_ROW_PLAIN) {
      // While no modifier is held the deadline keeps moving three ticks (about a sixth of a
      // second) ahead. If the last plain poll was at tick 100, the labels of a held Ctrl appear at
      // tick 103.
      deadline = read_bios_ticks() + 3;
    } else if (read_bios_ticks() < deadline) {
      // Before the deadline the bar stays as it is, so a quick Alt-F3 does not make it flicker.
      row = shown;
    }
    if (row != shown) {
      draw_fkey_bar_editor(rows[static_cast<std::size_t>(row)]);
      restore_cursor(&cursor);
      shown = row;
    }
    // The idle hook may deliver a key itself, which ends the loop; a result of 0 means go on
    // waiting.
    if (tk.idle_hook != nullptr) key = tk.idle_hook();
  }
  // Still 0 here means the loop ended because the keyboard has a key, so this read does not wait.
  if (key == 0) key = get_key();
  if (shown != FKEY_ROW_PLAIN) {
    draw_fkey_bar_editor(rows[FKEY_ROW_PLAIN]);
    restore_cursor(&cursor);
  }
  return key;
}

void switch_task_editor() {
  switch_task(&update_key_bar_editor);
  // Clears whatever the switch left in errno, so that it cannot be taken for a later call's error.
  errno = 0;
}

int16_t handle_query_suspend_editor(int16_t) { return 0; }

void draw_fkey_bar_editor(FKeyLabels& labels) { draw_fkey_bar(labels); }

char get_current_drive_editor() { return get_current_drive(); }

// Turns the letter, in either case, into a DOS drive number counted from 0: 'c' gives 2.
int16_t select_drive(char letter) { return dos_set_current_drive(static_cast<uint8_t>(upcase_char(letter) - 'A')); }

// Rewrites path in place, cut to size, and returns 1. When DOS cannot resolve it, returns 0 and
// leaves path untouched.
int16_t canonical_path(char* path, std::size_t size) {
  DosResolvedPath resolved = dos_resolve_path(path);
  if (resolved.error != 0) return 0;
  std::snprintf(path, size, "%s", resolved.dos_path.c_str());
  return 1;
}

// Sets the attributes when set is nonzero, otherwise reads them. Either way the result is the
// attribute byte, 0 to 255, so -1 for failure cannot be mistaken for one.
int16_t file_attributes(const char* path, int16_t set, uint8_t attributes) {
  if (set) return dos_set_attributes(path, attributes) == DOS_OK ? attributes : -1;
  uint8_t found = 0;
  return dos_get_attributes(path, found) == DOS_OK ? found : -1;
}

int16_t get_file_attributes(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (std::strpbrk(path, "*?") != nullptr) return -1;
  // The path is resolved in a copy because canonical_path overwrites its argument and the caller's
  // string is const.
  char canonical[FILE_NAME_SIZE + 16];
  std::snprintf(canonical, sizeof canonical, "%s", path);
  if (!canonical_path(canonical, sizeof canonical)) return -1;
  return file_attributes(canonical, 0, 0);
}

void redraw_window_frame() {
  draw_box(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right,
           (tk.win_flags & WF_SINGLE_LINE) ? BOX_SINGLE : BOX_DOUBLE);
}

void report_no_memory() { show_error_box_editor("Out of memory!"); }

void report_disk_full() { show_error_box_editor("Disk full"); }

// ---- Start-up: the kernel link, its configuration file and the screen ----

namespace {

void exit_editor_routine(const char* message, int16_t code) { exit_editor(message, code); }

// Read-only; a bad file is told in the error box and start-up ends; no
// memory to read it ends the editor at once.
constexpr KernelConfigReading EDITOR_KERNEL_CONFIG{DOS_OPEN_READ, "PVX definition file has been corrupted!", false,
                                                   true, "Unable to allocate buffer for PWVARS!"};

// The last column of the screen the editor is laid out for.
constexpr int16_t EDITOR_LAST_COLUMN = 79;

}  // namespace

const KernelCheck EDITOR_KERNEL_CHECK{"Must be run from within PVX kernel!", EXIT_OK, "Wrong version of PVX Pro!",
                                      false, &exit_editor_routine};

void check_kernel_editor() { check_kernel(EDITOR_KERNEL_CHECK); }

void set_up_screen_editor() {
  if (!ed.clipboard_mode) {
    const bool special = kernel_link.block != nullptr && kb_special_video_flag(kernel_link.block) == 1;
    if (special) {
      reset_video_extension_editor();
      set_video_mode(tk.adapter == ADAPTER_MONO ? 7 : 3);
      set_special_video_mode(0x11);
      // The editor wants 80 columns: the extension's mode once more when
      // the first did not give them.
      init_screen();
      if (tk.last_col != EDITOR_LAST_COLUMN) set_special_video_mode(0x11);
    } else {
      set_video_mode(tk.adapter == ADAPTER_MONO ? 7 : 3);
      int16_t rows = 25;
      if (kconfig.text_mode == 3 || kconfig.text_mode == 7) {
        if (kconfig.screen_rows == 43 || kconfig.screen_rows == 50) rows = kconfig.screen_rows;
      }
      init_screen();
      if (rows != 25 || tk.last_row + 1 > 25) set_screen_lines(rows);
    }
  }
  init_screen();
  show_cursor();
  start_mouse();
  open_line_windows_editor();
  apply_colour_scheme();
}

void open_line_windows_editor() { open_line_windows(); }

int16_t read_kernel_config_editor() {
  std::array<char, KB_CONFIG_PATH_ROOM + 1> path{};
  if (kernel_link.block != nullptr) kb_copy_config_path(kernel_link.block, path);
  uint8_t attributes = 0;
  // The attribute query serves as an existence test, giving a missing file its own message,
  // distinct from the one for a corrupted file.
  if (dos_get_attributes(path.data(), attributes) != DOS_OK)
    exit_editor("Unable to open PXVARS file (has it been deleted?).", EXIT_FATAL);
  return read_kernel_config_as(EDITOR_KERNEL_CONFIG, nullptr);
}

