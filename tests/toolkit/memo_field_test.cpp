// Memo fields in forms on the headless machine: reaching and passing a memo
// field, opening it with Ctrl-Enter, editing and ending with Esc, the
// prompts, the editor's key list while the form runs and after it, the
// memo window and the one-line memo with its pop-up.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "text_editor_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/memo_field.h"
#include "toolkit/screen.h"

namespace {

// Runs a two-field form, a text field and a memo field, from scripted keys and checks the text,
// the screen and the editor's key list. begin_form must come before make_form: it starts the
// machine, resets the form options, installs the memo hooks and opens the pop-up the form is drawn
// in. A script that includes F10 ends the form normally; one without it runs out of keys and
// throws ScriptEnded, which leaves the last screen standing for the checks. The zero closes this
// list of exit keys.
const KeyCode kF10[] = {KEY_F10, 0};

class MemoFieldTest : public TextEditorTest {
 protected:
  // The form's pop-up covers rows 2..14, columns 2..77; its status row is
  // window row 11 (screen row 13).
  void begin_form(const headless::Script& script) {
    begin(script);
    reset_form_options();
    saved_rows = form_memo_rows;
    install_memo_field();
    form_window = open_popup(2, 2, 14, 77, nullptr, COLOUR_SET_DIALOG);
    ASSERT_GT(form_window, 0);
  }
  void TearDown() override {
    reset_form_options();
    // The pointer starts as null, so a test that stopped before begin_form leaves form_memo_rows
    // alone.
    if (saved_rows != nullptr) form_memo_rows = saved_rows;
    TextEditorTest::TearDown();
  }

  // A text field on row 1 and a memo field of `type` on row 3, column 10,
  // 30 cells wide, three rows.
  void make_form(uint16_t type, std::string_view note, uint16_t flags = EB_INSERT) {
    set_text(note, flags);
    eb.key_callback = nullptr;
    // The field's height travels in the edit buffer's owner data; form_memo_rows answers 3 from
    // it.
    eb.owner_data[MEMO_ROWS] = 3;
    std::strcpy(name.data(), "Ann");
    fields[0] = FormField{1, 10, FT_TEXT, 10, "Name", name.data()};
    fields[1] = FormField{3, 10, type, 30, "Notes", &eb};
    // run_form is given no count, so this empty entry has to end the array.
    fields[2] = FormField{};
  }

  int16_t run() { return run_form(fields.data(), kF10, nullptr, nullptr, nullptr, nullptr); }
  // Starts at column 3 and takes 74 cells, which leaves out the pop-up's border at columns 2 and
  // 77.
  static std::string status_row() { return headless::screen_line(13).substr(3, 74); }

  std::array<char, 16> name{};
  std::array<FormField, 3> fields{};
  int16_t form_window = 0;
  int16_t (*saved_rows)(const FormField*) = nullptr;
};

TEST_F(MemoFieldTest, InstallPlugsTheHooksIn) {
  begin_form(headless::Script{});
  EXPECT_EQ(form_options.memo_draw_hook, draw_memo_field);
  EXPECT_EQ(form_options.memo_edit_hook, memo_field_key);
  EXPECT_EQ(form_options.exit_hook, release_memo_fields);
  make_form(FT_MEMO, "");
  EXPECT_EQ(form_memo_rows(&fields[1]), 3);
  EXPECT_EQ(draw_memo_field(fields.data(), 0), 0);
  EXPECT_EQ(memo_field_key(fields.data(), 0), 0);
}

TEST_F(MemoFieldTest, TabAndDownPassTheMemoWithoutOpeningIt) {
  for (const char* key : {"Tab", "Down"}) {
    SCOPED_TRACE(key);
    begin_form(headless::Script{}.key("Tab").key(key).key("F10"));
    make_form(FT_MEMO, "Old note");
    EXPECT_EQ(run(), 0);
    // The memo was never opened, yet its text has gained a closing line end, so the comparison
    // must include it.
    EXPECT_EQ(text(), "Old note\r\n");
  }
}

TEST_F(MemoFieldTest, PromptOnTheMemoField) {
  for (uint16_t flags : {uint16_t{0}, EB_READ_ONLY}) {
    begin_form(headless::Script{}.key("Tab"));
    make_form(FT_MEMO, "Old note", flags);
    // No exit key follows Tab, so the form is still waiting on the memo field when the script
    // ends, with its prompt on the status row.
    EXPECT_THROW(run(), headless::ScriptEnded);
    const std::string prompt = flags != 0 ? "Press Ctrl-Enter to Browse memo field" : "Press Ctrl-Enter to Edit memo field";
    EXPECT_NE(status_row().find(prompt), std::string::npos) << status_row();
  }
}

TEST_F(MemoFieldTest, CtrlEnterEditsAndEscEndsOnTheField) {
  begin_form(headless::Script{}.keys("Tab Ctrl-Enter").text("New ").key("Esc"));
  make_form(FT_MEMO, "Old note");
  EXPECT_THROW(run(), headless::ScriptEnded);
  // The cursor starts at the beginning of the text and EB_INSERT is set, so the typed words push
  // the old note right.
  EXPECT_EQ(text(), "New Old note\r\n");
  // Back on the memo field, which asks for Ctrl-Enter again.
  EXPECT_NE(status_row().find("Press Ctrl-Enter to Edit memo field"), std::string::npos) << status_row();
  EXPECT_EQ(screen_text(5, 13, 12), "New Old note");
}

TEST_F(MemoFieldTest, PromptWhileEditing) {
  begin_form(headless::Script{}.keys("Tab Ctrl-Enter"));
  make_form(FT_MEMO, "");
  EXPECT_THROW(run(), headless::ScriptEnded);
  EXPECT_NE(status_row().find("Press Esc to end editing memo field  Alt-H for editor help"), std::string::npos)
      << status_row();
}

TEST_F(MemoFieldTest, EditorKeysDuringAndAfterTheForm) {
  begin_form(headless::Script{}.keys("Tab Ctrl-Enter F3 F4 x Esc F10"));
  make_form(FT_MEMO, "");
  EXPECT_EQ(run(), 0);
  // F3 and F4 did not end the edit; Esc did.
  EXPECT_EQ(text(), "x\r\n");
  // During the edit F3 and F4 lose their exit command and Esc gets it. Afterwards the list must be
  // as before, and null saved pointers show that no binding is still held back.
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_F3), EC_EXIT);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_F4), EC_EXIT);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_ESC), EC_NONE);
  EXPECT_EQ(saved_f3_binding, nullptr);
  EXPECT_EQ(saved_f4_binding, nullptr);
}

TEST_F(MemoFieldTest, AnEndKeyBoundBeforeStaysBound) {
  begin_form(headless::Script{}.keys("Tab Ctrl-Enter x Esc F10"));
  // This binding lives on the stack, so it must be unlinked from the shared editor_keys list
  // before the test returns.
  KeyBinding own{nullptr, KEY_ESC, EC_EXIT};
  push_binding(&editor_keys, &own);
  make_form(FT_MEMO, "");
  EXPECT_EQ(run(), 0);
  // Comparing addresses proves that the same node is still linked, not a replacement with equal
  // contents.
  EXPECT_EQ(find_binding(&editor_keys, KEY_ESC), &own);
  EXPECT_EQ(unlink_binding(&editor_keys, KEY_ESC), &own);
}

TEST_F(MemoFieldTest, MemoWindowIsMadeOnTheFieldAndDeletedAtTheEnd) {
  begin_form(headless::Script{}.key("F10"));
  make_form(FT_MEMO, "Old note");
  const ColourSet field = tk.colour_sets[COLOUR_SET_C];
  draw_form(fields.data(), nullptr);
  const int16_t id = eb.owner_data[MEMO_WINDOW_ID];
  ASSERT_GT(id, 0);
  const Window* w = find_window(id);
  ASSERT_NE(w, nullptr);
  // The form's window starts at row 2 and column 2. Field row 3 gives screen row 5, and three rows
  // end at 7; column 10 gives 12, the window starts one further at 13, and 13 + 30 makes the right
  // edge 43.
  EXPECT_EQ(w->top, 5);
  EXPECT_EQ(w->bottom, 7);
  EXPECT_EQ(w->left, 13);
  EXPECT_EQ(w->right, 43);
  EXPECT_EQ(screen_text(5, 13, 8), "Old note");
  EXPECT_EQ(attr_at(5, 13), field.reverse);
  EXPECT_EQ(attr_at(7, 43), field.reverse);
  EXPECT_EQ(tk.current_window_id, form_window);
  // Leaving the form calls the exit hook, release_memo_fields, which deletes the window and clears
  // the stored id.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(eb.owner_data[MEMO_WINDOW_ID], 0);
  EXPECT_EQ(find_window(id), nullptr);
}

TEST_F(MemoFieldTest, FramedMemoWindowAndBrightValues) {
  begin_form(headless::Script{});
  // These options must be set after begin_form, which resets them, and before draw_form, which
  // reads them.
  form_options.form_flags = FORM_MEMO_FRAME;
  form_options.value_reverse = 0;
  make_form(FT_MEMO, "Old note");
  const ColourSet field = tk.colour_sets[COLOUR_SET_C];
  draw_form(fields.data(), nullptr);
  EXPECT_EQ(char_at(5, 13), 0xDA);
  // The frame takes the window's first row and column, so the text moves from 5, 13 to 6, 14.
  EXPECT_EQ(screen_text(6, 14, 8), "Old note");
  EXPECT_EQ(attr_at(6, 14), field.bright);
  // No run_form here means no exit hook, so the memo window is released by hand.
  release_memo_fields(fields.data());
}

TEST_F(MemoFieldTest, OneLineMemoShowsItsFirstLineCut) {
  struct AltCase {
    const char* text;
    const char* shown;
  };
  for (const AltCase& c : {AltCase{"Hello world\r\nsecond", "Hello"}, AltCase{"abcdefgh", "abcde"},
                           AltCase{"ab\r\ncd", "ab   "}}) {
    SCOPED_TRACE(c.text);
    begin_form(headless::Script{});
    make_form(FT_MEMO_ALT, c.text);
    fields[1].width = 5;
    draw_form(fields.data(), nullptr);
    // Reads six cells for a field of width 5: the extra one must stay blank, which shows that the
    // cut text does not spill over.
    EXPECT_EQ(screen_text(5, 13, 6), std::string(c.shown) + " ");
    EXPECT_EQ(text(), c.text);  // the text itself is not touched
    release_memo_fields(fields.data());
  }
}

TEST_F(MemoFieldTest, OneLineMemoIsEditedInAPopupTitledWithItsLabel) {
  begin_form(headless::Script{}.keys("Tab Ctrl-Enter"));
  make_form(FT_MEMO_ALT, "Hello");
  EXPECT_THROW(run(), headless::ScriptEnded);
  // The pop-up ends on the field's row (5) and spans its rows above.
  EXPECT_NE(headless::screen_line(1).find("Notes"), std::string::npos);
  // Three text rows and two border rows make five, so a pop-up ending on row 5 starts on row 1.
  EXPECT_EQ(char_at(1, 12), 0xDA);
  EXPECT_EQ(screen_text(2, 13, 5), "Hello");

  begin_form(headless::Script{}.keys("Tab Ctrl-Enter").text("Oh ").keys("Esc F10"));
  make_form(FT_MEMO_ALT, "Hello");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(text(), "Oh Hello\r\n");
}

TEST_F(MemoFieldTest, DisplayOnlyPopupStaysOpen) {
  begin_form(headless::Script{});
  make_form(FT_MEMO, "shown");
  tk.pick.display_only = 1;
  const KeyCode id = edit_memo_popup(15, 20, 19, 50, &eb, " Note ");
  // Switched off before the assertions, because a failing ASSERT leaves the test at once and tk is
  // shared.
  tk.pick.display_only = 0;
  ASSERT_GT(id, 0);
  EXPECT_NE(find_window(id), nullptr);
  EXPECT_EQ(screen_text(16, 21, 5), "shown");
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_A].normal, 0x07);  // set A back as it was
  // In display-only mode the call returned the window's id and left the pop-up open, so closing it
  // falls to the caller.
  close_popup();
}

}  // namespace
