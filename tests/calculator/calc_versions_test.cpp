// The calculator's versions of common routines: what differs from the host
// routine (message byte, colour restore, held hint texts and zones) and the
// calculator's own small helpers.
#include <array>
#include <set>
#include <string>
#include <tuple>

#include "calculator/calculator_versions.h"
#include "platform/kernel.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_block.h"
#include "runtime/screen_setup_fixture.h"

namespace {

// Checks calculator routines by what they leave behind. A screen test scripts its keys and clicks
// with begin(), opens the line windows, calls the routine, then compares the headless screen row,
// mouse zones, colour sets or input buffer with a table. The script has to come first because the
// routines take their input from it. kernel_link.block and message_table are globals, so a test
// that points them at its own data must put them back.
class CalcVersionsTest : public RuntimeScreenTest {
 protected:
  // An exception could leave kernel_link.block pointing at a local array that no longer exists, so
  // the link is cleared before the base class cleans up.
  void TearDown() override {
    kernel_link.block = nullptr;
    RuntimeScreenTest::TearDown();
  }
  using ZoneSpec = std::tuple<int, int, KeyCode>;
  // A set makes the order of the zone list irrelevant. Row 24 is the last of 25 counted from 0; a
  // zone that also covers another row is left out.
  static std::set<ZoneSpec> zones_on_last_row() {
    std::set<ZoneSpec> zones;
    for (MouseZone* z = current_zones(); z != nullptr; z = z->next)
      if (z->top == 24 && z->bottom == 24) zones.insert({z->left, z->right, z->key});
    return zones;
  }
  // The comparison is with a whole 80-column row; a longer text would be cut to 80.
  static std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }
};

TEST_F(CalcVersionsTest, HintLinesHoldTheirOwnTextsAndZones) {
  struct Case {
    const char* name;
    int16_t (*show)();
    std::string text;
    std::set<ZoneSpec> zones;
  };
  // Zone columns count from 0 and include both ends, and a zone may take in the blank beside its
  // symbol. In the pick text the arrows stand in columns 4 and 5, so their zones are 3 to 4 and 5
  // to 6.
  const Case cases[] = {
      {"field", show_field_hint_calculator,
       "\x18\x19 Move between fields   \x1b\x1a Move within field   F1-Help   F9-Accept   F10-Cancel",
       {{0, 0, KEY_UP}, {1, 2, KEY_DOWN}, {24, 25, KEY_LEFT}, {26, 27, KEY_RIGHT}, {47, 56, KEY_F1},
        {57, 68, KEY_F9}, {69, 79, KEY_F10}}},
      {"pick", show_pick_hint_calculator,
       "Use \x18\x19 and \x11\xc4\xd9 or press highlighted letter to select        F1-Help   F10-Cancel",
       {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {10, 14, KEY_ENTER}, {59, 68, KEY_F1}, {69, 79, KEY_F10}}},
      {"scroll: wider F1 and F10 zones", show_scroll_hint_calculator,
       "Use \x18\x19 to scroll list                                       F1-Help    F10-Exit",
       {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {59, 67, KEY_F1}, {70, 79, KEY_F10}}},
      {"tab field", show_tab_field_hint_calculator,
       "Tab Move between fields   \x18\x19\x1b\x1a Move within field  F1-Help  F9-Accept  F10-Cancel",
       {{0, 23, KEY_TAB}, {26, 26, KEY_UP}, {27, 27, KEY_DOWN}, {28, 28, KEY_LEFT}, {29, 29, KEY_RIGHT},
        {49, 57, KEY_F1}, {58, 68, KEY_F9}, {69, 79, KEY_F10}}},
  };
  // The texts are the calculator's even when the applet's table has none.
  static const MessageTable empty_table{};
  for (const Case& c : cases) {
    begin(headless::Script{});
    message_table = &empty_table;
    open_line_windows();
    int16_t handle = c.show();
    EXPECT_EQ(headless::screen_line(24), padded(c.text)) << c.name;
    EXPECT_EQ(zones_on_last_row(), c.zones) << c.name;
    close_window(handle);
  }
  // The checks in the loop are EXPECTs, so a mismatch still reaches this line and later tests get
  // the real table.
  message_table = &scheduler_message_table;
}

TEST_F(CalcVersionsTest, ScrollHintClicksAtTheWiderEdges) {
  // Columns 59 and 70 are the first of the F1 and F10 zones.
  begin(headless::Script{}.click(24, 59).click(24, 70));
  open_line_windows();
  show_scroll_hint_calculator();
  EXPECT_EQ(get_key(), KEY_F1);
  EXPECT_EQ(get_key(), KEY_F10);
}

// The host box clears the kernel's message byte and applies the whole
// colour scheme again; the calculator's leaves the byte and sets back only
// the dialog colour set.
TEST_F(CalcVersionsTest, ErrorBoxLeavesMessageByteAndOtherColourSets) {
  struct Case {
    const char* name;
    void (*show)(const char*);
    uint8_t message_byte_after;
    bool menu_set_reapplied;
  };
  const Case cases[] = {
      {"calculator", show_error_box_calculator, 7, false},
      {"host", [](const char* text) { show_error_box("%s", text); }, 0, true},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.key("Enter"));
    open_line_windows();
    std::array<uint8_t, KERNEL_BLOCK_SIZE> block{};
    kernel_link.block = block.data();
    // A value other than 0, so that a cleared byte can be told from one left alone.
    kb_set_message_byte(block.data(), 7);
    set_colours(COLOUR_SET_MENU, 0x5A, 0x5B, 0x5C, 0x5D);
    c.show("Attempt to divide by zero!");
    EXPECT_EQ(block[KB_MESSAGE_BYTE], c.message_byte_after) << c.name;
    const ColourSet& dialog = tk.colour_sets[COLOUR_SET_A];
    EXPECT_EQ(dialog.normal, 0x26) << c.name;
    // 0x5A survives only where the scheme is not applied again: for the calculator true is
    // compared with !false, for the host false with !true.
    EXPECT_EQ(tk.colour_sets[COLOUR_SET_B].normal == 0x5A, !c.menu_set_reapplied) << c.name;
    kernel_link.block = nullptr;
  }
}

TEST_F(CalcVersionsTest, TextInputEditsTheBufferInPlace) {
  struct Case {
    const char* name;
    const char* typed;
    const char* keys;
    int16_t result;
    const char* buffer;
  };
  const Case cases[] = {
      {"Enter", "ab", "Enter", 1, "ab"},
      {"Esc keeps what was typed", "ab", "Esc", 0, "ab"},
      {"F10 cancels", "x", "F10", 0, "x"},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.text(c.typed).keys(c.keys));
    open_line_windows();
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
    char buffer[66] = {};
    EXPECT_EQ(ask_text_calculator(" Name ", "Enter filename:", buffer, 65), c.result) << c.name;
    EXPECT_STREQ(buffer, c.buffer) << c.name;
  }
}

TEST(CalcVersionsHelpers, ShortenPathPadded) {
  struct Case {
    const char* path;
    int width;
    int16_t alignment;
    const char* out;
  };
  // The first path has 18 characters, so width 20 leaves two blanks: after it for -77, before it
  // for -75, one on each side for 0. At width 12 the shortened form is still given whole, though
  // it has 16 characters.
  const Case cases[] = {
      {"D:\\DOCS\\LETTER.TXT", 20, -77, "D:\\DOCS\\LETTER.TXT  "},
      {"D:\\DOCS\\LETTER.TXT", 20, -75, "  D:\\DOCS\\LETTER.TXT"},
      {"D:\\DOCS\\LETTER.TXT", 20, 0, " D:\\DOCS\\LETTER.TXT "},
      {"D:\\DOCS\\LETTER.TXT", 12, -77, "D:\\..\\LETTER.TXT"},
      {"D:\\WORK\\LETTERS\\JANUARY.TXT", 20, -77, "D:\\..\\JANUARY.TXT   "},
      {"ABCDEFGHIJKLMNOP", 8, -77, "ABCDEFGHIJKLMNOP"},  // no '\': left whole
  };
  for (const Case& c : cases) {
    char out[64] = {};
    EXPECT_STREQ(shorten_path_padded(c.path, out, c.width, c.alignment), c.out) << c.path << " " << c.width;
  }
}

TEST(CalcVersionsHelpers, TrimLeadingBlanksOnlyBlanks) {
  const std::array<std::pair<const char*, const char*>, 4> cases{{
      {"   ab", "ab"}, {"\tab", "\tab"}, {"ab ", "ab "}, {"   ", ""},
  }};
  for (auto [in, out] : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", in);
    EXPECT_STREQ(trim_leading_blanks(text), out) << in;
  }
}

TEST_F(CalcVersionsTest, ShiftFlagsTouchOnlyTheLockBits) {
  poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, 0x03);
  // Of 0x2F only the Num Lock bit 0x20 is taken, so 0x03 becomes 0x23. Clearing with 0xFF removes
  // that bit again but leaves the low bits, which stand for shift keys held down.
  set_shift_flags(0x2F);
  EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE), 0x23);
  clear_shift_flags(0xFF);
  EXPECT_EQ(peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE), 0x03);
}

}  // namespace
