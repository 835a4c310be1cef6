// Font matching, the default font, font slots and the push stack, and the
// optional font features (width table, character mapping, download).
#include <gtest/gtest.h>

#include <string>

#include "tests/printing/print_layout_fixture.h"

namespace {

// Builds a font that needs no optional feature: symbol set 2, metrics present, flags left at their
// default. The pitch argument is the code compared in matching, while metrics_pitch is the real
// advance in scaled points; 0 there means DEFAULT_PITCH.
FontDefinition make_font(uint16_t id, uint16_t typeface, int16_t pitch, uint16_t size, uint16_t style = 0,
                         uint16_t quality = 0, ScaledPoint metrics_pitch = 0) {
  FontDefinition f;
  f.entry.font_id = id;
  f.entry.typeface = typeface;
  f.entry.pitch_code = pitch;
  f.entry.point_size = size;
  f.entry.symbol_set = 2;
  f.entry.style = style;
  f.entry.quality = quality;
  f.has_metrics = true;
  f.metrics.pitch = metrics_pitch ? metrics_pitch : DEFAULT_PITCH;
  return f;
}

}  // namespace

// Each test starts with a page open and a font loaded while the font list is still empty, then
// fills printer_fonts itself. Tests of an optional feature call reset_fonts first and install the
// feature after it.
class PrintLayoutFonts : public PrintLayoutFixture {
 protected:
  void SetUp() override {
    PrintLayoutFixture::SetUp();
    open_page();
  }
  void TearDown() override {
    // Ends the job before the base class resets the page, fonts and devices under it. Tests that
    // print have already ended their job, so this call must also work a second time.
    end_print_job();
    PrintLayoutFixture::TearDown();
  }
};

// match_font returns 0 when every criterion agrees and 7 when it had to settle for less. The
// second request differs in style and quality, yet still gets font 11, as no other font exists.
TEST_F(PrintLayoutFonts, SchedulerRequestsShareTheOnlyTypefacesFont) {
  printer_fonts = {make_font(11, 0, 0, 10, 0, 8000)};
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 8000), 0);
  EXPECT_EQ(fonts.font.entry.font_id, 11);
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 3, 0), 7);
  EXPECT_EQ(fonts.font.entry.font_id, 11);
}

// The criteria are tried from typeface through pitch and size to style, and a later one counts
// only where the earlier ones leave fonts level.
TEST_F(PrintLayoutFonts, MatchRanksTheCriteriaInOrderAndKeepsTheEarlierOnTies) {
  struct Case {
    const char* what;
    uint16_t typeface, set;
    int16_t pitch;
    uint16_t size, weight, style, quality;
    uint16_t expected_id;
    int16_t expected_result;
  } cases[] = {
      {"exact match stops the walk", 0, 2, 0, 12, 0, 0, 0, 2, 0},
      {"size beats style", 0, 2, 0, 10, 0, 0, 0, 3, 7},
      {"pitch beats size", 0, 2, 2, 10, 0, 0, 0, 1, 7},
      {"typeface beats everything", 1, 2, 0, 12, 0, 0, 0, 4, 7},
      {"ties keep the earlier font", 0, 2, 0, 11, 0, 0, 0, 2, 7},
  };
  // Fonts 2 and 5 are alike except for their ids, which makes the tie. For size 11, fonts 2, 3 and
  // 5 are all one point off; font 3 drops out on style and font 2 wins by coming first. Font 4 is
  // wrong in pitch and size, so only its typeface can get it chosen.
  printer_fonts = {make_font(1, 0, 2, 12), make_font(2, 0, 0, 12), make_font(3, 0, 0, 10, 1),
                   make_font(4, 1, 5, 20), make_font(5, 0, 0, 12)};
  for (const Case& c : cases) {
    EXPECT_EQ(match_font(c.typeface, c.set, c.pitch, c.size, c.weight, c.style, c.quality), c.expected_result)
        << c.what;
    EXPECT_EQ(fonts.font.entry.font_id, c.expected_id) << c.what;
  }
}

// Falling back to a font from the list still reports 7; the 8 in NoFontsLoadTheBuiltInDefaults is
// for a list with nothing to fall back on.
TEST_F(PrintLayoutFonts, FarTypefaceFallsBackToTheDefaultFont) {
  printer_fonts = {make_font(9, 5, 0, 10)};
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 7);
  EXPECT_EQ(fonts.font.entry.font_id, 9);  // the first usable font
}

TEST_F(PrintLayoutFonts, UnusableFontIsPassedOverForTheNextBest) {
  // A font's class may equal either of the device's two classes. Font 2 keeps the default class
  // and is accepted too.
  drv.device.font_class = 4;
  drv.device.font_class2 = 5;
  printer_fonts = {make_font(1, 0, 0, 10), make_font(2, 0, 0, 12), make_font(3, 0, 0, 10)};
  printer_fonts[0].entry.printer_class = 7;            // not this device's
  printer_fonts[2].entry.flags = FONT_HAS_WIDTHS;      // needs a width table
  // Fonts 1 and 3 both fit the request exactly but are ruled out, so font 2 wins with the wrong
  // size and the result is 7, not 0.
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 7);
  EXPECT_EQ(fonts.font.entry.font_id, 2);
  // Now equal to font_class2, so font 1 is usable and its exact match gives 0.
  printer_fonts[0].entry.printer_class = 5;
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  EXPECT_EQ(fonts.font.entry.font_id, 1);
}

TEST_F(PrintLayoutFonts, NoFontsLoadTheBuiltInDefaults) {
  // With an empty list the call still leaves a complete font behind, so printing can go on. The 8
  // is both returned and kept in drv.last_error.
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 8);
  EXPECT_EQ(drv.last_error, 8);
  EXPECT_EQ(fonts.font.metrics.pitch, DEFAULT_PITCH);
  EXPECT_EQ(fonts.font.metrics.ascent, DEFAULT_ASCENT);
  EXPECT_EQ(fonts.font.metrics.descent, DEFAULT_DESCENT);
  // Sizes are 16.16 fixed point: 10 points is 10 x 65536.
  EXPECT_EQ(fonts.point_size, 10 * 65536);
  EXPECT_EQ(fonts.font.vertical.line_unit, DEFAULT_LINE_UNIT);
}

TEST_F(PrintLayoutFonts, MissingMetricsTakeTheDefaultsAndReport8) {
  printer_fonts = {make_font(1, 0, 0, 10)};
  // The flag decides, not the contents: the font stays in the list and can be matched, but its
  // metrics count as absent.
  printer_fonts[0].has_metrics = false;
  match_font(0, 2, 0, 10, 0, 0, 0);
  EXPECT_EQ(drv.last_error, 8);
  EXPECT_EQ(fonts.font.metrics.pitch, DEFAULT_PITCH);
}

TEST_F(PrintLayoutFonts, SlotRestoresItsFontAfterOtherMatches) {
  printer_fonts = {make_font(1, 0, 0, 10, 0, 0, 300000), make_font(2, 0, 0, 12, 0, 0, 400000)};
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  // Saves the current font under the number 3. Defining a slot also moves the driver from the open
  // to the configured state, which select_font_slot requires.
  EXPECT_EQ(define_font_slot(3), 0);
  EXPECT_EQ(page.state, DRIVER_CONFIGURED);
  ASSERT_EQ(match_font(0, 2, 0, 12, 0, 0, 0), 0);
  EXPECT_EQ(define_font_slot(999), 0);
  EXPECT_EQ(select_font_slot(3), 0);
  EXPECT_EQ(fonts.font.entry.font_id, 1);
  EXPECT_EQ(fonts.font.metrics.pitch, 300000);
  // The advance and em width are derived from the font, so selecting a slot has to bring them back
  // along with the metrics.
  EXPECT_EQ(get_char_advance('A'), 300000);
  EXPECT_EQ(fonts.em_width, 300000);
  EXPECT_EQ(select_font_slot(999), 0);
  EXPECT_EQ(fonts.font.metrics.pitch, 400000);
  // Redefining a slot replaces it.
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  EXPECT_EQ(define_font_slot(999), 0);
  EXPECT_EQ(select_font_slot(999), 0);
  EXPECT_EQ(fonts.font.metrics.pitch, 300000);
}

TEST_F(PrintLayoutFonts, SlotErrors) {
  printer_fonts = {make_font(1, 0, 0, 10)};
  match_font(0, 2, 0, 10, 0, 0, 0);
  // Has to run before any successful define_font_slot, since that would leave the open state.
  // Numbers above 999 are refused with -1 in either call.
  EXPECT_EQ(select_font_slot(5), -1);  // still in the open state
  EXPECT_EQ(define_font_slot(1000), -1);
  // Every new number takes one record from a fixed supply. Once it is used up a further number
  // gives 11, but redefining a known one still works because it needs no new record.
  for (uint16_t n = 0; n < FONT_SLOT_RECORDS; ++n) ASSERT_EQ(define_font_slot(n), 0) << n;
  EXPECT_EQ(define_font_slot(FONT_SLOT_RECORDS), 11);
  EXPECT_EQ(define_font_slot(0), 0);  // an existing slot is reused
  // Slot 500 was never defined, which holds only while FONT_SLOT_RECORDS is at most 500. The error
  // is 6, and the default font is loaded in place of the missing one.
  EXPECT_EQ(select_font_slot(500), 6);
  EXPECT_EQ(fonts.font.entry.font_id, 1);  // the default font
  EXPECT_EQ(select_font_slot(1000), -1);
}

TEST_F(PrintLayoutFonts, PushAndPopSaveTheFontAroundWork) {
  printer_fonts = {make_font(1, 0, 0, 10, 0, 0, 300000), make_font(2, 0, 0, 12, 0, 0, 400000)};
  match_font(0, 2, 0, 10, 0, 0, 0);
  EXPECT_EQ(push_font(), 0);
  // The depth counts downward, so one push gives -1 and an empty stack is 0.
  EXPECT_EQ(fonts.push_depth, -1);
  match_font(0, 2, 0, 12, 0, 0, 0);
  EXPECT_EQ(push_font(), 0);
  match_font(0, 2, 0, 10, 0, 0, 0);
  // The last font pushed comes back first: 400000, then 300000. A pop from the empty stack returns
  // 6.
  EXPECT_EQ(pop_font(), 0);
  EXPECT_EQ(fonts.font.metrics.pitch, 400000);
  EXPECT_EQ(pop_font(), 0);
  EXPECT_EQ(fonts.font.metrics.pitch, 300000);
  EXPECT_EQ(fonts.push_depth, 0);
  EXPECT_EQ(pop_font(), 6);
  // The records run out before the depth does.
  for (int i = 0; i < FONT_SLOT_RECORDS; ++i) ASSERT_EQ(push_font(), 0) << i;
  // The two earlier pushes were popped and gave their records back, so the full count was
  // available to the loop. The failed push leaves the depth unchanged.
  EXPECT_EQ(push_font(), 11);
  EXPECT_EQ(fonts.push_depth, -FONT_SLOT_RECORDS);
}

// The rows sit mostly on the edges of the ranges: set 0 runs from 32 to 126, and set 3 holds 159
// but not 160. Set 9 still holds plain letters such as 65, but not 128.
TEST(PrintLayoutSymbolSets, MembershipTables) {
  struct Case {
    uint16_t set;
    uint8_t code;
    bool held;
  } cases[] = {
      {0, 31, false}, {0, 32, true},  {0, 126, true},  {0, 127, false}, {1, 160, true}, {1, 255, false},
      {2, 128, true}, {3, 159, true}, {3, 160, false}, {4, 127, true},  {4, 160, false}, {5, 176, false},
      {5, 191, true}, {5, 225, true}, {6, 145, true},  {6, 255, true},  {9, 128, false}, {9, 65, true},
  };
  // The code is cast to int for the message, as a uint8_t would print as a raw character.
  for (const Case& c : cases) EXPECT_EQ(symbol_set_holds(c.set, c.code), c.held) << c.set << "/" << int(c.code);
  // Pitch codes from -2 to 8 are valid and rank from 24 down to 0; one step outside at either end
  // gives -1.
  EXPECT_EQ(pitch_rank(-2), 24);
  EXPECT_EQ(pitch_rank(8), 0);
  EXPECT_EQ(pitch_rank(-3), -1);
  EXPECT_EQ(pitch_rank(9), -1);
}

TEST_F(PrintLayoutFonts, WidthTableSetsTheAdvance) {
  reset_fonts();
  install_width_table();
  // With a width table the pitch is the size of one unit: 'M' is 3 x 100000 wide. A character
  // whose width was never set, like 'x', does not advance at all.
  printer_fonts = {make_font(1, 0, 0, 10, 0, 0, 100000)};
  printer_fonts[0].entry.flags = FONT_HAS_WIDTHS;
  printer_fonts[0].has_widths = true;
  printer_fonts[0].widths['i'] = 1;
  printer_fonts[0].widths['M'] = 3;
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  EXPECT_EQ(get_char_advance('i'), 100000);
  EXPECT_EQ(get_char_advance('M'), 300000);
  EXPECT_EQ(get_char_advance('x'), 0);
  EXPECT_EQ(fonts.em_width, 300000);
}

TEST_F(PrintLayoutFonts, MappingTableChangesTheByteSent) {
  reset_fonts();
  install_symbol_sets();
  printer_fonts = {make_font(1, 0, 0, 10)};
  printer_fonts[0].has_mapping = true;
  // Starts from a table that maps each byte to itself, so the change to 'a' is the one difference.
  for (int c = 0; c < 256; ++c) printer_fonts[0].mapping[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  printer_fonts[0].mapping['a'] = 'b';
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  run_job([&] {
    print_string("ab");
    // Ending the job inside the body completes the file before output() reads it.
    end_print_job();
  });
  const std::string out = output();
  EXPECT_NE(out.find("bb"), std::string::npos) << out;
  // A plain search is enough, because the recorded sequences consist of digits and punctuation and
  // can never contain an 'a'.
  EXPECT_EQ(out.find('a'), std::string::npos);
}

TEST_F(PrintLayoutFonts, SegmentedDownloadSendsTextSegmentsAsHex) {
  reset_fonts();
  install_font_download();
  // A segment is 0x80, a type and a four-byte length with the low byte first. Type 1 is passed on
  // as it is, type 2 is written out as hex digits and type 3 ends the file. Lengths are given
  // explicitly because the data holds zero bytes, and "AB" stands apart because \x00AB would be
  // read as one long hex escape.
  const std::string file = std::string("\x80\x01\x02\x00\x00\x00", 6) + "AB" +
                           std::string("\x80\x02\x02\x00\x00\x00\x1f\xa0", 8) + std::string("\x80\x03", 2);
  put("FONT.SFP", file);
  printer_fonts = {make_font(1, 0, 0, 10)};
  printer_fonts[0].entry.flags = FONT_NEEDS_DOWNLOAD;
  printer_fonts[0].has_download = true;
  // The first two values are the sequences sent before and after the font data, seen as <20:1> and
  // <21:1> in the output.
  printer_fonts[0].download = DownloadRecord{20, 21, 0, 0, 0, 1};
  printer_fonts[0].download_file = "D:\\FONT.SFP";
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  run_job([&] {
    print_string("x");
    eject_page();
    print_string("y");  // the same font: not sent again
    end_print_job();
  });
  const std::string out = output();
  // The segment headers are sent too, so the first 12 bytes are the 6 of "<20:1>" and a 6-byte
  // header. The bytes 1F A0 become four characters, while the length before them stays 2.
  const std::string expected = std::string("<20:1>\x80\x01\x02\x00\x00\x00", 12) + "AB" +
                               std::string("\x80\x02\x02\x00\x00\x00", 6) + "1FA0" + std::string("\x80\x03", 2) +
                               "<21:1>";
  // rfind from position 0 tests that the output starts with the download, ahead of any text. The
  // next search starts at 1 to pass over that first sequence.
  EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
  EXPECT_EQ(out.find("<20:1>", 1), std::string::npos);
}

TEST_F(PrintLayoutFonts, DownloadFontWithoutItsFileIsNotUsable) {
  reset_fonts();
  install_font_download();
  // Font 1 would match exactly; it is refused because its file cannot be found, leaving font 2
  // with the wrong size.
  printer_fonts = {make_font(1, 0, 0, 10), make_font(2, 0, 0, 12)};
  printer_fonts[0].entry.flags = FONT_NEEDS_DOWNLOAD;
  printer_fonts[0].has_download = true;
  printer_fonts[0].download_file = "D:\\MISSING.SFP";
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 7);
  EXPECT_EQ(fonts.font.entry.font_id, 2);
}

TEST_F(PrintLayoutFonts, CompositeCharacterOverprintsAtItsOffsetAndTheLineGoesOn) {
  reset_fonts();
  install_symbol_sets();
  printer_fonts = {make_font(1, 0, 0, 10)};
  printer_fonts[0].has_composites = true;
  // An 'e' is printed as itself and then overprinted with an apostrophe, with no offset in either
  // direction.
  printer_fonts[0].composites[0] = CompositeEntry{'e', '\'', 0, 0};
  ASSERT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), 0);
  run_job([&] {
    print_string("xe");
    // Taken after the composite, so the check on z shows that the overprint left the logical
    // position one ordinary advance past the e.
    const ScaledPoint after = page.x;
    EXPECT_EQ(page.state, DRIVER_BODY);
    print_string("z");
    EXPECT_EQ(page.x, after + DEFAULT_PITCH);
    end_print_job();
  });
  const std::string out = output();
  // The accent goes back over the e (a return and blanks), then the head
  // moves on to where z belongs.
  const size_t e = out.find('e');
  const size_t accent = out.find('\'');
  const size_t z = out.find('z');
  ASSERT_NE(accent, std::string::npos) << out;
  EXPECT_LT(e, accent);
  EXPECT_LT(accent, z);
  // The return goes to the left edge of the paper, not to the margin: five blanks cover the
  // half-inch margin and one the x, which puts the accent in the column of the e.
  EXPECT_EQ(out.substr(e + 1, 7), "\r      ");
}

TEST_F(PrintLayoutFonts, ScalableDesignValuesRoundByTheRecordsMode) {
  ScalableRecord r;
  r.multiplier = 3;
  r.divisor = 4;
  // Mode 0 rounds to the nearest whole with halves away from zero, mode 1 rounds to the nearest
  // with the half going down, and mode 2 cuts the fraction off.
  struct Case {
    uint16_t rounding;
    int32_t value;
    int32_t expected;
  } cases[] = {
      // 2 x 3 x 1 / 4 = 1.5; 1 x 3 / 4 = 0.75; -2 x 3 / 4 = -1.5
      {0, 2, 2}, {1, 2, 1}, {2, 2, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {0, -2, -2},
  };
  for (const Case& c : cases) {
    r.rounding = c.rounding;
    EXPECT_EQ(scale_design_value(c.value, r, 1), c.expected) << c.rounding << " " << c.value;
  }
  r.rounding = 0;
  r.divisor = 0;
  // A zero divisor yields 0 instead of a division fault.
  EXPECT_EQ(scale_design_value(5, r, 1), 0);
  // The 48-bit intermediate: 60000 x 65535 x 60000 does not wrap.
  r.multiplier = 65535;
  r.divisor = 3600000000u;
  // 60000 x 60000 equals the divisor, so the multiplier comes back exactly if no bits were lost on
  // the way.
  EXPECT_EQ(scale_design_value(60000, r, 60000), 65535);
}

TEST_F(PrintLayoutFonts, ScalableFontTakesTheRequestedSize) {
  reset_fonts();
  install_scalable_fonts();
  // The listed size is 0: a scalable font takes its size from the request, provided it lies
  // between smallest and largest, here 4 and 72 points.
  FontDefinition f = make_font(1, 0, 0, 0);
  f.entry.flags = FONT_SCALABLE;
  f.has_scalable = true;
  f.scalable.multiplier = 1;
  f.scalable.divisor = 1;
  f.scalable.smallest = 4 * 65536;
  f.scalable.largest = 72 * 65536;
  f.scalable.size_step = 65536 / 4;  // quarter points
  f.scalable.design_unit = 65536 / 100;
  f.scalable.ascent = 2;
  f.scalable.fixed_width = 1;
  f.scalable.line_gap = 20;
  for (uint16_t& w : f.scalable.widths) w = 1;
  printer_fonts = {f};
  EXPECT_EQ(match_font(0, 2, 0, 12, 0, 0, 0), 0);
  EXPECT_EQ(fonts.font.entry.point_size, 12);
  // 12 pt with a 20% line gap is 14.4 pt, rounded to quarter points 14.5: 58 steps.
  EXPECT_EQ(fonts.font.select_parameter, 58);
  EXPECT_EQ(fonts.font.metrics.pitch, 65536 / 100);  // a width table: the design unit
  // Design values are multiplied by the 58 steps: the ascent of 2 gives 116 units, and a width of
  // 1 gives 58.
  EXPECT_EQ(fonts.font.metrics.ascent, (65536 / 100) * 116);
  EXPECT_EQ(fonts.font.widths['A'], 58);
  // The nominal size stays at the 12 points requested; the line gap affects the scaling but not
  // this value.
  EXPECT_EQ(fonts.point_size, 12 * 65536);
}
