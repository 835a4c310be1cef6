// The grabber: the Pivora Grab Menu, run under the kernel.
#include <cstdio>

#include "grabber/grabber_main.h"
#include "grabber/grabber_state.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  const int code = run_program(&grabber_main, argc, argv);
  // After the terminal is back to the shell, so that the message stays.
  if (grab.unsaved_at_end[0] != 0) std::fprintf(stderr, "grabber: %s\n", grab.unsaved_at_end.data());
  return code;
}
