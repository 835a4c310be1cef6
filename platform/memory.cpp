// The far heap, with failures that tests can arrange.
#include "platform/memory.h"

#include <cstdlib>
#include <limits>

#include "platform/machine.h"

namespace {

struct HeapState {
  int countdown = 0;  // allocations until the one that fails; 0 = none fails
  bool sticky = false;
  bool failing = false;
};

HeapState heap;

bool refuse_this_one() {
  if (heap.failing) return true;
  if (heap.countdown == 0) return false;
  if (--heap.countdown > 0) return false;
  heap.failing = heap.sticky;
  return true;
}

}  // namespace

void reset_heap_state() { heap = HeapState{}; }

void* far_calloc(std::size_t count, std::size_t size) {
  if (refuse_this_one()) return nullptr;
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
  const std::size_t bytes = count * size;
  return std::calloc(bytes ? bytes : 1, 1);
}

void far_free(void* block) { std::free(block); }

void fail_allocation_after(int n, bool sticky) {
  heap = HeapState{};
  if (n > 0) {
    heap.countdown = n;
    heap.sticky = sticky;
  }
}
