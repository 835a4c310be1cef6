// The editor's start-up, its one editing run, the edit loop and the exit.
#include "editor/editor_main.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "editor/command_dispatch.h"
#include "editor/editor_config.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/key_map.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "editor/text_files.h"
#include "editor/typing.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/interrupts.h"
#include "platform/task_switcher.h"
#include "runtime/applet_exit.h"
#include "runtime/common_boxes.h"
#include "runtime/critical_error.h"
#include "runtime/help_launcher.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "runtime/scroll_bars.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Runs the editor from start-up to exit. editor_main resets the state, start_up_editor installs
// the hooks and reads the kernel configuration, and run_editor saves the screen, loads the
// settings and the text, and puts the screen back afterwards. In between, run_edit_loop sends each
// key or click to typing, movement or a command until confirm_exit agrees to leave. The steps
// share the global ed, which also holds the old task-switch vector that exit_editor hands to
// end_applet.
void exit_editor_routine(const char* message, int16_t code) { exit_editor(message, code); }

// The message goes in as an argument, not as the format, so a percent sign in it is shown as text.
void show_config_error_box(const char* message) { show_error_box_editor("%s", message); }

void handle_text_click() {
  // The bar counts positions from 0, the editor its lines from 1.
  uint16_t position = static_cast<uint16_t>(ed.current_line_number - 1);
  if (apply_scroll_click(ed.text_window, SCROLL_EDGE_RIGHT, &position, ed.line_count) == 1) {
    goto_line(static_cast<uint16_t>(position + 1), 1);
    return;
  }
  const int16_t row = get_mouse_row_in_window(), column = get_mouse_col_in_window();
  // Clicks outside the text rows, or on the window's first or last column, are ignored.
  if (row < ed.first_text_row || row > ed.last_text_row || column == 0 || column >= tk.win_width - 1) return;
  const int32_t target = ed.current_line_number + (row - ed.cursor_row);
  if (target < 1 || target > ed.line_count) return;
  if (target != ed.current_line_number) {
    store_line();
    goto_line(static_cast<uint16_t>(target), 1);
  }
  // Text starts in window column 1, hence the -1: a click in column 5 with 20 columns scrolled off
  // gives column 24. run_edit_loop uses the reverse sum to place the cursor.
  ed.cursor_column = static_cast<int16_t>(column + ed.horizontal_scroll - 1);
  set_cursor_from_column();
  redraw_screen();
}

// A suspension keeps the text in memory; only an end the user did not ask
// for keeps a copy of the text not yet saved.
void keep_text_at_session_end() {
  if (switcher_ending()) keep_unsaved_text();
}

}  // namespace

// Looks for the switch in any position and any letter case, skipping the program name in argv[0].
int16_t has_clipboard_argument(int argc, char** argv) {
  for (int i = argc - 1; i >= 1; --i)
    if (argv[i] != nullptr && strcasecmp(argv[i], "-clipboard") == 0) return 1;
  return 0;
}

void start_up_editor(int argc, char** argv) {
  ed.clipboard_mode = has_clipboard_argument(argc, argv);
  init_screen();
  tk.popup_close_zone = 0;
  tk.shadow_on_mono = 1;
  tk.popup_shadow = 1;
  tk.shadow_char = 178;
  tk.shadow_attr = 0x70;
  install_task_switcher_hook(&ed.old_task_switch_vector);
  ed.task_switch_hooked = true;
  switcher_client.save_data = &keep_text_at_session_end;
  install_critical_error_handler();
  // Both hooks are set before the kernel configuration is read below, so calls made through them
  // during that read already reach the editor's own routines.
  kernel_config_hooks.exit_program = &exit_editor_routine;
  kernel_config_hooks.show_error_box = &show_config_error_box;
  check_kernel_editor();
  if (!read_kernel_config_editor()) exit_editor("Pivora configuration file has been deleted!", EXIT_FATAL);
  set_up_screen_editor();
  // The launcher gets the addresses of these fields, not their values, so later changes to
  // ed.help_file and ed.help_topic need no new registration.
  help_launcher.help_file = &ed.help_file;
  help_launcher.help_topic = &ed.help_topic;
  set_hotkey(KEY_F1, &launch_help);
  find_return_task();
  install_idle_hook_editor();
  set_up_swap_spawn();
}

void init_editor() {
  ed.modified = 0;
  ed.first_text_row = 1;
  ed.cursor = 0;
  // The defaults must be in place first, because read_editor_config changes nothing when the file
  // is missing or damaged.
  ed.config = default_editor_config();
  read_editor_config();
  show_cursor();
  ed.sentinel = LineNode{};
  // Until a text is loaded, the current line is the sentinel, so the pointer is never null here.
  ed.current_line = &ed.sentinel;
  ed.fkey_labels = default_fkey_labels();
  build_editor_screen();
}

void run_editor(const char* name) {
  ed.help_file = "EDITOR.HLP";
  select_window(0);
  // One 16-bit cell for each screen position; last_row and last_col are themselves valid
  // positions, hence the + 1. A screen of 25 rows and 80 columns takes 2000 cells.
  std::vector<uint16_t> screen(static_cast<std::size_t>((tk.last_row + 1) * (tk.last_col + 1)));
  save_rect(0, 0, tk.last_row, tk.last_col, screen.data());
  push_zones();
  int16_t clock = set_clock_enabled(0);

  init_editor();
  // When loading does not return 1, the edit loop is skipped but all the clean-up below still
  // runs.
  if (load_new_file(name) == 1) run_edit_loop();

  free_document();
  if (ed.status_window > 0) close_window(ed.status_window);
  if (ed.text_window > 0) close_window(ed.text_window);
  // Clearing the numbers keeps later code from using windows that are already closed.
  ed.status_window = ed.text_window = 0;
  pop_zones();
  set_clock_enabled(clock);
  select_window(0);
  restore_rect(0, 0, tk.last_row, tk.last_col, screen.data());
}

int16_t run_edit_loop() {
  for (;;) {
    select_window(ed.text_window);
    // The status line and scroll bar are brought up to date only when no key is waiting, so a
    // burst of keys is handled without redrawing them each time.
    if (!is_key_waiting()) {
      ed.help_topic = "Editor Overview";
      draw_status();
      draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, ed.current_line_number - 1, ed.line_count);
    }
    set_cursor_in_window(ed.cursor_row, static_cast<int16_t>(ed.cursor_column - ed.horizontal_scroll + 1));
    KeyCode key = 0;
    while (key == 0) key = read_key_with_bar(ed.fkey_labels);
    // Mapping comes before the typed-key test, so that test and the switch see the mapped key.
    key = map_control_key(key);
    if (is_typed_key(key)) {
      type_char(key);
      continue;
    }
    switch (key) {
      case KEY_F10:
        if (confirm_exit() == 1) return 1;
        break;
      case KEY_F2:
        dispatch_command(KEY_F2);
        break;
      case KEY_ALT_R:
        toggle_ruler();
        break;
      case KEY_MOUSE:
        handle_text_click();
        break;
      default:
        // A nonzero result means move_cursor did not take the key, which then goes on as a
        // command.
        if (move_cursor(key) != 0) dispatch_command(key);
        break;
    }
  }
}

// Returns 1 to leave and 0 to stay. An unchanged text leaves without a question, N leaves without
// saving, and an answer other than Y or N stays in the editor.
int16_t confirm_exit() {
  if (!ed.modified) return 1;
  KeyCode answer = ask_yes_no(-1, -1, "Exit Editor", "Save changes made?", 1);
  if (answer == 'N') return 1;
  if (answer != 'Y') return 0;
  // A failed save keeps the user in the editor with the text.
  return save_file() && !ed.modified ? 1 : 0;
}

void return_from_editor() {
  // In clipboard mode the queued F10 makes the edit loop run confirm_exit, so unsaved changes are
  // still asked about.
  if (ed.clipboard_mode)
    push_key(KEY_F10);
  else
    switch_task_editor();
}

void exit_editor(const char* message, int16_t code) {
  end_applet({&ed.task_switch_hooked, ed.old_task_switch_vector, false}, message, code);
}

void editor_main(int argc, char** argv) {
  reset_editor();
  start_up_editor(argc, argv);
  std::array<char, KB_CUT_FILE_PATH_ROOM + 1> name{};
  if (ed.clipboard_mode) {
    kb_copy_cut_file_path(kernel_link.block, name);
    // A length equal to FILE_NAME_SIZE is refused too, as it would leave no room for the ending
    // zero.
    if (std::strlen(name.data()) >= FILE_NAME_SIZE)
      exit_editor("The clipboard file's path is too long for the editor!", EXIT_FATAL);
  }
  run_editor(name.data());
  exit_editor(EDITOR_THANK_YOU, EXIT_OK);
}
