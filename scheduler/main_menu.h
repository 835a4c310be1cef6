// The scheduler's menu: the menu bar on the top line with its pull-downs,
// which bar items each view offers, and the command dispatcher that every
// view calls for the keys it leaves to the menu (F2, F10, the Alt letters
// of the bar and the commands' hot keys).
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"
#include "toolkit/menu_bar.h"

// Command ids: the bar items are thousands, their pull-down items below them.
constexpr int16_t CMD_FILE = 1000;
constexpr int16_t CMD_FILE_LOAD = 1100;
constexpr int16_t CMD_FILE_DELETE = 1200;
constexpr int16_t CMD_FILE_PRINT = 1300;
constexpr int16_t CMD_FILE_SAVE = 1400;
constexpr int16_t CMD_APPOINTMENT = 2000;
constexpr int16_t CMD_APPOINTMENT_NEW = 2100;
constexpr int16_t CMD_APPOINTMENT_EDIT = 2200;
constexpr int16_t CMD_APPOINTMENT_DELETE = 2300;
constexpr int16_t CMD_APPOINTMENT_LIST = 2400;
constexpr int16_t CMD_CALENDAR = 3000;
constexpr int16_t CMD_CALENDAR_GOTO_DAY = 3100;
constexpr int16_t CMD_CALENDAR_GOTO_MONTH = 3200;
constexpr int16_t CMD_CALENDAR_TODAY = 3300;
constexpr int16_t CMD_TODO = 4000;
constexpr int16_t CMD_TODO_NEW = 4100;
constexpr int16_t CMD_TODO_EDIT = 4200;
constexpr int16_t CMD_TODO_DELETE = 4300;
constexpr int16_t CMD_TODO_DONE = 4400;
constexpr int16_t CMD_TODO_PENDING = 4500;
constexpr int16_t CMD_TODO_LIST = 4600;
constexpr int16_t CMD_OPTIONS = 5000;
constexpr int16_t CMD_OPTIONS_SETTINGS = 5100;
constexpr int16_t CMD_OPTIONS_LINE_MODE = 5200;
constexpr int16_t CMD_OPTIONS_PRINTER = 5300;
constexpr int16_t CMD_OPTIONS_DELETE_OLD = 5400;
constexpr int16_t CMD_WINDOW = 6000;
constexpr int16_t CMD_WINDOW_CALENDAR = 6001;
constexpr int16_t CMD_WINDOW_APPOINTMENTS = 6002;
constexpr int16_t CMD_WINDOW_MEMO_PAD = 6003;
constexpr int16_t CMD_WINDOW_TODO = 6004;
constexpr int16_t CMD_WINDOW_WEEK = 6005;
constexpr int16_t CMD_WINDOW_MONTH = 6006;
constexpr int16_t CMD_WINDOW_USAGE_GRAPH = 6007;
constexpr int16_t CMD_QUIT = 7000;

// Keys the scheduler's views share with the menu.
constexpr KeyCode KEY_CTRL_G = 7;
constexpr KeyCode KEY_CTRL_L = 12;
constexpr KeyCode KEY_CTRL_U = 21;

// The bar: seven items and the null item that ends it. Items are enabled
// and disabled per view (a negative id is disabled), and the line-mode item
// carries a check mark while the 43/50-line mode is on.
constexpr int MAIN_MENU_BAR_ITEMS = 7;
extern MenuBarItem main_menu_bar[MAIN_MENU_BAR_ITEMS + 1];

constexpr const char* QUIT_TITLE = " Exit Scheduler! ";
constexpr const char* QUIT_QUESTION = "Do you wish to exit the PVX appointment system? ";

// Clears the top-line window and draws the bar on it in the menu colours;
// the current window stays current.
void draw_main_menu_bar();
// flag 1: every bar item disabled (while a command runs). flag 0: "File",
// "Options", "Window" and "Quit!" enabled, "Calendar" in views 0-3,
// "Appointment" in views 1 and 4, "To-Do list" in view 3, the others
// disabled; the check mark of "43/50 line mode" from the line mode.
void update_menu_enables(int16_t flag);
// F10 and Alt-Q: Quit. F2: the menu opened at its first item; an Alt letter
// of an enabled bar item: the menu opened at that item; otherwise the
// enabled command the key is the hot key of. Then the command is carried
// out (commands the view does itself have their hot key pushed into the
// KeyQueue). A key that is none of these does nothing.
void run_menu_command(KeyCode key);
// "Exit Scheduler!" question; Yes makes the view loop save and end.
void confirm_quit();
