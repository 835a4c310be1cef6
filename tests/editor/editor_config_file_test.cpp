// The 275-byte settings file: the default image byte for byte, a round
// trip, and the damaged files that are refused.
#include <gtest/gtest.h>

#include <vector>

#include "editor/editor_config.h"
#include "editor/editor_state.h"
#include "editor_test_support.h"

namespace {

// Turns an EditorConfig into file bytes with editor_config_file_image and back with
// parse_editor_config_file, first by direct calls and then through editor runs that read or write
// EDITCFG.001 in the home directory. A file whose size, header or checksum is wrong makes the
// parser return false, while a well-formed file holding a value out of range still parses, with
// the default in that value's place. The runs that load settings need the host file written before
// run, because the editor reads it at start.
TEST(EditorConfigFile, DefaultImage) {
  const EditorConfigFile f = editor_config_file_image(default_editor_config());
  const std::vector<uint8_t> header(f.begin(), f.begin() + 12);
  // The length field starts at byte 4, low byte first: 0x13, 0x01 is 0x0113 = 275, the whole file
  // with its 12 header bytes.
  EXPECT_EQ(header, (std::vector<uint8_t>{0x89, 0x16, 0x05, 0x00, 0x13, 0x01, 0x00, 0x00, 0x71, 0x24, 0x00, 0x00}));
  // backup 0, indent 1, insert 1, left margin 0
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 12, f.begin() + 20), (std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 0, 0}));
  // PrintSettings: bottom margin 4, footer "|PAGE ^PN", header "^FP", page length 66, right margin 80
  EXPECT_EQ(f[20], 4);
  // Building the string from a char pointer stops at the first zero byte, so this also checks that
  // the text is terminated inside the image.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[22])), "|PAGE ^PN");
  EXPECT_EQ(f[83], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[85])), "^FP");
  // Numbers take two bytes, low byte first, so a value below 256 shows whole in the first of them.
  EXPECT_EQ(f[156], 66);
  EXPECT_EQ(f[158], 80);
  EXPECT_EQ(f[227], 4);  // tab expand
  // right margin 59, ruler 0, 16 empty stops, tab width 4, wrap 0
  EXPECT_EQ(f[235], 59);
  EXPECT_EQ(f[237], 0);
  // An empty stop is -1, two bytes of 0xFF. Sixteen stops fill 239 to 270, and the tab width
  // follows at 271.
  for (int i = 239; i < 271; ++i) EXPECT_EQ(f[static_cast<std::size_t>(i)], 0xFF) << i;
  EXPECT_EQ(f[271], 4);
  EXPECT_EQ(f[273], 0);
}

TEST(EditorConfigFile, RoundTrip) {
  EditorConfig c = default_editor_config();
  c.backup_mode = BACKUP_INCREMENTAL;
  c.insert = 0;
  c.left_margin = 5;
  // The highest right margin the parser keeps, as 512 falls back to 59. It is 0x01FF, so both
  // bytes of the field have to survive.
  c.right_margin = 511;
  c.ruler_shown = 1;
  c.tab_stops = {3, 10, 200, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  c.tab_width = 8;
  c.wrap = 1;
  c.print.copies = 3;
  const EditorConfigFile f = editor_config_file_image(c);
  EditorConfig back;
  ASSERT_TRUE(parse_editor_config_file(f, back));
  // Comparing images covers the fields in one step: a value that the parser lost or replaced would
  // change the second image. The two checks after it look at members directly, since a field
  // missing from the image would go unnoticed here.
  EXPECT_EQ(editor_config_file_image(back), f);
  EXPECT_EQ(back.tab_stops[2], 200);
  EXPECT_EQ(back.print.copies, 3);
}

TEST(EditorConfigFile, DamagedFilesAreRefused) {
  const EditorConfigFile good = editor_config_file_image(default_editor_config());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Starts from a fresh copy of the good image each time, so a case has one wrong byte. The stored
  // checksum is not recomputed, which is why a changed body byte is refused and not read as a new
  // value.
  auto changed = [&](std::size_t at, uint8_t value) {
    std::vector<uint8_t> b(good.begin(), good.end());
    b[at] = value;
    return b;
  };
  cases.push_back({"a body byte", changed(100, 0x55)});
  cases.push_back({"the last body byte", changed(274, 1)});
  cases.push_back({"magic", changed(0, 0x88)});
  cases.push_back({"version", changed(2, 4)});
  cases.push_back({"length field", changed(4, 0x14)});
  // The good checksum bytes are 71 24 00 00. The low word stays right here, so the refusal shows
  // that the high word is compared too.
  cases.push_back({"checksum high word", changed(10, 1)});
  std::vector<uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  // Header and body are intact in this case; only the real size, 276, disagrees with the 275 in
  // the length field.
  cases.push_back({"one byte appended", longer});
  cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorConfig out;
    EXPECT_FALSE(parse_editor_config_file(c.bytes, out));
  }
}

TEST(EditorConfigFile, ValuesOutOfRangeTakeTheirDefaults) {
  struct Case {
    const char* name;
    void (*change)(EditorConfig&);
    bool (*check)(const EditorConfig&);
  };
  // Repairs are as narrow as the rule that was broken. Margins 70 and 60 are each in range but
  // cross, so both are reset; a bad stop of 600 goes while the stop at 9 stays; page length 1000
  // returns to 66 while top margin 999 is kept.
  const Case cases[] = {
      {"tab width 0", [](EditorConfig& c) { c.tab_width = 0; }, [](const EditorConfig& c) { return c.tab_width == 4; }},
      {"right margin 512", [](EditorConfig& c) { c.right_margin = 512; },
       [](const EditorConfig& c) { return c.right_margin == 59; }},
      {"left margin -1", [](EditorConfig& c) { c.left_margin = -1; },
       [](const EditorConfig& c) { return c.left_margin == 0; }},
      {"margins crossing", [](EditorConfig& c) { c.left_margin = 70; c.right_margin = 60; },
       [](const EditorConfig& c) { return c.left_margin == 0 && c.right_margin == 59; }},
      {"a stop past the line", [](EditorConfig& c) { c.tab_stops[0] = 9; c.tab_stops[1] = 600; },
       [](const EditorConfig& c) { return c.tab_stops[0] == 9 && c.tab_stops[1] == -1; }},
      {"backup mode 3", [](EditorConfig& c) { c.backup_mode = 3; },
       [](const EditorConfig& c) { return c.backup_mode == 0; }},
      {"wrap 2", [](EditorConfig& c) { c.wrap = 2; }, [](const EditorConfig& c) { return c.wrap == 0; }},
      // The Print Setup form's numbers have three unsigned digits.
      {"copies -3", [](EditorConfig& c) { c.print.copies = -3; }, [](const EditorConfig& c) { return c.print.copies == 1; }},
      {"page length 1000", [](EditorConfig& c) { c.print.page_length = 1000; c.print.top_margin = 999; },
       [](const EditorConfig& c) { return c.print.page_length == 66 && c.print.top_margin == 999; }},
      {"footer offset -1", [](EditorConfig& c) { c.print.footer_offset = -1; },
       [](const EditorConfig& c) { return c.print.footer_offset == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorConfig config = default_editor_config();
    c.change(config);
    EditorConfig out;
    // The bad value is set before the image is built, so the checksum matches it and the parse has
    // to succeed.
    ASSERT_TRUE(parse_editor_config_file(editor_config_file_image(config), out));
    EXPECT_TRUE(c.check(out));
  }
}

// A damaged file at start is set aside with a message; the next start
// finds none and uses the defaults silently.
TEST_F(EditorRun, DamagedSettingsFileIsSetAsideAndReported) {
  EditorConfig config = default_editor_config();
  config.wrap = 1;
  auto image = editor_config_file_image(config);
  // Flipping all bits changes the byte whatever it held, so the stored checksum no longer fits.
  image[200] ^= 0xFF;
  write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  auto result = run(headless::Script{});
  EXPECT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("The editor variables file has been corrupted."));
  EXPECT_FALSE(std::filesystem::exists(home() / "EDITCFG.001"));
  EXPECT_EQ(read_host_file(home() / "EDITCFG.~00"), std::string(image.begin(), image.end()));
}

TEST_F(EditorRun, PrintSetupShowsEveryFieldAndNoNumberItCannotHold) {
  // A settings file written elsewhere with copies -3 and an offset of 1000.
  EditorConfig config = default_editor_config();
  config.print.copies = -3;
  config.print.footer_offset = 1000;
  const auto image = editor_config_file_image(config);
  write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  headless::Script s;
  open_file(s, "A.TXT").key("Alt-P").key("End").key("Enter");
  auto result = run(s);
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Print Setup "));
  EXPECT_TRUE(headless::screen_contains("Number of copies: 1 "));
  // An unsigned 16-bit reading of -3 would be 65533, so these digits would betray a value shown
  // without its repair.
  EXPECT_FALSE(headless::screen_contains("655"));
  // On 25 lines the last field shows at once, above the form's status row.
  EXPECT_TRUE(headless::screen_contains("Footer: |PAGE ^PN"));
  EXPECT_TRUE(headless::screen_contains("Offset:   3"));
}

TEST_F(EditorRun, SaveSetupWritesTheSettingsFileForTheUser) {
  // Ctrl-O W turns wrap on; Options > Save setup writes the file.
  headless::Script s;
  open_file(s, "A.TXT").key("Ctrl-O").text("W").key("Alt-O").key("End").key("Enter").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  // Only wrap differs from the defaults, so comparing the whole file also shows that saving
  // changed no other setting.
  EditorConfig expected = default_editor_config();
  expected.wrap = 1;
  const auto image = editor_config_file_image(expected);
  EXPECT_EQ(read_host_file(home() / "EDITCFG.001"), std::string(image.begin(), image.end()));
}

}  // namespace
