// Console output and program end: teletype text into video memory at the
// BIOS cursor, and the terminate handler before ProgramExit.
#include <gtest/gtest.h>

#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

class ConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
  void TearDown() override { reset_machine(); }
  // Reads the characters of a row back from whichever video segment is active. A cell is two
  // bytes, character then attribute, so row 1, column 0 is at offset 160.
  static std::string row_text(int row, int columns = 80) {
    std::string text;
    for (int column = 0; column < columns; ++column)
      text.push_back(static_cast<char>(peek_byte(video_active_segment(), static_cast<uint16_t>((row * 80 + column) * 2))));
    return text;
  }
};

TEST_F(ConsoleOutputTest, TextGoesToTheCursorWithCarriageReturnAndLineFeed) {
  poke_byte(SEG_VIDEO_COLOUR, 1, 0x1E);
  // The tab fills with blanks up to column 8. The lone carriage return goes back to column 0
  // without a new line, so X replaces the N of Next.
  dos_write_stdout("Hi\tthere\r\nNext\rX");
  EXPECT_EQ(row_text(0, 16), "Hi      there   ");
  EXPECT_EQ(row_text(1, 6), "Xext  ");
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 1), 0x1E) << "teletype keeps the attribute";
  const BiosCursor cursor = bios_read_cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 1);
}

TEST_F(ConsoleOutputTest, LongLinesWrapAndTheLastLineScrolls) {
  bios_set_cursor_position(24, 78);
  // a and b fill columns 78 and 79 of the last row. The wrap then scrolls the screen, which moves
  // them to row 23 and puts c at the start of row 24.
  dos_write_stdout("abcd");
  EXPECT_EQ(row_text(23).substr(78), "ab");
  EXPECT_EQ(row_text(24, 3), "cd ");
  dos_write_stdout("\r\n");
  EXPECT_EQ(row_text(22).substr(78), "ab");
  EXPECT_EQ(row_text(23, 2), "cd");
  EXPECT_EQ(bios_read_cursor().row, 24);
  // The line scrolled in takes the attribute under the cursor.
  poke_byte(SEG_VIDEO_COLOUR, (24 * 80) * 2 + 1, 0x1E);
  // The cursor is at row 24, column 0, whose attribute was just set. The scroll carries that cell
  // up to row 23 and fills the new row 24 with the same attribute, seen here at column 40.
  dos_write_stdout("\n");
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, (24 * 80 + 40) * 2 + 1), 0x1E);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, (23 * 80) * 2 + 1), 0x1E);
}

TEST_F(ConsoleOutputTest, MonochromeOutputGoesToItsSegment) {
  set_machine_adapter(MachineAdapter::MONO);
  dos_write_stdout("M");
  EXPECT_EQ(peek_byte(SEG_VIDEO_MONO, 0), 'M');
  EXPECT_NE(peek_byte(SEG_VIDEO_COLOUR, 0), 'M');
}

int terminate_calls = 0;
void on_terminate(Registers&) { ++terminate_calls; }
// Ends the program from inside the handler. Were the handler called again for this nested call, it
// would recurse without end.
void terminate_again(Registers&) {
  ++terminate_calls;
  dos_terminate(9);
}

TEST_F(ConsoleOutputTest, TerminateRunsTheHandlerThenEndsTheProgram) {
  terminate_calls = 0;
  set_vector(INT_TERMINATE, on_terminate);
  try {
    dos_terminate(3);
    FAIL() << "dos_terminate returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  EXPECT_EQ(terminate_calls, 1);
  // A handler that ends the program itself is not called again.
  set_vector(INT_TERMINATE, terminate_again);
  EXPECT_THROW(dos_terminate(4), ProgramExit);
  // The counter was not cleared in between: one call from the first handler and one from the
  // second.
  EXPECT_EQ(terminate_calls, 2);
}

TEST_F(ConsoleOutputTest, VersionAndTransferAddress) {
  const DosVersion version = dos_get_version();
  EXPECT_GE(version.major * 100 + version.minor, 330);
  EXPECT_NE(dos_get_dta(), nullptr);
  char dta[43];
  dos_set_dta(dta);
  // The same pointer must come back, so the DTA is the caller's own buffer and must outlive its
  // use.
  EXPECT_EQ(dos_get_dta(), dta);
}

}  // namespace
