// The common boxes: yes/no questions with F9 and F10, nested remapping,
// the error box, text input, the action prompt's hint row, the banner and
// the small helpers.
#include <cstring>

#include "platform/bios_keyboard.h"
#include "runtime/hint_lines.h"
#include "screen_setup_fixture.h"

namespace {

class CommonBoxesTest : public RuntimeScreenTest {
 protected:
  void begin_boxes(const headless::Script& script, MachineAdapter adapter = MachineAdapter::VGA) {
    begin(script, adapter);
    open_line_windows();
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);  // the KeyQueue reaches the key reader
  }
  void SetUp() override { begin_boxes(headless::Script{}); }
};

const char* const QUESTION[] = {"Really?", nullptr};

TEST_F(CommonBoxesTest, YesNoAnswersWithLettersEnterEscF9AndF10) {
  struct Case {
    const char* keys;
    int16_t default_yes;
    KeyCode expected;
  };
  const Case cases[] = {
      {"y", 1, 'Y'},   {"n", 1, 'N'},   {"Esc", 1, KEY_ESC}, {"Enter", 1, 'Y'}, {"Enter", 0, 'N'},
      {"F9", 1, 'Y'},  {"F9", 0, 'N'},  {"F10", 1, KEY_ESC}, {"F10", 0, KEY_ESC},
  };
  for (const Case& c : cases) {
    begin_boxes(headless::Script{}.keys(c.keys));
    std::vector<uint8_t> before = video();
    EXPECT_EQ(run_yes_no_dialog(-1, -1, " Ask ", QUESTION, c.default_yes), c.expected) << c.keys;
    EXPECT_EQ(tk.hot_keys, nullptr) << c.keys;  // F9 and F10 removed again
    EXPECT_EQ(video(), before) << c.keys;
    uint8_t normal = 0;
    get_colours(COLOUR_SET_DIALOG, &normal, nullptr, nullptr, nullptr);
    EXPECT_EQ(normal, 0x26) << c.keys;  // the scheme's dialog class again
  }
}

TEST_F(CommonBoxesTest, YesNoUsesTheQuestionColours) {
  run_until_script_ends([] { ask_yes_no(-1, -1, " Ask ", "Delete it?", 1); });
  EXPECT_EQ(tk.current_window->normal, 0x27);
  EXPECT_TRUE(headless::screen_contains("Delete it?"));
}

std::vector<KeyCode> outer_f10_calls;
int16_t outer_f10(KeyCode key) {
  outer_f10_calls.push_back(key);
  return 0;  // passes the key on
}

TEST_F(CommonBoxesTest, NestedBoxesKeepEachOthersF9AndF10) {
  // An outer box where Enter and Esc act as F9 and F10 (and F10 has a
  // handler of its own), a question inside it where F9 and F10 act as Enter
  // and Esc.
  struct Case {
    const char* keys;
    KeyCode expected;
  };
  for (Case c : {Case{"F9", 'Y'}, Case{"F10", KEY_ESC}, Case{"Enter", 'Y'}, Case{"Esc", KEY_ESC}, Case{"n", 'N'}}) {
    begin_boxes(headless::Script{}.keys(c.keys).key("Enter").key("Esc"));
    ASSERT_EQ(set_hotkey(KEY_F10, outer_f10), 1);
    ASSERT_EQ(set_hotkey(KEY_ENTER, remap_accept_cancel_key), 1);
    ASSERT_EQ(set_hotkey(KEY_ESC, remap_accept_cancel_key), 1);
    outer_f10_calls.clear();
    EXPECT_EQ(ask_yes_no(-1, -1, nullptr, "Sure?", 1), c.expected) << c.keys;
    EXPECT_TRUE(outer_f10_calls.empty()) << c.keys;
    // The outer registrations work as before.
    EXPECT_EQ(get_key(), KEY_F9) << c.keys;
    EXPECT_EQ(get_key(), KEY_F10) << c.keys;
    EXPECT_EQ(outer_f10_calls, std::vector<KeyCode>{KEY_F10}) << c.keys;
    EXPECT_EQ(idle.key_queue[0], 0) << c.keys;
  }
}

TEST_F(CommonBoxesTest, ErrorBoxShowsAtMost81Characters) {
  // Backspaces take no cell in the box, so all 81 characters fit on screen.
  std::string text;
  for (int i = 0; i < 35; ++i) text += "a\b";
  text += "0123456789X";
  text += std::string(39, 'Y');
  ASSERT_EQ(text.size(), 120u);
  run_until_script_ends([&] { show_error_box("%s", text.c_str()); });
  EXPECT_TRUE(headless::screen_contains("0123456789X"));
  EXPECT_FALSE(headless::screen_contains("XY"));
  EXPECT_TRUE(headless::screen_contains(" Error "));
  EXPECT_EQ(tk.current_window->normal, 0x21);  // error colours
  EXPECT_EQ(headless::tones().size(), 1u);     // flush_keys_beep first
}

TEST_F(CommonBoxesTest, ErrorBoxRestoresScreenColoursZonesAndCursor) {
  begin_boxes(headless::Script{}.key("Enter"));
  add_screen_zone(0, 0, 0, 5, 'z', nullptr);
  MouseZone* zones = current_zones();
  set_cursor(7, 8);
  std::vector<uint8_t> before = video();
  show_error_box("Disk %d is full", 3);
  EXPECT_EQ(video(), before);
  EXPECT_EQ(current_zones(), zones);
  EXPECT_EQ(tk.cursor_row, 7);
  uint8_t normal = 0;
  get_colours(COLOUR_SET_DIALOG, &normal, nullptr, nullptr, nullptr);
  EXPECT_EQ(normal, 0x26);
}

TEST_F(CommonBoxesTest, AskTextCopiesBackOnlyWhenAccepted) {
  struct Case {
    const char* keys;
    int16_t expected;
  };
  for (Case c : {Case{"Esc", 0}, Case{"F10", 0}, Case{"Enter", 1}, Case{"F9", 1}}) {
    begin_boxes(headless::Script{}.text("xyz").keys(c.keys));
    char buffer[20] = "old";
    EXPECT_EQ(ask_text(-1, -1, "Name:", buffer, 10, nullptr), c.expected) << c.keys;
    if (c.expected == 0) {
      EXPECT_STREQ(buffer, "old") << c.keys;
    } else {
      EXPECT_NE(std::string(buffer), "old") << c.keys;
    }
    EXPECT_LE(std::strlen(buffer), 10u);
    EXPECT_EQ(tk.hot_keys, nullptr);
  }
}

TEST_F(CommonBoxesTest, TextInputShowsTheFieldHint) {
  char buffer[20] = "";
  run_until_script_ends([&] { ask_text(-1, -1, "Name:", buffer, 10, " Who "); });
  EXPECT_EQ(row_text(24, 3, 19), "Move between fields");
}

TEST_F(CommonBoxesTest, ActionPromptHintRow) {
  const char* none[] = {nullptr, nullptr};
  const char* buttons[] = {"Save", "Quit", nullptr};
  run_until_script_ends([&] { run_action_prompt(-1, -1, none, buttons, 1, nullptr); });
  EXPECT_TRUE(headless::screen_contains("Select action: "));
  EXPECT_EQ(char_at(24, 0), 0x1b);
  EXPECT_EQ(char_at(24, 1), 0x1a);
  EXPECT_EQ(row_text(24, 50, 7), "F1-Help");
  for (int c = 0; c < 80; ++c) {
    bool bright = c <= 1 || (c >= 7 && c <= 9) || c == 50 || c == 51 || c == 59 || c == 60 || (c >= 70 && c <= 72);
    EXPECT_EQ(attr_at(24, c), bright ? 0x42 : 0x22) << c;
  }
  struct Case {
    int column;
    int16_t expected;
  };
  for (Case c : {Case{75, 0}, Case{62, 1}, Case{8, 1}}) {  // F10 cancels; F9 and the Enter symbol accept
    begin_boxes(headless::Script{}.click(24, c.column));
    EXPECT_EQ(run_action_prompt(-1, -1, nullptr, buttons, 1, nullptr), c.expected) << c.column;
    EXPECT_EQ(tk.hot_keys, nullptr);
  }
  begin_boxes(headless::Script{}.click(24, 1).key("Enter"));  // the right arrow moves on
  EXPECT_EQ(run_action_prompt(-1, -1, nullptr, buttons, 1, nullptr), 2);
}

TEST_F(CommonBoxesTest, FatalBannerOnFramedTopRows) {
  set_text_mode(1);
  ASSERT_EQ(tk.last_row, 49);
  put_string(10, 10, 0x07, "leftover");
  draw_fatal_banner();
  EXPECT_EQ(get_video_mode(), 3);
  EXPECT_FALSE(headless::screen_contains("leftover"));
  EXPECT_EQ(char_at(0, 0), 218);
  EXPECT_EQ(char_at(0, 79), 191);
  EXPECT_EQ(char_at(2, 0), 192);
  EXPECT_EQ(char_at(2, 79), 217);
  EXPECT_EQ(char_at(1, 0), 179);
  std::string banner = BANNER_LINE;
  ASSERT_LE(banner.size(), 78u);
  EXPECT_EQ(banner.rfind("Pivora Professional Version 2.00", 0), 0u);
  EXPECT_EQ(row_text(1, static_cast<int>(80 - banner.size()) / 2, static_cast<int>(banner.size())), banner);
  EXPECT_EQ(tk.cursor_row, 4);
  EXPECT_EQ(tk.cursor_col, 0);
  EXPECT_EQ(tk.cursor_visible & 0xFF, 1);

  begin_boxes(headless::Script{}, MachineAdapter::MONO);
  draw_fatal_banner();
  EXPECT_EQ(get_video_mode(), 7);
  EXPECT_TRUE(headless::screen_contains("Version 2.00"));
}

TEST_F(CommonBoxesTest, FramesJoinInsideTheWindow) {
  int16_t id = open_window(2, 2, 12, 40, nullptr, -1, 0);
  ASSERT_GT(id, 0);
  draw_single_frame(0, 0, 4, 38);  // its top joins the window's frame
  EXPECT_EQ(char_at(6, 2), 195);   // left tee where the frame's bottom meets the border
  draw_double_frame(6, 5, 8, 10);
  EXPECT_EQ(char_at(8, 7), 201);
  EXPECT_EQ(char_at(10, 12), 188);
  EXPECT_EQ(attr_at(8, 7), 0x10);  // the border attribute
}

TEST_F(CommonBoxesTest, SmallHelpers) {
  struct Case {
    uint16_t n;
    int16_t bit;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{255, 7}, Case{256, 8}, Case{65535, 15}})
    EXPECT_EQ(find_top_bit(c.n), c.bit) << c.n;
  EXPECT_EQ(return_true(), 1);
  EXPECT_EQ(get_video_page(), 0);

  for (KeyCode key : {KeyCode{'a'}, KEY_F2, KEY_ESC, KeyCode{'c'}}) keyboard_buffer_push(encode_bios_key(key));
  ASSERT_EQ(set_hotkey(KEY_F2, return_true), 1);  // a hot key among the waiting keys is served
  EXPECT_EQ(check_escape(), 1);
  EXPECT_EQ(keyboard_buffer_count(), 1);  // 'c' is still waiting
  EXPECT_EQ(check_escape(), 0);
  EXPECT_EQ(keyboard_buffer_count(), 0);
  keyboard_buffer_push(encode_bios_key('d'));
  push_key('q');
  // The stand-in keyboard takes the last of the back-to-back polls for a
  // program waiting for a key, and this script has no more.
  try {
    drain_keyboard();
  } catch (const headless::ScriptEnded&) {
  }
  EXPECT_EQ(keyboard_buffer_count(), 0);
  EXPECT_EQ(idle.key_queue[0], 0);
}

}  // namespace
