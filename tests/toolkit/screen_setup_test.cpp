// Adapter detection, screen colours, text lines and the toolkit's cursor.
#include "platform/bios_video.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "screen_test_fixture.h"

namespace {

// Sets the simulated machine to an adapter, lets init_screen() look at it, and compares the
// toolkit's state with what the BIOS reports. init_screen() reads the adapter, the text lines and
// the attribute under the hardware cursor, so a test has to arrange these before the call. Later
// tests change the line count and the cursor through the toolkit and check that its own record and
// the BIOS agree, or differ only while the cursor is hidden.
class ScreenSetupTest : public ToolkitMachineTest {};

struct AdapterCase {
  MachineAdapter machine;
  AdapterType adapter;
  uint8_t colour_screen;
  uint16_t segment;
};

TEST_F(ScreenSetupTest, InitScreenFindsEachAdapterAndDerivesColours) {
  const AdapterCase cases[] = {
      {MachineAdapter::MONO, ADAPTER_MONO, 0, SEG_VIDEO_MONO},
      {MachineAdapter::BW, ADAPTER_BW, 0, SEG_VIDEO_COLOUR},
      {MachineAdapter::CGA, ADAPTER_CGA, 1, SEG_VIDEO_COLOUR},
      {MachineAdapter::EGA, ADAPTER_EGA, 1, SEG_VIDEO_COLOUR},
      {MachineAdapter::VGA, ADAPTER_VGA, 1, SEG_VIDEO_COLOUR},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    // Starts every adapter from a fresh machine, so that nothing found for one carries over to the
    // next.
    start(headless::Script{});
    set_machine_adapter(c.machine);
    // The attribute under the hardware cursor: blinking, white on cyan.
    BiosCursor cursor = bios_read_cursor();
    uint16_t segment = c.machine == MachineAdapter::MONO ? SEG_VIDEO_MONO : SEG_VIDEO_COLOUR;
    // A cell takes two bytes with the attribute second, hence the + 1. For row 2, column 5 the
    // offset would be (160 + 5) * 2 + 1 = 331.
    poke_byte(segment, static_cast<uint16_t>((cursor.row * 80 + cursor.column) * 2 + 1), 0xB7);
    // Values that init_screen() would not derive here, so any write to set D would show.
    tk.colour_sets[COLOUR_SET_D] = ColourSet{1, 2, 3, 4};

    init_screen();

    EXPECT_EQ(tk.adapter, c.adapter);
    EXPECT_EQ(tk.colour_screen, c.colour_screen);
    EXPECT_EQ(tk.screen_segment, c.segment);
    EXPECT_EQ(tk.last_row, 24);
    EXPECT_EQ(tk.last_col, 79);
    // Both of these ignore the B7h planted under the cursor and use fixed attributes.
    if (c.adapter == ADAPTER_MONO || c.adapter == ADAPTER_BW) {
      EXPECT_EQ(tk.attr_normal, 0x07);
      EXPECT_EQ(tk.attr_border, 0x07);
      EXPECT_EQ(tk.attr_reverse, 0x70);
      EXPECT_EQ(tk.attr_bright, 0x0F);
    } else {
      // B7h without its top bit is 37h. Setting bit 3 gives 3Fh, and swapping the two halves of
      // 37h gives 73h.
      EXPECT_EQ(tk.attr_normal, 0x37);   // blink bit cleared
      EXPECT_EQ(tk.attr_border, 0x37);
      EXPECT_EQ(tk.attr_bright, 0x3F);   // intensity added
      EXPECT_EQ(tk.attr_reverse, 0x73);  // halves swapped, AND 77h
    }
    // The screen Window and colour sets A, B and C follow; D is left alone.
    EXPECT_EQ(tk.screen_window.state, WS_SHOWN);
    EXPECT_EQ(tk.screen_window.bottom, 24);
    EXPECT_EQ(tk.screen_window.right, 79);
    EXPECT_EQ(tk.screen_window.normal, tk.attr_normal);
    EXPECT_EQ(tk.screen_window.border, tk.attr_normal);
    EXPECT_EQ(tk.screen_window.reverse, tk.attr_reverse);
    EXPECT_EQ(tk.screen_window.bright, tk.attr_bright);
    EXPECT_EQ(tk.window_id_bitmap[0] & 0x80, 0x80);
    for (int set : {COLOUR_SET_A, COLOUR_SET_B, COLOUR_SET_C}) {
      EXPECT_EQ(tk.colour_sets[set].normal, tk.attr_normal);
      EXPECT_EQ(tk.colour_sets[set].border, tk.attr_normal);
      EXPECT_EQ(tk.colour_sets[set].reverse, tk.attr_reverse);
      EXPECT_EQ(tk.colour_sets[set].bright, tk.attr_bright);
    }
    EXPECT_EQ(tk.colour_sets[COLOUR_SET_D].normal, 1);
    EXPECT_EQ(tk.colour_sets[COLOUR_SET_D].border, 4);
    EXPECT_GE(tk.running_dos_version, 330);
    EXPECT_EQ(tk.cursor_visible, 1);
    // The toolkit takes over the position where the hardware cursor already stood.
    EXPECT_EQ(tk.cursor_row, cursor.row);
    EXPECT_EQ(tk.cursor_col, cursor.column);
  }
}

TEST_F(ScreenSetupTest, ReverseColourDropsIntensityAndBlink) {
  BiosCursor cursor = bios_read_cursor();
  // 9Eh loses its blink bit and becomes 1Eh. Its intensity bit is already set, so bright is the
  // same 1Eh. Swapped it is E1h, and AND 77h leaves 61h.
  poke_byte(SEG_VIDEO_COLOUR, static_cast<uint16_t>((cursor.row * 80 + cursor.column) * 2 + 1), 0x9E);
  init_screen();
  EXPECT_EQ(tk.attr_normal, 0x1E);
  EXPECT_EQ(tk.attr_bright, 0x1E);
  EXPECT_EQ(tk.attr_reverse, 0x61);
}

TEST_F(ScreenSetupTest, EgaWithRowByte60IsBlackAndWhite) {
  set_machine_adapter(MachineAdapter::EGA);
  // The row byte decides here: an EGA with this value is treated as black and white, and the last
  // row is then 24, not 60.
  poke_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE, 60);
  init_screen();
  EXPECT_EQ(tk.adapter, ADAPTER_BW);
  EXPECT_EQ(tk.colour_screen, 0);
  EXPECT_EQ(tk.last_row, 24);
  EXPECT_EQ(tk.attr_normal, 0x07);
}

TEST_F(ScreenSetupTest, InitScreenTakesTheGeometryAndKeepsWindowTopLeft) {
  set_machine_adapter(MachineAdapter::VGA);
  init_screen();
  ASSERT_EQ(set_screen_lines(50), 50);
  tk.win_top = 3;
  tk.win_left = 4;
  // The second call must pick up the 50 lines set in between. It sets the window's bottom, right,
  // height and width but not its top and left.
  init_screen();
  EXPECT_EQ(tk.last_row, 49);
  EXPECT_EQ(tk.screen_window.bottom, 49);
  EXPECT_EQ(tk.win_bottom, 49);
  EXPECT_EQ(tk.win_right, 79);
  // The height is that of the whole screen: with win_top at 3 it is still 50, not 49 - 3 + 1 = 47.
  EXPECT_EQ(tk.win_height, 50);
  EXPECT_EQ(tk.win_width, 80);
  EXPECT_EQ(tk.win_top, 3);
  EXPECT_EQ(tk.win_left, 4);
}

TEST_F(ScreenSetupTest, InitScreenKeepsTheWindowListOfTheScreenWindow) {
  Window other{};
  other.id = 5;
  // Stands for a window opened earlier: setting the screen up again must not cut the list that
  // hangs on the screen window.
  tk.screen_window.next = &other;
  tk.screen_window.next_shown = &other;
  init_screen();
  EXPECT_EQ(tk.screen_window.next, &other);
  EXPECT_EQ(tk.screen_window.next_shown, &other);
  // Unhooks the local Window before it goes out of scope, since tk would otherwise keep pointers
  // to it.
  tk.screen_window.next = nullptr;
  tk.screen_window.next_shown = nullptr;
}

TEST_F(ScreenSetupTest, InitScreenCountsMouseButtonsOnlyWithADriver) {
  mouse_driver_set_installed(false);
  init_screen();
  EXPECT_EQ(tk.pointer_button_count, 0);
  mouse_driver_set_installed(true);
  init_screen();
  EXPECT_GT(tk.pointer_button_count, 0);
}

// A request of 0 toggles: from 25 lines to the most the adapter has, 50 on VGA and 43 on EGA, and
// from any larger count back to 25. On CGA it stays at 25.
struct LinesCase {
  MachineAdapter machine;
  int16_t first;    // a request made first (0: none)
  int16_t request;
  int16_t result;
};

// A count the adapter cannot show leaves the present one in force and returns it: VGA asked for 43
// answers 25 at the start, but 50 when 50 was set before.
TEST_F(ScreenSetupTest, SetScreenLinesSwitchesOnlyWhatTheAdapterCan) {
  const LinesCase cases[] = {
      {MachineAdapter::VGA, 0, 25, 25},  {MachineAdapter::VGA, 0, 28, 28},
      {MachineAdapter::VGA, 0, 50, 50},  {MachineAdapter::VGA, 0, 43, 25},
      {MachineAdapter::VGA, 50, 43, 50}, {MachineAdapter::VGA, 0, 0, 50},
      {MachineAdapter::VGA, 50, 0, 25},  {MachineAdapter::VGA, 28, 0, 25},
      {MachineAdapter::VGA, 50, 25, 25}, {MachineAdapter::VGA, 0, 30, 25},
      {MachineAdapter::EGA, 0, 25, 25},  {MachineAdapter::EGA, 0, 43, 43},
      {MachineAdapter::EGA, 0, 50, 25},  {MachineAdapter::EGA, 0, 28, 25},
      {MachineAdapter::EGA, 43, 50, 43}, {MachineAdapter::EGA, 0, 0, 43},
      {MachineAdapter::EGA, 43, 0, 25},  {MachineAdapter::EGA, 43, 25, 25},
      {MachineAdapter::CGA, 0, 43, 25},  {MachineAdapter::CGA, 0, 0, 25},
      {MachineAdapter::MONO, 0, 50, 25}, {MachineAdapter::BW, 0, 43, 25},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << static_cast<int>(c.machine) << " first " << c.first
                                    << " request " << c.request);
    start(headless::Script{});
    set_machine_adapter(c.machine);
    init_screen();
    if (c.first != 0) {
      // Brings the screen to the starting count; if that failed, the result of the real request
      // would mean nothing.
      ASSERT_EQ(set_screen_lines(c.first), c.first);
    }
    EXPECT_EQ(set_screen_lines(c.request), c.result);
    EXPECT_EQ(tk.last_row, c.result - 1);
    // Without an EGA BIOS the row byte is not kept at all.
    if (c.machine == MachineAdapter::EGA || c.machine == MachineAdapter::VGA) {
      EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE) + 1, c.result);
    }
    EXPECT_EQ(tk.last_col, 79);
  }
}

TEST_F(ScreenSetupTest, EgaLineSwitchSetsCursorEmulationAndShape) {
  set_machine_adapter(MachineAdapter::EGA);
  init_screen();
  ASSERT_EQ(set_screen_lines(43), 43);
  // Bit 0 of the video control byte is set for 43 lines and cleared again for 25, along with the
  // change of cursor shape.
  EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL) & 0x01, 0x01);
  BiosCursor cursor = bios_read_cursor();
  EXPECT_EQ(cursor.first_line, 6);
  EXPECT_EQ(cursor.last_line, 0);

  ASSERT_EQ(set_screen_lines(25), 25);
  EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL) & 0x01, 0x00);
  cursor = bios_read_cursor();
  EXPECT_EQ(cursor.first_line, 6);
  EXPECT_EQ(cursor.last_line, 7);
}

TEST_F(ScreenSetupTest, HardwareCursorFollowsOnlyWhileVisible) {
  init_screen();
  hide_cursor();
  BiosCursor parked = bios_read_cursor();
  // Hiding parks the hardware cursor one row below the last, in column 0, where it cannot be seen.
  EXPECT_EQ(parked.row, tk.last_row + 1);
  EXPECT_EQ(parked.column, 0);

  set_cursor(5, 7);
  EXPECT_EQ(tk.cursor_row, 5);
  EXPECT_EQ(tk.cursor_col, 7);
  // The toolkit's position and offset move even while hidden: (400 + 7) * 2 = 814.
  EXPECT_EQ(tk.cursor_offset, (5 * 80 + 7) * 2);
  EXPECT_EQ(bios_read_cursor().row, tk.last_row + 1);  // still parked

  // Returns the previous visibility, here 0, and brings the hardware cursor to the position set
  // while it was hidden.
  EXPECT_EQ(show_cursor(), 0);
  EXPECT_EQ(bios_read_cursor().row, 5);
  EXPECT_EQ(bios_read_cursor().column, 7);
  set_cursor(6, 8);
  EXPECT_EQ(bios_read_cursor().row, 6);
  EXPECT_EQ(set_cursor_visible(0), 1);
  EXPECT_EQ(tk.cursor_visible, 0);

  tk.win_top = 10;
  tk.win_left = 20;
  // The window's corner is added: 10 + 1 = 11 and 20 + 2 = 22. The cursor is hidden at this point,
  // so only the toolkit's record is checked.
  set_cursor_in_window(1, 2);
  EXPECT_EQ(tk.cursor_row, 11);
  EXPECT_EQ(tk.cursor_col, 22);
}

TEST_F(ScreenSetupTest, SaveAndRestoreCursor) {
  init_screen();
  set_cursor_shape(3, 7);
  set_cursor(4, 9);
  CursorState saved;
  save_cursor(&saved);
  EXPECT_EQ(saved.row, 4);
  EXPECT_EQ(saved.column, 9);
  EXPECT_EQ(saved.first_line, 3);
  EXPECT_EQ(saved.last_line, 7);
  EXPECT_EQ(saved.visible, 1);

  // Shape, position and visibility are all changed, so that each has to be brought back by
  // restore_cursor() and none is right by chance.
  set_cursor_shape(1, 2);
  set_cursor(20, 30);
  hide_cursor();
  restore_cursor(&saved);
  // Read from the BIOS and not from tk, to show that the restore reached the hardware cursor as
  // well.
  BiosCursor cursor = bios_read_cursor();
  EXPECT_EQ(cursor.row, 4);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_EQ(cursor.first_line, 3);
  EXPECT_EQ(cursor.last_line, 7);
  EXPECT_EQ(tk.cursor_visible, 1);
}

}  // namespace
