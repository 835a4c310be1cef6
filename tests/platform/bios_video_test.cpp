// BIOS video services: the answers each adapter gives (checked with the
// toolkit's detection steps), scrolling, reading the cell at the cursor and
// the ROM fonts' row counts.
#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

// The tests call the BIOS video services and check the answers against the emulated text memory
// and the BIOS data area. The machine is global state, so it is reset before and after each test,
// and tests that need another board choose it with set_machine_adapter. cell and put reach the
// text memory directly, which lets a test plant a character and see what a service did to it.
// detect_adapter puts the separate answers together the way a caller would, to show that they lead
// to the right board.
class BiosVideoTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
  void TearDown() override { reset_machine(); }

  static uint16_t cell(int row, int column) {
    // A cell is one word, with the character in the low byte and the attribute in the high byte.
    // Row 5, column 8 of an 80-column screen is at (5 * 80 + 8) * 2 = 816. Segment and width are
    // asked for each time because a mode or adapter change alters them.
    return peek_word(video_active_segment(), static_cast<uint16_t>((row * video_columns() + column) * 2));
  }
  static void put(int row, int column, uint16_t value) {
    poke_word(video_active_segment(), static_cast<uint16_t>((row * video_columns() + column) * 2), value);
  }
};

// What the screen layer concludes from the BIOS answers: 0 mono, 1 CGA,
// 2 EGA, 3 black-and-white, 4 VGA.
int detect_adapter(int& last_row, int& last_col, uint16_t& segment) {
  last_row = 24;
  last_col = 79;
  const uint8_t mode = bios_get_video_mode();
  // Mode 7 settles the matter alone, so a mono board keeps the 24 and 79 set above.
  if (mode == 7) {
    segment = 0xB000;
    return 0;
  }
  segment = 0xB800;
  // Modes 0 and 2 are the text modes without colour, hence black-and-white; this is a first answer
  // that the EGA questions may replace.
  int adapter = (mode == 0 || mode == 2) ? 3 : 1;
  // A board without an EGA BIOS leaves the 3 passed in as it was, so a value below 2 shows that
  // something answered.
  if (bios_ega_info(3) < 2) {
    adapter = 2;
    last_row = peek_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE);
    // A last row of 60 is not used: the height goes back to 25 rows and the code to 3. The display
    // combination check below still runs and can turn that into 4.
    if (last_row == 60) {
      last_row = 24;
      adapter = 3;
    }
    last_col = peek_byte(SEG_BIOS_DATA, BDA_COLUMNS) - 1;
    uint8_t al = 0, bl = 0;
    bios_display_combination(al, bl);
    // 0x1A in al means the call is supported, and 7 and 8 are the mono and colour VGA displays.
    // Both variables start at 0, so a board that leaves them alone stays an EGA.
    if (al == 0x1A && (bl == 7 || bl == 8)) adapter = 4;
  }
  return adapter;
}

TEST_F(BiosVideoTest, EachAdapterIsDetectedFromItsAnswers) {
  struct Case {
    MachineAdapter adapter;
    uint8_t mode;
    int expected;
    uint16_t segment;
  };
  // EGA and VGA both start in mode 3 and differ only in the display combination, while BW is told
  // from CGA by its mode 2.
  const Case cases[] = {
      {MachineAdapter::VGA, 3, 4, 0xB800}, {MachineAdapter::EGA, 3, 2, 0xB800},
      {MachineAdapter::CGA, 3, 1, 0xB800}, {MachineAdapter::MONO, 7, 0, 0xB000},
      {MachineAdapter::BW, 2, 3, 0xB800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    set_machine_adapter(c.adapter);
    EXPECT_EQ(machine_adapter(), c.adapter);
    EXPECT_EQ(bios_get_video_mode(), c.mode);
    EXPECT_EQ(video_active_segment(), c.segment);
    // The starting values are all wrong on purpose, so a result that is never filled in fails the
    // checks.
    int last_row = 0, last_col = 0;
    uint16_t segment = 0;
    EXPECT_EQ(detect_adapter(last_row, last_col, segment), c.expected);
    EXPECT_EQ(segment, c.segment);
    EXPECT_EQ(last_row, 24);
    EXPECT_EQ(last_col, 79);
  }
}

TEST_F(BiosVideoTest, DefaultMachineIsVgaColourAndAdaptersRefuseForeignModes) {
  EXPECT_EQ(machine_adapter(), MachineAdapter::VGA);
  EXPECT_EQ(bios_get_video_mode(), 3);
  bios_set_video_mode(7);  // a colour board cannot show mode 7
  EXPECT_EQ(bios_get_video_mode(), 3);
  bios_set_video_mode(1);
  EXPECT_EQ(video_columns(), 40);
  EXPECT_EQ(peek_word(SEG_BIOS_DATA, BDA_COLUMNS), 40);
  set_machine_adapter(MachineAdapter::MONO);
  // The refusal works the other way too: a mono board stays in mode 7.
  bios_set_video_mode(3);
  EXPECT_EQ(bios_get_video_mode(), 7);
}

TEST_F(BiosVideoTest, ModeSetClearsTheScreenAndHomesTheCursor) {
  put(3, 3, 0x1E41);
  bios_set_cursor_position(10, 20);
  // Setting the mode that is already active still clears the screen to blanks with attribute 0x07,
  // and restores the cursor's place and shape.
  bios_set_video_mode(3);
  EXPECT_EQ(cell(3, 3), 0x0720);
  const BiosCursor cursor = bios_read_cursor();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(cursor.first_line, 6);
  EXPECT_EQ(cursor.last_line, 7);
}

TEST_F(BiosVideoTest, CursorShapeAndCellUnderTheCursor) {
  bios_set_cursor_shape(1, 7);
  put(5, 8, 0x4F58);
  bios_set_cursor_position(5, 8);
  const BiosCursor cursor = bios_read_cursor();
  EXPECT_EQ(cursor.row, 5);
  EXPECT_EQ(cursor.column, 8);
  EXPECT_EQ(cursor.first_line, 1);
  EXPECT_EQ(cursor.last_line, 7);
  EXPECT_EQ(bios_read_char_attr(), 0x4F58);
}

TEST_F(BiosVideoTest, ScrollUpAndDownMoveOnlyTheRectangle) {
  // Row 0 is filled with 'a', row 1 with 'b' and so on to 'f', so a letter shows which row a cell
  // came from.
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 4; ++column) put(row, column, static_cast<uint16_t>(0x0700 | ('a' + row)));

  // The arguments are lines, attribute, top, left, bottom and right, with both edges included.
  // Rows 1 to 4 held b, c, d, e; after two lines up they hold d, e and two blank rows in attribute
  // 0x1F.
  bios_scroll_up(2, 0x1F, 1, 1, 4, 2);
  EXPECT_EQ(cell(1, 1) & 0xFF, 'd');
  EXPECT_EQ(cell(2, 2) & 0xFF, 'e');
  EXPECT_EQ(cell(3, 1), 0x1F20);
  EXPECT_EQ(cell(4, 2), 0x1F20);
  EXPECT_EQ(cell(1, 0) & 0xFF, 'b') << "outside the rectangle";
  EXPECT_EQ(cell(1, 3) & 0xFF, 'b');
  EXPECT_EQ(cell(5, 1) & 0xFF, 'f');

  // Column 0 was outside the first scroll and still reads a, b, c. One line down gives blank, a,
  // b; the c is lost and row 3 keeps its d.
  bios_scroll_down(1, 0x70, 0, 0, 2, 0);
  EXPECT_EQ(cell(0, 0), 0x7020);
  EXPECT_EQ(cell(1, 0) & 0xFF, 'a');
  EXPECT_EQ(cell(2, 0) & 0xFF, 'b');
  EXPECT_EQ(cell(3, 0) & 0xFF, 'd');
}

TEST_F(BiosVideoTest, ScrollByZeroOrMoreThanTheHeightClears) {
  put(0, 0, 0x0741);
  put(1, 79, 0x0742);
  // Zero lines means clear the whole rectangle, not leave it as it is.
  bios_scroll_up(0, 0x17, 0, 0, 1, 255);  // a right column past the edge is cut to it
  EXPECT_EQ(cell(0, 0), 0x1720);
  EXPECT_EQ(cell(1, 79), 0x1720);
  EXPECT_EQ(cell(2, 0), 0x0720);
  put(5, 5, 0x0741);
  // Nine lines exceed the two rows of the rectangle, so nothing is left to move and all of it is
  // blanked.
  bios_scroll_down(9, 0x30, 5, 5, 6, 6);
  EXPECT_EQ(cell(5, 5), 0x3020);
  bios_scroll_up(1, 0x30, 6, 0, 5, 0);  // bottom above top: nothing
  EXPECT_EQ(cell(6, 0), 0x0720);
}

TEST_F(BiosVideoTest, RomFontsSetTheRowCountAsTheBoardsDo) {
  struct Case {
    MachineAdapter adapter;
    uint8_t font;
    int rows;
  };
  const Case cases[] = {
      {MachineAdapter::VGA, 0x14, 25}, {MachineAdapter::VGA, 0x11, 28}, {MachineAdapter::VGA, 0x12, 50},
      {MachineAdapter::EGA, 0x11, 25}, {MachineAdapter::EGA, 0x12, 43}, {MachineAdapter::EGA, 0x14, 25},
      {MachineAdapter::CGA, 0x12, 25}, {MachineAdapter::MONO, 0x12, 25}, {MachineAdapter::BW, 0x12, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.adapter) << " font " << int(c.font));
    set_machine_adapter(c.adapter);
    put(3, 3, 0x0758);
    bios_load_rom_font(c.font, 0);
    EXPECT_EQ(video_rows(), c.rows);
    if (c.adapter == MachineAdapter::VGA || c.adapter == MachineAdapter::EGA) {
      // The data area holds the last row's index, so 50 rows are stored as 49.
      EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE), c.rows - 1);
    }
    EXPECT_EQ(cell(3, 3), 0x0758) << "loading a font keeps the text";
    bios_set_video_mode(bios_get_video_mode());
    EXPECT_EQ(video_rows(), 25) << "a mode set goes back to 25 rows";
  }
}

TEST_F(BiosVideoTest, AdaptersWithoutEgaBiosLeaveTheAnswersAlone) {
  for (MachineAdapter adapter : {MachineAdapter::CGA, MachineAdapter::MONO, MachineAdapter::BW}) {
    set_machine_adapter(adapter);
    // The answer is simply the argument coming back, which detect_adapter relies on when it tests
    // for less than 2.
    EXPECT_EQ(bios_ega_info(3), 3);
    // 0x55 is a marker: finding it again shows that the call wrote nothing to bl.
    uint8_t al = 0, bl = 0x55;
    bios_display_combination(al, bl);
    EXPECT_EQ(al, 0);
    EXPECT_EQ(bl, 0x55);
  }
  set_machine_adapter(MachineAdapter::EGA);
  uint8_t al = 0, bl = 0x55;
  bios_display_combination(al, bl);
  // An EGA answers the EGA question but not this one, and that difference is what separates it
  // from a VGA.
  EXPECT_NE(al, 0x1A);
}

}  // namespace
