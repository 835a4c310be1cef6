// The key tables: control keys, direct command keys, prefix pairs and the
// function-key labels.
#include "editor/key_map.h"

#include <array>

namespace {

// CtrlKeyMap: index 0..26; entries of 0 stand for the control key itself.
constexpr std::array<KeyCode, 27> CTRL_KEY_MAP = {
    0,              // 0
    KEY_CTRL_LEFT,  // 1 Ctrl-A
    0,              // 2 Ctrl-B
    KEY_PGDN,       // 3 Ctrl-C
    KEY_RIGHT,      // 4 Ctrl-D
    KEY_UP,         // 5 Ctrl-E
    KEY_CTRL_RIGHT, // 6 Ctrl-F
    KEY_DEL,        // 7 Ctrl-G
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 8..17
    KEY_PGUP,       // 18 Ctrl-R
    KEY_LEFT,       // 19 Ctrl-S
    0, 0,           // 20, 21
    KEY_INS,        // 22 Ctrl-V
    0,              // 23
    KEY_DOWN,       // 24 Ctrl-X
    KEY_F6,         // 25 Ctrl-Y: delete line
    0,              // 26
};

// Ties one key code to one command, for keys that act without a prefix.
struct DirectKey {
  KeyCode key;
  EditorCommand command;
};
// The plain control codes here (2, 11, 12, 15, 17 and 20) have entries of 0 in CTRL_KEY_MAP, so
// map_control_key passes them unchanged. Giving one of them a mapping there would cut it off from
// its command here.
constexpr DirectKey DIRECT_KEYS[] = {
    {key_ctrl_f(1), CMD_BLOCK_BEGIN},      {key_ctrl_f(2), CMD_BLOCK_END},
    {key_ctrl_f(3), CMD_BLOCK_UNMARK},     {key_ctrl_f(4), CMD_BLOCK_COPY},
    {key_ctrl_f(5), CMD_BLOCK_MOVE},       {key_ctrl_f(6), CMD_BLOCK_DELETE},
    {key_ctrl_f(7), CMD_BLOCK_PRINT},      {key_ctrl_f(8), CMD_BLOCK_WRITE},
    {key_ctrl_f(9), CMD_BLOCK_SHIFT_LEFT}, {key_ctrl_f(10), CMD_BLOCK_SHIFT_RIGHT},
    {KEY_DEL, CMD_DELETE_CHAR},            {KEY_BACKSPACE, CMD_DELETE_PREVIOUS},
    {127, CMD_DELETE_WORD_LEFT},           {20, CMD_DELETE_WORD_RIGHT},
    {key_shift_f(6), CMD_DELETE_TO_EOL},   {key_alt_f(6), CMD_DELETE_TO_BOL},
    {KEY_F6, CMD_DELETE_LINE},
    {KEY_F4, CMD_LOAD_FILE},               {key_alt_f(3), CMD_INSERT_FILE},
    {KEY_F3, CMD_SAVE_FILE},               {key_alt_f(4), CMD_WRITE_FILE},
    {key_alt_f(2), CMD_LINE_JUMP},         {key_shift_f(3), CMD_SET_MARKER},
    {key_shift_f(4), CMD_GOTO_MARKER},
    {KEY_F5, CMD_ADD_LINE},                {key_shift_f(2), CMD_CENTRE_LINE},
    {key_alt_f(5), CMD_DUPLICATE_LINE},    {key_shift_f(5), CMD_INSERT_LINE},
    {key_alt_f(7), CMD_JOIN_LINE},         {key_alt_f(9), CMD_SHIFT_LINE_LEFT},
    {key_alt_f(10), CMD_SHIFT_LINE_RIGHT}, {key_alt_f(8), CMD_SPLIT_LINE},
    {key_alt_f(1), CMD_ASCII_TABLE},       {key_shift_f(1), CMD_RULER},
    {KEY_F7, CMD_FIND},                    {KEY_F8, CMD_REPLACE},
    {12, CMD_FIND_NEXT},                   {2, CMD_REFORMAT},
    {KEY_INS, CMD_TOGGLE_INSERT},          {key_shift_f(10), CMD_TOGGLE_INDENT},
    {KEY_F9, CMD_RETURN},
    {11, CMD_PREFIX_K},                    {15, CMD_PREFIX_O},
    {17, CMD_PREFIX_Q},
};

// Gives the control code of an upper-case letter, the form prefix_second_key produces: 'K' gives
// 75 - 65 + 1 = 11. A table row written with a bare letter instead would never match.
constexpr KeyCode letter(char c) { return static_cast<KeyCode>(c - 'A' + 1); }

constexpr const char* BLOCK_MENU = "Block Menu";
constexpr const char* OPTIONS_MENU = "Options Menu";

// Second keys after Ctrl-K. The digit rows add the digit to CMD_SET_MARKER_0, so the ten marker
// commands must stay consecutive. Values left out of a row take the defaults of PrefixAction.
const PrefixAction PREFIX_K[] = {
    {letter('B'), CMD_BLOCK_BEGIN},
    {letter('K'), CMD_BLOCK_END},
    {letter('D'), CMD_LOAD_FILE},
    {letter('F'), CMD_DIRECTORY},
    {letter('H'), CMD_BLOCK_UNMARK},
    {letter('R'), CMD_INSERT_FILE},
    {letter('S'), CMD_SAVE_FILE},
    {letter('Q'), CMD_EXIT_QUESTION},
    {letter('X'), CMD_EXIT_QUESTION},
    {letter('Y'), CMD_BLOCK_DELETE},
    {letter('C'), CMD_BLOCK_COPY, 0, true, BLOCK_MENU},
    {letter('P'), CMD_BLOCK_PRINT, 0, true, BLOCK_MENU},
    {letter('V'), CMD_BLOCK_MOVE, 0, true, BLOCK_MENU},
    {letter('W'), CMD_BLOCK_WRITE, 0, true, BLOCK_MENU},
    {'0', CMD_SET_MARKER_0 + 0}, {'1', CMD_SET_MARKER_0 + 1}, {'2', CMD_SET_MARKER_0 + 2},
    {'3', CMD_SET_MARKER_0 + 3}, {'4', CMD_SET_MARKER_0 + 4}, {'5', CMD_SET_MARKER_0 + 5},
    {'6', CMD_SET_MARKER_0 + 6}, {'7', CMD_SET_MARKER_0 + 7}, {'8', CMD_SET_MARKER_0 + 8},
    {'9', CMD_SET_MARKER_0 + 9},
};

const PrefixAction PREFIX_O[] = {
    {letter('C'), CMD_CENTRE_LINE},
    {letter('I'), CMD_TOGGLE_INDENT},
    {letter('R'), CMD_RULER},
    {letter('S'), CMD_EDITOR_SETUP, 0, false, OPTIONS_MENU},
    {letter('T'), CMD_TAB_SETUP, 0, false, OPTIONS_MENU},
    {letter('W'), CMD_WRAP},
    {letter('Y'), CMD_DELETE_TO_EOL},
};

// Second keys after Ctrl-Q. Rows with command 0 carry a key code instead, so a caller must look at
// both: 'C' gives KEY_CTRL_END. The digits again need ten consecutive commands, here from
// CMD_GOTO_MARKER_0.
const PrefixAction PREFIX_Q[] = {
    {letter('A'), CMD_REPLACE},
    {letter('F'), CMD_FIND},
    {letter('C'), 0, KEY_CTRL_END},
    {letter('R'), 0, KEY_CTRL_HOME},
    {letter('D'), 0, KEY_END},
    {letter('S'), 0, KEY_HOME},
    {letter('E'), 0, KEY_CTRL_PGUP},
    {letter('X'), 0, KEY_CTRL_PGDN},
    {letter('L'), CMD_LINE_JUMP},
    {letter('Y'), CMD_DELETE_TO_EOL},
    {'0', CMD_GOTO_MARKER_0 + 0}, {'1', CMD_GOTO_MARKER_0 + 1}, {'2', CMD_GOTO_MARKER_0 + 2},
    {'3', CMD_GOTO_MARKER_0 + 3}, {'4', CMD_GOTO_MARKER_0 + 4}, {'5', CMD_GOTO_MARKER_0 + 5},
    {'6', CMD_GOTO_MARKER_0 + 6}, {'7', CMD_GOTO_MARKER_0 + 7}, {'8', CMD_GOTO_MARKER_0 + 8},
    {'9', CMD_GOTO_MARKER_0 + 9},
};

// Indexed by the hundreds of the command number, so the order must follow the command numbering.
constexpr std::array<const char*, 10> MENU_HELP_TOPICS = {
    "",          "Block Menu",   "Delete Menu", "File Menu",   "Jump Menu",
    "Line Menu", "Options Menu", "Print Menu",  "Search Menu", "Miscellaneous Menu",
};

// Takes the table by reference so that its length is deduced and new rows need no count. The
// result points into a static table and stays valid for the whole run; null means no such second
// key.
template <std::size_t N>
const PrefixAction* find_in(const PrefixAction (&table)[N], KeyCode second) {
  for (const PrefixAction& action : table)
    if (action.second == second) return &action;
  return nullptr;
}

}  // namespace

// Turns control letters into the cursor and editing keys they stand for. Ctrl-E (5) becomes
// KEY_UP, while Ctrl-B (2) has an entry of 0 and comes back as itself. The range test also keeps
// the table index within bounds.
KeyCode map_control_key(KeyCode key) {
  if (key < 1 || key > 26) return key;
  KeyCode mapped = CTRL_KEY_MAP[static_cast<std::size_t>(key)];
  return mapped != 0 ? mapped : key;
}

// 127 is left out because DIRECT_KEYS binds it to deleting a word; Enter and Tab are let in by
// name.
bool is_typed_key(KeyCode key) { return (key > 26 && key != 127) || key == KEY_ENTER || key == KEY_TAB; }

// Returns 0 for a key with no direct command, so 0 cannot serve as a command number. With
// map_control_key applied first, Ctrl-Y (25) becomes KEY_F6 and finds CMD_DELETE_LINE.
EditorCommand command_for_key(KeyCode key) {
  for (const DirectKey& direct : DIRECT_KEYS)
    if (direct.key == key) return direct.command;
  return 0;
}

// Folds the three ways of typing a second letter into one code: 'k' (107) becomes 'K' (75) and
// then 11, which is also what Ctrl-K gives. Lower case must be folded first, since the second step
// knows only capitals. Digits and other keys pass unchanged.
KeyCode prefix_second_key(KeyCode key) {
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 32);
  if (key >= 'A' && key <= 'Z') key = static_cast<KeyCode>(key - 'A' + 1);
  return key;
}

// Expects the second key as typed, not passed through map_control_key: Ctrl-Y would arrive as
// KEY_F6 and miss the 'Y' rows. Returns null for an unknown pair.
const PrefixAction* find_prefix_action(KeyCode prefix, KeyCode key) {
  KeyCode second = prefix_second_key(key);
  // The cases are the control codes of K, O and Q, the same ones DIRECT_KEYS binds to the
  // CMD_PREFIX commands.
  switch (prefix) {
    case 11: return find_in(PREFIX_K, second);
    case 15: return find_in(PREFIX_O, second);
    case 17: return find_in(PREFIX_Q, second);
    default: return nullptr;
  }
}

// Rows follow the FKEY_ROW order (plain, Alt, Ctrl, Shift) and columns run from F1 to F10. The
// labels are not derived from DIRECT_KEYS, so a changed binding needs its label changed too:
// "GoLine", second in the Alt row, belongs to key_alt_f(2). F1, F2, F10 and Shift-F7 to Shift-F9
// have labels but no entry in that table.
FKeyLabelRows default_fkey_labels() {
  return {{
      {"Help", "Menu", "SavFil", "NewFil", "AddLne", "DelLne", "Find", "Replac", "RetPVX", "Exit"},
      {"ASCTbl", "GoLine", "InsFil", "WrtFil", "DupLne", "DelBol", "JoinLn", "SplitL", "LneShL", "LneShR"},
      {"BlkBeg", "BlkEnd", "BlkHid", "BlkCpy", "BlkMov", "BlkDel", "BlkPrt", "BlkWrt", "BlkShL", "BlkShR"},
      {"Ruler", "CenLne", "SetMrk", "GoMrk", "InsLne", "DelEol", "TopScn", "CenScn", "BotScn", "SetInd"},
  }};
}

// Command 801 gives 801 / 100 = 8, "Search Menu". Numbers below 100 or from 1000 up give an empty
// topic, which also keeps the index inside the table.
const char* menu_help_topic(EditorCommand command) {
  int index = command / 100;
  if (index < 1 || index > 9) return "";
  return MENU_HELP_TOPICS[static_cast<std::size_t>(index)];
}
