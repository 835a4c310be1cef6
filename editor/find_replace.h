// Find and replace.
#pragma once
#include <cstdint>

void find_replace(int16_t mode);  // 1 find (801), 2 replace (802)
void repeat_search();             // 803: Ctrl-L
