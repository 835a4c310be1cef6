// Where the document's lines live: their nodes and texts are cut from
// pages taken from the far heap, so that a line costs its text and its
// node and no bookkeeping of its own. A block given back is kept for the
// next block of its size; the pages go back to the heap all at once when
// the document is freed.
#pragma once
#include <cstddef>

// A zero-filled block of at least `bytes` bytes (1..LINE_STORE_LARGEST),
// or null when no page can be had from the heap.
void* line_store_take(std::size_t bytes);
// A block taken with the same size, kept for reuse.
void line_store_give_back(void* block, std::size_t bytes);
// Every page back to the heap: every block taken is gone.
void line_store_release();
// The store of a program just loaded: no pages (those of an ended run
// stay with the heap, as all its blocks do).
void reset_line_store();

constexpr std::size_t LINE_STORE_LARGEST = 1024;
