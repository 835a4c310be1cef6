// One form with every field type, edited by one key script: each bound
// variable ends with the value typed into its field.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/headless.h"
#include "screen_test_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/field_editor.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

namespace {

// Counts the recorded tones whose frequency is exactly the given one. The form test uses it to
// learn how many typed characters were refused.
int count_tones(uint32_t frequency) {
  int n = 0;
  for (const ToneRecord& t : headless::tones())
    if (t.frequency == frequency) ++n;
  return n;
}

class FormAllTypesTest : public ToolkitMachineTest {
 protected:
  // form_options is global and outlives a test, so it is reset here to keep one test's settings
  // out of the next.
  void TearDown() override {
    reset_form_options();
    ToolkitMachineTest::TearDown();
  }
};

TEST_F(FormAllTypesTest, EveryFieldTypeStoresWhatWasTyped) {
  headless::Script script;
  // Each stretch of the script serves one field, in the order of the array f below, so a field
  // added or moved there needs the same change here. The text starts as "old", and Ctrl-End comes
  // before the typing so that nothing of it is left.
  script.keys("Ctrl-End").text("hello").key("Tab");  // FT_TEXT
  script.text("-42").key("Tab");                     // FT_NUMERIC_TEXT
  script.text("a1").key("Tab");                      // FT_HEX_TEXT
  script.text("3.25").key("Tab");                    // FT_DECIMAL_TEXT
  // Only the eight digits are typed. The slashes are already in the buffer and are stepped over,
  // which gives 01/02/2026.
  script.text("01022026").key("Tab");                // FT_MASKED_NUMBER
  script.text("secret").key("Tab");                  // FT_PASSWORD
  script.text("ab1c").key("Tab");                    // FT_ALPHA (the digit is refused)
  // The choice starts at item 0, so two steps to the right give item 2, "High".
  script.keys("Right Right Tab");                    // FT_CHOICE
  script.text("200").key("Tab");                     // FT_BYTE
  script.text("-1234").key("Tab");                   // FT_SHORT
  script.text("123456789").key("Tab");               // FT_LONG
  script.text("7f").key("Tab");                      // FT_HEX_BYTE
  script.text("BEEF").key("Tab");                    // FT_HEX_WORD
  script.text("DEADBEEF").key("Tab");                // FT_HEX_LONG
  // The refused minus takes up no cell, so all five digits still fit the width of 5.
  script.text("-65535").key("Tab");                  // FT_WORD (no minus sign)
  // This is above 2147483647, the largest signed 32-bit number, so it shows that the value is kept
  // unsigned.
  script.text("4000000000").key("Tab");              // FT_DWORD
  script.text("ab123").key("Tab");                   // FT_MASKED_TEXT
  // ref_index starts at 1 in a list of three: the first Left gives 0, the second wraps to 2.
  script.keys("Left Left Tab");                      // FT_CHOICE_REF
  script.text("t").key("Tab");                       // FT_YES_NO
  script.text("ab").key("Tab");                      // FT_SPEC
  script.keys("Down Down Enter");                    // FT_POPUP_CHOICE: picked, the field ends with Enter
  // popup_ref_index starts at 2, so one Up gives item 1. Enter ends this field too, so no Tab
  // follows.
  script.keys("Up Enter");                           // FT_POPUP_CHOICE_REF
  script.text("255").key("Tab");                     // FT_UBYTE
  // The memo (no memo support installed), the text line, the hidden and the
  // read-only field are passed over.
  script.text("zz").key("Tab");  // FT_CUSTOM, edited as text without a pre-field hook
  script.key("F10");             // back on the first field

  start(script);
  init_screen();
  reset_form_options();
  // The window starts at screen row 0 and column 0, so the rows and columns of the fields are also
  // those of the screen lines checked at the end.
  ASSERT_GT(open_popup(0, 0, 24, 79, "All types", COLOUR_SET_DIALOG), 0);

  // Each text buffer has one char more than the width of its field, for the terminating zero: 11
  // for a width of 10.
  std::array<char, 11> text{};
  std::strcpy(text.data(), "old");
  std::array<char, 7> numeric_text{}, decimal_text{};
  std::array<char, 5> hex_text{};
  std::array<char, 11> masked_number{};
  std::strcpy(masked_number.data(), "  /  /    ");
  std::array<char, 9> password{};
  std::array<char, 6> alpha{}, custom{};
  // Item lists end with a null pointer, as nothing else tells the form how many items there are.
  const char* levels[] = {"Low", "Mid", "High", nullptr};
  uint8_t byte = 7, hex_byte = 0, ubyte = 0;
  int16_t shrt = 0;
  int32_t lng = 0;
  uint16_t hex_word = 0, word = 0;
  uint32_t hex_long = 0, dword = 0;
  std::array<char, 8> masked_text{};
  std::strcpy(masked_text.data(), "(  )   ");
  int16_t ref_index = 1;
  ChoiceRef ref{&ref_index, levels};
  char yes_no = 'N';
  std::array<char, 7> spec_text{};
  // For FT_SPEC the value pointer leads to this description, and the typed text goes to the buffer
  // named in it.
  FieldSpec spec;
  spec.length = 6;
  spec.char_class = CC_HEX;
  spec.flags = FS_UPPER;
  spec.buffer = spec_text.data();
  const char* numbers[] = {"One", "Two", "Three", nullptr};
  int16_t popup_ref_index = 2;
  ChoiceRef popup_ref{&popup_ref_index, numbers};
  int memo_stand_in = 0;
  // Both get a text of their own, so that the checks can show that passing over the fields leaves
  // their variables alone.
  std::array<char, 6> hidden{}, fixed{};
  std::strcpy(hidden.data(), "h");
  std::strcpy(fixed.data(), "f");

  // The empty entry at the end closes the list. The checks below use positions in it: f[7] is
  // "Level" and f[20] is "Number".
  FormField f[] = {
      {1, 15, FT_TEXT, 10, "Text", text.data()},
      {2, 15, FT_NUMERIC_TEXT, 6, "NumText", numeric_text.data()},
      {3, 15, FT_HEX_TEXT, 4, "HexText", hex_text.data()},
      {4, 15, FT_DECIMAL_TEXT, 6, "Decimal", decimal_text.data()},
      {5, 15, FT_MASKED_NUMBER, 10, "Date", masked_number.data()},
      {6, 15, FT_PASSWORD, 8, "Password", password.data()},
      {7, 15, FT_ALPHA, 5, "Alpha", alpha.data()},
      {8, 15, FT_CHOICE, 0, "Level", static_cast<void*>(levels)},
      {9, 15, FT_BYTE, 3, "Byte", &byte},
      {10, 15, FT_SHORT, 6, "Short", &shrt},
      {11, 15, FT_LONG, 11, "Long", &lng},
      {12, 15, FT_HEX_BYTE, 2, "HexByte", &hex_byte},
      {13, 15, FT_HEX_WORD, 4, "HexWord", &hex_word},
      {14, 15, FT_HEX_LONG, 8, "HexLong", &hex_long},
      {15, 15, FT_WORD, 5, "Word", &word},
      {16, 15, FT_DWORD, 10, "Dword", &dword},
      {1, 50, FT_MASKED_TEXT, 7, "Phone", masked_text.data()},
      {2, 50, FT_CHOICE_REF, 0, "Again", &ref},
      {3, 50, FT_YES_NO, 1, "Sure", &yes_no},
      {4, 50, FT_SPEC, 6, "Spec", &spec},
      {5, 50, FT_POPUP_CHOICE, 0, "Number", static_cast<void*>(numbers)},
      {6, 50, FT_POPUP_CHOICE_REF, 0, "Pick", &popup_ref},
      {7, 50, FT_UBYTE, 3, "UByte", &ubyte},
      {8, 50, FT_MEMO, 20, "Memo", &memo_stand_in},
      {9, 40, FT_TEXT, 0, "A line of text", nullptr},
      {10, 50, FT_TEXT | FF_HIDDEN, 5, "Hidden", hidden.data()},
      {11, 50, FT_TEXT | FF_READ_ONLY, 5, "Fixed", fixed.data()},
      {12, 50, FT_CUSTOM, 5, "Custom", custom.data()},
      {},
  };
  const KeyCode exits[] = {KEY_F10, 0};
  // The result is the index of the ending key in exits, so F10 gives 0.
  ASSERT_EQ(run_form(f, exits, nullptr, nullptr, nullptr, nullptr), 0);

  EXPECT_STREQ(text.data(), "hello");
  EXPECT_STREQ(numeric_text.data(), "-42");
  EXPECT_STREQ(hex_text.data(), "A1");  // upper-cased when it was drawn again
  EXPECT_STREQ(decimal_text.data(), "3.25");
  EXPECT_STREQ(masked_number.data(), "01/02/2026");
  EXPECT_STREQ(password.data(), "secret");
  EXPECT_STREQ(alpha.data(), "abc");
  // A plain choice has no variable for its index: the value pointer holds the item list, and the
  // chosen index is kept in the width.
  EXPECT_EQ(f[7].width, 2);
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(shrt, -1234);
  EXPECT_EQ(lng, 123456789);
  EXPECT_EQ(hex_byte, 0x7F);
  EXPECT_EQ(hex_word, 0xBEEF);
  EXPECT_EQ(hex_long, 0xDEADBEEFu);
  EXPECT_EQ(word, 65535);
  EXPECT_EQ(dword, 4000000000u);
  EXPECT_STREQ(masked_text.data(), "(ab)123");
  EXPECT_EQ(ref_index, 2);
  EXPECT_EQ(yes_no, 'Y');
  EXPECT_STREQ(spec_text.data(), "AB");
  EXPECT_EQ(f[20].width, 2);
  EXPECT_EQ(popup_ref_index, 1);
  EXPECT_EQ(ubyte, 255);
  EXPECT_STREQ(custom.data(), "zz");
  EXPECT_STREQ(hidden.data(), "h");
  EXPECT_STREQ(fixed.data(), "f");
  EXPECT_EQ(count_tones(45), 2);  // the digit in the alpha field, the minus in the word field
  // The script changes 24 fields, so this is a loose lower bound.
  EXPECT_GT(form_options.edit_count, 20);

  // What the form shows at the end.
  const auto line = [](int row) { return headless::screen_line(row); };
  // The label's colon stands just left of the field's column, a blank on it, and the value starts
  // one cell further: column 16 for a field at 15.
  EXPECT_EQ(line(6).substr(6, 17), "Password: ****** ");
  EXPECT_EQ(line(8).substr(9, 11), "Level: High");
  // Numbers are right-aligned: nine digits in eleven cells leave two blanks, besides the one after
  // the colon.
  EXPECT_EQ(line(11).substr(10, 17), "Long:   123456789");
  EXPECT_EQ(line(13).substr(7, 13), "HexWord: BEEF");
  EXPECT_EQ(line(3).substr(45, 8), "Sure: Y ");
  EXPECT_EQ(line(5).substr(43, 14), "Number: Three ");
  EXPECT_EQ(line(9).substr(40, 14), "A line of text");
  EXPECT_EQ(line(10).find("Hidden"), std::string::npos);
}

}  // namespace
