// The print driver's block memory: the descriptor table (itself block 0),
// the two block stores and the record addressing.
#include "printing/driver_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "printing/driver_system.h"

// Hands out numbered memory blocks made of equal records and reaches their bytes through the
// handle. alloc_memory_block finds a free descriptor, lets choose_block_store pick a store and
// records the result in the table; the read, write and fill calls go from handle to descriptor to
// record_address. The table is itself a block from store 0 and is described by its own entry 0, so
// handle 0 is not given out and can mean failure. A descriptor with null memory is a free one.
// Everything hangs on block_memory, which the first allocation sets up.
DriverBlockMemory block_memory;

namespace {

constexpr uint32_t HEAP_STORE_LARGEST_BYTES = 65535;
constexpr uint32_t DOS_STORE_REFUSED_PARAGRAPHS = 0x10000;  // 1 MB
constexpr uint16_t OPTION_SKIP_SPECIAL_STORES = 0x8000;

std::size_t block_bytes(const BlockDescriptor& d) {
  // Widened before the multiplication, because 65535 * 65535 does not fit a signed 32-bit int.
  return static_cast<std::size_t>(d.record_size) * d.record_count;
}

// ---- the far heap store ----
void heap_allocate(BlockDescriptor& d) {
  // Null memory is how a store refuses a block; choose_block_store then goes on to the next one.
  d.memory = nullptr;
  const std::size_t bytes = block_bytes(d);
  if (bytes > HEAP_STORE_LARGEST_BYTES) return;
  // An empty block still gets one byte, since a null address would mark its handle as free.
  d.memory = static_cast<uint8_t*>(far_calloc(bytes ? bytes : 1, 1));
}

int16_t heap_free(BlockDescriptor& d) {
  far_free(d.memory);
  return 0;
}

// ---- the DOS memory store ----
void dos_allocate(BlockDescriptor& d) {
  d.memory = nullptr;
  // Rounds up to whole paragraphs of 16 bytes: 17 bytes take (17 + 15) / 16 = 2.
  const uint64_t paragraphs = (static_cast<uint64_t>(block_bytes(d)) + 15) / 16;
  if (paragraphs >= DOS_STORE_REFUSED_PARAGRAPHS) return;
  const uint16_t segment = alloc_paragraphs(static_cast<uint32_t>(paragraphs));
  if (segment != 0) d.memory = paragraph_address(segment);  // the block starts at offset 0
}

int16_t dos_free(BlockDescriptor& d) {
  const uint16_t segment = segment_of_address(d.memory);
  if (segment == 0) return -1;
  free_paragraphs(segment);
  return 0;
}

// Both stores hold every block in memory.
void resident_already(BlockDescriptor&, uint16_t) {}

void add_store(uint8_t kind, uint32_t minimum, uint32_t maximum, void (*allocate)(BlockDescriptor&),
               int16_t (*free)(BlockDescriptor&)) {
  // Once the list is full, a further store is ignored without a sign.
  if (block_memory.store_count >= MAX_BLOCK_STORES) return;
  BlockStore& s = block_memory.stores[block_memory.store_count++];
  s = BlockStore{};
  s.kind = kind;
  s.minimum = minimum;
  s.maximum = maximum;
  s.allocate = allocate;
  s.free = free;
  s.make_resident = resident_already;
}

// 1 bit gives 01h, 4 bits 0Fh; from 8 bits up the mask stays FFh.
uint8_t element_mask_for(uint8_t bits) { return bits >= 8 ? 0xFF : static_cast<uint8_t>((1u << bits) - 1); }

// A table block of `count` descriptors from the first store, the given
// descriptors copied into it and descriptor 0 describing the table.
BlockDescriptor* new_table(uint16_t count, const BlockDescriptor* old, uint16_t old_count) {
  BlockDescriptor work;
  work.record_size = sizeof(BlockDescriptor);
  work.record_count = count;
  // The table comes from store 0 whatever its size, which is why work.store is set to 0 below.
  block_memory.stores[0].allocate(work);
  if (!work.memory) return nullptr;
  auto* table = reinterpret_cast<BlockDescriptor*>(work.memory);
  // The store delivers raw bytes, so each descriptor is constructed in place before anything is
  // assigned to it.
  for (uint16_t i = 0; i < count; ++i) new (&table[i]) BlockDescriptor{};
  // Starts at 1 because old entry 0 describes the old table.
  for (uint16_t i = 1; i < old_count && i < count; ++i) table[i] = old[i];
  work.store = 0;
  work.records_held = count;
  work.element_bits = 8;
  work.element_mask = 0xFF;
  work.planes = 1;
  table[0] = work;
  return table;
}

bool grow_table() {
  // Added in 32 bits, so that passing the 16-bit handle range shows and does not wrap.
  const uint32_t count = static_cast<uint32_t>(block_memory.table_size) + BLOCK_TABLE_GROWTH;
  if (count > 0xFFFF) return false;
  // A copy, since the entry lies inside the very memory that is freed below.
  BlockDescriptor old_table_block = block_memory.table[0];
  // The new table is complete before the old one goes, so a failure leaves all handles as they
  // were.
  BlockDescriptor* table = new_table(static_cast<uint16_t>(count), block_memory.table, block_memory.table_size);
  if (!table) return false;
  block_memory.stores[old_table_block.store].free(old_table_block);
  // Descriptor pointers obtained before this point refer to the freed table and must be fetched
  // again.
  block_memory.table = table;
  block_memory.table_size = static_cast<uint16_t>(count);
  return true;
}

// Asks the stores for the block, from the last installed to the first: first
// those whose range holds the size, then every store large enough.
int choose_block_store(BlockDescriptor& work, uint64_t paragraphs, uint16_t options) {
  // With the default stores, 100 paragraphs first skip the DOS store, whose minimum is 4096, and
  // go to the heap. If the heap refuses, the second pass ignores minimums and tries the DOS store
  // after all.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = block_memory.store_count - 1; i >= 0; --i) {
      BlockStore& s = block_memory.stores[i];
      if ((options & OPTION_SKIP_SPECIAL_STORES) && (s.flags & 0x03)) continue;
      // A maximum of 0 means no upper limit.
      const bool large_enough = s.maximum == 0 || s.maximum >= paragraphs;
      if (!large_enough || (pass == 0 && s.minimum > paragraphs)) continue;
      s.allocate(work);
      if (work.memory) return i;
    }
  }
  return -1;
}

// The address of a record, or null when the record lies outside the block.
uint8_t* record_address(BlockDescriptor& d, uint16_t record) {
  const auto held_end = static_cast<uint32_t>(d.first_held) + d.records_held;
  if ((d.flags & BLOCK_NOT_RESIDENT) || record < d.first_held || record >= held_end) {
    block_memory.stores[d.store].make_resident(d, record);
  }
  // Tested again, because make_resident may have changed the range held; if the record is still
  // outside, there is no address.
  if (record < d.first_held || record >= static_cast<uint32_t>(d.first_held) + d.records_held) return nullptr;
  uint8_t* address = nullptr;
  // The last address is remembered, so that the same or the following record needs no
  // multiplication.
  if (d.last_address && record == d.last_record) {
    address = d.last_address;
  } else if (d.last_address && record == d.last_record + 1) {
    address = d.last_address + d.record_size;  // the record after the last one computed
  } else {
    address = d.memory + static_cast<std::size_t>(record - d.first_held) * d.record_size;
  }
  d.last_record = record;
  d.last_address = address;
  return address;
}

// The bytes from `offset` of a record, cut at the end of the block: the
// offset and count are not compared with the record size.
uint16_t span_in_block(BlockDescriptor& d, uint16_t record, uint16_t offset, uint16_t count, uint8_t*& start) {
  start = record_address(d, record);
  if (!start) return 0;
  const std::size_t end = static_cast<std::size_t>(d.records_held) * d.record_size;
  // Example: three records of 10 bytes, record 1, offset 5, count 40. The span starts at byte 15
  // of 30, so 15 bytes are granted, running on into record 2.
  const std::size_t from = static_cast<std::size_t>(start - d.memory) + offset;
  if (from >= end) return 0;
  start += offset;
  return static_cast<uint16_t>(std::min<std::size_t>(count, end - from));
}

}  // namespace

void add_heap_store(uint32_t minimum, uint32_t maximum) {
  add_store(STORE_FAR_HEAP, minimum, maximum, heap_allocate, heap_free);
}

void add_paragraph_store(uint32_t minimum, uint32_t maximum) {
  add_store(STORE_DOS_MEMORY, minimum, maximum, dos_allocate, dos_free);
}

BlockDescriptor* block_descriptor(uint16_t handle) {
  // Handle 0 is refused, which keeps the table itself out of reach of the read, write and fill
  // calls.
  if (handle == 0 || handle >= block_memory.table_size) return nullptr;
  BlockDescriptor& d = block_memory.table[handle];
  return d.memory ? &d : nullptr;
}

uint16_t alloc_memory_block(uint16_t elements, uint16_t records, uint8_t bits, uint8_t planes, uint16_t options) {
  if (block_memory.store_count == 0) {
    // Limits are in paragraphs: up to 4095 (65520 bytes) goes to the heap first, 4096 and more to
    // DOS memory.
    add_heap_store(1, 4095);
    add_paragraph_store(4096, 65535);
  }
  if (!block_memory.table) {
    block_memory.table = new_table(BLOCK_TABLE_START, nullptr, 0);
    if (!block_memory.table) return 0;
    block_memory.table_size = BLOCK_TABLE_START;
  }
  uint16_t handle = 1;
  while (handle < block_memory.table_size && block_memory.table[handle].memory) ++handle;
  // When no entry is free, handle equals the old table size, which after growing is the first new
  // entry.
  if (handle >= block_memory.table_size && !grow_table()) return 0;

  // Bits are rounded up to whole bytes per record: 10 elements of 1 bit in one plane take (10 + 7)
  // / 8 = 2.
  const uint64_t record_size = (static_cast<uint64_t>(elements) * bits * planes + 7) / 8;
  if (record_size > 0xFFFF) return 0;  // a record must fit its 16-bit size
  const uint64_t paragraphs = (record_size * records + 15) / 16;

  BlockDescriptor work;
  work.record_size = static_cast<uint16_t>(record_size);
  work.record_count = records;
  const int store = choose_block_store(work, paragraphs, options);
  if (store < 0) return 0;
  work.store = static_cast<uint8_t>(store);
  work.records_held = records;
  work.first_held = 0;
  work.element_bits = bits;
  work.element_mask = element_mask_for(bits);
  work.planes = planes;
  work.options = options;
  // Blocks start out zeroed whichever store they came from.
  std::memset(work.memory, 0, block_bytes(work));
  // Entered only when complete, so each earlier return leaves the handle free.
  block_memory.table[handle] = work;
  return handle;
}

int16_t free_memory_block(uint16_t handle) {
  if (handle == 0) {
    if (!block_memory.table) return 0;
    // Blocks go before the table, because their descriptors are stored in it. The -1 for unused
    // handles is of no interest here.
    for (uint16_t h = 1; h < block_memory.table_size; ++h) free_memory_block(h);
    // Copied out first, as freeing the table also frees this descriptor.
    BlockDescriptor table_block = block_memory.table[0];
    block_memory.stores[table_block.store].free(table_block);
    block_memory.table = nullptr;
    block_memory.table_size = 0;
    return 0;
  }
  BlockDescriptor* d = block_descriptor(handle);
  if (!d) return -1;
  // Whatever the store answers, the descriptor is then emptied and the handle can be given out
  // again.
  const int16_t result = block_memory.stores[d->store].free(*d);
  *d = BlockDescriptor{};
  return result;
}

void fill_memory_block(uint8_t value, uint16_t handle, uint16_t offset, uint16_t count, uint16_t record) {
  BlockDescriptor* d = block_descriptor(handle);
  if (!d) return;
  uint8_t* start = nullptr;
  // The count is cut at the end of the block, not of the record, so a fill can cover several
  // records.
  const uint16_t n = span_in_block(*d, record, offset, count, start);
  if (n) std::memset(start, value, n);
  d->flags |= BLOCK_CHANGED;
}

uint16_t read_memory_block(uint16_t handle, uint16_t offset, uint16_t count, uint16_t record, void* destination) {
  BlockDescriptor* d = block_descriptor(handle);
  if (!d || !destination) return 0;
  uint8_t* start = nullptr;
  const uint16_t n = span_in_block(*d, record, offset, count, start);
  if (n) std::memcpy(destination, start, n);
  // May be less than asked, and 0 for a bad handle, a null destination or a record outside the
  // block.
  return n;
}

uint16_t write_memory_block(const void* source, uint16_t handle, uint16_t offset, uint16_t count, uint16_t record) {
  BlockDescriptor* d = block_descriptor(handle);
  if (!d || !source) return 0;
  uint8_t* start = nullptr;
  const uint16_t n = span_in_block(*d, record, offset, count, start);
  if (n) std::memcpy(start, source, n);
  // Set even when the span was empty and nothing was written.
  d->flags |= BLOCK_CHANGED;
  return n;
}

void copy_block_records(uint16_t destination, uint16_t destination_record, uint16_t source, uint16_t source_record) {
  BlockDescriptor* to = block_descriptor(destination);
  BlockDescriptor* from = block_descriptor(source);
  // Copying within one block is refused, so the two memcpy ranges do not overlap.
  if (!to || !from || to->memory == from->memory) return;
  uint8_t* source_address = record_address(*from, source_record);
  uint8_t* destination_address = record_address(*to, destination_record);
  if (!source_address || !destination_address) return;
  // Copies one record; with unequal sizes the shorter one counts, and the rest of a longer
  // destination keeps its bytes.
  std::memcpy(destination_address, source_address, std::min(from->record_size, to->record_size));
  to->flags |= BLOCK_CHANGED;
}

void reset_block_memory() {
  // Must come first: the next line forgets the stores and their free functions. The next
  // allocation then installs the default stores again.
  free_memory_block(0);
  block_memory = DriverBlockMemory{};
}
