// The calculator's menu tree, its states and the command dispatcher.
#include "calculator/calc_menus.h"

#include <array>

#include "calculator/calc_modes.h"
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/register_dialogs.h"
#include "calculator/return_x.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Gives the control code of a capital letter: 'N' - 'A' + 1 is 14 for Ctrl-N, and 'I' gives 9, the
// same code as Tab. A lower-case letter would fall outside the control range.
constexpr KeyCode ctrl(char letter) { return static_cast<KeyCode>(letter - 'A' + 1); }

// Every pull-down here uses the same row layout: text, command id, shortcut key (0 for none) and
// submenu. A row with null text ends the array, so new rows go before it; rows with empty text
// carry id 0 and no command.
MenuItem calculator_menu[] = {
    {"Financial calculator", CALC_MENU_FINANCIAL, 0, nullptr},
    {"Programmer's calculator", CALC_MENU_PROGRAMMER, 0, nullptr},
    {"Scientific/statistical calculator", CALC_MENU_SCIENTIFIC, 0, nullptr},
    {"", 0, 0, nullptr},
    {"Tape calculator", CALC_MENU_TAPE, 0, nullptr},
    {nullptr, 0, 0, nullptr},
};

// The ids run in steps of ten without a gap because update_calc_menu_states switches 2110 to 2180
// and 2130 to 2180 as ranges. Each id also needs its row in KEY_COMMANDS, or choosing the entry
// does nothing.
MenuItem exponential_menu[] = {
    {"A. Square root (\xfbx)           F2", 2110, KEY_F2, nullptr},
    {"B. Squared (x\xfd)               F3", 2120, KEY_F3, nullptr},
    {"C. Reciprocal (1/x)            R", 2130, 'R', nullptr},
    {"D. Power (y to the x)         F4", 2140, KEY_F4, nullptr},
    {"E. Logarithm (LOG x)          F5", 2150, KEY_F5, nullptr},
    {"F. Antilogarithm (10\xfc)        F6", 2160, KEY_F6, nullptr},
    {"G. Natural logarithm (LN)     F7", 2170, KEY_F7, nullptr},
    {"H. Natural antilogarithm (e\xfc) F8", 2180, KEY_F8, nullptr},
    {nullptr, 0, 0, nullptr},
};

// The first five entries have no shortcut, so KEY_COMMANDS passes the financial handler the codes
// 1001 to 1005 in their place. The others send the same Alt function key that their text shows.
MenuItem financial_calculation_menu[] = {
    {"A. Compute # of payments        (N)", 2211, 0, nullptr},
    {"B. Compute interest rate        (I)", 2212, 0, nullptr},
    {"C. Compute present value        (PV)", 2213, 0, nullptr},
    {"D. Compute future value         (FV)", 2214, 0, nullptr},
    {"E. Compute payment amount       (PMT)", 2215, 0, nullptr},
    {"", 0, 0, nullptr},
    {"F. Compute Net Present Value    (NPV)  Alt-F1", 2216, key_alt_f(1), nullptr},
    {"G. Compute Internal Rate of Ret (IRR)  Alt-F2", 2217, key_alt_f(2), nullptr},
    {"H. Compute Amortization                Alt-F4", 2218, key_alt_f(4), nullptr},
    {"I. Compute Simple Interest             Alt-F5", 2219, key_alt_f(5), nullptr},
    {"J. Compute Straight Line Depreciation  Alt-F6", 2220, key_alt_f(6), nullptr},
    {"K. Compute Sum-of-Years Depreciation   Alt-F7", 2221, key_alt_f(7), nullptr},
    {"L. Compute Double-Declining Deprec.    Alt-F8", 2222, key_alt_f(8), nullptr},
    {"", 0, 0, nullptr},
    {"M. Compute # of days betweem 2 dates  Alt-F10", 2223, key_alt_f(10), nullptr},
    {"N. Compute new date X day from Y date  Alt-F9", 2224, key_alt_f(9), nullptr},
    {nullptr, 0, 0, nullptr},
};

MenuItem business_register_menu[] = {
    {"A. Set # of payments  (N)      Ctrl-N", 2231, ctrl('N'), nullptr},
    {"B. Set interest rate  (I)      Ctrl-I", 2232, ctrl('I'), nullptr},
    {"C. Set present value  (PV)     Ctrl-P", 2233, ctrl('P'), nullptr},
    {"D. Set future value   (FV)     Ctrl-F", 2234, ctrl('F'), nullptr},
    {"E. Set payment amount (PMT)    Ctrl-T", 2235, ctrl('T'), nullptr},
    {nullptr, 0, 0, nullptr},
};

// The first two rows open a third menu level; 2210 and 2230 themselves have no row in KEY_COMMANDS
// and no case in carry_out_calc_command.
MenuItem financial_menu[] = {
    {"A. Perform a calculation                  \x10", 2210, 0, financial_calculation_menu},
    {"B. Set a business register (N,I,PV,FV,PMT)\x10", 2230, 0, business_register_menu},
    {"C. Payment/annuity mode (Begin/End) Ctrl-F1", 2240, key_ctrl_f(1), nullptr},
    {"D. Date format mode (M.DY/D.MY)     Ctrl-F2", 2245, key_ctrl_f(2), nullptr},
    {"E. Interest mode (Compound/Simple)  Ctrl-F3", 2250, key_ctrl_f(3), nullptr},
    {"F. Percentage of Y to X             Ctrl-F5", 2260, key_ctrl_f(5), nullptr},
    {"G. Percent change between Y to X    Ctrl-F6", 2270, key_ctrl_f(6), nullptr},
    {"H. Percent X represents of Y.       Ctrl-F7", 2280, key_ctrl_f(7), nullptr},
    {"I. Set initial cash flow            Ctrl-F8", 2285, key_ctrl_f(8), nullptr},
    {"J. Set Nth cash flow                Ctrl-F9", 2290, key_ctrl_f(9), nullptr},
    {"K. Set # of cash flows             Ctrl-F10", 2295, key_ctrl_f(10), nullptr},
    {nullptr, 0, 0, nullptr},
};

// Alt-F1 to Alt-F10 also appear in the financial and statistical menus with other meanings. What
// separates them is the handler named in KEY_COMMANDS: 2305, 2216 and 2410 all send Alt-F1, each
// to a different handler.
MenuItem logical_menu[] = {
    {"A. Set base to 10  (DEC)  Alt-F1", 2305, key_alt_f(1), nullptr},
    {"B. Set base to 16  (HEX)  Alt-F2", 2310, key_alt_f(2), nullptr},
    {"C. Set base to 8   (OCT)  Alt-F3", 2315, key_alt_f(3), nullptr},
    {"D. AND y and x registers  Alt-F4", 2320, key_alt_f(4), nullptr},
    {"E. OR  y and x registers  Alt-F5", 2325, key_alt_f(5), nullptr},
    {"F. XOR y and x registers  Alt-F6", 2330, key_alt_f(6), nullptr},
    {"G. NOT y and x registers  Alt-F7", 2335, key_alt_f(7), nullptr},
    {"H. Two's complement of x  Alt-F8", 2340, key_alt_f(8), nullptr},
    {"I. Shift Y left  X bits   Alt-F9", 2345, key_alt_f(9), nullptr},
    {"J. Shift Y right X bits  Alt-F10", 2350, key_alt_f(10), nullptr},
    {nullptr, 0, 0, nullptr},
};

MenuItem statistical_menu[] = {
    {"A. Add to accumulator         Alt-F1", 2410, key_alt_f(1), nullptr},
    {"B. Subtract from accumulator  Alt-F2", 2420, key_alt_f(2), nullptr},
    {"", 0, 0, nullptr},
    {"C. Compute mean (average)     Alt-F3", 2430, key_alt_f(3), nullptr},
    {"D. Compute weighted mean      Alt-F4", 2440, key_alt_f(4), nullptr},
    {"E. Compute standard deviation Alt-F5", 2450, key_alt_f(5), nullptr},
    {"F. Compute linear regression  Alt-F6", 2460, key_alt_f(6), nullptr},
    {"G. Estimate X given Y         Alt-F7", 2470, key_alt_f(7), nullptr},
    {"H. Estimate Y given X         Alt-F8", 2480, key_alt_f(8), nullptr},
    {"I. Compute # of combinations  Alt-F9", 2485, key_alt_f(9), nullptr},
    {"J. Compute # of permutations Alt-F10", 2490, key_alt_f(10), nullptr},
    {nullptr, 0, 0, nullptr},
};

// The arc and hyperbolic entries have no shortcut of their own. They reuse the keys of Cos, Sin
// and Tan, and KEY_COMMANDS adds the arc and hyp values that tell them apart.
MenuItem trigonometric_menu[] = {
    {"A. Cos                        Ctrl-F4", 2505, key_ctrl_f(4), nullptr},
    {"B. Sin                        Ctrl-F3", 2510, key_ctrl_f(3), nullptr},
    {"C. Tan                        Ctrl-F5", 2515, key_ctrl_f(5), nullptr},
    {"D. ArcCos", 2520, 0, nullptr},
    {"E. ArcSin", 2525, 0, nullptr},
    {"F. ArcTan", 2530, 0, nullptr},
    {"G. Hyperbolic Cos", 2535, 0, nullptr},
    {"H. Hyperbolic Sin", 2540, 0, nullptr},
    {"I. Hyperbolic Tan", 2545, 0, nullptr},
    {"J. Hyperbolic ArcCos", 2550, 0, nullptr},
    {"K. Hyperbolic ArcSin", 2555, 0, nullptr},
    {"L. Hyperbolic ArcTan", 2560, 0, nullptr},
    {"M. Degrees to Radians (D->R)  Ctrl-F7", 2565, key_ctrl_f(7), nullptr},
    {"N. Radians to Degrees (R->D)  Ctrl-F8", 2570, key_ctrl_f(8), nullptr},
    {"O. Set trig mode to degrees   Ctrl-F9", 2575, key_ctrl_f(9), nullptr},
    {"P. Set trig mode to radians  Ctrl-F10", 2580, key_ctrl_f(10), nullptr},
    {nullptr, 0, 0, nullptr},
};

// These commands call the register functions directly from the switch in carry_out_calc_command,
// not through KEY_COMMANDS. 2695 is off the step of ten, so it has to be enabled and disabled on
// its own beside the range 2610 to 2690.
MenuItem register_menu[] = {
    {"A. Store register       Shift-F1", 2610, key_shift_f(1), nullptr},
    {"B. Recall register      Shift-F2", 2620, key_shift_f(2), nullptr},
    {"C. Select display regs  Shift-F8", 2630, key_shift_f(8), nullptr},
    {"", 0, 0, nullptr},
    {"D. Clear all registers", 2640, 0, nullptr},
    {"E. Clear register set  Shift-F10", 2650, 0, nullptr},
    {"F. Clear X              Shift-F9", 2660, key_shift_f(9), nullptr},
    {"", 0, 0, nullptr},
    {"G. Roll stack down      Shift-F3", 2670, key_shift_f(3), nullptr},
    {"H. Roll stack up        Shift-F4", 2680, key_shift_f(4), nullptr},
    {"I. Exchange X and Y     Shift-F5", 2690, key_shift_f(5), nullptr},
    {"J. Recall Last X        Shift-F6", 2695, key_shift_f(6), nullptr},
    {nullptr, 0, 0, nullptr},
};

// The key column is 0 although the texts name a key; the characters sent to the scientific handler
// stand in KEY_COMMANDS. These entries are not switched one by one, only through their parent
// 2700.
MenuItem other_menu[] = {
    {"A. Absolute value                A", 2710, 0, nullptr},
    {"B. Factorial                     !", 2720, 0, nullptr},
    {"C. Change sign (CHS)             C", 2730, 0, nullptr},
    {"D. Fraction                      F", 2740, 0, nullptr},
    {"E. Integer                       I", 2750, 0, nullptr},
    {nullptr, 0, 0, nullptr},
};

// The parents are numbered in hundreds, 2100 to 2700, so that one range call can enable them all.
// Disabling a parent is how a whole group is taken away from a mode; the entries below it keep
// their own state.
MenuItem function_menu[] = {
    {"Exponential functions     \x10", 2100, 0, exponential_menu},
    {"Financial functions       \x10", 2200, 0, financial_menu},
    {"Logical functions         \x10", 2300, 0, logical_menu},
    {"Statistical functions     \x10", 2400, 0, statistical_menu},
    {"Trigonometric functions   \x10", 2500, 0, trigonometric_menu},
    {"Memory/register functions \x10", 2600, 0, register_menu},
    {"Other                     \x10", 2700, 0, other_menu},
    {nullptr, 0, 0, nullptr},
};

MenuItem options_menu[] = {
    {"Number format   Shift-F7", CALC_MENU_NUMBER_FORMAT, key_shift_f(7), nullptr},
    {"Print tape", CALC_MENU_PRINT_TAPE, 0, nullptr},
    {"View  tape        Alt-F8", CALC_MENU_VIEW_TAPE, key_alt_f(8), nullptr},
    {nullptr, 0, 0, nullptr},
};

// The list of exit keys ends with 0.
const KeyCode MENU_EXIT_KEYS[] = {KEY_ESC, 0};

// Indexed by the thousands digit of a menu id, so the order must follow the bar: 1 Calculator, 2
// Function, 3 Options, 4 Return X. Entry 0 doubles as the fallback for ids outside that span.
constexpr std::array<const char*, 5> MENU_HELP_TOPICS = {
    "Pull-Down Menu Options", "Calculator Menu Option", "Function Menu Option", "Options Menu Option",
    "Return value Menu Option"};

// Which handler a Function command passes its key to.
enum class Handler : uint8_t { Scientific, Financial, Programmer };
// One menu command expressed as a key press, so that choosing an entry and typing its key run the
// same handler code.
struct KeyCommand {
  int16_t id;
  Handler handler;
  KeyCode key;
  // Values for calc.arc and calc.hyp set before the key is passed; 0 leaves the current value
  // alone rather than clearing it.
  int16_t arc, hyp;
};
// Capital ALT and CTRL take a function key number, while the lower-case ctrl above takes a letter:
// CTRL(4) is Ctrl-F4, ctrl('T') is Ctrl-T.
constexpr KeyCode ALT(int n) { return key_alt_f(n); }
constexpr KeyCode CTRL(int n) { return key_ctrl_f(n); }
// Searched from the top by id, so an id must appear once only. The handler is fixed by the row and
// not by the current RPN mode: 2110 goes to the scientific handler even while the financial
// calculator is running.
constexpr KeyCommand KEY_COMMANDS[] = {
    {2110, Handler::Scientific, KEY_F2, 0, 0},   {2120, Handler::Scientific, KEY_F3, 0, 0},
    {2130, Handler::Scientific, 'R', 0, 0},      {2140, Handler::Scientific, KEY_F4, 0, 0},
    {2150, Handler::Scientific, KEY_F5, 0, 0},   {2160, Handler::Scientific, KEY_F6, 0, 0},
    {2170, Handler::Scientific, KEY_F7, 0, 0},   {2180, Handler::Scientific, KEY_F8, 0, 0},
    {2211, Handler::Financial, 1001, 0, 0},      {2212, Handler::Financial, 1002, 0, 0},
    {2213, Handler::Financial, 1003, 0, 0},      {2214, Handler::Financial, 1004, 0, 0},
    {2215, Handler::Financial, 1005, 0, 0},      {2216, Handler::Financial, ALT(1), 0, 0},
    {2217, Handler::Financial, ALT(2), 0, 0},    {2218, Handler::Financial, ALT(4), 0, 0},
    {2219, Handler::Financial, ALT(5), 0, 0},    {2220, Handler::Financial, ALT(6), 0, 0},
    {2221, Handler::Financial, ALT(7), 0, 0},    {2222, Handler::Financial, ALT(8), 0, 0},
    {2223, Handler::Financial, ALT(10), 0, 0},   {2224, Handler::Financial, ALT(9), 0, 0},
    {2231, Handler::Financial, ctrl('N'), 0, 0}, {2232, Handler::Financial, ctrl('I'), 0, 0},
    {2233, Handler::Financial, ctrl('P'), 0, 0}, {2234, Handler::Financial, ctrl('F'), 0, 0},
    {2235, Handler::Financial, ctrl('T'), 0, 0}, {2240, Handler::Financial, CTRL(1), 0, 0},
    {2245, Handler::Financial, CTRL(2), 0, 0},   {2250, Handler::Financial, CTRL(3), 0, 0},
    {2260, Handler::Financial, CTRL(5), 0, 0},   {2270, Handler::Financial, CTRL(6), 0, 0},
    {2280, Handler::Financial, CTRL(7), 0, 0},   {2285, Handler::Financial, CTRL(8), 0, 0},
    {2290, Handler::Financial, CTRL(9), 0, 0},   {2295, Handler::Financial, CTRL(10), 0, 0},
    {2305, Handler::Programmer, ALT(1), 0, 0},   {2310, Handler::Programmer, ALT(2), 0, 0},
    {2315, Handler::Programmer, ALT(3), 0, 0},   {2320, Handler::Programmer, ALT(4), 0, 0},
    {2325, Handler::Programmer, ALT(5), 0, 0},   {2330, Handler::Programmer, ALT(6), 0, 0},
    {2335, Handler::Programmer, ALT(7), 0, 0},   {2340, Handler::Programmer, ALT(8), 0, 0},
    {2345, Handler::Programmer, ALT(9), 0, 0},   {2350, Handler::Programmer, ALT(10), 0, 0},
    {2410, Handler::Scientific, ALT(1), 0, 0},   {2420, Handler::Scientific, ALT(2), 0, 0},
    {2430, Handler::Scientific, ALT(3), 0, 0},   {2440, Handler::Scientific, ALT(4), 0, 0},
    {2450, Handler::Scientific, ALT(5), 0, 0},   {2460, Handler::Scientific, ALT(6), 0, 0},
    {2470, Handler::Scientific, ALT(7), 0, 0},   {2480, Handler::Scientific, ALT(8), 0, 0},
    {2485, Handler::Scientific, ALT(9), 0, 0},   {2490, Handler::Scientific, ALT(10), 0, 0},
    {2505, Handler::Scientific, CTRL(4), 0, 0},  {2510, Handler::Scientific, CTRL(3), 0, 0},
    {2515, Handler::Scientific, CTRL(5), 0, 0},  {2520, Handler::Scientific, CTRL(4), 1, 0},
    {2525, Handler::Scientific, CTRL(3), 1, 0},  {2530, Handler::Scientific, CTRL(5), 1, 0},
    {2535, Handler::Scientific, CTRL(4), 0, 2},  {2540, Handler::Scientific, CTRL(3), 0, 2},
    {2545, Handler::Scientific, CTRL(5), 0, 2},  {2550, Handler::Scientific, CTRL(4), 1, 2},
    {2555, Handler::Scientific, CTRL(3), 1, 2},  {2560, Handler::Scientific, CTRL(5), 1, 2},
    {2565, Handler::Scientific, CTRL(7), 0, 0},  {2570, Handler::Scientific, CTRL(8), 0, 0},
    {2575, Handler::Scientific, CTRL(9), 0, 0},  {2580, Handler::Scientific, CTRL(10), 0, 0},
    {2710, Handler::Scientific, 'A', 0, 0},      {2720, Handler::Scientific, '!', 0, 0},
    {2730, Handler::Scientific, 'C', 0, 0},      {2740, Handler::Scientific, 'F', 0, 0},
    {2750, Handler::Scientific, 'I', 0, 0},
};

// Financial and programmer keys go through their mode tables, whose key pointers are always set
// and so are called without a null test. The handled or refused result is dropped, since no one is
// left to offer the key to.
void pass_key(Handler handler, KeyCode key) {
  switch (handler) {
    case Handler::Scientific: scientific_key(key); break;
    case Handler::Financial: financial_mode.key(key); break;
    case Handler::Programmer: programmer_mode.key(key); break;
  }
}

void enable(int16_t id, bool on) { enable_menu_item(calc_menu_bar, id, on ? 1 : 0); }
// Both ends are included, and step must be positive or the loop would not finish. The range 2610
// to 2690 by 10 touches nine entries.
void enable_range(int16_t first, int16_t last, int16_t step, bool on) {
  for (int16_t id = first; id <= last; id = static_cast<int16_t>(id + step)) enable(id, on);
}

// Called by the menu code through bar_highlight_hook; the bar item is not needed because the id
// alone selects the topic.
void set_menu_help_topic(const MenuBarItem*, int16_t id) { calc.help_topic = calc_menu_help_topic(id); }

// Leaves the line window selected, empty and without its former zones, ready to be drawn afresh.
// It does not restore the earlier selection, so callers save the current window first.
void select_line_window(int16_t handle) {
  select_window(handle);
  clear_window();
  remove_window_zones(handle);
}

}  // namespace

// Return X must stay the last real item: its text is reached at index CALC_MENU_BAR_ITEMS - 1, and
// dispatch_calc_menu recognises it by item number 4. Its text starts as null and is filled in by
// update_top_line while a calling task exists.
MenuBarItem calc_menu_bar[CALC_MENU_BAR_ITEMS + 1] = {
    {"Calculator", calculator_menu, CALC_MENU_CALCULATOR, KEY_ALT_C},
    {"Function", function_menu, CALC_MENU_FUNCTION, KEY_ALT_F},
    {"Options", options_menu, CALC_MENU_OPTIONS, KEY_ALT_O},
    {nullptr, nullptr, CALC_MENU_RETURN_X, KEY_ALT_R},
    {nullptr, nullptr, 0, 0},
};

void reset_calc_menu_bar() {
  for (int16_t id : {CALC_MENU_CALCULATOR, CALC_MENU_FUNCTION, CALC_MENU_OPTIONS, CALC_MENU_RETURN_X})
    enable_menu_item(calc_menu_bar, id, 1);
  // Undoes the text update_top_line may have set; the next call of that function decides again
  // whether the item is shown.
  calc_menu_bar[CALC_MENU_BAR_ITEMS - 1].text = nullptr;
}

const char* calc_menu_help_topic(int16_t id) {
  // The sign is dropped before the division, so -3100 and 3100 both give 3, the Options topic.
  // 2695 gives 2, while 0 or 5000 ends at topic 0.
  int index = (id < 0 ? -id : id) / 1000;
  if (index < 0 || index >= static_cast<int>(MENU_HELP_TOPICS.size())) index = 0;
  return MENU_HELP_TOPICS[static_cast<std::size_t>(index)];
}

// Works from a common starting state: all four check marks off, the shared entries on and the tape
// entries off. The branches below then only tick the running calculator and take away what it
// lacks, so nothing disabled for the previous mode lingers.
void update_calc_menu_states() {
  for (int16_t id : {CALC_MENU_FINANCIAL, CALC_MENU_PROGRAMMER, CALC_MENU_SCIENTIFIC, CALC_MENU_TAPE})
    check_menu_item(calc_menu_bar, id, 0);
  enable_range(2100, 2700, 100, true);
  enable_range(2110, 2180, 10, true);
  enable_range(2610, 2690, 10, true);
  enable(2695, true);
  enable(CALC_MENU_PRINT_TAPE, false);
  enable(CALC_MENU_VIEW_TAPE, false);
  if (calc.calculator_type == CALC_TYPE_RPN) {
    if (calc.rpn_mode == RPN_MODE_SCIENTIFIC) {
      check_menu_item(calc_menu_bar, CALC_MENU_SCIENTIFIC, 1);
      enable(2200, false);
      enable(2300, false);
    } else if (calc.rpn_mode == RPN_MODE_FINANCIAL) {
      check_menu_item(calc_menu_bar, CALC_MENU_FINANCIAL, 1);
      // Leaves exponential, financial, memory and other functions; logical, statistical and
      // trigonometric ones go.
      for (int16_t id : {2300, 2400, 2500}) enable(id, false);
    } else if (calc.rpn_mode == RPN_MODE_PROGRAMMER) {
      check_menu_item(calc_menu_bar, CALC_MENU_PROGRAMMER, 1);
      // Only the logical and the memory/register groups remain for the programmer's calculator.
      for (int16_t id : {2100, 2200, 2400, 2500, 2700}) enable(id, false);
    }
  } else if (calc.calculator_type == CALC_TYPE_TAPE) {
    check_menu_item(calc_menu_bar, CALC_MENU_TAPE, 1);
    // The exponential, register and other groups stay open, but the two ranges below thin out the
    // first two: of the exponential entries only 2110 and 2120 survive, and of the register
    // entries only 2610 and 2620, store and recall.
    for (int16_t id : {2200, 2300, 2400, 2500}) enable(id, false);
    enable_range(2130, 2180, 10, false);
    enable_range(2630, 2690, 10, false);
    enable(2695, false);
    enable(CALC_MENU_PRINT_TAPE, true);
    enable(CALC_MENU_VIEW_TAPE, true);
  }
}

void update_top_line() {
  // Without a top-line window there is nothing to draw on; the bottom line is then left alone too.
  if (line_windows.top_line <= 0) return;
  // Drawing changes the selected window, so the caller's one is saved here and brought back by
  // pop_window at the end.
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_line_window(line_windows.top_line);
  // Has to be settled before draw_menu_bar, which draws from this array. Asking on every redraw
  // lets the item come and go with the calling task.
  calc_menu_bar[CALC_MENU_BAR_ITEMS - 1].text = has_calling_task() ? RETURN_X_ITEM_TEXT : nullptr;
  uint8_t normal = 0, reverse = 0, bright = 0;
  get_colours(COLOUR_SET_MENU, &normal, &reverse, &bright, nullptr);
  draw_menu_bar(calc_menu_bar, normal, bright);
  if (line_windows.bottom_line > 0) {
    select_line_window(line_windows.bottom_line);
    print_centred(0, tk.attr_normal, "%s", "Press Alt+<First Letter> to activate pulldown menus!");
  }
  pop_window();
}

void dispatch_calc_menu(KeyCode key) {
  int16_t item = find_bar_item_by_alt_key(calc_menu_bar, key);
  // Item numbers start at 1, so 0 means that the key opens no bar item. The choice of handler
  // looks at rpn_mode alone, not at calculator_type.
  if (item == 0) {
    if (calc.rpn_mode == RPN_MODE_FINANCIAL)
      financial_mode.key(key);
    else if (calc.rpn_mode == RPN_MODE_PROGRAMMER)
      programmer_mode.key(key);
    else
      scientific_key(key);
    // A plain key leaves here with calc.arc and calc.hyp as they were and without a redraw of the
    // top line; both happen only for menu commands.
    return;
  }
  // Preset for the fourth item, which has no pull-down: the block below is skipped and X is
  // returned at once.
  int16_t command = CALC_MENU_RETURN_X;
  if (item != CALC_MENU_BAR_ITEMS) {
    // The window and the zones are saved together, because the bar and the hint disturb both. They
    // are restored before the command is carried out, so a command that ends in report_error,
    // which throws, cannot leave them on their stacks.
    push_window(static_cast<int16_t>(tk.current_window_id));
    push_zones();
    if (line_windows.bottom_line > 0) {
      select_line_window(line_windows.bottom_line);
      print_centred(0, tk.attr_normal, "%s", "Select command or press Esc to return to calculator");
    }
    select_window(line_windows.top_line);
    uint8_t normal = 0, reverse = 0, bright = 0;
    get_colours(COLOUR_SET_MENU, &normal, &reverse, &bright, nullptr);
    draw_menu_bar(calc_menu_bar, normal, bright);
    // Refreshed on each opening, since the calculator or its mode may have changed since the menus
    // were last used.
    update_calc_menu_states();
    // Set only while the menu runs, so that calc.help_topic follows the highlighted entry and no
    // later menu bar changes it.
    menu_state.bar_highlight_hook = set_menu_help_topic;
    command = run_menu_bar(calc_menu_bar, item, MENU_EXIT_KEYS, normal, reverse, bright);
    menu_state.bar_highlight_hook = nullptr;
    pop_window();
    pop_zones();
  }
  // A menu command starts with no arc or hyp left over from earlier keys. Without this, choosing
  // plain Cos after an arc prefix would reach the handler with calc.arc still set.
  calc.arc = 0;
  calc.hyp = 0;
  carry_out_calc_command(command);
  // Puts the normal hint back over the "Select command" line and redraws the bar. It is skipped
  // when the command throws.
  update_top_line();
}

void carry_out_calc_command(CalcMenuId id) {
  for (const KeyCommand& k : KEY_COMMANDS) {
    if (k.id != id) continue;
    // For 2550, Hyperbolic ArcCos, this sets arc to 1 and hyp to 2 and then passes Ctrl-F4, the
    // key of plain Cos. The values must be in place before pass_key, as the handler runs at once.
    if (k.arc) calc.arc = k.arc;
    if (k.hyp) calc.hyp = k.hyp;
    pass_key(k.handler, k.key);
    return;
  }
  switch (id) {
    case CALC_MENU_FINANCIAL: set_rpn_mode(RPN_MODE_FINANCIAL); break;
    case CALC_MENU_PROGRAMMER: set_rpn_mode(RPN_MODE_PROGRAMMER); break;
    case CALC_MENU_SCIENTIFIC: set_rpn_mode(RPN_MODE_SCIENTIFIC); break;
    // Only the type changes here; unlike the three RPN choices, no mode function is called.
    case CALC_MENU_TAPE: calc.calculator_type = CALC_TYPE_TAPE; break;
    case 2610: store_register(); break;
    case 2620: recall_register(); break;
    case 2630: choose_shown_registers(); break;
    case 2640: clear_registers('A'); break;
    case 2650: clear_registers(0); break;
    case 2660: clear_x(); break;
    case 2670: roll_down(); break;
    case 2680: roll_up(); break;
    case 2690: swap_x_y(); break;
    case 2695: recall_last_x(); break;
    case CALC_MENU_NUMBER_FORMAT: set_display_format(); break;
    case CALC_MENU_PRINT_TAPE:
      // The command slot of a mode table may be null, so it is tested before the call.
      if (tape_mode.command != nullptr) tape_mode.command(CALC_MENU_PRINT_TAPE);
      break;
    // Queued as if typed, so the tape's own key handler picks it up later. The entry is enabled
    // only for the tape calculator; in the RPN modes Alt-F8 means another command.
    case CALC_MENU_VIEW_TAPE: push_key(key_alt_f(8)); break;
    case CALC_MENU_RETURN_X: return_x_to_program(); break;
    // Ids without a command, such as 0 or a submenu heading, end here without effect.
    default: break;
  }
}
