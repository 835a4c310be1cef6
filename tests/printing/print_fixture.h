// A freshly reset machine with a temporary host folder as drive D:, the
// print driver's state reset, the virtual clock, and recorders for the
// driver's display, key and cleanup hooks. The idle routine moves the clock
// on by a tenth of a second, so that waits for a busy printer end.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/printer_ports.h"
#include "platform/dos_test_fixture.h"
#include "printing/driver_memory.h"
#include "printing/driver_messages.h"
#include "printing/driver_state.h"
#include "printing/driver_system.h"
#include "printing/output_devices.h"

struct ShownMessage {
  std::string prefix;
  std::string text;
  uint16_t flags;
  int64_t at_ms;  // virtual clock when it was shown
};

// What the hooks saw and what the key hook answers.
struct HookRecorder {
  std::vector<ShownMessage> shown;
  std::deque<int> keys;  // KEY_MAKE_READY: the printer becomes ready, no key
  int cleanups = 0;
  int key_polls = 0;
  int64_t idle_step_ms = 100;
};
inline HookRecorder hooks_seen;
constexpr int KEY_MAKE_READY = -1;

inline void record_display(const char* prefix, const char* text, uint16_t flags) {
  hooks_seen.shown.push_back({prefix, text, flags, clock_now_ms()});
}

inline uint8_t scripted_key() {
  ++hooks_seen.key_polls;
  if (hooks_seen.keys.empty()) return 0;
  const int key = hooks_seen.keys.front();
  hooks_seen.keys.pop_front();
  if (key == KEY_MAKE_READY) {
    for (uint8_t p = 0; p < BIOS_PRINTERS; ++p) script_printer_status(p, {});
    for (uint8_t p = 0; p < BIOS_SERIAL_PORTS; ++p) script_serial_status(p, {});
    return 0;
  }
  return static_cast<uint8_t>(key);
}

inline void record_cleanup() { ++hooks_seen.cleanups; }

inline void idle_moves_clock() { clock_advance_ms(hooks_seen.idle_step_ms); }

// Whether any process of the group still runs (a zombie that its new
// parent has not reaped yet does not), within a moment.
inline bool process_group_gone(pid_t group) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool running = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::size_t paren = text.rfind(')');
      if (paren == std::string::npos) continue;
      char state = 0;
      long parent = 0, pgrp = 0;
      if (std::sscanf(text.c_str() + paren + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group &&
          state != 'Z')
        running = true;
    }
    if (!running) return true;
    ::usleep(10000);
  }
  return false;
}

class PrintFixture : public DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    for (const char* name : ENV_NAMES) unsetenv(name);
    reset_printer_ports();
    reset_block_memory();
    reset_driver_system();
    reset_driver_messages();
    reset_output_devices();
    reset_print_driver_state();
    hooks_seen = HookRecorder{};
    clock_set_virtual(*parse_clock_time("2026-01-05 09:00:00"));
    driver_idle_routine = idle_moves_clock;
  }
  void TearDown() override {
    reset_output_devices();
    reset_printer_ports();
    reset_block_memory();
    reset_driver_system();
    for (const char* name : ENV_NAMES) unsetenv(name);
    clock_use_real();
    DosFixture::TearDown();
  }

  // The display, key and cleanup hooks record and answer from hooks_seen.
  void record_hooks() {
    driver_hooks.display = record_display;
    driver_hooks.key = scripted_key;
    driver_hooks.cleanup = record_cleanup;
  }

  // Runs `body` as a print job does: inside the job context. Returns the
  // unwind value (0 when the body ended normally).
  template <class Body>
  uint16_t run_job(Body&& body) {
    uint16_t unwound = 0;
    with_job_context(job_context, [&](uint16_t value) {
      if (value != 0) {
        unwound = value;
        return;
      }
      body();
    });
    return unwound;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const ShownMessage& m : hooks_seen.shown) out.push_back(m.text);
    return out;
  }

  static constexpr const char* ENV_NAMES[] = {
      "PVX_KERNEL_DIR", "PVX_LPT1", "PVX_LPT2", "PVX_LPT3", "PVX_LPT4", "PVX_COM1", "PVX_COM2", "PVX_COM3",
      "PVX_COM4", "PVX_LPT1_COMMAND", "PVX_LPT2_COMMAND", "PVX_COM1_COMMAND", "PVX_COM2_COMMAND"};
};
