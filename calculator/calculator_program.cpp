// The calculator program.
#include "calculator/calculator_main.h"
#include "platform/program.h"

// Hands calculator_main to run_program and returns its result as the exit code.
int main(int argc, char** argv) { return run_program(&calculator_main, argc, argv); }
