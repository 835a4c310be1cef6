// The key map as one table: every direct key and prefix pair reaches its
// command, the control keys map as the edit loop needs, and the typed keys
// are the printable ones, Enter and Tab.
#include <gtest/gtest.h>

#include "editor/command_dispatch.h"
#include "editor/key_map.h"

namespace {

// Keys are looked up here as raw codes. Codes 7 and 25 are absent from the table because
// map_control_key turns them into KEY_DEL and KEY_F6 first, and those two rows are the ones they
// then reach.
TEST(EditorKeyMap, DirectKeysReachTheirCommands) {
  struct Case {
    KeyCode key;
    EditorCommand command;
  };
  const Case cases[] = {
      {key_ctrl_f(1), 101}, {key_ctrl_f(2), 102}, {key_ctrl_f(3), 107}, {key_ctrl_f(4), 103},
      {key_ctrl_f(5), 105}, {key_ctrl_f(6), 104}, {key_ctrl_f(7), 106}, {key_ctrl_f(8), 108},
      {key_ctrl_f(9), 109}, {key_ctrl_f(10), 110},
      {KEY_DEL, 201}, {KEY_BACKSPACE, 202}, {127, 203}, {20, 204},
      {key_shift_f(6), 205}, {key_alt_f(6), 206}, {KEY_F6, 207},
      {KEY_F4, 301}, {key_alt_f(3), 302}, {KEY_F3, 303}, {key_alt_f(4), 304},
      {key_alt_f(2), 403}, {key_shift_f(3), 404}, {key_shift_f(4), 405},
      {KEY_F5, 501}, {key_shift_f(2), 502}, {key_alt_f(5), 503}, {key_shift_f(5), 504},
      {key_alt_f(7), 505}, {key_alt_f(9), 506}, {key_alt_f(10), 507}, {key_alt_f(8), 508},
      {key_alt_f(1), 601}, {key_shift_f(1), 605},
      {KEY_F7, 801}, {KEY_F8, 802}, {12, 803}, {2, 901},
      {KEY_INS, CMD_TOGGLE_INSERT}, {key_shift_f(10), CMD_TOGGLE_INDENT}, {KEY_F9, CMD_RETURN},
      {11, CMD_PREFIX_K}, {15, CMD_PREFIX_O}, {17, CMD_PREFIX_Q},
      // Ctrl-J and other unlisted keys do nothing.
      {10, 0}, {14, 0}, {16, 0}, {21, 0}, {KEY_ALT_Z, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(command_for_key(c.key), c.command);
  }
}

// Codes without a mapping must come back unchanged, since the direct table still needs some of
// them: 2 stays 2 and so reaches command 901.
TEST(EditorKeyMap, ControlKeysMapToTheKeysTheLoopActsOn) {
  struct Case {
    KeyCode key, becomes;
  };
  const Case cases[] = {
      {1, KEY_CTRL_LEFT}, {3, KEY_PGDN}, {4, KEY_RIGHT}, {5, KEY_UP},  {6, KEY_CTRL_RIGHT},
      {7, KEY_DEL},       {18, KEY_PGUP}, {19, KEY_LEFT}, {22, KEY_INS}, {24, KEY_DOWN},
      {25, KEY_F6},       {2, 2},         {8, 8},         {10, 10},      {23, 23},
      {26, 26},           {27, 27},       {KEY_F1, KEY_F1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(map_control_key(c.key), c.becomes);
  }
  // Ctrl-G deletes and Ctrl-Y deletes the line through their mapped keys.
  EXPECT_EQ(command_for_key(map_control_key(7)), CMD_DELETE_CHAR);
  // Two steps: 25 becomes KEY_F6, and KEY_F6 is listed above as command 207.
  EXPECT_EQ(command_for_key(map_control_key(25)), CMD_DELETE_LINE);
}

TEST(EditorKeyMap, PrintableKeysEnterAndTabAreTyped) {
  // 127 is the one gap in the range because it is bound to command 203; taken as text, it would be
  // inserted instead of run.
  for (KeyCode key = 27; key <= 255; ++key) EXPECT_EQ(is_typed_key(key), key != 127) << key;
  EXPECT_TRUE(is_typed_key(KEY_ENTER));
  EXPECT_TRUE(is_typed_key(KEY_TAB));
  // Code 11 starts a prefix pair and 2 runs a command, so neither may enter the text. The negative
  // codes guard the lower end of the range check.
  for (KeyCode key : {1, 2, 8, 10, 11, 26, -59, -2}) EXPECT_FALSE(is_typed_key(key)) << key;
}

TEST(EditorKeyMap, PrefixPairsReachTheirActions) {
  struct Case {
    KeyCode prefix, second;
    EditorCommand command;
    // Rows that stop after the command expect no move key and no block; rows with a move key carry
    // command 0, so a pair either runs a command or moves the cursor.
    KeyCode move = 0;
    bool needs_block = false;
  };
  const Case cases[] = {
      {11, 'B', 101}, {11, 'k', 102}, {11, 'D', 301}, {11, 'F', 305}, {11, 'H', 107},
      {11, 'R', 302}, {11, 'S', 303}, {11, 'Q', CMD_EXIT_QUESTION}, {11, 'x', CMD_EXIT_QUESTION},
      {11, 'y', 104}, {11, 25, 104},  // Ctrl-K Ctrl-Y equals Ctrl-K Y
      {11, 'C', 103, 0, true}, {11, 'P', 106, 0, true}, {11, 'V', 105, 0, true}, {11, 'W', 108, 0, true},
      {11, '0', CMD_SET_MARKER_0}, {11, '9', CMD_SET_MARKER_0 + 9},
      {15, 'C', 502}, {15, 'I', CMD_TOGGLE_INDENT}, {15, 'R', 605}, {15, 'S', 602}, {15, 'T', 603},
      {15, 'W', 607}, {15, 'Y', 205},
      {17, 'A', 802}, {17, 'F', 801}, {17, 'L', 403}, {17, 'Y', 205},
      {17, 'C', 0, KEY_CTRL_END}, {17, 'R', 0, KEY_CTRL_HOME}, {17, 'D', 0, KEY_END},
      {17, 'S', 0, KEY_HOME}, {17, 'e', 0, KEY_CTRL_PGUP}, {17, 'X', 0, KEY_CTRL_PGDN},
      {17, '5', CMD_GOTO_MARKER_0 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prefix << " " << static_cast<char>(c.second));
    // The second key matches in either case ('B' and 'k' both hit), and a control code counts as
    // its letter: 25 + 64 is 89, 'Y'.
    const PrefixAction* action = find_prefix_action(c.prefix, c.second);
    // An unbound pair yields null, so this has to be an ASSERT: the checks below read through the
    // pointer.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->command, c.command);
    EXPECT_EQ(action->move_key, c.move);
    EXPECT_EQ(action->needs_block, c.needs_block);
  }
  // Any other second key does nothing.
  for (KeyCode second : {KeyCode{'Z'}, KeyCode{'A'}, KeyCode{'-'}, KeyCode{27}}) EXPECT_EQ(find_prefix_action(11, second), nullptr) << second;
  // 'Q' is bound after 11 but not after 15, and 'B' after 11 but not after 17, so the look-up must
  // compare the prefix as well as the letter.
  EXPECT_EQ(find_prefix_action(15, 'Q'), nullptr);
  EXPECT_EQ(find_prefix_action(17, 'B'), nullptr);
}

TEST(EditorKeyMap, MenuKeysOpenTheirTitles) {
  // The order matters: the loop below expects titles[i] to open title i + 1, so KEY_ALT_F at index
  // 2 gives 3.
  const KeyCode titles[] = {KEY_ALT_B, KEY_ALT_D, KEY_ALT_F, KEY_ALT_J, KEY_ALT_L,
                            KEY_ALT_M, KEY_ALT_O, KEY_ALT_P, KEY_ALT_S};
  EXPECT_EQ(menu_title_for_key(KEY_F2), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(menu_title_for_key(titles[i]), i + 1);
  EXPECT_EQ(menu_title_for_key(KEY_ALT_R), 0);
  EXPECT_STREQ(menu_help_topic(302), "File Menu");
  EXPECT_STREQ(menu_help_topic(901), "Miscellaneous Menu");
  // 0 is what command_for_key returns for an unbound key; its topic must be an empty string, as a
  // null pointer would fail this comparison.
  EXPECT_STREQ(menu_help_topic(0), "");
}

TEST(EditorKeyMap, FunctionKeyLabels) {
  // Columns count from 0, so index n labels function key n + 1: index 3 of the plain row is F4,
  // and index 9 of the shift row is F10.
  FKeyLabelRows rows = default_fkey_labels();
  EXPECT_STREQ(rows[FKEY_ROW_PLAIN][3], "NewFil");
  EXPECT_STREQ(rows[FKEY_ROW_ALT][8], "LneShL");
  EXPECT_STREQ(rows[FKEY_ROW_CTRL][5], "BlkDel");
  EXPECT_STREQ(rows[FKEY_ROW_SHIFT][9], "SetInd");
}

}  // namespace
