// A text file as the editor loads it (long lines, NUL bytes, Ctrl-Z, bare
// CR): the kernel's clipboard file opened by `editor -clipboard`, moved
// through, typed into, reformatted and saved on the way out, as a user
// would.
#include <fstream>

#include "editor/editor_main.h"
#include "editor/editor_state.h"
#include "tests/fuzz/kernel_dir_support.h"
#include "tests/support/fresh_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::kernel_directory();
  static const fuzz::Bytes config = fuzz::kernel_config_file();
  std::ofstream(dir + "/PVX.CFG", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(config.data()), static_cast<std::streamsize>(config.size()));
  std::ofstream(dir + "/" + KERNEL_CLIPBOARD_NAME, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  headless::Script script;
  script.keys("Ctrl-End x Enter y Home Ctrl-Right Ctrl-Right Del Backspace PgUp Ctrl-Home End z Ctrl-B "
              "Down Down Ctrl-Y F10 Y");
  fresh_program(script);
  reset_editor();
  headless::run(&editor_main, {"editor", "-clipboard"});
  headless::uninstall();
  return 0;
}
