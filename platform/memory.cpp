// The far heap, with failures that tests can arrange. The heap keeps a
// record of every block it handed out and not yet got back: a program that
// ends through dos_terminate may leave its tables allocated, as it may on
// DOS, and those blocks stay owned by the heap instead of being lost. The
// blocks are not freed when the machine is reset, because code of an ended
// run may still hold pointers to them until its own state is reset.
#include "platform/memory.h"

#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "platform/machine.h"

namespace {

struct HeapState {
  int countdown = 0;  // allocations until the one that fails; 0 = none fails
  bool sticky = false;
  bool failing = false;
  std::size_t size = FAR_HEAP_DEFAULT_SIZE;
  std::size_t in_use = 0;
};

HeapState heap;

// Never destroyed, so that the record outlives the program's own exit.
std::unordered_map<void*, std::size_t>& live_blocks() {
  static auto* blocks = new std::unordered_map<void*, std::size_t>;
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

void reset_heap_state() {
  stop_failures();
  // Blocks an ended run left behind stay allocated; the new run still
  // starts with the whole default heap free.
  heap.size = heap.in_use + FAR_HEAP_DEFAULT_SIZE;
}

void* far_calloc(std::size_t count, std::size_t size) {
  if (refuse_this_one()) return nullptr;
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
  const std::size_t bytes = count * size;
  if (bytes > far_heap_free()) return nullptr;
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (block) {
    live_blocks().emplace(block, bytes);
    heap.in_use += bytes;
  }
  return block;
}

void far_free(void* block) {
  if (!block) return;
  auto found = live_blocks().find(block);
  if (found != live_blocks().end()) {
    heap.in_use -= found->second;
    live_blocks().erase(found);
  }
  std::free(block);
}

void fail_allocation_after(int n, bool sticky) {
  stop_failures();
  if (n > 0) {
    heap.countdown = n;
    heap.sticky = sticky;
  }
}

std::size_t far_heap_free() { return heap.in_use >= heap.size ? 0 : heap.size - heap.in_use; }

void set_far_heap_free(std::size_t bytes) { heap.size = heap.in_use + bytes; }
