// The scheduler's entry, start-up and exit.
#pragma once
#include <cstdint>

#include "runtime/kernel_services.h"

// The program entry: start-up, the appointment file, then the view loop
// until the Quit command. Never returns (ends through exit_program).
void scheduler_main(int argc, char** argv);
// Everything the scheduler needs before its first screen; returns only
// when all of it succeeded.
void start_up();
// Empties the kernel's alarm table, unhooks INT 2Fh, restores the mouse,
// cursor and screen, shows a fatal message under the banner (null: the
// screen is cleared; empty: left as it is) and ends with the low byte of code.
[[noreturn]] void exit_program(const char* message, int16_t code);

// What the scheduler's kernel check says and does when the link fails.
extern const KernelCheck SCHEDULER_KERNEL_CHECK;

constexpr const char* SCHEDULER_NO_MEMORY_MESSAGE =
    "Not enough memory to run PVX Professional Appointment/Calendar!";
constexpr const char* SCHEDULER_CONFIG_MESSAGE = "Unable to load PVX Pro configuration file.";
