// The print driver's block memory: numbered handles to blocks of equal
// records, taken from pluggable block stores (the far heap for blocks below
// 64 KB, DOS memory for larger ones). Callers address data as (handle,
// record, byte offset) and copy bytes in and out.
#pragma once
#include <array>
#include <cstdint>

constexpr uint8_t BLOCK_NOT_RESIDENT = 0x80;
constexpr uint8_t BLOCK_CHANGED = 0x40;

struct BlockDescriptor {
  uint8_t* memory = nullptr;  // null = the handle is free
  uint8_t store = 0;          // index of the store that holds the block
  uint8_t flags = 0;          // BLOCK_NOT_RESIDENT, BLOCK_CHANGED
  uint16_t record_size = 0;   // bytes
  uint16_t record_count = 0;
  uint16_t records_held = 0;  // records held in memory
  uint16_t first_held = 0;    // index of the first record held
  uint16_t last_record = 0;   // the record whose address was computed last
  uint16_t second_marker = 0;
  uint8_t* last_address = nullptr;  // its address (null: none computed yet)
  uint16_t element_offset = 0;      // element position state: byte offset
  uint8_t element_shift = 0;        // and bit shift
  uint8_t element_bits = 0;
  uint8_t element_mask = 0;  // as many low bits as an element has
  uint8_t planes = 0;
  uint16_t options = 0;
};

constexpr uint8_t STORE_FAR_HEAP = 1;
constexpr uint8_t STORE_DOS_MEMORY = 2;
constexpr int MAX_BLOCK_STORES = 5;

struct BlockStore {
  uint8_t kind = 0;
  uint32_t minimum = 0;  // paragraphs
  uint32_t maximum = 0;  // paragraphs; 0 = no limit
  uint16_t flags = 0;
  uint16_t flags2 = 0;
  // Fills the descriptor's memory pointer for record_count * record_size
  // bytes, or leaves it null.
  void (*allocate)(BlockDescriptor& block) = nullptr;
  int16_t (*free)(BlockDescriptor& block) = nullptr;
  void (*make_resident)(BlockDescriptor& block, uint16_t record) = nullptr;
};

constexpr uint16_t BLOCK_TABLE_START = 10;  // descriptors in a new table
constexpr uint16_t BLOCK_TABLE_GROWTH = 10;

struct DriverBlockMemory {
  std::array<BlockStore, MAX_BLOCK_STORES> stores{};
  int store_count = 0;
  BlockDescriptor* table = nullptr;  // block 0: the descriptors themselves
  uint16_t table_size = 0;           // descriptors in the table
};
extern DriverBlockMemory block_memory;

// Handle, or 0 when no store could take the block.
uint16_t alloc_memory_block(uint16_t elements, uint16_t records, uint8_t bits, uint8_t planes, uint16_t options);
// The store's result (0 done), -1 for a handle without a block. Handle 0
// frees every block and the table.
int16_t free_memory_block(uint16_t handle);
void fill_memory_block(uint8_t value, uint16_t handle, uint16_t offset, uint16_t count, uint16_t record);
// Bytes copied (count, unless the block ends first).
uint16_t read_memory_block(uint16_t handle, uint16_t offset, uint16_t count, uint16_t record, void* destination);
uint16_t write_memory_block(const void* source, uint16_t handle, uint16_t offset, uint16_t count, uint16_t record);
void copy_block_records(uint16_t destination, uint16_t destination_record, uint16_t source, uint16_t source_record);

// The stores installed on first use; a store added when five exist is ignored.
void add_heap_store(uint32_t minimum, uint32_t maximum);
void add_paragraph_store(uint32_t minimum, uint32_t maximum);

// The descriptor of a handle that holds a block, else null.
BlockDescriptor* block_descriptor(uint16_t handle);

// Everything freed and the stores removed (tests).
void reset_block_memory();
