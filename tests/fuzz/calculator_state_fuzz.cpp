// The calculator's state file as start-up takes it: every field within its
// range afterwards, so the state written back is taken again unchanged.
#include "calculator/calculator_main.h"
#include "calculator/state_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_calculator();
  take_calculator_state_image(std::span<const uint8_t>(data, size));
  const CalcStateImage first = calculator_state_image();
  take_calculator_state_image(first);
  if (calculator_state_image() != first) abort();
  return 0;
}
