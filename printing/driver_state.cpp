// The print driver's shared state and the default hook routines.
#include "printing/driver_state.h"

PrintDriver drv;

void hook_nothing() {}

int16_t hook_ok() {
  drv.last_error = 0;
  return 0;
}

int16_t hook_zero() { return 0; }

int32_t hook_same(int32_t value) { return value; }

void reset_print_driver_state() { drv = PrintDriver{}; }
