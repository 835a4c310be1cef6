// The scheduler program.
#include "platform/program.h"
#include "scheduler/scheduler_main.h"

// Passes the scheduler's entry to the platform layer, arguments unchanged.
int main(int argc, char** argv) { return run_program(&scheduler_main, argc, argv); }
