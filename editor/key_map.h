// The editor's keys: every command has one number (EditorCommand) and is
// reached from a drop-down item, a direct key, or a Ctrl-K, Ctrl-O or
// Ctrl-Q prefix pair. Also the control-key map of the edit loop and the
// function-key labels.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"
#include "toolkit/key_codes.h"

// EditorCommand: hundreds = the menu (1 Block, 2 Delete, 3 File, 4 Jump,
// 5 Line, 6 Options, 7 Print, 8 Search, 9 Miscellaneous), units = the item.
using EditorCommand = int16_t;
constexpr EditorCommand CMD_BLOCK_BEGIN = 101, CMD_BLOCK_END = 102, CMD_BLOCK_COPY = 103, CMD_BLOCK_DELETE = 104,
                        CMD_BLOCK_MOVE = 105, CMD_BLOCK_PRINT = 106, CMD_BLOCK_UNMARK = 107, CMD_BLOCK_WRITE = 108,
                        CMD_BLOCK_SHIFT_LEFT = 109, CMD_BLOCK_SHIFT_RIGHT = 110;
constexpr EditorCommand CMD_DELETE_CHAR = 201, CMD_DELETE_PREVIOUS = 202, CMD_DELETE_WORD_LEFT = 203,
                        CMD_DELETE_WORD_RIGHT = 204, CMD_DELETE_TO_EOL = 205, CMD_DELETE_TO_BOL = 206,
                        CMD_DELETE_LINE = 207, CMD_DELETE_BLOCK = 208;
constexpr EditorCommand CMD_LOAD_FILE = 301, CMD_INSERT_FILE = 302, CMD_SAVE_FILE = 303, CMD_WRITE_FILE = 304,
                        CMD_DIRECTORY = 305;
constexpr EditorCommand CMD_TOP_OF_FILE = 401, CMD_BOTTOM_OF_FILE = 402, CMD_LINE_JUMP = 403, CMD_SET_MARKER = 404,
                        CMD_GOTO_MARKER = 405, CMD_LINE_TO_TOP = 406, CMD_LINE_TO_CENTRE = 407,
                        CMD_LINE_TO_BOTTOM = 408;
constexpr EditorCommand CMD_ADD_LINE = 501, CMD_CENTRE_LINE = 502, CMD_DUPLICATE_LINE = 503, CMD_INSERT_LINE = 504,
                        CMD_JOIN_LINE = 505, CMD_SHIFT_LINE_LEFT = 506, CMD_SHIFT_LINE_RIGHT = 507,
                        CMD_SPLIT_LINE = 508;
constexpr EditorCommand CMD_ASCII_TABLE = 601, CMD_EDITOR_SETUP = 602, CMD_TAB_SETUP = 603, CMD_SAVE_SETUP = 604,
                        CMD_RULER = 605, CMD_WRAP = 607;
constexpr EditorCommand CMD_PRINT_BLOCK = 701, CMD_PRINT_FILE = 702;
constexpr EditorCommand CMD_FIND = 801, CMD_REPLACE = 802, CMD_FIND_NEXT = 803;
constexpr EditorCommand CMD_REFORMAT = 901;
// Commands that have keys but no menu item.
constexpr EditorCommand CMD_TOGGLE_INSERT = 1001, CMD_TOGGLE_INDENT = 1002, CMD_RETURN = 1003,
                        CMD_EXIT_QUESTION = 1004, CMD_PREFIX_K = 1011, CMD_PREFIX_O = 1015, CMD_PREFIX_Q = 1017;
// Ctrl-K 0..9 and Ctrl-Q 0..9: the marker of that digit.
constexpr EditorCommand CMD_SET_MARKER_0 = 1100, CMD_GOTO_MARKER_0 = 1200;

// The key the edit loop acts on for a control character 1..26 (others are
// returned unchanged).
KeyCode map_control_key(KeyCode key);
// True for the keys the edit loop types: above 26 except 127, Enter, Tab.
bool is_typed_key(KeyCode key);

// The command of a direct key, 0 when the key has none. (Movement keys are
// handled before the dispatch and have none.)
EditorCommand command_for_key(KeyCode key);

// One second key of a prefix: a command, or a movement key (move_cursor).
struct PrefixAction {
  KeyCode second = 0;        // 1..26 for the letters, '0'..'9' for digits
  EditorCommand command = 0;
  KeyCode move_key = 0;
  bool needs_block = false;  // Ctrl-K C, P, V, W act only while a block is marked
  const char* help_topic = nullptr;
};
// The second key as the prefix reads it: upper-cased, a letter A..Z as
// 1..26 (so Ctrl-K Ctrl-B equals Ctrl-K B).
KeyCode prefix_second_key(KeyCode key);
// The action of a prefix (11 Ctrl-K, 15 Ctrl-O, 17 Ctrl-Q) and a key as
// read, null when the pair does nothing.
const PrefixAction* find_prefix_action(KeyCode prefix, KeyCode key);

// The function-key label rows, the plain F9 label set at run time.
FKeyLabelRows default_fkey_labels();

// Help topics of the menus, by command number / 100 (1..9).
const char* menu_help_topic(EditorCommand command);
