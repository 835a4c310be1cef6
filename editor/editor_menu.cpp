// The editor's menu tree on the drop-down bar, its hint line and the help
// topics of the highlighted items.
#include <array>
#include <cstring>
#include <utility>

#include "editor/command_dispatch.h"
#include "editor/dropdown_menu.h"
#include "editor/editor_state.h"
#include "runtime/screen_setup.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Each item's number is the command that run_editor_menu returns. The table is not constant: an
// unavailable item has its number made negative. The entry with a null text ends the list, and
// set_block_items_available relies on it.
DropdownItem BLOCK_ITEMS[] = {
    {"Begin block   CTRL-KB", nullptr, 101}, {"End block     CTRL-KK", nullptr, 102},
    {"Copy          CTRL-KC", nullptr, 103}, {"Delete        CTRL-KY", nullptr, 104},
    {"Move          CTRL-KV", nullptr, 105}, {"Print         CTRL-KP", nullptr, 106},
    {"Unmark        CTRL-KH", nullptr, 107}, {"Write         CTRL-KW", nullptr, 108},
    {"Left Shift    CTRL-F9", nullptr, 109}, {"Right Shift  CTRL-F10", nullptr, 110},
    {nullptr, nullptr, 0},
};
// Entries with an empty text and number 0 separate the groups. They count as positions in the
// array: the fourth entry is "Word left", 203.
DropdownItem DELETE_ITEMS[] = {
    {"Character               Del", nullptr, 201}, {"Previous character     BkSp", nullptr, 202},
    {"", nullptr, 0},
    {"Word left         CTRL-BkSp", nullptr, 203}, {"word righT           CTRL-T", nullptr, 204},
    {"", nullptr, 0},
    {"End of line         CTRL-QY", nullptr, 205}, {"Front of line        ALT-F6", nullptr, 206},
    {"Line                 CTRL-Y", nullptr, 207},
    {"", nullptr, 0},
    {"Block               CTRL-KY", nullptr, 208},
    {nullptr, nullptr, 0},
};
DropdownItem FILE_ITEMS[] = {
    {"Load a new file      F4", nullptr, 301}, {"Insert file     CTRL-KR", nullptr, 302},
    {"Save the file        F3", nullptr, 303}, {"Write to a file  ALT-F4", nullptr, 304},
    {"", nullptr, 0},
    {"Directory       CTRL-KF", nullptr, 305},
    {nullptr, nullptr, 0},
};
DropdownItem JUMP_ITEMS[] = {
    {"Top of file                     CTRL-QR", nullptr, 401},
    {"Bottom of file                  CTRL-QC", nullptr, 402},
    {"", nullptr, 0},
    {"line Jump                       CTRL-QL", nullptr, 403},
    {"", nullptr, 0},
    {"Set marker                  CTRL-K+0..9", nullptr, 404},
    {"Goto marker                 CTRL-Q+0..9", nullptr, 405},
    {"", nullptr, 0},
    {"make First  line on screen     SHIFT-F7", nullptr, 406},
    {"make Center line on screen     SHIFT-F8", nullptr, 407},
    {"make Last   line on screen     SHIFT-F9", nullptr, 408},
    {nullptr, nullptr, 0},
};
DropdownItem LINE_ITEMS[] = {
    {"Add a line           F5", nullptr, 501}, {"Center line     CTRL-OC", nullptr, 502},
    {"Duplicate line   ALT-F5", nullptr, 503}, {"Insert a line  SHIFT-F5", nullptr, 504},
    {"Join line        ALT-F7", nullptr, 505}, {"Left shift       ALT-F9", nullptr, 506},
    {"Right shift     ALT-F10", nullptr, 507}, {"Split line       ALT-F8", nullptr, 508},
    {nullptr, nullptr, 0},
};
DropdownItem MISCELLANEOUS_ITEMS[] = {
    {"Reformat paragraph Ctrl-B", nullptr, 901},
    {nullptr, nullptr, 0},
};
// The numbers do not follow the order on screen, as 605 stands before 603 and 602. Commands go by
// number, so an item can move without changing what it runs.
DropdownItem OPTIONS_ITEMS[] = {
    {"ASCII table      ALT-F1", nullptr, 601}, {"Ruler           CTRL-OR", nullptr, 605},
    {"", nullptr, 0},
    {"Tab setup       CTRL-OT", nullptr, 603},
    {"", nullptr, 0},
    {"Editor setup    CTRL-OS", nullptr, 602}, {"Save setup", nullptr, 604},
    {nullptr, nullptr, 0},
};
// "Block" must stay first, because set_block_items_available reaches it by index.
DropdownItem PRINT_ITEMS[] = {
    {"Block     CTRL-KP", nullptr, 701}, {"File", nullptr, 702},
    {nullptr, nullptr, 0},
};
DropdownItem SEARCH_ITEMS[] = {
    {"Find     CTRL-QF", nullptr, 801}, {"Replace  CTRL-QA", nullptr, 802},
    {"", nullptr, 0},
    {"Next      CTRL-L", nullptr, 803},
    {nullptr, nullptr, 0},
};

// The order must match TITLE_KEYS, as both the keyboard lookup and the mouse zones pair them by
// position.
MenuBarTitle MENU_BAR[] = {
    {"Block", BLOCK_ITEMS},     {"Delete", DELETE_ITEMS}, {"File", FILE_ITEMS},
    {"Jump", JUMP_ITEMS},       {"Line", LINE_ITEMS},     {"Miscellaneous", MISCELLANEOUS_ITEMS},
    {"Options", OPTIONS_ITEMS}, {"Print", PRINT_ITEMS},   {"Search", SEARCH_ITEMS},
    {nullptr, nullptr},
};

// One key per title, in the order of the bar. The final 0 ends the search in menu_title_for_key.
constexpr std::array<KeyCode, 10> TITLE_KEYS = {KEY_ALT_B, KEY_ALT_D, KEY_ALT_F, KEY_ALT_J, KEY_ALT_L,
                                                KEY_ALT_M, KEY_ALT_O, KEY_ALT_P, KEY_ALT_S, 0};

// Gives the command number of an item whether it is available or not.
int16_t abs16(int16_t v) { return v < 0 ? static_cast<int16_t>(-v) : v; }

// Block items 103-110 and Print 701 are available only while a block is marked.
void set_block_items_available() {
  // Starts from the absolute number each time, so repeated calls do not flip the sign back and
  // forth: 104 becomes -104 without a block, stays so on the next call, and is 104 again once a
  // block is marked.
  for (DropdownItem* item = BLOCK_ITEMS; item->text != nullptr; ++item) {
    int16_t code = abs16(item->code);
    // 101 and 102 stay available in any case, since they are the items that mark a block.
    if (code >= 103) item->code = ed.block_marked ? code : static_cast<int16_t>(-code);
  }
  PRINT_ITEMS[0].code = ed.block_marked ? 701 : -701;
}

void menu_highlight_hook(const DropdownItem* items, int16_t index) {
  // Positions count from 1, and 0 or less means no item. The absolute number lets an unavailable
  // item show its help too.
  if (index > 0) set_menu_help_topic(abs16(items[index - 1].code));
}

}  // namespace

// Returns the title's position counted from 1, or 0 when the key opens no menu. F2 opens the first
// menu; ALT-F is the third key and gives 3.
int16_t menu_title_for_key(KeyCode key) {
  if (key == KEY_F2) return 1;
  for (std::size_t i = 0; TITLE_KEYS[i] != 0; ++i)
    if (TITLE_KEYS[i] == key) return static_cast<int16_t>(i + 1);
  return 0;
}

void draw_menu_bar_editor() {
  int16_t previous = static_cast<int16_t>(tk.current_window_id);
  select_window(line_windows.top_line);
  int16_t shown = draw_dropdown_bar(MENU_BAR);
  // Zones from an earlier drawing of the bar are removed first, or each redraw would add another
  // set.
  remove_zones_in_rect(0, 0, 0, static_cast<int16_t>(tk.win_width - 1));
  // Only the titles actually drawn get a zone, so a narrow screen that leaves some out has no
  // zones for them.
  for (int16_t i = 1; i <= shown; ++i) {
    int16_t col = dropdown_title_column(MENU_BAR, i);
    int16_t length = static_cast<int16_t>(std::strlen(MENU_BAR[i - 1].title));
    // Both ends are inclusive: a four-letter title at column 10 covers 10 to 13. The zone carries
    // the title's ALT key, so a click and the key name the same menu.
    add_zone(0, col, 0, static_cast<int16_t>(col + length - 1), TITLE_KEYS[static_cast<std::size_t>(i - 1)], nullptr);
  }
  select_window(previous);
}

// Returns the window's number, which the caller must close, or 0 when it could not be opened.
int16_t show_menu_hint_editor() {
  int16_t id = open_window(tk.last_row, 0, tk.last_row, tk.last_col, nullptr, 0, 2);
  if (id <= 0) return 0;
  print_at(0, 0, tk.attr_normal, "%s",
           "\x18\x19 to move bar  \x1b\x1a to change menus  \x11\xc4\xd9 to make selection  Esc cancels   F1-Help");
  // Inclusive column ranges of the key names in the text above, such as 59 to 61 for "Esc".
  // Changing the text means moving these ranges and the zones below as well.
  for (auto [first, last] : {std::pair{0, 2}, std::pair{16, 17}, std::pair{36, 38}, std::pair{59, 61}, std::pair{73, 74}})
    paint_rect_in_window(0, static_cast<int16_t>(first), 0, static_cast<int16_t>(last), tk.attr_bright);
  add_zone(0, 0, 0, 0, KEY_UP, nullptr);
  add_zone(0, 1, 0, 1, KEY_DOWN, nullptr);
  add_zone(0, 16, 0, 16, KEY_LEFT, nullptr);
  add_zone(0, 17, 0, 17, KEY_RIGHT, nullptr);
  // From here the zones cover the words beside the key name too, so a click on "to make selection"
  // counts as Enter. The ranges must not overlap: 36-57, 58-71 and 72-79.
  add_zone(0, 36, 0, 57, KEY_ENTER, nullptr);
  add_zone(0, 58, 0, 71, KEY_ESC, nullptr);
  add_zone(0, 72, 0, 79, KEY_F1, nullptr);
  return id;
}

EditorCommand run_editor_menu(int16_t title) {
  // Worked out at each opening, because a block may have been marked or unmarked since the last
  // one.
  set_block_items_available();
  int16_t previous = static_cast<int16_t>(tk.current_window_id);
  // The zones set up for the menu and its hint line last only until the matching pop_zones.
  push_zones();
  select_window(line_windows.top_line);
  int16_t hint = show_menu_hint_editor();
  // Opening the hint window made it the current one, so the bar's window is selected again before
  // the menu runs.
  select_window(line_windows.top_line);
  // The hook is set only while this menu runs, so that no other use of the drop-down code calls it
  // with different items.
  dropdown.bar_hook = &menu_highlight_hook;
  int16_t result = run_dropdown_bar(MENU_BAR, title);
  dropdown.bar_hook = nullptr;
  draw_dropdown_bar(MENU_BAR);
  if (hint > 0) close_window(hint);
  select_window(previous);
  pop_zones();
  // Anything not above 0 becomes 0, meaning no command; a negative number of an unavailable item
  // never reaches the caller.
  return result > 0 ? result : 0;
}
