// The grabber: the Pivora Grab Menu, run under the kernel.
#include "grabber/grabber_main.h"
#include "platform/program.h"

int main(int argc, char** argv) { return run_program(&grabber_main, argc, argv); }
