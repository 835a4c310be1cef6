// The far heap: every table and record the programs allocate comes from
// here, so tests can make an allocation fail.
#pragma once
#include <cstddef>

// Zero-filled block of count * size bytes, or null when the heap refuses.
void* far_calloc(std::size_t count, std::size_t size);
void far_free(void* block);

// Tests: fail the allocation that is `n` calls from now (1 = the next one),
// or every allocation from then on when `sticky`; 0 switches failures off.
void fail_allocation_after(int n, bool sticky = false);
