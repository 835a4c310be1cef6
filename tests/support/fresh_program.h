// A fresh program for a test: the machine just switched on and every shared
// layer (platform, toolkit, runtime) as at load. An applet's fixture adds
// its own layer's reset after it, so a new fixture starts with one line:
//
//   fresh_program(script);  reset_scheduler();
//   fresh_program(script);  reset_calculator();
//
// A layer module with state that outlives a run belongs in its layer's reset
// (reset_machine, reset_toolkit, reset_runtime, reset_<applet>), never in a
// fixture.
#pragma once
#include <string_view>

#include "platform/headless.h"
#include "platform/program.h"
#include "runtime/runtime_state.h"
#include "toolkit/toolkit_state.h"

// Toolkit and runtime as at load; the machine as it is.
inline void fresh_layers() {
  reset_toolkit();
  reset_runtime();
}

// No back end: the machine reset, then the layers.
inline void fresh_program() {
  reset_machine();
  fresh_layers();
}

// The headless back end with the script on a machine just switched on
// (headless::install resets it) at the given time, then the layers.
inline void fresh_program(const headless::Script& script, std::string_view start_time = "2026-01-05 09:00:00") {
  headless::install(script, start_time);
  fresh_layers();
}
