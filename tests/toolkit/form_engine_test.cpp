// The form engine driven by key scripts on the headless machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/memory.h"
#include "screen_test_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/field_editor.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Matches the frequency exactly, because the tests tell two sounds apart: 45 when the text editor
// refuses a key, and 400 from a choice field or a form with nothing to edit.
int count_tones(uint32_t frequency) {
  int n = 0;
  for (const ToneRecord& t : headless::tones())
    if (t.frequency == frequency) ++n;
  return n;
}

// Fields visited (in order) and the form's scroll at each visit.
std::vector<int> g_visits;
std::vector<int> g_scrolls;

// Pre-field hook that notes the visit and lets it go on: returning 0 means the field is edited as
// usual, while a key code would be taken as the answer. The scroll is read here because it changes
// between visits.
KeyCode record_visit(FormField* fields, int16_t index, const KeyCode*) {
  g_visits.push_back(index);
  g_scrolls.push_back(get_form_scroll(fields));
  return 0;
}

// Key lists end with 0, and run_form returns the position of the ending key: 0 for F10 and 1 for
// F9.
const KeyCode kF10F9[] = {KEY_F10, KEY_F9, 0};
const KeyCode kF10[] = {KEY_F10, 0};

// Text buffers for forms of plain text fields.
struct Buffers {
  // All buffers start zeroed, so an untouched field is an empty string. One buffer holds up to 15
  // characters and the terminator, and the index is not checked.
  std::array<std::array<char, 16>, 16> b{};
  char* operator[](size_t i) { return b[i].data(); }
};

// A test calls begin with its key script, builds a form, sets form_options if it needs to and then
// calls run_form. It then checks the result, the visits and the screen. begin may be called again
// in the same test for a further case.
class FormTest : public ToolkitMachineTest {
 protected:
  // A framed window over rows 2..14, columns 5..60: status row 11, fields
  // may use rows 1..10.
  void begin(const headless::Script& script, bool mouse = false) {
    start(script);
    init_screen();
    // Options set before begin are lost here, so tests set their flags and hooks after it.
    reset_form_options();
    if (mouse) {
      ASSERT_EQ(start_mouse(), 1);
    }
    window_id = open_popup(2, 5, 14, 60, nullptr, COLOUR_SET_DIALOG);
    ASSERT_GT(window_id, 0);
    // The lists are emptied so that a later begin in the same test does not see the visits of the
    // run before.
    g_visits.clear();
    g_scrolls.clear();
  }
  void TearDown() override {
    reset_form_options();
    ToolkitMachineTest::TearDown();
  }
  // Turns window coordinates into screen ones and returns count characters from there. With the
  // window of begin, window row 1 is screen row 3.
  static std::string window_cells(int row, int column, int count) {
    return headless::screen_line(tk.win_top + row).substr(static_cast<size_t>(tk.win_left + column),
                                                          static_cast<size_t>(count));
  }
  int16_t window_id = 0;
};

// Three text fields on rows 1..3.
struct ThreeFields {
  // The entries of f point into this buffer, so a copy of the struct would still refer to the
  // buffers of the first one.
  Buffers buf;
  // One entry more than there are fields: the last stays zeroed and closes the list.
  std::array<FormField, 4> f{};
  ThreeFields() {
    const char* labels[] = {"One", "Two", "Three"};
    for (size_t i = 0; i < 3; ++i)
      f[i] = FormField{static_cast<uint8_t>(1 + i), 10, FT_TEXT, 8, labels[i], buf[i]};
  }
  FormField* data() { return f.data(); }
};

TEST_F(FormTest, ExitKeysGiveTheirIndexAndMovementKeysNeverEnd) {
  struct Case {
    const char* keys;
    int16_t result;
    std::vector<int> visits;
  };
  // With three fields the moves wrap at both ends, so four times Up from field 0 visits 2, 1, 0
  // and 2.
  const Case cases[] = {
      {"F10", 0, {0}},
      {"F9", 1, {0}},
      // Tab, Down and Enter move forward (wrapping), Shift-Tab and Up back.
      {"Tab Down Enter Shift-Tab Up F9", 1, {0, 1, 2, 0, 2, 1}},
      {"Up Up Up Up F10", 0, {0, 2, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    begin(headless::Script{}.keys(c.keys));
    ThreeFields form;
    EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, nullptr, nullptr, nullptr), c.result);
    EXPECT_EQ(g_visits, c.visits);
  }
}

TEST_F(FormTest, EscInATextFieldIsRefusedUnlessListed) {
  // Esc is not in kF10F9, so it neither ends the form nor leaves the field. One visit is recorded,
  // and F10 then ends the run with index 0.
  begin(headless::Script{}.keys("Esc F10"));
  ThreeFields form;
  EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, nullptr, nullptr, nullptr), 0);
  // The field editor takes Esc as a character it refuses.
  EXPECT_EQ(count_tones(45), 1);
  EXPECT_EQ(g_visits, (std::vector<int>{0}));
}

TEST_F(FormTest, EnterOnTheLastFieldEndsWithEnterEnds) {
  begin(headless::Script{}.keys("Enter Enter Enter"));
  ThreeFields form;
  // Has to follow begin, which resets the options.
  form_options.form_flags = FORM_ENTER_ENDS;
  // Extended list: F10 F9 Tab Down Enter ...: Enter has index 4.
  EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, nullptr, nullptr, nullptr), 4);
  EXPECT_EQ(g_visits, (std::vector<int>{0, 1, 2}));

  // The caller's own Enter comes first in the list.
  begin(headless::Script{}.keys("Enter Enter Enter"));
  ThreeFields again;
  form_options.form_flags = FORM_ENTER_ENDS;
  // Here Enter is at position 1 of the caller's list and is found there before the form's own
  // Enter at 4.
  const KeyCode with_enter[] = {KEY_F10, KEY_ENTER, 0};
  EXPECT_EQ(run_form(again.data(), with_enter, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(FormTest, EnterWrapsWhenAReadOnlyFieldFollowsTheLastEditable) {
  begin(headless::Script{}.keys("Enter Enter Enter Enter F10"));
  ThreeFields form;
  // The flags share one word with the type code, so the field stays FT_TEXT and only becomes
  // read-only.
  form.f[2].type |= FF_READ_ONLY;
  form_options.form_flags = FORM_ENTER_ENDS;
  EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, nullptr, nullptr, nullptr), 0);
  // Field 1 is the last editable field but not the last in the list, so Enter there goes back to
  // 0. Otherwise the second Enter would have ended the form with 4.
  EXPECT_EQ(g_visits, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(FormTest, HiddenReadOnlyAndTextLinesAreSkipped) {
  begin(headless::Script{}.keys("Down Down Up F10"));
  Buffers buf;
  FormField f[] = {
      {1, 10, FT_TEXT, 5, "A", buf[0]},
      {2, 10, FT_TEXT | FF_HIDDEN, 5, "Hidden", buf[1]},
      {3, 10, FT_TEXT | FF_READ_ONLY, 5, "Fixed", buf[2]},
      {4, 2, FT_TEXT, 0, "a text line", nullptr},
      {5, 10, FT_TEXT, 5, "E", buf[3]},
      {},
  };
  std::strcpy(buf[2], "keep");
  EXPECT_EQ(run_form(f, kF10, record_visit, nullptr, nullptr, nullptr), 0);
  // Fields 1 to 3 are passed over in both directions: Down goes from 0 to 4, the next Down wraps
  // to 0, and Up wraps to 4.
  EXPECT_EQ(g_visits, (std::vector<int>{0, 4, 0, 4}));
  // The hidden field is not drawn; the read-only one and the text line are.
  EXPECT_EQ(window_cells(2, 0, 20).find("Hidden"), std::string::npos);
  EXPECT_EQ(window_cells(3, 4, 11), "Fixed: keep");
  EXPECT_EQ(window_cells(4, 2, 11), "a text line");
}

TEST_F(FormTest, DrawFormAloneRightAlignsLabelsWithTheSeparator) {
  begin(headless::Script{});
  Buffers buf;
  std::strcpy(buf[0], "abc");
  std::strcpy(buf[1], "42");
  FormField f[] = {
      {1, 10, FT_TEXT, 6, "Name", buf[0]},
      {2, 10, FT_NUMERIC_TEXT, 6, "Qty", buf[1]},
      {},
  };
  EXPECT_EQ(draw_form(f, nullptr), 2);
  // For a field at column 10 the colon is in column 9, a blank in 10 and the value from 11.
  // "Name:" therefore starts at column 5 and "Qty:" at 6.
  EXPECT_EQ(window_cells(1, 5, 12), "Name: abc   ");
  EXPECT_EQ(window_cells(2, 6, 11), "Qty:     42");  // numbers end at the last cell
  // Only the value cells are reversed; the blank between the colon and the value keeps the normal
  // colour.
  EXPECT_EQ(headless::screen_attr(tk.win_top + 1, tk.win_left + 11), tk.attr_reverse);
  EXPECT_EQ(headless::screen_attr(tk.win_top + 1, tk.win_left + 10), tk.attr_normal);
  EXPECT_EQ(form_options.state_head, nullptr);  // the temporary state is gone
  EXPECT_EQ(get_form_scroll(f), 0);
}

// The answer before the run, the keys typed, and the letter expected in the variable afterwards.
struct YesNoCase {
  char initial;
  const char* keys;
  char stored;
};

TEST_F(FormTest, YesNoStoresYForTAndNForFOrBlank) {
  // The rows with F10 alone show that an old value is turned into Y or N even when nothing is
  // typed. An unknown letter such as x leaves the answer as it was.
  const YesNoCase cases[] = {
      {'T', "F10", 'Y'}, {'t', "F10", 'Y'}, {'F', "F10", 'N'}, {' ', "F10", 'N'},  {'Y', "F10", 'Y'},
      {'N', "t F10", 'Y'}, {'Y', "f F10", 'N'}, {'Y', "x F10", 'Y'}, {'N', "y F10", 'Y'}, {'Y', "Space F10", 'N'},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << " " << c.keys);
    std::string keys = c.keys;
    headless::Script script;
    // A leading "Space " is sent as a typed blank and cut off, so "Space F10" leaves "F10" for the
    // key names.
    if (keys.rfind("Space ", 0) == 0) {
      script.text(" ");
      keys = keys.substr(6);
    }
    script.keys(keys);
    begin(script);
    char answer = c.initial;
    FormField f[] = {{1, 10, FT_YES_NO, 1, "Sure", &answer}, {}};
    EXPECT_EQ(run_form(f, kF10, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(answer, c.stored);
  }
}

TEST_F(FormTest, HexWordsAreShownAndParsedAsHex) {
  begin(headless::Script{}.text("beef").key("F10"));
  uint16_t word = 0x1A2B;
  FormField f[] = {{1, 10, FT_HEX_WORD, 4, "Addr", &word}, {}};
  // Drawn once before the run to check how the old value looks, since run_form replaces it.
  draw_form(f, nullptr);
  EXPECT_EQ(window_cells(1, 11, 4), "1A2B");
  EXPECT_EQ(run_form(f, kF10, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(window_cells(1, 11, 4), "BEEF");
}

TEST_F(FormTest, NumbersAreStoredEvenWhenTheFormIsCancelled) {
  struct Case {
    uint16_t type;
    const char* typed;
    int32_t expected;
  };
  // Values are cut to the size of the variable: 300 in a byte gives 300 - 256 = 44, and 40000 in a
  // signed 16-bit number gives -25536. The unsigned word refuses the minus, so "-9" is stored as
  // 9.
  const Case cases[] = {
      {FT_SHORT, "34", 34},          {FT_SHORT, "-7", -7},     {FT_LONG, "-123456", -123456},
      {FT_BYTE, "300", 44},          {FT_WORD, "-9", 9},       {FT_UBYTE, "255", 255},
      {FT_SHORT, "40000", 40000 - 65536},
  };
  // Listed as an exit key, Esc ends the form instead of being refused, and the number typed so far
  // is still stored.
  const KeyCode esc_cancels[] = {KEY_ESC, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    begin(headless::Script{}.text(c.typed).key("Esc"));
    // No case expects 1, so a value that was not stored would be noticed.
    uint8_t byte = 1;
    int16_t shrt = 1;
    int32_t lng = 1;
    uint16_t word = 1;
    // The form writes through an untyped pointer, so it must lead to a variable of the size that
    // the type calls for. Both byte types share the last branch.
    void* value = c.type == FT_SHORT ? static_cast<void*>(&shrt)
                  : c.type == FT_LONG ? static_cast<void*>(&lng)
                  : c.type == FT_WORD ? static_cast<void*>(&word)
                                      : static_cast<void*>(&byte);
    // FF_CLEAR_ON_KEY makes the first key drop the old "1", so the typed digits do not join it.
    // The cast is needed because | gives an int, which may not be narrowed inside braces.
    FormField f[] = {{1, 10, static_cast<uint16_t>(c.type | FF_CLEAR_ON_KEY), 8, "N", value}, {}};
    EXPECT_EQ(run_form(f, esc_cancels, nullptr, nullptr, nullptr, nullptr), 0);
    const int32_t got = c.type == FT_SHORT ? shrt : c.type == FT_LONG ? lng : c.type == FT_WORD ? word : byte;
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(FormTest, NumericWidthIsHeldToElevenCells) {
  begin(headless::Script{}.text("12345678901").key("F10"));
  int32_t value = 0;
  // The width asks for 20 cells, but a numeric field gets 11, enough for -2147483648.
  FormField f[] = {{1, 10, FT_LONG | FF_CLEAR_ON_KEY, 20, "Big", &value}, {}};
  EXPECT_EQ(run_form(f, kF10, nullptr, nullptr, nullptr, nullptr), 0);
  // 12345678901 less twice 2^32 is 3755744309, which as a signed 32-bit number is -539222987.
  EXPECT_EQ(value, static_cast<int32_t>(12345678901LL & 0xFFFFFFFF));  // 11 digits kept, 32-bit
  // The eleven cells run from window column 11 to 21, so column 22 must have another colour.
  EXPECT_EQ(headless::screen_attr(tk.win_top + 1, tk.win_left + 21), tk.attr_reverse);
  EXPECT_NE(headless::screen_attr(tk.win_top + 1, tk.win_left + 22), tk.attr_reverse);
}

TEST(FormHelpers, ParseHexNumber) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // Leading blanks are skipped and a blank after the digits ends the number, so "1 2" gives 1. Any
  // other character makes the whole result 0, as in "12G". Of more than eight digits the last
  // eight count.
  const Case cases[] = {
      {"  1aF  x", 0x1AF}, {"12G", 0}, {"", 0}, {"   ", 0}, {"ffffffff", 0xFFFFFFFF},
      {"0", 0},            {"DEADBEEF", 0xDEADBEEF}, {"1 2", 1}, {"-1", 0}, {"123456789", 0x23456789},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_hex_number(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(FormTest, ChoiceFieldsCycleAndWrap) {
  struct Case {
    int16_t initial;
    const char* keys;  // typed before F10; "Space" is a blank
    int16_t index;
    int16_t edits;
  };
  // A letter goes to the item that starts with it, in either case, and a blank steps to the next.
  // From 1, three times Right gives 2, 0 and 1, which counts as three edits. Correcting an index
  // beyond the list is not counted as an edit.
  const Case cases[] = {
      {2, "Right", 0, 1},         {0, "Left", 2, 1},        {7, "", 0, 0},  // beyond the list: item 0
      {0, "g", 1, 1},             {0, "B", 2, 1},           {1, "Space", 2, 1},
      {0, "x", 0, 1},             {1, "Right Right Right", 1, 3},
  };
  const char* items[] = {"Red", "Green", "Blue", nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << " " << c.keys);
    headless::Script script;
    if (std::string(c.keys) == "Space")
      script.text(" ");
    else if (*c.keys != '\0')
      script.keys(c.keys);
    begin(script.key("F10"));
    int16_t index = c.initial;
    ChoiceRef ref{&index, items};
    // The plain choice takes its starting index from the width, the referenced one from the
    // variable behind ref.
    FormField f[] = {
        {1, 10, FT_CHOICE, static_cast<uint16_t>(c.initial), "Colour", static_cast<void*>(items)},
        {2, 10, FT_CHOICE_REF, 0, "Again", &ref},
        {},
    };
    // The plain choice first, then the same keys on the referenced one.
    EXPECT_EQ(run_form(f, kF10, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(static_cast<int16_t>(f[0].width), c.index);
    EXPECT_EQ(form_options.edit_count, c.edits);
    // The item is padded with blanks and cut to five characters, the length of "Green", so "Red"
    // must be followed by two blanks.
    EXPECT_EQ(window_cells(1, 11, 5), std::string(items[c.index]).append(5, ' ').substr(0, 5));
    if (std::string(c.keys) == "x") {
      EXPECT_EQ(count_tones(400), 1);
    }

    begin(headless::Script(script).key("F10"));
    // ref was also part of the first form, so the index is set again to give both kinds the same
    // start.
    index = c.initial;
    FormField g[] = {{1, 10, FT_CHOICE_REF, 0, "Again", &ref}, {}};
    EXPECT_EQ(run_form(g, kF10, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(index, c.index);
  }
  // A referenced index below 0 shows the last item.
  begin(headless::Script{}.key("F10"));
  // The two ends differ: an index past the list becomes item 0, while one below 0 becomes the last
  // item.
  int16_t index = -1;
  ChoiceRef ref{&index, items};
  FormField g[] = {{1, 10, FT_CHOICE_REF, 0, "Again", &ref}, {}};
  EXPECT_EQ(run_form(g, kF10, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(index, 2);
}

TEST_F(FormTest, RunningOutOfMemoryIsToldApartFromAnIndex) {
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    begin(headless::Script{}.key("F10"));
    ThreeFields form;
    // Armed only after begin, so that the failure hits run_form and not the opening of the window.
    fail_allocation_after(failing);
    EXPECT_EQ(run_form(form.data(), kF10F9, nullptr, nullptr, nullptr, nullptr), FORM_NO_MEMORY);
    EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
    // A failed start must leave no form state linked in the global list.
    EXPECT_EQ(form_options.state_head, nullptr);
    EXPECT_EQ(window_cells(1, 6, 4), "    ");  // nothing drawn
    // Switched off again before the next round opens its window.
    fail_allocation_after(0);
  }
}

// Post-key hook actions on Tab.
int16_t g_action = 0;
int g_exit_hook_calls = 0;
// Post-key hook that gives the action under test for Tab and 0 for other keys, which then keep
// their usual meaning. The action comes from a global because the hook has no parameter for it.
int16_t act_on_tab(FormField*, int16_t, KeyCode key) { return key == KEY_TAB ? g_action : 0; }
void count_exit_hook(FormField*) { ++g_exit_hook_calls; }

TEST_F(FormTest, PostKeyHookActions) {
  struct Case {
    int16_t action;
    const char* keys;
    int16_t result;
    std::vector<int> visits;
    int exit_hook_calls;
  };
  // Tab has index 2 because the form's own keys follow F10 and F9. A field that keeps the input
  // after an ignored key is visited again, hence {0, 0}.
  const Case cases[] = {
      {FKA_REDRAW_FIELD_AND_END, "Tab", 2, {0}, 0},  // Tab's index; no exit hook
      {FKA_IGNORE, "Tab F10", 0, {0, 0}, 1},
      {FKA_REDRAW_AND_IGNORE, "Tab F10", 0, {0, 0}, 1},
      {FKA_PREVIOUS, "Tab F10", 0, {0, 2}, 1},
      {FKA_REDRAW_AND_NEXT, "Tab F10", 0, {0, 1}, 1},
      {FKA_MOVE, "Up Tab F10", 0, {0, 2, 0}, 1},  // Tab becomes Down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    begin(headless::Script{}.keys(c.keys));
    ThreeFields form;
    g_action = c.action;
    g_exit_hook_calls = 0;
    // Set after begin, which would have cleared it.
    form_options.exit_hook = count_exit_hook;
    EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, act_on_tab, nullptr, nullptr), c.result);
    EXPECT_EQ(g_visits, c.visits);
    EXPECT_EQ(g_exit_hook_calls, c.exit_hook_calls);
  }
}

TEST_F(FormTest, PreFieldHookKeyEndsTheFieldUnedited) {
  ThreeFields form;
  std::strcpy(form.buf[1], "same");
  // Field 1 answers Down itself, so the keys go to fields 0 and 2 only.
  auto hook = [](FormField*, int16_t index, const KeyCode*) -> KeyCode {
    g_visits.push_back(index);
    // Returning Down for field 1 moves on to field 2 without reading the script, so the F10 after
    // Tab is read there.
    return index == 1 ? KEY_DOWN : 0;
  };
  begin(headless::Script{}.keys("Tab F10"));
  EXPECT_EQ(run_form(form.data(), kF10F9, hook, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_visits, (std::vector<int>{0, 1, 2}));
  EXPECT_STREQ(form.buf[1], "same");
}

TEST_F(FormTest, ClickOnAFieldMakesItCurrent) {
  // Field "Three" has its label at window columns 4..9 of row 3.
  begin(headless::Script{}.click(2 + 3, 5 + 5).key("F10"), true);
  // The click at screen row 5, column 10 is window row 3, column 5, which lies on the label, so a
  // click need not hit the value cells.
  ThreeFields form;
  EXPECT_EQ(run_form(form.data(), kF10F9, record_visit, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_visits, (std::vector<int>{0, 2}));
  EXPECT_EQ(find_zone(2 + 3, 5 + 12), nullptr);  // zones removed at the end
}

TEST_F(FormTest, FormWithNothingToEditWaitsForACallerKey) {
  begin(headless::Script{}.keys("Tab x F9"));
  Buffers buf;
  FormField f[] = {
      {1, 2, FT_TEXT, 0, "Only words here", nullptr},
      {2, 10, FT_TEXT | FF_READ_ONLY, 5, "Fixed", buf[0]},
      {},
  };
  EXPECT_EQ(run_form(f, kF10F9, nullptr, nullptr, nullptr, nullptr), 1);
  // With no field to move to, Tab is refused like x, which makes two tones, and only F9 from the
  // caller's list ends the wait.
  EXPECT_EQ(count_tones(400), 2);
  EXPECT_EQ(window_cells(1, 2, 15), "Only words here");
}

// Twelve one-cell fields on rows 1..12 of a window whose fields may use
// rows 1..10.
struct TallForm {
  Buffers buf;
  // Twelve fields and a zeroed entry that closes the list. As in ThreeFields, the entries point
  // into buf of the same object.
  std::array<FormField, 13> f{};
  TallForm() {
    static const char* labels[] = {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12"};
    for (size_t i = 0; i < 12; ++i)
      f[i] = FormField{static_cast<uint8_t>(1 + i), 10, FT_TEXT, 3, labels[i], buf[i]};
  }
  FormField* data() { return f.data(); }
};

TEST_F(FormTest, ScrollingBringsTheCurrentFieldIntoView) {
  std::string keys;
  // Eleven moves lead from field 0 to field 11. With FORM_SCROLL the twelfth does not wrap, so
  // field 11 is visited twice before the way back up.
  for (int i = 0; i < 11; ++i) keys += "Down ";
  keys += "Down ";  // held at the last field
  for (int i = 0; i < 11; ++i) keys += "Up ";
  keys += "F10";
  begin(headless::Script{}.keys(keys));
  TallForm form;
  form_options.form_flags = FORM_SCROLL;
  EXPECT_EQ(run_form(form.data(), kF10, record_visit, nullptr, nullptr, nullptr), 0);
  std::vector<int> visits, scrolls;
  for (int i = 0; i < 12; ++i) visits.push_back(i);
  visits.push_back(11);
  for (int i = 10; i >= 0; --i) visits.push_back(i);
  ASSERT_EQ(g_visits, visits);
  // Row 11 shows on the last usable row 10 with scroll 1, row 12 with 2;
  // going back up, row 1 needs scroll 0 again.
  EXPECT_EQ(g_scrolls[9], 0);
  // Index 10 is the field on row 11; less the last usable row 10, that makes a scroll of 1.
  EXPECT_EQ(g_scrolls[10], 1);
  EXPECT_EQ(g_scrolls[11], 2);
  EXPECT_EQ(g_scrolls[13], 2);   // row 11 is in view at scroll 2
  EXPECT_EQ(g_scrolls.back(), 0);
}

TEST_F(FormTest, PagingMovesByAWindowOfFields) {
  begin(headless::Script{}.keys("PgDn PgUp F10"));
  TallForm form;
  form_options.form_flags = FORM_PAGING;
  EXPECT_EQ(run_form(form.data(), kF10, record_visit, nullptr, nullptr, nullptr), 0);
  // PgDn: the first field below the last usable row (row 11) comes to the
  // top; PgUp: the first field on a row at least scroll - (10 - 1 - 1).
  EXPECT_EQ(g_visits, (std::vector<int>{0, 10, 1}));
  // Scroll 10 puts row 11 on window row 1. PgUp then looks for a row of at least 10 - 8 = 2, finds
  // field 1 and scrolls by 1 to bring it to the top.
  EXPECT_EQ(g_scrolls, (std::vector<int>{0, 10, 1}));
  EXPECT_EQ(window_cells(1, 7, 3), "r2:");
}

}  // namespace
