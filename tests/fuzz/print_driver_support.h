// The print driver as the fuzz targets run it: every part reset, quiet
// message hooks that answer every question at once, output to a file on
// drive D:, and fatal messages caught at a recorded job context, as the
// scheduler's print command records one.
#pragma once
#include "platform/printer_ports.h"
#include "printing/driver_memory.h"
#include "printing/driver_messages.h"
#include "printing/driver_state.h"
#include "printing/driver_system.h"
#include "printing/fonts.h"
#include "printing/output_devices.h"
#include "printing/page_layout.h"
#include "printing/printer_database.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline void quiet_display(const char*, const char*, uint16_t) {}
inline const char* empty_reply() { return ""; }
inline uint8_t escape_key() { return 27; }

inline void fresh_print_driver() {
  fresh_machine();
  reset_printer_ports();
  reset_block_memory();
  reset_driver_system();
  reset_driver_messages();
  reset_output_devices();
  reset_print_driver_state();
  reset_printer_database();
  reset_page_layout();
  reset_fonts();
  driver_hooks.display = quiet_display;
  driver_hooks.prompt = empty_reply;
  driver_hooks.key = escape_key;
}

inline void release_print_driver() {
  close_printer_database();
  reset_output_devices();
  reset_printer_ports();
  reset_page_layout();
  reset_fonts();
  reset_printer_database();
  reset_block_memory();
  headless::uninstall();
}

// Runs the routine with a recorded job context: a fatal driver message
// comes back here and ends the run.
template <class Routine>
void with_job(Routine&& routine) {
  run_guarded([&] {
    with_job_context(job_context, [&](uint16_t value) {
      if (value == 0) routine();
    });
  });
}

}  // namespace fuzz
