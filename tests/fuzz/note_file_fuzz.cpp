// A note file as the scheduler reads it, shown and edited in the note
// pop-up: loaded into the buffer, laid out, moved through and typed into.
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/memory.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/note_files.h"
#include "toolkit/memo_field.h"
#include "toolkit/screen.h"
#include "toolkit/text_editor.h"
#include "toolkit/toolkit_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr uint16_t CAPACITY = 16384;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::create_directories(fuzz::host_path("HOME"));
  fuzz::write_host_file("HOME/NOTE0001.N00", std::span<const uint8_t>(data, size));

  headless::Script keys;
  keys.keys("End x Enter Ctrl-End Backspace PgUp Del Down Down Right F4");
  headless::install(keys);
  dos_map_drive(3, fuzz::folder().path());
  dos_set_current_drive(3);
  reset_toolkit_state();
  reset_idle_state();
  reset_line_windows();
  reset_kernel_config_globals();
  reset_kernel_link();
  std::vector<uint8_t> block(0x1500, 0);
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_HOME_DIR), "D:\\HOME");
  kernel_link.block = block.data();
  init_screen();
  apply_colour_scheme();
  init_text_editor();

  std::vector<char> text(CAPACITY, 0);
  EditBuffer buffer;
  buffer.text = text.data();
  buffer.capacity = CAPACITY;
  buffer.flags = EB_PARAGRAPH | EB_INSERT;
  buffer.max_lines = 2000;
  buffer.length = static_cast<uint16_t>(load_note_text(1, text.data(), CAPACITY - 2));
  // The session ends with its exit key; the text is then whole and ended.
  bool ended = false;
  fuzz::run_guarded([&] {
    edit_memo_popup(1, 4, 22, 75, &buffer, " Note ");
    ended = true;
  });
  if (ended && (buffer.length >= CAPACITY || text[buffer.length] != 0)) abort();

  kernel_link.block = nullptr;
  headless::uninstall();
  return 0;
}
