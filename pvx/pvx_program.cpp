// pvx: the stand-in kernel's command.
#include "pvx/pvx_commands.h"

int main(int argc, char** argv) { return pvx_main(argc, argv); }
