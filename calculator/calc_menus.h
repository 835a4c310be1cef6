// The calculator's menu bar (Calculator, Function, Options and, while a
// calling task exists, Return X to program), its pull-down menus as
// constant data, the menu states of the running calculator, the top line,
// and dispatch_calc_menu, which opens the bar for an Alt letter or hands
// any other key to the handler of the current RPN mode.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"
#include "toolkit/menu_bar.h"

using CalcMenuId = int16_t;
constexpr CalcMenuId CALC_MENU_CALCULATOR = 1000;
constexpr CalcMenuId CALC_MENU_FINANCIAL = 1100;
constexpr CalcMenuId CALC_MENU_PROGRAMMER = 1200;
constexpr CalcMenuId CALC_MENU_SCIENTIFIC = 1300;
constexpr CalcMenuId CALC_MENU_TAPE = 1400;
constexpr CalcMenuId CALC_MENU_FUNCTION = 2000;
constexpr CalcMenuId CALC_MENU_OPTIONS = 3000;
constexpr CalcMenuId CALC_MENU_NUMBER_FORMAT = 3100;
constexpr CalcMenuId CALC_MENU_PRINT_TAPE = 3200;
constexpr CalcMenuId CALC_MENU_VIEW_TAPE = 3300;
constexpr CalcMenuId CALC_MENU_RETURN_X = 4000;

constexpr int CALC_MENU_BAR_ITEMS = 4;
extern MenuBarItem calc_menu_bar[CALC_MENU_BAR_ITEMS + 1];
constexpr const char* RETURN_X_ITEM_TEXT = "Return X to program";

// The bar as at load: every bar item enabled, no return item.
void reset_calc_menu_bar();
// Check marks and enabled entries for the running calculator.
void update_calc_menu_states();
// The bar on the top-line window (with the return item only while a
// calling task exists) and the bottom-line hint.
void update_top_line();
// A key the loop did not handle: an Alt letter of an enabled bar item opens
// the menu (Alt-R returns X at once), anything else goes to the handler of
// the current RPN mode.
void dispatch_calc_menu(KeyCode key);
// Carries out one menu command (ids not in the menus do nothing).
void carry_out_calc_command(CalcMenuId id);
// The help topic while a menu entry with this id is highlighted.
const char* calc_menu_help_topic(int16_t id);
