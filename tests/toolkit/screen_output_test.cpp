// Cells, strings, rectangles, boxes and saved rectangles in video memory.
#include <array>
#include <cstring>
#include <vector>

#include "platform/bios_video.h"
#include "platform/pc_memory.h"
#include "platform/ports.h"
#include "screen_test_fixture.h"

namespace {

// Writes through the toolkit's output routines and reads the cells back from video memory,
// together with the toolkit's own record of the cursor. Every test starts from a screen filled
// with dots in attribute 07h, so a cell written by mistake stands out and an untouched one reads
// 072Eh. The window tests call frame_window() first, which only sets the current window's fields
// and draws nothing. Coordinates passed to the window forms are then relative to the corner (5,
// 10).
class ScreenOutputTest : public ToolkitMachineTest {
 protected:
  void SetUp() override {
    ToolkitMachineTest::SetUp();
    init_screen();
    // This has to follow init_screen(), which sets the last row and column used here.
    fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, '.');
  }

  // A framed window at rows 5..10, columns 10..30.
  static void frame_window() {
    tk.win_top = 5;
    tk.win_bottom = 10;
    tk.win_left = 10;
    tk.win_right = 30;
    // Both borders are counted: 10 - 5 + 1 = 6 rows and, below, 30 - 10 + 1 = 21 columns.
    tk.win_height = 6;
    tk.win_width = 21;
    tk.win_flags = WF_FRAMED;
  }
};

// Where the text fits, on_screen ends with the dot that was there before: the terminating NUL is
// counted but not drawn.
struct StringCase {
  int16_t column;
  const char* text;
  int16_t count;          // put_string's result
  const char* on_screen;  // cells from the column on, as written
};

TEST_F(ScreenOutputTest, PutStringCountsAndClipsAtTheRightEdge) {
  const StringCase cases[] = {
      {10, "abc", 4, "abc."},  // fits: the NUL is counted
      {10, "", 1, "."},        // only the NUL
      {77, "abc", 3, "abc"},   // exactly the room left: the NUL is not reached
      {78, "abcd", 2, "ab"},   // cut at column 79
      {79, "xy", 1, "x"},
      {80, "abc", 0, ""},      // beyond the edge: nothing at all
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.column);
    fill_rect(3, 0, 4, 79, 0x07, '.');
    // The hardware cursor follows the toolkit's cursor only while it is visible, and its position
    // is read below.
    show_cursor();
    int16_t n = put_string(3, c.column, 0x1F, c.text);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(row_text(3, c.column, static_cast<int>(std::strlen(c.on_screen))), c.on_screen);
    // The number of characters really drawn. For "abc" in column 10 the result 4 exceeds the
    // length 3, so the trailing dot is taken off: 4 - 1 = 3. For "abcd" in column 78 the result is
    // 2 and nothing is taken off.
    const int written = static_cast<int>(std::strlen(c.on_screen)) - (n > static_cast<int>(std::strlen(c.text)) ? 1 : 0);
    for (int i = 0; i < written; ++i) EXPECT_EQ(attr_at(3, c.column + i), 0x1F);
    EXPECT_EQ(row_text(4, 0, 5), ".....");  // nothing spills onto the next row
    EXPECT_EQ(tk.cursor_row, 3);
    if (n > 0) {
      // For "abc" in column 10 this is 10 + 4 - 1 = 13, the cell after the text. For "abc" in
      // column 77 it is 79, the last cell written, since no NUL was counted.
      EXPECT_EQ(tk.cursor_col, c.column + n - 1);
      // The byte offset always points past the last character drawn, at two bytes a cell: (240 +
      // 10 + 3) * 2 = 506. For a text cut off at the edge it is 640, the start of row 4, while the
      // column stays at 79.
      EXPECT_EQ(tk.cursor_offset, (3 * 80 + c.column + written) * 2);
      BiosCursor hw = bios_read_cursor();
      EXPECT_EQ(hw.row, 3);
      // The hardware column is one further than the toolkit's: 14 against 13 for "abc" in column
      // 10.
      EXPECT_EQ(hw.column, c.column + n);
    }
  }
}

TEST_F(ScreenOutputTest, PutStringAtTheCursorContinuesAfterTheText) {
  put_string(6, 10, 0x07, "ab");
  // A row of -1 means the cursor position, and the column argument is then ignored. The first call
  // left the cursor in column 12, so "cd" joins on to "ab".
  put_string(-1, 0, 0x07, "cd");
  EXPECT_EQ(row_text(6, 10, 5), "abcd.");
}

TEST_F(ScreenOutputTest, PutStringInFramedWindowStopsBeforeTheBorder) {
  frame_window();
  draw_box(5, 10, 10, 30, BOX_SINGLE);
  // Interior columns 11..29: 19 cells from window column 1.
  int16_t n = put_string_in_window(1, 1, 0x70, "abcdefghijklmnopqrstuvwxyz");
  // All 19 cells are used up before the text ends, so no NUL is counted.
  EXPECT_EQ(n, 19);
  EXPECT_EQ(row_text(6, 11, 19), "abcdefghijklmnopqrs");
  EXPECT_EQ(char_at(6, 30), 179);  // the border is untouched
  EXPECT_EQ(attr_at(6, 30), tk.attr_border);

  // Five letters and the NUL make 6. The dot behind them shows that the NUL leaves its cell alone.
  EXPECT_EQ(put_string_in_window(2, 1, 0x70, "short"), 6);
  EXPECT_EQ(row_text(7, 11, 6), "short.");
  EXPECT_EQ(put_string_in_window(3, 20, 0x70, "x"), 0);  // column 30 is the border
  EXPECT_EQ(char_at(8, 30), 179);

  // Without a frame the last column of the window is usable.
  tk.win_flags = 0;
  // Window column 19 is screen column 29, so columns 29 and 30 are left and two letters fit.
  EXPECT_EQ(put_string_in_window(4, 19, 0x70, "abc"), 2);
  EXPECT_EQ(row_text(9, 29, 3), "ab.");
}

TEST_F(ScreenOutputTest, SingleCellsAtTheCursorLeaveItInPlace) {
  put_char_attr(3, 4, 0x1E, 'A');
  // The 60 is ignored because the row is negative. The cell value holds the attribute in its high
  // byte and the character in its low byte, so 2F42h is 'B' in 2Fh.
  put_char_attr(-1, 60, 0x2F, 'B');
  EXPECT_EQ(cell(3, 4), 0x2F42);
  EXPECT_EQ(tk.cursor_row, 3);
  EXPECT_EQ(tk.cursor_col, 4);

  // put_attr changes only the high byte and put_char only the low one, so 2F42h becomes 4E42h and
  // then 4E43h.
  put_attr(-1, 0, 0x4E);
  EXPECT_EQ(cell(3, 4), 0x4E42);
  put_char(-1, 0, 'C');
  EXPECT_EQ(cell(3, 4), 0x4E43);
  EXPECT_EQ(read_screen_attr(-1, 0), 0x4E);
  EXPECT_EQ(read_screen_char(3, 4), 'C');

  // Window forms add the window's corner; a negative row is the cursor
  // there too, never the row above the window.
  frame_window();
  put_char_attr_in_window(1, 2, 0x17, 'W');
  EXPECT_EQ(cell(6, 12), 0x1757);
  EXPECT_EQ(tk.cursor_row, 6);
  EXPECT_EQ(tk.cursor_col, 12);
  // Adding the corner to -1 and 5 would hit (4, 15), which is checked below to be untouched. The
  // cell at the cursor, (6, 12), changes instead and keeps its attribute 17h.
  put_char_in_window(-1, 5, 'X');
  EXPECT_EQ(cell(6, 12), 0x1758);
  EXPECT_EQ(char_at(4, 15), '.');
  put_attr_in_window(0, 0, 0x50);
  EXPECT_EQ(attr_at(5, 10), 0x50);
}

TEST_F(ScreenOutputTest, RectanglesFillPaintAndIgnoreEmptyOnes) {
  // Both corners belong to the rectangle: 3 rows by 4 columns are filled, and the neighbours at
  // (2, 7) and (5, 3) keep their dots.
  fill_rect(2, 3, 4, 6, 0x1F, 'x');
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) EXPECT_EQ(cell(r, c), 0x1F78);
  EXPECT_EQ(cell(2, 7), 0x072E);
  EXPECT_EQ(cell(5, 3), 0x072E);

  paint_rect(2, 3, 2, 4, 0x40);
  EXPECT_EQ(cell(2, 3), 0x4078);
  fill_rect_chars(3, 3, 3, 3, 'y');
  EXPECT_EQ(cell(3, 3), 0x1F79);

  frame_window();
  fill_rect_in_window(1, 1, 1, 2, 0x30, 'w');
  EXPECT_EQ(cell(6, 11), 0x3077);
  EXPECT_EQ(cell(6, 12), 0x3077);
  paint_rect_in_window(1, 1, 1, 1, 0x31);
  fill_rect_chars_in_window(1, 2, 1, 2, 'v');
  EXPECT_EQ(cell(6, 11), 0x3177);
  EXPECT_EQ(cell(6, 12), 0x3076);

  // A copy of the whole video segment: none of the calls up to the comparison may change a single
  // byte of it.
  std::vector<uint8_t> before(segment_base(SEG_VIDEO_COLOUR), segment_base(SEG_VIDEO_COLOUR) + SEGMENT_SIZE);
  fill_rect(5, 5, 4, 9, 0x70, 'z');   // bottom above top
  fill_rect(5, 9, 6, 8, 0x70, 'z');   // right left of left
  paint_rect(5, 9, 6, 8, 0x70);
  // The null buffer is acceptable only because an empty rectangle copies no cell.
  save_rect(5, 9, 6, 8, nullptr);
  draw_box(5, 5, 5, 9, BOX_DOUBLE);  // one row: no box
  draw_box(5, 5, 9, 5, BOX_DOUBLE);  // one column: no box
  clear_span(3, 10, 9);
  EXPECT_EQ(std::memcmp(before.data(), segment_base(SEG_VIDEO_COLOUR), SEGMENT_SIZE), 0);
}

struct BoxCase {
  BoxStyle style;
  // The order is that of the checks below, not the order of tk.box_chars.
  std::array<uint8_t, 8> chars;  // TL TR BL BR left right top bottom
};

TEST_F(ScreenOutputTest, DrawBoxDrawsEveryStyleInTheBorderColour) {
  // A negative style is itself the character: -177 draws all corners and edges with 177.
  const BoxCase cases[] = {
      {BOX_SINGLE, {218, 191, 192, 217, 179, 179, 196, 196}},
      {BOX_DOUBLE, {201, 187, 200, 188, 186, 186, 205, 205}},
      {BOX_DOUBLE_SIDES, {214, 183, 211, 189, 186, 186, 196, 196}},
      {BOX_DOUBLE_TOP, {213, 184, 212, 190, 179, 179, 205, 205}},
      {BOX_RAISED, {218, 183, 212, 188, 179, 186, 196, 205}},
      {BOX_PRESSED, {201, 184, 211, 217, 186, 179, 205, 196}},
      {9, {201, 184, 211, 217, 186, 179, 205, 196}},  // above 6: pressed
      {-177, {177, 177, 177, 177, 177, 177, 177, 177}},
  };
  tk.attr_border = 0x1B;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.style);
    // Clears the box of the previous case, so that the inside and the cells next to the box can be
    // checked for dots.
    fill_rect(0, 0, 12, 40, 0x07, '.');
    draw_box(2, 3, 6, 10, c.style);
    const auto& k = c.chars;
    EXPECT_EQ(char_at(2, 3), k[0]);
    EXPECT_EQ(char_at(2, 10), k[1]);
    EXPECT_EQ(char_at(6, 3), k[2]);
    EXPECT_EQ(char_at(6, 10), k[3]);
    for (int r = 3; r <= 5; ++r) {
      EXPECT_EQ(char_at(r, 3), k[4]);
      EXPECT_EQ(char_at(r, 10), k[5]);
      EXPECT_EQ(row_text(r, 4, 6), "......");  // the inside is not touched
      EXPECT_EQ(attr_at(r, 4), 0x07);
    }
    for (int col = 4; col <= 9; ++col) {
      EXPECT_EQ(char_at(2, col), k[6]);
      EXPECT_EQ(char_at(6, col), k[7]);
    }
    for (int r = 2; r <= 6; ++r) {
      EXPECT_EQ(attr_at(r, 3), 0x1B);
      EXPECT_EQ(attr_at(r, 10), 0x1B);
    }
    EXPECT_EQ(char_at(2, 11), '.');
    EXPECT_EQ(char_at(7, 3), '.');
    // In tk.box_chars slot 0 is the top left corner, 5 and 6 the left and right edges, 8 and 9 the
    // top and bottom ones.
    EXPECT_EQ(tk.box_chars[0], k[0]);
    EXPECT_EQ(tk.box_chars[5], k[4]);
    EXPECT_EQ(tk.box_chars[6], k[5]);
    EXPECT_EQ(tk.box_chars[8], k[6]);
    EXPECT_EQ(tk.box_chars[9], k[7]);
  }
}

TEST_F(ScreenOutputTest, BoxCharsKeepSideAndLineForButtons) {
  // The order of the three boxes matters: this one stores 186 and 205 in slots 4 and 7, the raised
  // one must leave them there, and style 0 then reads them.
  draw_box(0, 0, 3, 3, BOX_DOUBLE);
  draw_box(0, 0, 3, 3, BOX_RAISED);
  // The raised style sets the edges directly: side and line stay double.
  EXPECT_EQ(tk.box_chars[4], 186);
  EXPECT_EQ(tk.box_chars[7], 205);
  EXPECT_EQ(tk.box_chars[5], 179);
  EXPECT_EQ(tk.box_chars[6], 186);
  // Style 0 copies the kept side and line into the four edges.
  draw_box(0, 0, 3, 3, 0);
  EXPECT_EQ(tk.box_chars[5], 186);
  EXPECT_EQ(tk.box_chars[6], 186);
  EXPECT_EQ(tk.box_chars[8], 205);
  EXPECT_EQ(tk.box_chars[9], 205);
}

TEST_F(ScreenOutputTest, WindowBoxesUseTheWholeWindowRectangle) {
  frame_window();
  draw_window_box_double();
  EXPECT_EQ(char_at(5, 10), 201);
  EXPECT_EQ(char_at(10, 30), 188);
  draw_window_box_single();
  EXPECT_EQ(char_at(5, 30), 191);
  EXPECT_EQ(char_at(10, 10), 192);
}

TEST_F(ScreenOutputTest, SaveAndRestoreRectangleByteForByte) {
  // Neighbouring cells get different contents, so a shifted row or column would show. Cell (4, 70)
  // gets attribute 4 * 7 + 70 = 98 and character 4 + 210 = 214, that is 62D6h.
  for (int r = 0; r <= 24; ++r)
    for (int c = 0; c <= 79; ++c) put_char_attr(r, c, static_cast<uint8_t>(r * 7 + c), static_cast<uint8_t>(r + c * 3));
  std::vector<uint8_t> original(segment_base(SEG_VIDEO_COLOUR), segment_base(SEG_VIDEO_COLOUR) + SEGMENT_SIZE);

  // Twelve words for 3 rows by 4 columns, and one more as a guard against writing past the end.
  std::array<uint16_t, 3 * 4 + 1> saved{};
  saved.back() = 0xBEEF;
  save_rect(4, 70, 6, 73, saved.data());
  // The cells are stored row by row without gaps: index 1 * 4 + 2 = 6 is cell (5, 72).
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(saved[r * 4 + c], cell(4 + r, 70 + c)) << r << "," << c;
  EXPECT_EQ(saved.back(), 0xBEEF);  // rows x columns words, nothing more

  // Wipes the rectangle, so that only a working restore can make the screen equal to the original
  // again.
  fill_rect(4, 70, 6, 73, 0x00, ' ');
  restore_rect(4, 70, 6, 73, saved.data());
  EXPECT_EQ(std::memcmp(original.data(), segment_base(SEG_VIDEO_COLOUR), SEGMENT_SIZE), 0);
}

TEST_F(ScreenOutputTest, StrayCoordinatesStayInsideTheVideoSegment) {
  hide_cursor();  // the BIOS cursor bytes stay where they are
  // The mono and BIOS data segments are copied beforehand. Coordinates far off the screen may
  // alter cells in the colour segment, but not a byte in these two.
  std::vector<uint8_t> mono(segment_base(SEG_VIDEO_MONO), segment_base(SEG_VIDEO_MONO) + SEGMENT_SIZE);
  std::vector<uint8_t> bios(segment_base(SEG_BIOS_DATA), segment_base(SEG_BIOS_DATA) + SEGMENT_SIZE);
  put_char_attr(255, 255, 0x4F, '!');
  put_char_attr(4000, -3000, 0x4F, '!');
  put_string(200, 70, 0x4F, "far below the screen");
  fill_rect(-3, -3, 300, 300, 0x4F, '#');
  paint_rect(250, 250, 600, 400, 0x4F);
  draw_box(-10, -10, 400, 400, BOX_DOUBLE);
  std::array<uint16_t, 4> cells{};
  save_rect(1000, 1000, 1001, 1001, cells.data());
  restore_rect(-1000, -1000, -999, -999, cells.data());
  EXPECT_EQ(std::memcmp(mono.data(), segment_base(SEG_VIDEO_MONO), SEGMENT_SIZE), 0);
  EXPECT_EQ(std::memcmp(bios.data(), segment_base(SEG_BIOS_DATA), SEGMENT_SIZE), 0);
}

TEST_F(ScreenOutputTest, ClearAndScrollThroughTheBiosInTheNormalColour) {
  tk.attr_normal = 0x1E;
  put_string(2, 0, 0x07, "line two");
  put_string(3, 0, 0x07, "line three");
  // The rectangle is rows 2 to 4, columns 0 to 9. Row 3 moves up to row 2, and the row opened at
  // the bottom is blank in the normal colour 1Eh, not in the 07h of the text.
  scroll_rect_up(2, 0, 4, 9);
  EXPECT_EQ(row_text(2, 0, 10), "line three");
  EXPECT_EQ(row_text(4, 0, 10), "          ");
  EXPECT_EQ(attr_at(4, 0), 0x1E);
  scroll_rect_down(2, 0, 4, 9);
  EXPECT_EQ(row_text(2, 0, 10), "          ");
  EXPECT_EQ(row_text(3, 0, 10), "line three");

  frame_window();
  clear_window();
  EXPECT_EQ(cell(6, 11), 0x1E20);
  EXPECT_EQ(cell(9, 29), 0x1E20);
  EXPECT_EQ(char_at(5, 10), '.');   // the border row and column stay
  EXPECT_EQ(char_at(6, 30), '.');
  // The colour applies to this call alone; tk.attr_normal must stay 1Eh for the clears that
  // follow.
  clear_window_in_colour(0x4F);
  EXPECT_EQ(cell(7, 12), 0x4F20);
  EXPECT_EQ(tk.attr_normal, 0x1E);

  fill_rect(5, 10, 10, 30, 0x07, '.');
  // Starts at screen column 10 + 15 = 25 on row 5 + 2 = 7 and ends in column 29, before the
  // border. The dots read in columns 24 and 30 are the cells on either side.
  clear_to_line_end(2, 15);   // window columns 15..19 inside the frame
  EXPECT_EQ(row_text(7, 24, 7), ".     .");
  clear_window_line(3);
  EXPECT_EQ(row_text(8, 10, 21), ".                   .");
  // The last two arguments are the first and last window columns: 2 to 3 are screen columns 12 and
  // 13.
  clear_window_span(4, 2, 3);
  EXPECT_EQ(row_text(9, 11, 4), ".  .");
  clear_span(0, 0, 1);
  EXPECT_EQ(cell(0, 1), 0x1E20);
  clear_rect(3, 3, 2, 2);  // empty: nothing
}

TEST_F(ScreenOutputTest, CgaSnowGuardBlanksTheDisplayAroundEachAccess) {
  set_machine_adapter(MachineAdapter::CGA);
  // The fixture has already set the screen up for another adapter, so it has to be done again
  // after the change.
  init_screen();
  tk.snow_guard = 1;
  uint32_t blanks = cga_blank_count();
  put_string(1, 1, 0x07, "snow");
  fill_rect(2, 0, 5, 79, 0x07, ' ');
  EXPECT_EQ(cga_blank_count(), blanks + 2);  // once per routine, not per cell
  EXPECT_TRUE(cga_display_enabled());
  tk.snow_guard = 0;
  put_string(1, 1, 0x07, "snow");
  EXPECT_EQ(cga_blank_count(), blanks + 2);

  set_machine_adapter(MachineAdapter::MONO);
  init_screen();
  tk.snow_guard = 1;
  // The count is read anew because only its growth matters: with the mono adapter the guard
  // setting has no effect.
  blanks = cga_blank_count();
  put_string(1, 1, 0x07, "mono");
  EXPECT_EQ(cga_blank_count(), blanks);
}

}  // namespace
