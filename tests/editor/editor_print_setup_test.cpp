// The Print Setup form: its values go into the settings only when accepted,
// and F9 runs the checks in order, each keeping the form open with its
// message.
#include <string>

#include "editor_print_fixture.h"

namespace {

class EditorPrintSetupTest : public EditorPrintTest {};

TEST_F(EditorPrintSetupTest, AcceptedValuesReachTheSettingsAndCancelKeepsThem) {
  // Copies, then down to the last field, the footer offset, below the
  // rows the pop-up shows at first.
  std::string keys = "3";
  for (int i = 0; i < 18; ++i) keys += " Tab";
  start(headless::Script{}.keys(keys + " 1"));
  PrintSettings shown = default_print();
  run_until_script_ends([&shown] { print_setup(&shown, "D:\\LETTER.TXT"); });
  EXPECT_TRUE(headless::screen_contains("Footer: |PAGE ^PN"));
  EXPECT_TRUE(headless::screen_contains("Offset: 1 "));  // being edited

  start(headless::Script{}.keys(keys + " 1 F9"));
  PrintSettings s = default_print();
  ASSERT_EQ(print_setup(&s, "D:\\LETTER.TXT"), 1);
  EXPECT_EQ(s.copies, 3);
  EXPECT_EQ(s.footer_offset, 1);
  EXPECT_EQ(s.pause_pages, 0);

  start(headless::Script{}.keys("3 F10"));
  s = default_print();
  EXPECT_EQ(print_setup(&s, "D:\\LETTER.TXT"), 0);
  EXPECT_EQ(s.copies, 1);
}

TEST_F(EditorPrintSetupTest, ChecksOnF9InOrder) {
  struct Case {
    void (*change)(PrintSettings&);
    const char* message;
  };
  const Case cases[] = {
      {[](PrintSettings& s) { s.top_margin = 40; s.bottom_margin = 26; },
       "Page length must be at least one line greater than top + bottom margins!"},
      {[](PrintSettings& s) { s.left_margin = 80; }, "Left margin must be less than right margin!"},
      {[](PrintSettings& s) { s.tab_expand = 33; }, "Invalid tab expand size -- valid range is 1 to 32."},
      {[](PrintSettings& s) { s.header_offset = 5; }, "Invalid header offset -- valid range is 1 to 4"},
      {[](PrintSettings& s) { s.top_margin = 0; s.header_offset = 1; },
       "Invalid header offset -- No top margin has been specified!"},
      {[](PrintSettings& s) { s.subheader_offset = 6; }, "Invalid subheader offset -- valid range is 1 to 4"},
      {[](PrintSettings& s) { s.subheader_offset = 2; }, "Invalid subheader offset -- valid range is 3 to 4"},
      {[](PrintSettings& s) { s.header_offset = 4; s.subheader_offset = 3; },
       "Subheader cannot be specified with current top margin / header settings."},
      {[](PrintSettings& s) { s.footer_offset = 5; }, "Invalid footer offset -- valid range is 1 to 4"},
      {[](PrintSettings& s) { s.bottom_margin = 0; s.footer_offset = 1; },
       "Invalid footer offset -- No bottom margin has been specified!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    start(headless::Script{}.key("F9"));
    PrintSettings s = default_print();
    c.change(s);
    run_until_script_ends([&s] { print_setup(&s, "D:\\LETTER.TXT"); });
    EXPECT_TRUE(headless::screen_contains(c.message));
  }
  // Copies and line spacing of 0 become 1 without a word.
  start(headless::Script{}.key("F9"));
  PrintSettings s = default_print();
  s.copies = 0;
  s.line_spacing = 0;
  ASSERT_EQ(print_setup(&s, "D:\\LETTER.TXT"), 1);
  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(s.line_spacing, 1);
}

}  // namespace
