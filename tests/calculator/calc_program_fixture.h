// Headless runs of the calculator program under a temporary kernel
// directory: the real main, start-up and key loops, a key script, and the
// screen, state file and exit code read back.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/calc_menus.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_main.h"
#include "calculator/state_file.h"
#include "platform/headless.h"
#include "support/fresh_program.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "platform/pc_memory.h"
#include "runtime/help_launcher.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/form.h"
#include "toolkit/menu_bar.h"
#include "toolkit/toolkit_state.h"

// A good kernel configuration file: grey-on-black colours, 25 rows, text
// mode 3, no programs.
inline void write_calc_test_kernel_config(const std::string& path) {
  std::vector<uint8_t> body(KERNEL_CONFIG_BODY_SIZE, 0);
  body[KCB_SOUND] = 1;
  for (std::size_t c = 0; c < 8; ++c) {
    const uint8_t colours[4] = {0x07, 0x07, 0x70, 0x0F};
    for (std::size_t k = 0; k < 4; ++k) body[KCB_COLOUR_SCHEME + 4 * c + k] = colours[k];
  }
  body[KCB_FILL_CHAR] = 0xB0;
  body[KCB_SCREEN_ROWS] = 25;
  body[KCB_TEXT_MODE] = 3;
  uint16_t sum = sum_bytes(body.data(), body.size());
  const uint8_t header[KERNEL_CONFIG_HEADER_SIZE] = {0x91, 0x06, 4, 0, 0, 0, 0, 0,
                                                     static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), 0, 0};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

// Blank-separated keys: named keys ("Enter", "Ctrl-N", "Alt-F3", "Shift-F7",
// "F2") as themselves, anything else typed character by character.
inline headless::Script key_script(const std::string& keys) {
  headless::Script script;
  std::istringstream in(keys);
  std::string token;
  while (in >> token) {
    bool named = token.rfind("Ctrl-", 0) == 0 || token.rfind("Alt-", 0) == 0 || token.rfind("Shift-", 0) == 0 ||
                 token == "Enter" || token == "Esc" || token == "Down" || token == "Up" || token == "Tab" ||
                 token == "Backspace" || (token.size() >= 2 && token[0] == 'F' && std::isdigit(token[1]));
    if (named)
      script.key(token);
    else
      script.text(token);
  }
  return script;
}

class CalcProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_calc_test_kernel_config(config_path());
  }
  void TearDown() override {
    headless::uninstall();
    unsetenv("PVX_KERNEL_DIR");
    std::error_code ec;
    std::filesystem::permissions(config_path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  }

  std::string config_path() const { return (std::filesystem::path(dir_.path()) / KERNEL_CONFIG_NAME).string(); }
  std::filesystem::path state_path(int user = 1) const {
    char name[16];
    std::snprintf(name, sizeof name, "CALCDATA.%03d", user);
    return std::filesystem::path(dir_.path()) / KERNEL_WORK_NAME / name;
  }
  // KERNEL.INI: the user number, and with a caller the calculator (slot 1)
  // was called up from the task in slot 2.
  void write_kernel_ini(int user, bool with_caller) {
    std::string text = "user = " + std::to_string(user) + "\n";
    if (with_caller) text += "tasks = 3\ncurrent = 1\ntask1 = 2, 3\ntask2 = 3, 0\n";
    dir_.write(KERNEL_INI_NAME, text);
  }
  std::vector<uint8_t> read_state(int user = 1) const {
    std::ifstream in(state_path(user), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void write_state(const CalcStateImage& image, int user = 1) const {
    std::ofstream(state_path(user), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  // A state file that comes straight back to the scientific calculator
  // with everything at 0.
  void write_scientific_state() {
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    calc.shown_register_set = REGISTER_SET_STATISTICAL;
    write_state(calculator_state_image());
  }

  // A fresh machine and program with (or without) the kernel directory;
  // `before` may change settings, then the calculator's main runs.
  headless::RunResult run(const headless::Script& script, bool with_kernel = true,
                          const std::function<void()>& before = {}) {
    if (with_kernel)
      setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    else
      unsetenv("PVX_KERNEL_DIR");
    fresh_program(script);
    reset_calculator();
    if (before) before();
    return headless::run(&calculator_main);
  }

  static uint8_t shift_flags() { return peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE); }

  TempKernelDir dir_;
};
