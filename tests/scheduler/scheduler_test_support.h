// Headless runs of the scheduler under a temporary kernel directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include "platform/headless.h"
#include "platform/kernel_directory.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "scheduler/scheduler_main.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_state.h"

// A good kernel configuration file: plain grey-on-black colours, 25 rows,
// text mode 3, no programs.
inline void write_test_kernel_config(const std::string& path) {
  std::vector<uint8_t> body(KERNEL_CONFIG_BODY_SIZE, 0);
  body[KCB_SOUND] = 1;
  for (int c = 0; c < 8; ++c) {
    body[KCB_COLOUR_SCHEME + 4 * c + 0] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 1] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 2] = 0x70;
    body[KCB_COLOUR_SCHEME + 4 * c + 3] = 0x0F;
  }
  body[KCB_FILL_CHAR] = ' ';
  body[KCB_SCREEN_ROWS] = 25;
  body[KCB_TEXT_MODE] = 3;
  uint16_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint16_t>(sum + b);
  uint8_t header[KERNEL_CONFIG_HEADER_SIZE] = {0x91, 0x06, 4, 0, 0, 0, 0, 0,
                                               static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), 0, 0};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

class SchedulerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_test_kernel_config((std::filesystem::path(dir_.path()) / KERNEL_CONFIG_NAME).string());
  }
  void TearDown() override {
    headless::uninstall();
    unsetenv("PVX_KERNEL_DIR");
  }

  // Installs the script on a fresh machine with (or without) the kernel
  // directory, lets `before` change settings, then runs the scheduler.
  headless::RunResult run(const headless::Script& script, bool with_kernel = true,
                          const std::function<void()>& before = {}) {
    if (with_kernel)
      setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    else
      unsetenv("PVX_KERNEL_DIR");
    headless::install(script);
    reset_toolkit_state();
    reset_form_options();
    reset_scheduler_state();
    reset_kernel_link();
    reset_kernel_config_globals();
    reset_kernel_config_hooks();
    if (before) before();
    return headless::run(&scheduler_main);
  }

  TempKernelDir dir_;
};
