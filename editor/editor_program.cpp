// The editor program.
#include "editor/editor_main.h"
#include "platform/program.h"

int main(int argc, char** argv) { return run_program(&editor_main, argc, argv); }
