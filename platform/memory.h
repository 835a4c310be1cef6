// The far heap: every table and record the programs allocate comes from
// here, so tests can make an allocation fail.
#pragma once
#include <cstddef>

// Zero-filled block of count * size bytes, or null when the heap refuses.
void* far_calloc(std::size_t count, std::size_t size);
void far_free(void* block);

// The heap's size: blocks handed out count against it until they are freed.
// A stand-in PC has a large far heap, so that a program can load a file of
// a few megabytes; far_heap_free is what the C runtime's report of free far
// heap gives.
constexpr std::size_t FAR_HEAP_DEFAULT_SIZE = 64u << 20;
std::size_t far_heap_free();
// Tests: from now on exactly `bytes` bytes are free (the size follows).
void set_far_heap_free(std::size_t bytes);

// Tests: fail the allocation that is `n` calls from now (1 = the next one),
// or every allocation from then on when `sticky`; 0 switches failures off.
void fail_allocation_after(int n, bool sticky = false);
