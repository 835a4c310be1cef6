// The pages the document's nodes and texts are cut from.
#include "editor/line_store.h"

#include <array>
#include <cstring>

#include "platform/memory.h"

namespace {

// Blocks are cut in multiples of GRAIN bytes, each size kept apart when
// given back. A page starts with the link to the page taken before it.
constexpr std::size_t GRAIN = 8;
constexpr std::size_t PAGE_SIZE = 64 * 1024;
constexpr std::size_t PAGE_HEADER = 16;
constexpr std::size_t SIZES = LINE_STORE_LARGEST / GRAIN + 1;

struct Page {
  Page* previous;
};
struct KeptBlock {
  KeptBlock* next;
};

struct LineStore {
  Page* newest = nullptr;
  char* room = nullptr;  // the newest page's first byte not yet cut
  std::size_t room_left = 0;
  std::array<KeptBlock*, SIZES> kept{};
};

LineStore store;

std::size_t cut_size(std::size_t bytes) { return (bytes + GRAIN - 1) / GRAIN * GRAIN; }

}  // namespace

void* line_store_take(std::size_t bytes) {
  if (bytes == 0 || bytes > LINE_STORE_LARGEST) return nullptr;
  const std::size_t size = cut_size(bytes);
  KeptBlock*& kept = store.kept[size / GRAIN];
  if (kept != nullptr) {
    KeptBlock* block = kept;
    kept = block->next;
    std::memset(block, 0, size);
    return block;
  }
  if (store.room_left < size) {
    auto* page = static_cast<Page*>(far_calloc(1, PAGE_SIZE));
    if (page == nullptr) return nullptr;
    page->previous = store.newest;
    store.newest = page;
    store.room = reinterpret_cast<char*>(page) + PAGE_HEADER;
    store.room_left = PAGE_SIZE - PAGE_HEADER;
  }
  void* block = store.room;  // pages come zero-filled
  store.room += size;
  store.room_left -= size;
  return block;
}

void line_store_give_back(void* block, std::size_t bytes) {
  if (block == nullptr || bytes == 0 || bytes > LINE_STORE_LARGEST) return;
  auto* kept = static_cast<KeptBlock*>(block);
  KeptBlock*& list = store.kept[cut_size(bytes) / GRAIN];
  kept->next = list;
  list = kept;
}

void line_store_release() {
  for (Page* page = store.newest; page != nullptr;) {
    Page* previous = page->previous;
    far_free(page);
    page = previous;
  }
  store = LineStore{};
}

void reset_line_store() { store = LineStore{}; }
