// The ASCII table with its pick buffer (601).
#pragma once
#include <cstdint>

// 0 for F10; for F9 the number of characters picked (-1 without a buffer).
int16_t ascii_table(int16_t top, int16_t left, char* pick_buffer, int16_t buffer_length);
