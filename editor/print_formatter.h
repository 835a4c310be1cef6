// The print formatter: the whole text or the block to the printer.
#pragma once
#include <cstdint>

void print_command(int16_t block_flag);  // 0 the whole text (702), 1 the block (106, 701)
