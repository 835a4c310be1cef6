// The far heap, with failures that tests can arrange. The heap keeps a
// record of every block it handed out and not yet got back: a program that
// ends through dos_terminate may leave its tables allocated, as it may on
// DOS, and those blocks stay owned by the heap instead of being lost. The
// blocks are not freed when the machine is reset, because code of an ended
// run may still hold pointers to them until its own state is reset.
#include "platform/memory.h"

#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "platform/machine.h"

namespace {

struct HeapState {
  int countdown = 0;  // allocations until the one that fails; 0 = none fails
  bool sticky = false;
  bool failing = false;
};

HeapState heap;

// Never destroyed, so that the record outlives the program's own exit.
std::unordered_set<void*>& live_blocks() {
  static auto* blocks = new std::unordered_set<void*>;
  return *blocks;
}

bool refuse_this_one() {
  if (heap.failing) return true;
  if (heap.countdown == 0) return false;
  if (--heap.countdown > 0) return false;
  heap.failing = heap.sticky;
  return true;
}

void stop_failures() {
  heap.countdown = 0;
  heap.sticky = false;
  heap.failing = false;
}

}  // namespace

void reset_heap_state() { stop_failures(); }

void* far_calloc(std::size_t count, std::size_t size) {
  if (refuse_this_one()) return nullptr;
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
  const std::size_t bytes = count * size;
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (block) live_blocks().insert(block);
  return block;
}

void far_free(void* block) {
  if (!block) return;
  live_blocks().erase(block);
  std::free(block);
}

void fail_allocation_after(int n, bool sticky) {
  stop_failures();
  if (n > 0) {
    heap.countdown = n;
    heap.sticky = sticky;
  }
}
