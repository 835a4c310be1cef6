// The calculator program.
#include <cstdio>

#include "calculator/calculator_main.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const int code = run_program(&calculator_main, argc, argv);
  // After the terminal is back to the shell, so that the message stays.
  if (const char* report = unsaved_state_report()) std::fprintf(stderr, "calculator: %s\n", report);
  return code;
}
