// The help launcher.
#include "runtime/help_launcher.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/spawn.h"
#include "runtime/common_boxes.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

HelpLauncher help_launcher{};

namespace {

// Reads through the location at the time of the call, so the viewer gets the topic that is current
// when F1 is pressed.
const char* text_at(const char* const* location) {
  if (location == nullptr || *location == nullptr) return "";
  return *location;
}

// Copies at most max characters of text into out (max + 1 bytes).
void copy_cut(char* out, const char* text, std::size_t max) {
  const std::size_t length = std::min(std::strlen(text), max);
  std::memcpy(out, text, length);
  out[length] = 0;
}

void show_table_error(int index) {
  const char* text = message_a(index);
  show_error_box("%s", text != nullptr ? text : "");
}

}  // namespace

void reset_help_launcher() { help_launcher = HelpLauncher{}; }

HelpArguments build_help_arguments(const char* help_file, const char* help_topic) {
  HelpArguments args;
  const char* file = help_file != nullptr ? help_file : "";
  const char* topic = help_topic != nullptr ? help_topic : "";
  // The help file takes its share first: 18 characters leave 100 for the topic, and 118 leave
  // none.
  const std::size_t file_length = std::min<std::size_t>(std::strlen(file), HELP_ARGUMENTS_MAX);
  copy_cut(args.file.data(), file, file_length);
  copy_cut(args.topic.data(), topic, HELP_ARGUMENTS_MAX - file_length);
  return args;
}

int16_t launch_help(KeyCode) {
  // The viewer and the screen buffer are both secured before any state is changed, so the early
  // returns have nothing to undo.
  const std::string viewer = spawn_find_program(HELP_VIEWER_NAME);
  if (viewer.empty()) {
    show_table_error(MSG_A_HELP_NOT_FOUND);
    return 1;
  }
  const int16_t last_row = tk.last_row, last_col = tk.last_col;
  // One 16-bit cell for each screen position: last row 24 and last column 79 give 25 * 80 = 2000
  // cells.
  auto* screen = static_cast<uint16_t*>(
      far_calloc(static_cast<std::size_t>(last_row + 1) * static_cast<std::size_t>(last_col + 1), sizeof(uint16_t)));
  if (screen == nullptr) {
    show_table_error(MSG_A_HELP_NO_MEMORY);
    return 1;
  }

  push_window(static_cast<int16_t>(tk.current_window_id));
  CursorState cursor;
  save_cursor(&cursor);
  save_mouse_state();
  save_rect(0, 0, last_row, last_col, screen);

  // The applet leaves the task switcher's chain while the viewer runs.
  const bool hooked = task_switcher_hook_in_place();
  // The result is remembered so that the vector is put back after the child only if it was taken
  // out here.
  if (hooked) set_vector(INT_MULTIPLEX, task_switch_chain_slot);
  const HelpArguments args = build_help_arguments(text_at(help_launcher.help_file), text_at(help_launcher.help_topic));
  // The list holds pointers into args, which must therefore outlive spawn_run.
  const std::array<const char*, 2> list = args.list();
  const int16_t failed = spawn_run(viewer, list);
  if (hooked) set_vector(INT_MULTIPLEX, &handle_int2f);

  restore_rect(0, 0, last_row, last_col, screen);
  far_free(screen);
  pop_window();
  restore_cursor(&cursor);
  restore_mouse_state();
  // Shown only now, so that the error box opens over the restored screen and not over what the
  // viewer left.
  if (failed != 0) show_table_error(MSG_A_HELP_FAILED);
  return 1;
}

void set_up_swap_spawn() { spawn_set_up(nullptr, 2); }
