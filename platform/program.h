// Running a program on the stand-in PC: picks a back end, runs the
// program's entry, and turns dos_terminate into an exit code.
#pragma once
#include <cstdint>
#include <exception>

using ProgramEntry = void (*)(int argc, char** argv);

// Thrown by dos_terminate; caught only by run_program and the test harness.
struct ProgramExit {
  uint8_t code;
};

// Real use: the terminal back end on the controlling terminal. Restores the
// terminal on every way out (normal end, fatal error, SIGTERM, SIGHUP,
// SIGINT) and returns the exit code.
int run_program(ProgramEntry entry, int argc, char** argv);

// Resets every piece of stand-in state (video, keyboard, mouse, clock,
// vectors, heap failures, kernel) to a machine just switched on.
void reset_machine();
