// Headless runs of the scheduler under a temporary kernel directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include "platform/headless.h"
#include "platform/kernel_directory.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "support/kernel_config_file.h"
#include "support/fresh_program.h"
#include "scheduler/appointment_file.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_main.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_state.h"

// A user who has worked with the scheduler before: an empty appointment
// file DIARY in the home folder, named as the last file in the settings, so
// start-up opens it without asking (user number 1).
inline void write_test_appointment_files(const std::string& kernel_dir) {
  const std::filesystem::path home = std::filesystem::path(kernel_dir) / "HOME";
  std::vector<uint8_t> image(APPOINTMENT_FILE_SIZE);
  reset_scheduler_state();  // no tables: the file holds no entries
  build_appointment_file_image(image);
  std::ofstream(home / "DIARY.A01", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
  std::snprintf(config.last_file, sizeof config.last_file, "%s", "K:\\HOME\\DIARY.A01");
  const auto settings = scheduler_config_file_image(config);
  std::ofstream(home / "APPOINT.V01", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings.data()), static_cast<std::streamsize>(settings.size()));
}

class SchedulerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_test_kernel_config((std::filesystem::path(dir_.path()) / KERNEL_CONFIG_NAME).string());
    write_test_appointment_files(dir_.path());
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
    fresh_program(script);
    reset_scheduler();
    if (before) before();
    return headless::run(&scheduler_main);
  }

  TempKernelDir dir_;
};
