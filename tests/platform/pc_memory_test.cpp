// Video memory and the BIOS data area: wrapping offsets, the live tick
// dword, and the damage record the back ends draw from.
#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

// The machine is reset on both sides of each test, since memory, clock and damage record belong to
// the whole program and not to the fixture.
class PcMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    RowDamage rows[MAX_TEXT_ROWS];
    take_video_damage(SEG_VIDEO_COLOUR, rows);  // forget the start-up mode set
  }
  void TearDown() override { reset_machine(); }
};

TEST_F(PcMemoryTest, WordsAndDwordsWrapInsideTheirSegment) {
  for (uint16_t segment : {SEG_VIDEO_MONO, SEG_VIDEO_COLOUR, SEG_BIOS_DATA}) {
    SCOPED_TRACE(segment);
    // The low byte EFh goes to FFFFh and the high byte BEh wraps to 0000h. With 1234h then put at
    // 0001h, the dword from FFFFh reads EF BE 34 12, which is 1234BEEFh.
    poke_word(segment, 0xFFFF, 0xBEEF);
    EXPECT_EQ(peek_byte(segment, 0xFFFF), 0xEF);
    EXPECT_EQ(peek_byte(segment, 0x0000), 0xBE);
    EXPECT_EQ(peek_word(segment, 0xFFFF), 0xBEEF);
    poke_word(segment, 0x0001, 0x1234);
    EXPECT_EQ(peek_dword(segment, 0xFFFF), 0x1234BEEFu);
    EXPECT_EQ(segment_base(segment)[0], 0xBE);
  }
}

TEST_F(PcMemoryTest, SegmentsAreSeparateAndOthersReadZero) {
  poke_byte(SEG_VIDEO_MONO, 10, 0x41);
  poke_byte(SEG_VIDEO_COLOUR, 10, 0x42);
  EXPECT_EQ(peek_byte(SEG_VIDEO_MONO, 10), 0x41);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 10), 0x42);
  // A segment without memory behind it swallows the write, and its base is null, so code that asks
  // for a base must check it first.
  poke_byte(0xA000, 10, 0x43);
  EXPECT_EQ(peek_byte(0xA000, 10), 0);
  EXPECT_EQ(segment_base(0xA000), nullptr);
}

TEST_F(PcMemoryTest, TimerTickDwordFollowsTheClock) {
  // The LL keeps the product in 64 bits; milliseconds since 1970 do not fit in 32. The tick count
  // depends on the time of day only: 32400 s * 1193180 / 65536 = 589890.01, cut to 589890.
  clock_set_virtual(((20459LL * 24 + 9) * 3600) * 1000);  // 2026-01-05 09:00:00
  // 9 hours of 1193180 / 65536 ticks a second.
  EXPECT_EQ(peek_dword(SEG_BIOS_DATA, BDA_TIMER_TICKS), 589890u);
  clock_advance_ms(60 * 1000);
  const uint32_t ticks = peek_dword(SEG_BIOS_DATA, BDA_TIMER_TICKS);
  EXPECT_EQ(ticks, 590982u);
  // A single byte read from the middle of the dword must come from the same live count.
  EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS + 1), (ticks >> 8) & 0xFF);
  // Writes cannot set the clock.
  poke_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS, 0);
  // One millisecond is about 0.018 of a tick and the count stands at 590982.4, so the same tick is
  // expected, with no trace of the zero just written.
  clock_advance_ms(1);
  EXPECT_EQ(peek_dword(SEG_BIOS_DATA, BDA_TIMER_TICKS), ticks);
}

TEST_F(PcMemoryTest, DamageNamesTheChangedColumnsOfEachRow) {
  // A cell is two bytes, character then attribute, at (row * 80 + column) * 2. This write and the
  // next touch columns 5 and 9 of row 2; the record keeps one span per row, so it also takes in
  // the untouched columns 6 to 8.
  poke_word(SEG_VIDEO_COLOUR, (2 * 80 + 5) * 2, 0x1E41);
  poke_byte(SEG_VIDEO_COLOUR, (2 * 80 + 9) * 2 + 1, 0x70);
  // Writing what is already there is no change.
  poke_word(SEG_VIDEO_COLOUR, (4 * 80 + 0) * 2, 0x0720);
  // Block writes through the segment's base count once marked.
  uint8_t* base = segment_base(SEG_VIDEO_COLOUR);
  base[(7 * 80 + 79) * 2] = 'Z';
  // The 20 bytes marked are columns 70 to 79, yet only column 79 is expected as damage: marking
  // compares the cells instead of trusting the range.
  mark_video_written(SEG_VIDEO_COLOUR, (7 * 80 + 70) * 2, 20);

  RowDamage rows[MAX_TEXT_ROWS];
  take_video_damage(SEG_VIDEO_COLOUR, rows);
  for (int row = 0; row < MAX_TEXT_ROWS; ++row) {
    SCOPED_TRACE(row);
    if (row == 2) {
      EXPECT_EQ(rows[row].first, 5);
      EXPECT_EQ(rows[row].last, 9);
    } else if (row == 7) {
      EXPECT_EQ(rows[row].first, 79);
      EXPECT_EQ(rows[row].last, 79);
    } else {
      // A first column beyond the last means an undamaged row. Row 4 ends up here because its
      // write changed nothing.
      EXPECT_GT(rows[row].first, rows[row].last);
    }
  }
  take_video_damage(SEG_VIDEO_COLOUR, rows);
  EXPECT_GT(rows[2].first, rows[2].last) << "taking the damage clears it";
}

TEST_F(PcMemoryTest, ModeChangeDamagesTheWholeScreen) {
  // No cell is written here, yet each entry must span columns 0 to 79, as a new font changes how
  // the whole screen is drawn.
  bios_load_rom_font(0x12, 0);  // 50 rows
  RowDamage rows[MAX_TEXT_ROWS];
  take_video_damage(SEG_VIDEO_COLOUR, rows);
  for (const RowDamage& row : rows) {
    EXPECT_EQ(row.first, 0);
    EXPECT_EQ(row.last, 79);
  }
}

}  // namespace
