// The page engine: text lines on a page, header and footer routines, the
// eject at the bottom margin, the driver state word, the output start-up
// chain, and the failures of a closed driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/printing/print_layout_fixture.h"

namespace {

struct RegionLog {
  std::vector<uint16_t> header_states;
  std::vector<uint16_t> footer_states;
  std::vector<ScaledPoint> header_y;
  std::vector<ScaledPoint> footer_y;
};
RegionLog region_log;

void header_routine() {
  region_log.header_states.push_back(page.state);
  region_log.header_y.push_back(page.y);
  print_string("H");
}

void footer_routine() {
  region_log.footer_states.push_back(page.state);
  region_log.footer_y.push_back(page.y);
  print_string("F");
}

size_t count_of(const std::string& text, char c) {
  size_t n = 0;
  for (char t : text) n += t == c;
  return n;
}

}  // namespace

class PrintLayoutPage : public PrintLayoutFixture {
 protected:
  void SetUp() override {
    PrintLayoutFixture::SetUp();
    region_log = RegionLog{};
  }
};

TEST_F(PrintLayoutPage, ClosedDriverRefusesEveryPageOperation) {
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  EXPECT_EQ(print_char('A'), 0);
  EXPECT_EQ(drv.last_error, -1);
  EXPECT_EQ(match_font(0, 2, 0, 10, 0, 0, 0), -1);
  EXPECT_EQ(define_font_slot(0), -1);
  EXPECT_EQ(push_font(), -1);
  EXPECT_EQ(pop_font(), -1);
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  EXPECT_FALSE(host_exists("OUT.PRN"));  // nothing was opened
}

TEST_F(PrintLayoutPage, FirstLineGoesOutAsLineFeedsBlanksAndPlainBytes) {
  open_page();
  EXPECT_EQ(page.state, DRIVER_OPEN);
  EXPECT_EQ(page.x, SP_HALF_INCH);
  EXPECT_EQ(page.y, SP_HALF_INCH + SP_SIXTH_INCH);
  run_job([&] {
    EXPECT_EQ(print_string("AB"), 2 * SP_TENTH_INCH);
    EXPECT_EQ(page.state, DRIVER_BODY);
    print_char('\n');
    print_string("C");
    end_print_job();
  });
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  // 0.5 in + 1/6 in is four 1/6 in line feeds (rounded), 0.5 in five 0.1 in
  // blanks; the characters of one line follow each other without motion.
  // The next line is a line feed, the carriage returned, and blanks again.
  const std::string out = output();
  ASSERT_GE(out.size(), 19u);
  EXPECT_EQ(out.substr(0, 11), "\n\n\n\n     AB");
  EXPECT_EQ(out.substr(11, 8), "\n\r     C");
  EXPECT_TRUE(hooks_seen.shown.empty());
}

TEST_F(PrintLayoutPage, FirstCharacterSendsTheStartUpChainInOrder) {
  drv.device.open_sequence_id = 1;
  drv.device.close_sequence_id = 9;
  printer_layout.init_sequence = 2;
  printer_layout.second_init_sequence = 3;
  printer_layout.page_length_sequence = 4;
  printer_layout.page_length_unit = SP_SIXTH_INCH;
  printer_layout.page_length_largest_count = 127;
  printer_layout.form_length = 12 * 4736287;
  printer_layout.reset_sequence = 8;
  open_page();
  fonts.font.metrics.select_sequence = 5;
  fonts.font.metrics.deselect_sequence = 6;
  run_job([&] {
    print_char('A');
    // The page length is now 66 units of 1/6 in, the printer's form too.
    EXPECT_EQ(page.page_length, 66 * SP_SIXTH_INCH);
    EXPECT_EQ(printer_layout.form_length, 66 * SP_SIXTH_INCH);
    end_print_job();
  });
  const std::string out = output();
  EXPECT_EQ(out.rfind("<1:1><2:1><3:1><4:66><5:0>\n\n\n\n     A", 0), 0u) << out;
  // The end chain: deselect, the former form length, reset, close.
  const std::string tail = "<6:1><4:72><8:1><9:1>";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_EQ(printer_layout.form_length, 12 * 4736287);
  EXPECT_EQ(page.page_length, SP_11_INCH);
}

TEST_F(PrintLayoutPage, JobThatPrintsNothingSendsNothing) {
  open_page();
  run_job([&] { EXPECT_EQ(end_print_job(), 0); });
  EXPECT_FALSE(host_exists("OUT.PRN"));
  EXPECT_EQ(page.state, DRIVER_CLOSED);
}

TEST_F(PrintLayoutPage, HeaderAndFooterRunInTheirRegionsAndStatesAroundEachPage) {
  open_page();
  set_header_hook(header_routine);
  set_footer_hook(footer_routine);
  run_job([&] {
    print_string("body");
    EXPECT_EQ(region_log.header_states, std::vector<uint16_t>{DRIVER_HEADER});
    EXPECT_EQ(page.state, DRIVER_BODY);
    eject_page();
    EXPECT_EQ(region_log.footer_states, std::vector<uint16_t>{DRIVER_FOOTER});
    EXPECT_EQ(page.state, DRIVER_BODY);
    eject_page();  // already ejected: the footer does not run again
    EXPECT_EQ(region_log.footer_states.size(), 1u);
    print_string("second");
    EXPECT_EQ(region_log.header_states.size(), 2u);
    end_print_job();
  });
  EXPECT_EQ(region_log.footer_states.size(), 2u);
  // The header starts half the top margin down, the footer half the bottom
  // margin above the page's end.
  EXPECT_EQ(region_log.header_y[0], SP_HALF_INCH / 2);
  EXPECT_EQ(region_log.footer_y[0], SP_11_INCH - SP_HALF_INCH / 2);
  const std::string out = output();
  EXPECT_EQ(count_of(out, 'H'), 2u);
  EXPECT_EQ(count_of(out, 'F'), 2u);
  EXPECT_LT(out.find('H'), out.find('b'));
  EXPECT_LT(out.find('F'), out.find('s'));
}

TEST_F(PrintLayoutPage, LineAtTheBottomMarginEjectsThePageFirst) {
  open_page();
  set_footer_hook(footer_routine);
  // Lines from 0.5 in + 1/6 in down: the last that fits lies above
  // 11 in - 0.5 in - the descent, which makes 59 lines.
  run_job([&] {
    for (int line = 0; line < 59; ++line) {
      print_string("x\n");
    }
    EXPECT_TRUE(region_log.footer_states.empty());
    print_string("y");
    EXPECT_EQ(region_log.footer_states.size(), 1u);
    // On the first line of the new page (the head moves in whole line units).
    EXPECT_NEAR(page.y, SP_HALF_INCH + SP_SIXTH_INCH, SP_SIXTH_INCH / 2);
    end_print_job();
  });
  const std::string out = output();
  EXPECT_EQ(count_of(out, 'x'), 59u);
  EXPECT_LT(out.find('F'), out.find('y'));
}

TEST_F(PrintLayoutPage, StateWordFollowsTheJob) {
  open_page();
  EXPECT_EQ(page.state, DRIVER_OPEN);
  EXPECT_EQ(define_font_slot(0), 0);
  EXPECT_EQ(page.state, DRIVER_CONFIGURED);
  run_job([&] {
    print_char('A');
    EXPECT_EQ(page.state, DRIVER_BODY);
    end_print_job();
  });
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  EXPECT_EQ(print_char('A'), 0);
  EXPECT_EQ(drv.last_error, -1);

  // push_layout also turns the open state into the configured one.
  open_page();
  EXPECT_EQ(push_layout(), 0);
  EXPECT_EQ(page.state, DRIVER_CONFIGURED);
  EXPECT_EQ(pop_layout(), 0);
  EXPECT_EQ(pop_layout(), LAYOUT_NO_PUSHED);
  end_print_job();
}

TEST_F(PrintLayoutPage, ControlCharactersMoveThePosition) {
  open_page();
  run_job([&] {
    print_char('A');
    // Tabs every 0.8 in from the left margin: a position on a stop moves a
    // whole tab, one at +0.3 in moves 0.5 in.
    page.x = SP_HALF_INCH + SP_0_8_INCH;
    EXPECT_EQ(print_char('\t'), SP_0_8_INCH);
    EXPECT_EQ(page.x, SP_HALF_INCH + 2 * SP_0_8_INCH);
    page.x = SP_HALF_INCH + inches_to_sp(30);
    EXPECT_EQ(print_char('\t'), SP_HALF_INCH);
    EXPECT_EQ(print_char('\b'), -SP_TENTH_INCH);
    EXPECT_EQ(print_char('\r'), 0);
    EXPECT_EQ(page.x, SP_HALF_INCH);
    const ScaledPoint y = page.y;
    EXPECT_EQ(print_char('\n'), 0);
    EXPECT_EQ(page.y, y + SP_SIXTH_INCH);
    // A character the font does not hold has no width and is not printed.
    EXPECT_EQ(print_char(200), 0);
    end_print_job();
  });
  EXPECT_EQ(output().find('\xc8'), std::string::npos);
}

TEST_F(PrintLayoutPage, TextIsKeptInsideTheMargins) {
  open_page();
  run_job([&] {
    // The head moves in whole 0.1 in steps, so positions come within half
    // a step of the target.
    page.x = 0;
    print_char('A');
    EXPECT_NEAR(page.x, SP_HALF_INCH + SP_TENTH_INCH, SP_TENTH_INCH / 2);
    // A character that would cross the right margin ends at it.
    page.x = SP_8_5_INCH - SP_HALF_INCH - SP_TENTH_INCH / 2;
    print_char('B');
    EXPECT_NEAR(page.x, SP_8_5_INCH - SP_HALF_INCH, SP_TENTH_INCH / 2);
    EXPECT_LE(page.x, SP_8_5_INCH - SP_HALF_INCH + SP_TENTH_INCH / 2);
    end_print_job();
  });
}

TEST_F(PrintLayoutPage, SpaceLeftAfterAnEjectCountsTheBodyBelowTheFirstLine) {
  open_page();
  run_job([&] {
    print_char('A');
    eject_page();
    EXPECT_EQ(get_space_left(), SP_11_INCH - SP_HALF_INCH - SP_HALF_INCH - SP_SIXTH_INCH - DEFAULT_DESCENT);
    end_print_job();
  });
}

TEST_F(PrintLayoutPage, HeaderHeightKeepsTheFirstLineBelowIt) {
  open_page();
  set_header_height(SP_HALF_INCH * 2);
  EXPECT_EQ(page.layout.top_margin, SP_HALF_INCH * 2);
  EXPECT_EQ(page.y, SP_HALF_INCH * 2 + SP_SIXTH_INCH);
}

TEST_F(PrintLayoutPage, FormattedTextOf255CharactersIsPrintedWhole) {
  open_page();
  page.layout.left_margin = 0;
  page.layout.right_margin = 0;
  drv.device.page_width = 0x7fffffff;
  page.page_width = 0x7fffffff;
  compute_motion_model();
  const std::string text(255, 'z');
  run_job([&] {
    print_formatted("%s", text.c_str());
    end_print_job();
  });
  EXPECT_EQ(count_of(output(), 'z'), 255u);
}

TEST_F(PrintLayoutPage, NulMovesTheHeadWithoutACharacter) {
  open_page();
  run_job([&] {
    EXPECT_EQ(print_char(0), 0);
    EXPECT_EQ(page.model.head_y, SP_HALF_INCH + SP_SIXTH_INCH);
    end_print_job();
  });
  const std::string out = output();
  EXPECT_EQ(out.substr(0, 9), "\n\n\n\n     ");
}

TEST_F(PrintLayoutPage, MatchingFormLengthFeedsPagesWithFormFeeds) {
  printer_layout.form_length = SP_11_INCH;
  open_page();
  run_job([&] {
    print_string("one");
    eject_page();
    print_string("two");
    end_print_job();
  });
  const std::string out = output();
  const size_t one = out.find("one");
  const size_t two = out.find("two");
  ASSERT_NE(two, std::string::npos);
  const std::string between = out.substr(one + 3, two - one - 3);
  EXPECT_EQ(count_of(between, '\f'), 1u) << between;
  EXPECT_EQ(count_of(between, '\n'), 4u) << between;  // down to the first line again
  EXPECT_EQ(count_of(out.substr(two), '\f'), 1u);     // the last sheet is fed out
}

TEST_F(PrintLayoutPage, SelectFileIsCopiedAtJobStart) {
  put("SELECT.BIN", "\x1b" "E");
  printer_layout.select_file = "D:\\SELECT.BIN";
  printer_layout.init_sequence = 2;
  printer_layout.second_init_sequence = 3;
  open_page();
  run_job([&] {
    print_char('A');
    end_print_job();
  });
  EXPECT_EQ(output().rfind("<2:1>\x1b" "E<3:1>", 0), 0u);
}

TEST_F(PrintLayoutPage, MissingSelectFileIsFatalAndTheJobCanStillBeEnded) {
  printer_layout.select_file = "D:\\NOSEL.BIN";
  open_page();
  const uint16_t unwound = run_job([&] {
    print_char('A');
    ADD_FAILURE() << "the job went on";
  });
  EXPECT_NE(unwound, 0);
  ASSERT_FALSE(hooks_seen.shown.empty());
  EXPECT_EQ(hooks_seen.shown.back().text, "Unable to load Select File D:\\NOSEL.BIN");
  abort_print_job(0);
  EXPECT_EQ(end_print_job(), 0);
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  EXPECT_FALSE(outdev.device_open);
}

// The layout flags come back with the level too (whether the font still
// has to be selected for output, whether it was downloaded), at every depth.
TEST_F(PrintLayoutPage, PoppedLayoutBringsBackTheMarginsAndTheFlags) {
  open_page();
  page.layout_flags = 2;  // selected, downloaded
  ASSERT_EQ(push_layout(), 0);
  page.layout.left_margin = 0;
  page.layout.tab_width = 1234;
  page.layout.reserved[41] = 7;
  page.layout_flags = 3;
  ASSERT_EQ(push_layout(), 0);
  page.layout_flags = 0;
  ASSERT_EQ(pop_layout(), 0);
  EXPECT_EQ(page.layout_flags, 3);
  EXPECT_EQ(page.layout.left_margin, 0);
  ASSERT_EQ(pop_layout(), 0);
  EXPECT_EQ(page.layout_flags, 2);
  EXPECT_EQ(page.layout.left_margin, SP_HALF_INCH);
  EXPECT_EQ(page.layout.tab_width, SP_0_8_INCH);
  EXPECT_EQ(page.layout.reserved[41], 0);
  // Nothing pushed: the layout is reset from the device, the font is to be
  // selected again.
  page.layout.left_margin = 0;
  EXPECT_EQ(pop_layout(), LAYOUT_NO_PUSHED);
  EXPECT_EQ(page.layout.left_margin, SP_HALF_INCH);
  EXPECT_EQ(page.layout_flags, 1);
}

TEST(PrintLayoutImage, LayoutImageIsSeventyBytesFieldByField) {
  LayoutState l;
  l.top_margin = 0x01020304;
  l.line_height = -2;
  l.reserved[0] = 0xAA;
  l.tab_width = 0x0A0B0C0D;
  l.spare = {0x1122, 0x3344};
  uint8_t image[LAYOUT_BLOCK_SIZE] = {};
  pack_layout(l, image);
  EXPECT_EQ(image[0], 0x04);
  EXPECT_EQ(image[3], 0x01);
  EXPECT_EQ(image[16], 0xFE);
  EXPECT_EQ(image[19], 0xFF);
  EXPECT_EQ(image[20], 0xAA);
  EXPECT_EQ(image[62], 0x0D);
  EXPECT_EQ(image[66], 0x22);
  EXPECT_EQ(image[69], 0x33);
  LayoutState back;
  unpack_layout(image, back);
  EXPECT_EQ(back.top_margin, l.top_margin);
  EXPECT_EQ(back.line_height, -2);
  EXPECT_EQ(back.tab_width, l.tab_width);
  EXPECT_EQ(back.spare[1], 0x3344);
}

TEST_F(PrintLayoutPage, AbortSendsNulsAndEndsTheJob) {
  open_page();
  run_job([&] { print_char('A'); });
  abort_print_job(0);
  EXPECT_EQ(page.state, DRIVER_CLOSED);
  EXPECT_FALSE(outdev.device_open);
  const std::string out = output();
  const size_t a = out.find('A');
  ASSERT_NE(a, std::string::npos);
  EXPECT_EQ(out.substr(a + 1, 20), std::string(20, '\0'));
}

TEST_F(PrintLayoutPage, PositionBelowThePageStartsTheNextPageAtTheSameHeight) {
  open_page();
  set_footer_hook(footer_routine);
  run_job([&] {
    print_char('A');
    page.y = SP_11_INCH + SP_HALF_INCH * 3;
    print_char('\r');  // any character enters the body again
    EXPECT_EQ(region_log.footer_states.size(), 1u);
    EXPECT_EQ(page.y, SP_HALF_INCH * 3);
    end_print_job();
  });
}

TEST_F(PrintLayoutPage, SpaceLeftInTheHeaderEndsAtTheTopMargin) {
  open_page();
  static ScaledPoint header_room = 0;
  set_header_hook([] { header_room = get_space_left(); });
  run_job([&] {
    print_char('A');
    end_print_job();
  });
  EXPECT_EQ(header_room, SP_HALF_INCH - SP_HALF_INCH / 2 - DEFAULT_DESCENT);
}
