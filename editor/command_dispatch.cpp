// Command dispatch: the table from command number to the routine that runs
// it, the direct keys and the Ctrl-K, Ctrl-O and Ctrl-Q prefixes.
#include "editor/command_dispatch.h"

#include "editor/ascii_table.h"
#include "editor/blocks.h"
#include "editor/deletions.h"
#include "editor/editor_config.h"
#include "editor/editor_main.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/find_replace.h"
#include "editor/movement.h"
#include "editor/print_formatter.h"
#include "editor/tab_stops.h"
#include "editor/text_files.h"
#include "editor/typing.h"
#include "runtime/idle_hook.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

using Handler = void (*)();

// Turns a key, a menu choice or a two-key sequence into a call of the routine that carries it out.
// dispatch_command finds the command number, and run_command looks it up in COMMANDS, sets the
// help topic if the row asks for it and calls the row's function. The prefix commands are rows of
// the same table: they read a second key and either act on it directly or come back to
// run_command. Zones are saved and restored around a dispatched command, and the help topic is
// shared through ed.help_topic.
struct CommandRow {
  EditorCommand command;
  bool sets_help_topic;  // the menu's help topic first, for F1 in its dialog
  Handler run;
};

// The ASCII table's pick buffer: the picked characters are typed in turn.
void pick_from_ascii_table() {
  // Room for 20 characters and the terminating zero that ascii_table clears.
  char picked[21] = {};
  int16_t count = ascii_table(-1, -1, picked, 20);
  // A cancelled table returns 0 and types nothing. The cast keeps codes above 127 from becoming
  // negative.
  for (int16_t i = 0; i < count && i < 20; ++i) type_char(static_cast<uint8_t>(picked[i]));
}

// Rows are found by command number, so their order is free as long as a number appears once; of
// two equal rows the first would win. Several numbers may share a routine, as both block deletions
// do. A routine that needs an argument is wrapped in a lambda without captures, which converts to
// the plain function pointer.
const CommandRow COMMANDS[] = {
    {CMD_BLOCK_BEGIN, false, [] { set_block_bound(0, ed.current_line_number); }},
    {CMD_BLOCK_END, false, [] { set_block_bound(1, ed.current_line_number); }},
    {CMD_BLOCK_COPY, false, copy_block},
    {CMD_BLOCK_DELETE, false, delete_block},
    {CMD_DELETE_BLOCK, false, delete_block},
    {CMD_BLOCK_MOVE, false, move_block},
    {CMD_BLOCK_PRINT, false, [] { print_command(1); }},
    {CMD_PRINT_BLOCK, false, [] { print_command(1); }},
    {CMD_BLOCK_UNMARK, false, unmark_block},
    {CMD_BLOCK_WRITE, true, write_block},
    {CMD_BLOCK_SHIFT_LEFT, false, [] { shift_block_lines(KEY_LEFT); }},
    {CMD_BLOCK_SHIFT_RIGHT, false, [] { shift_block_lines(KEY_RIGHT); }},
    {CMD_DELETE_CHAR, false, [] { delete_char(1); }},
    {CMD_DELETE_PREVIOUS, false, delete_prev_char},
    {CMD_DELETE_WORD_LEFT, false, [] { delete_word(KEY_LEFT); }},
    {CMD_DELETE_WORD_RIGHT, false, [] { delete_word(KEY_RIGHT); }},
    {CMD_DELETE_TO_EOL, false, delete_to_eol},
    {CMD_DELETE_TO_BOL, false, delete_to_bol},
    {CMD_DELETE_LINE, false, delete_line},
    {CMD_LOAD_FILE, true, [] { load_new_file(nullptr); }},
    {CMD_INSERT_FILE, true, insert_file},
    {CMD_SAVE_FILE, true, [] { save_file(); }},
    {CMD_WRITE_FILE, true, [] { write_text(nullptr, 0); }},
    {CMD_DIRECTORY, true, show_directory},
    {CMD_TOP_OF_FILE, false, [] { move_cursor(KEY_CTRL_HOME); }},
    {CMD_BOTTOM_OF_FILE, false, [] { move_cursor(KEY_CTRL_END); }},
    {CMD_LINE_JUMP, false, line_jump},
    {CMD_SET_MARKER, true, [] { set_marker(-1); }},
    {CMD_GOTO_MARKER, true, [] { goto_marker(-1); }},
    {CMD_LINE_TO_TOP, false, [] { move_cursor(key_shift_f(7)); }},
    {CMD_LINE_TO_CENTRE, false, [] { move_cursor(key_shift_f(8)); }},
    {CMD_LINE_TO_BOTTOM, false, [] { move_cursor(key_shift_f(9)); }},
    {CMD_ADD_LINE, false, [] { add_line(1); }},
    {CMD_CENTRE_LINE, false, centre_line},
    {CMD_DUPLICATE_LINE, false, [] { add_line(0); }},
    {CMD_INSERT_LINE, false, [] { add_line(2); }},
    {CMD_JOIN_LINE, false, join_line},
    {CMD_SHIFT_LINE_LEFT, false, [] { shift_line(KEY_LEFT); }},
    {CMD_SHIFT_LINE_RIGHT, false, [] { shift_line(KEY_RIGHT); }},
    {CMD_SPLIT_LINE, false, split_line},
    {CMD_ASCII_TABLE, true, pick_from_ascii_table},
    {CMD_EDITOR_SETUP, true, editor_setup},
    {CMD_TAB_SETUP, true, tab_stop_dialog},
    {CMD_SAVE_SETUP, false, write_editor_config},
    {CMD_RULER, false, toggle_ruler},
    {CMD_WRAP, false, toggle_wrap},
    {CMD_PRINT_FILE, false, [] { print_command(0); }},
    {CMD_FIND, true, [] { find_replace(1); }},
    {CMD_REPLACE, true, [] { find_replace(2); }},
    {CMD_FIND_NEXT, false, repeat_search},
    {CMD_REFORMAT, false, reformat_paragraph_ed},
    {CMD_TOGGLE_INSERT, false, toggle_insert},
    {CMD_TOGGLE_INDENT, false, toggle_indent},
    {CMD_RETURN, false, return_from_editor},
    {CMD_EXIT_QUESTION, false, [] { push_key(KEY_F10); }},
    {CMD_PREFIX_K, false, prefix_k},
    {CMD_PREFIX_O, false, prefix_o},
    {CMD_PREFIX_Q, false, prefix_q},
};

// Null for a number that has no row, which run_command reports as false.
const CommandRow* find_command(EditorCommand command) {
  for (const CommandRow& row : COMMANDS)
    if (row.command == command) return &row;
  return nullptr;
}

// Runs a prefix's second key.
void run_prefix(KeyCode prefix) {
  // The mark is up only while the second key is awaited; it is gone before any action draws.
  show_prefix_mark(prefix);
  KeyCode key = get_key();
  show_prefix_mark(0);
  // Set before the key is looked up, so it holds even when the second key means nothing; an action
  // with its own topic replaces it below.
  if (prefix == 11) ed.help_topic = "File Menu";
  const PrefixAction* action = find_prefix_action(prefix, key);
  if (action == nullptr) return;
  // Without a marked block such an action is dropped silently, before its help topic is set.
  if (action->needs_block && !ed.block_marked) return;
  if (action->help_topic != nullptr) ed.help_topic = action->help_topic;
  // A movement key takes precedence over the action's command number.
  if (action->move_key != 0) {
    move_cursor(action->move_key);
    return;
  }
  EditorCommand c = action->command;
  // The numbered marker commands have no row of their own; the distance from the first gives the
  // index, so CMD_SET_MARKER_0 + 3 calls set_marker(3).
  if (c >= CMD_SET_MARKER_0 && c < CMD_SET_MARKER_0 + MARKER_COUNT) {
    set_marker(static_cast<int16_t>(c - CMD_SET_MARKER_0));
    return;
  }
  if (c >= CMD_GOTO_MARKER_0 && c < CMD_GOTO_MARKER_0 + MARKER_COUNT) {
    goto_marker(static_cast<int16_t>(c - CMD_GOTO_MARKER_0));
    return;
  }
  run_command(c);
}

}  // namespace

bool run_command(EditorCommand command) {
  const CommandRow* row = find_command(command);
  if (row == nullptr) return false;
  // Comes before the routine runs, because its dialog may already offer F1.
  if (row->sets_help_topic) set_menu_help_topic(command);
  row->run();
  return true;
}

// Tries three readings in order: a key that opens a menu, a value that already is a command
// number, and a key looked up with command_for_key. A menu left without a choice or a key without
// a command ends here, before the zones are pushed, so push and pop stay paired.
void dispatch_command(KeyCode key) {
  EditorCommand command = 0;
  int16_t title = menu_title_for_key(key);
  if (title > 0) {
    command = run_editor_menu(title);
    if (command == 0) return;
  } else if (key >= CMD_BLOCK_BEGIN) {
    command = key;  // a command number
  } else {
    command = command_for_key(key);
    if (command == 0) return;
  }
  push_zones();
  run_command(command);
  pop_zones();
}

// The prefix is the control code of its letter, counted from A as 1: K is 11, O is 15 and Q is 17.
void prefix_k() { run_prefix(11); }
void prefix_o() { run_prefix(15); }
void prefix_q() { run_prefix(17); }

// Zero or a negative number clears the topic and returns 0; other numbers take the menu's topic
// and return 1.
int16_t set_menu_help_topic(EditorCommand command) {
  if (command <= 0) {
    ed.help_topic = "";
    return 0;
  }
  ed.help_topic = menu_help_topic(command);
  return 1;
}

// Shows the prefix as ^ and its letter in the first two cells of the window's top border; 0 draws
// the border characters there again.
void show_prefix_mark(int16_t letter_code) {
  select_window(ed.text_window);
  uint8_t border = tk.attr_border;
  if (letter_code != 0) {
    put_char_attr_in_window(0, 0, border, '^');
    // Adding 64 turns a control code into its letter: 11 gives 75, 'K'.
    put_char_attr_in_window(0, 1, border, static_cast<uint8_t>(letter_code + 64));
  } else {
    put_char_attr_in_window(0, 0, border, 218);
    put_char_attr_in_window(0, 1, border, 196);
  }
  // Puts the cursor back in the text. Window column 0 is the border, hence the 1: text column 90
  // scrolled by 20 is window column 71.
  set_cursor_in_window(ed.cursor_row, static_cast<int16_t>(ed.cursor_column - ed.horizontal_scroll + 1));
}
