// Driver block memory: handles, stores, record addressing, limits.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/memory.h"
#include "print_fixture.h"

namespace {

// Drives the driver's block memory by handle: allocation yields a handle, its descriptor gives the
// record layout, and reads, writes, fills and copies address bytes by handle, record and offset
// until the block is freed. The tests work on the global block_memory, and those that expect 1 as
// the first handle need it empty when they start. Handle 0 means failure when returned by an
// allocation, but everything when passed to a free.
class PrintMemory : public PrintFixture {};

TEST_F(PrintMemory, RecordSizeFromElementsBitsAndPlanes) {
  struct Case {
    uint16_t elements;
    uint8_t bits, planes;
    uint16_t record_size;
    uint8_t mask;
  };
  // The bits of all planes are added up before rounding to bytes: 10 * 1 * 3 = 30 bits take 4
  // bytes, where rounding per plane would give 6, and 7 * 4 * 2 = 56 bits take exactly 7. The mask
  // has one set bit per element bit, so 3 bits give 0x07.
  const Case cases[] = {
      {512, 8, 1, 512, 0xFF}, {10, 1, 3, 4, 0x01}, {3, 3, 1, 2, 0x07}, {1, 0, 1, 0, 0x00}, {7, 4, 2, 7, 0x0F},
  };
  for (const Case& c : cases) {
    const uint16_t h = alloc_memory_block(c.elements, 2, c.bits, c.planes, 0);
    // The case with 0 bits has empty records, yet it must still get a valid handle.
    ASSERT_NE(h, 0) << c.elements;
    const BlockDescriptor* d = block_descriptor(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->record_size, c.record_size) << c.elements << "x" << int(c.bits) << "x" << int(c.planes);
    EXPECT_EQ(d->element_mask, c.mask);
    EXPECT_EQ(d->record_count, 2);
  }
}

TEST_F(PrintMemory, RecordsStartZeroedAndKeepWhatIsWrittenPerRecord) {
  const uint16_t h = alloc_memory_block(16, 3, 8, 1, 0);
  ASSERT_NE(h, 0);
  std::array<uint8_t, 16> out{};
  // A pattern other than zero shows that the read really delivers zeros and does not just leave
  // the buffer alone.
  out.fill(0xAA);
  EXPECT_EQ(read_memory_block(h, 0, 16, 2, out.data()), 16);
  for (uint8_t b : out) EXPECT_EQ(b, 0);
  // Neither allocating nor reading may mark the block as changed; the write below does.
  EXPECT_FALSE(block_descriptor(h)->flags & BLOCK_CHANGED);

  const char text[] = "record one";
  // The count includes the closing NUL, so 11 bytes go to offsets 3 to 13 of record 1. Both
  // neighbouring records are filled afterwards to show that no operation spills over.
  EXPECT_EQ(write_memory_block(text, h, 3, sizeof text, 1), sizeof text);
  EXPECT_TRUE(block_descriptor(h)->flags & BLOCK_CHANGED);
  fill_memory_block(0x5A, h, 0, 16, 0);
  fill_memory_block(0x11, h, 14, 2, 2);

  std::array<uint8_t, 48> all{};
  for (uint16_t r = 0; r < 3; ++r) read_memory_block(h, 0, 16, r, all.data() + 16 * r);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(all[i], 0x5A) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&all[16 + 3])), "record one");
  EXPECT_EQ(all[16], 0);
  EXPECT_EQ(all[32 + 13], 0);
  EXPECT_EQ(all[32 + 14], 0x11);
  EXPECT_EQ(all[32 + 15], 0x11);
}

TEST_F(PrintMemory, SmallBlocksComeFromTheHeapLargeOnesFromDos) {
  // 4095 paragraphs and less: the far heap; 4096 and more: DOS memory.
  const uint16_t small = alloc_memory_block(512, 1, 8, 1, 0x8000);
  // 65520 bytes are 4095 paragraphs of 16 bytes, the largest size still meant for the far heap.
  const uint16_t largest_heap = alloc_memory_block(65520, 1, 8, 1, 0);
  const uint16_t large = alloc_memory_block(1000, 200, 8, 1, 0);  // 200,000 bytes
  ASSERT_NE(small, 0);
  ASSERT_NE(largest_heap, 0);
  ASSERT_NE(large, 0);
  EXPECT_EQ(block_memory.stores[block_descriptor(small)->store].kind, STORE_FAR_HEAP);
  EXPECT_EQ(block_memory.stores[block_descriptor(largest_heap)->store].kind, STORE_FAR_HEAP);
  EXPECT_EQ(block_memory.stores[block_descriptor(large)->store].kind, STORE_DOS_MEMORY);
  // Both small blocks share one far heap store; the large one adds the second.
  EXPECT_EQ(block_memory.store_count, 2);

  // Records far past 64 KB keep their bytes.
  const char mark[] = "far record";
  // Ends at 199 * 1000 + 1000 = 200000, the very last byte of the block. An offset cut to 16 bits
  // would land near its start instead.
  write_memory_block(mark, large, 990, sizeof mark - 1, 199);
  write_memory_block(mark, large, 0, 4, 66);
  // One byte longer than what is read and zeroed, which terminates the string for the comparison.
  char back[sizeof mark] = {};
  EXPECT_EQ(read_memory_block(large, 990, sizeof mark - 1, 199, back), sizeof mark - 1);
  EXPECT_STREQ(back, mark);
  EXPECT_EQ(free_memory_block(large), 0);
  EXPECT_EQ(block_descriptor(large), nullptr);
}

TEST_F(PrintMemory, AllocationFailuresGiveHandleZeroAndTakeNoHandle) {
  // From 1 MB up no store takes a block.
  EXPECT_EQ(alloc_memory_block(65535, 17, 8, 1, 0), 0);
  // A record of more than 65535 bytes cannot be described.
  EXPECT_EQ(alloc_memory_block(65535, 1, 8, 2, 0), 0);

  // Getting handle 1 shows that the two refused requests above used up none.
  const uint16_t first = alloc_memory_block(10, 1, 8, 1, 0);
  ASSERT_EQ(first, 1);
  fail_allocation_after(1, true);
  EXPECT_EQ(alloc_memory_block(10, 1, 8, 1, 0), 0);
  fail_allocation_after(0);
  EXPECT_EQ(alloc_memory_block(10, 1, 8, 1, 0), 2);  // the failed call took no handle
}

TEST_F(PrintMemory, NoMemoryForTheTableGivesZero) {
  fail_allocation_after(1);
  EXPECT_EQ(alloc_memory_block(10, 1, 8, 1, 0), 0);
  EXPECT_EQ(block_memory.table, nullptr);
  // Nothing is reset in between, so one failed call must leave the memory fit to build its table
  // anew.
  EXPECT_EQ(alloc_memory_block(10, 1, 8, 1, 0), 1);
}

TEST_F(PrintMemory, TableGrowsByTenAndKeepsEveryBlock) {
  std::vector<uint16_t> handles;
  for (int i = 0; i < 25; ++i) {
    const uint16_t h = alloc_memory_block(4, 1, 8, 1, 0);
    ASSERT_EQ(h, i + 1);
    const uint8_t value = static_cast<uint8_t>(i + 1);
    // Each block carries its own handle as content, so a block lost or swapped while the table
    // grows is noticed.
    fill_memory_block(value, h, 0, 4, 0);
    handles.push_back(h);
  }
  // 25 blocks and descriptor 0 need 26 entries; in steps of ten that makes 30.
  EXPECT_EQ(block_memory.table_size, 30);
  EXPECT_EQ(block_memory.table[0].record_count, 30);  // descriptor 0 describes the table
  for (uint16_t h : handles) {
    uint8_t b = 0;
    read_memory_block(h, 3, 1, 0, &b);
    EXPECT_EQ(b, h);
  }
}

TEST_F(PrintMemory, FreedHandlesAreReusedAndHandleZeroFreesEverything) {
  const uint16_t a = alloc_memory_block(8, 1, 8, 1, 0);
  const uint16_t b = alloc_memory_block(8, 1, 8, 1, 0);
  const uint16_t c = alloc_memory_block(8, 1, 8, 1, 0);
  EXPECT_EQ(free_memory_block(b), 0);
  EXPECT_EQ(free_memory_block(b), -1);  // nothing left to free
  // The gap left by b is filled before a new number, 4, is handed out.
  EXPECT_EQ(alloc_memory_block(8, 1, 8, 1, 0), b);
  // Frees the table along with the blocks, so old handles find no descriptor and numbering starts
  // again at 1.
  EXPECT_EQ(free_memory_block(0), 0);
  EXPECT_EQ(block_memory.table, nullptr);
  EXPECT_EQ(block_descriptor(a), nullptr);
  EXPECT_EQ(block_descriptor(c), nullptr);
  EXPECT_EQ(alloc_memory_block(8, 1, 8, 1, 0), 1);
}

TEST_F(PrintMemory, CopyRecordsTakesTheShorterRecordSize) {
  const uint16_t wide = alloc_memory_block(8, 2, 8, 1, 0);
  const uint16_t narrow = alloc_memory_block(4, 2, 8, 1, 0);
  fill_memory_block(0x77, wide, 0, 8, 1);
  // The destination comes first. Only 4 of the 8 source bytes fit into a narrow record.
  copy_block_records(narrow, 0, wide, 1);
  std::array<uint8_t, 4> n{};
  read_memory_block(narrow, 0, 4, 0, n.data());
  for (uint8_t v : n) EXPECT_EQ(v, 0x77);

  fill_memory_block(0x22, narrow, 0, 4, 1);
  copy_block_records(wide, 0, narrow, 1);
  std::array<uint8_t, 8> w{};
  read_memory_block(wide, 0, 8, 0, w.data());
  // Four bytes are copied; the rest of record 0 is still zero because only record 1 of the wide
  // block was filled.
  EXPECT_EQ(w, (std::array<uint8_t, 8>{0x22, 0x22, 0x22, 0x22, 0, 0, 0, 0}));
}

TEST_F(PrintMemory, AccessStaysInsideTheBlock) {
  const uint16_t h = alloc_memory_block(4, 2, 8, 1, 0);
  std::array<uint8_t, 16> buffer{};
  // Offsets run on into the next record, but never past the block's end.
  EXPECT_EQ(write_memory_block("abcdef", h, 2, 6, 0), 6);
  EXPECT_EQ(read_memory_block(h, 0, 4, 1, buffer.data()), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 4), "cdef");
  // Record 1, offset 2 is byte 6, so only 2 of the 16 requested bytes remain and the count
  // returned is cut to that.
  EXPECT_EQ(read_memory_block(h, 2, 16, 1, buffer.data()), 2);
  EXPECT_EQ(read_memory_block(h, 9, 1, 0, buffer.data()), 0);
  EXPECT_EQ(read_memory_block(h, 0, 4, 2, buffer.data()), 0);  // no record 2
  EXPECT_EQ(write_memory_block("x", 99, 0, 1, 0), 0);          // no such handle
}

}  // namespace
