/*
 * Paints the RPN and tape layouts into one shared window, whose handle is kept in
 * calc.calc_window, and pairs the painted keys with mouse zones that report key codes. Both screen
 * routines start with prepare_calc_window, because the drawing helpers work relative to the
 * selected window and need it empty. They end by setting calc.screen_ready, which show_f9_label
 * tests before repainting its label. Only frames, labels and zones are drawn here; stack values,
 * register values and the number in the display are not.
 */
#include "calculator/calc_screens.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "calculator/calc_state.h"
#include "runtime/common_boxes.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Screen rows 1 to 23 give window rows 0 to 22, so the lowest frames end at row 22. Screen row 0
// stays free for the top-line window.
constexpr int16_t CALC_WINDOW_TOP = 1, CALC_WINDOW_BOTTOM = 23;

uint8_t normal() { return tk.attr_normal; }
uint8_t bright() { return tk.attr_bright; }

// draw_hline is given screen coordinates while callers count from the window's corner, so the
// corner is added: with win_top 1, row 11 is drawn on screen row 12. The calculator window must be
// the selected one.
void hline(int16_t row, int16_t left, int16_t length) {
  draw_hline(static_cast<int16_t>(tk.win_top + row), static_cast<int16_t>(tk.win_left + left), length, 1,
             tk.attr_border, 1);
}

struct PadKey {
  int16_t row, left, right;
  const char* label;
  KeyCode key;
};

// The display, the keypad and the key hints, shared by both screens; the
// key right of 3 is "ENT" or "=", both giving Enter.
void draw_display_keypad_hints(const char* enter_label) {
  draw_single_frame(2, 27, 4, 49);
  draw_single_frame(0, 24, 17, 52);
  // Each row is the top edge of a key's frame; the label sits one row below and the frame closes
  // two rows below. The 0 key spans the three digit columns, 27 to 43.
  const PadKey keys[] = {
      {5, 27, 31, "7", '7'},  {5, 33, 37, "8", '8'},  {5, 39, 43, "9", '9'},  {5, 45, 49, "-", '-'},
      {8, 27, 31, "4", '4'},  {8, 33, 37, "5", '5'},  {8, 39, 43, "6", '6'},  {8, 45, 49, "+", '+'},
      {11, 27, 31, "1", '1'}, {11, 33, 37, "2", '2'}, {11, 39, 43, "3", '3'}, {11, 45, 49, enter_label, KEY_ENTER},
      {14, 27, 43, "0", '0'}, {14, 45, 49, ".", '.'},
  };
  for (const PadKey& k : keys) {
    draw_single_frame(k.row, k.left, static_cast<int16_t>(k.row + 2), k.right);
    auto width = static_cast<int16_t>(k.right - k.left + 1);
    // Centres the label: "ENT" in columns 45-49 starts at 45 + (5 - 3) / 2 = 46, "=" at 47, and
    // the wide 0 at 27 + (17 - 1) / 2 = 35.
    auto column = static_cast<int16_t>(k.left + (width - static_cast<int16_t>(std::strlen(k.label))) / 2);
    print_at(static_cast<int16_t>(k.row + 1), column, bright(), "%s", k.label);
    add_zone(k.row, k.left, static_cast<int16_t>(k.row + 2), k.right, k.key, nullptr);
  }
  draw_single_frame(18, 24, 22, 52);
  struct Hint {
    const char* text;
    KeyCode left_key, right_key;
  };
  // Each text holds two hints, the second starting at character 13. Printed from column 26, that
  // letter falls on column 39, where the bright overprint and the second zone begin; a changed
  // text must keep this spacing.
  const Hint hints[] = {{"!-Factorial  C-Change sign", '!', 'C'},
                        {"%-Percent    F-Fraction", '%', 'F'},
                        {"A-Abs value  I-Integer", 'A', 'I'}};
  for (int i = 0; i < 3; ++i) {
    auto row = static_cast<int16_t>(19 + i);
    print_at(row, 26, normal(), "%s", hints[i].text);
    print_at(row, 26, bright(), "%c", hints[i].text[0]);
    print_at(row, 39, bright(), "%c", hints[i].text[13]);
    add_zone(row, 26, row, 37, hints[i].left_key, nullptr);
    add_zone(row, 39, row, 51, hints[i].right_key, nullptr);
  }
}

// Key Fn is at index n - 1. The null at index 8 is F9, whose label depends on the calling task and
// is fetched from f9_label when drawing.
constexpr std::array<const char*, 10> F_LABELS = {"HELP",     "\xfbx",  "x\xfd", "x\xfc", "LOG",
                                                  "10\xfc",   "LN",     "e\xfc", nullptr, "EXIT"};
constexpr std::array<const char*, 10> SHIFT_F_LABELS = {"STO x", "RCL x", "R\x19", "R\x18",  "x<=>y",
                                                        "LAST X", "DISP", "REGS", "CLR X", "CLRREG"};

void draw_function_key_panel() {
  draw_single_frame(0, 0, 22, 21);
  hline(11, 0, 22);
  for (int i = 0; i < 10; ++i) {
    auto row = static_cast<int16_t>(1 + i);
    char f_name[8], s_name[8], c_name[8], a_name[8];
    int n = i + 1;
    std::snprintf(f_name, sizeof f_name, n < 10 ? " F%d" : "F%d", n);
    // The remainder keeps these names at three characters: key 10 is written SF0, CF0 and AF0.
    std::snprintf(s_name, sizeof s_name, "SF%d", n % 10);
    std::snprintf(c_name, sizeof c_name, "CF%d", n % 10);
    std::snprintf(a_name, sizeof a_name, "AF%d", n % 10);
    print_at(row, 1, bright(), "%s", f_name);
    print_at(row, 11, bright(), "%s", s_name);
    const char* f_label = i == 8 ? f9_label() : F_LABELS[static_cast<std::size_t>(i)];
    print_at(row, 5, normal(), "%-6s", f_label);
    print_at(row, 15, normal(), "%-6s", SHIFT_F_LABELS[static_cast<std::size_t>(i)]);
    // Function-key codes run downwards, so F10 is KEY_F1 - 9. The zone covers both the key name
    // and its six-character label, which ends at column 10.
    add_zone(row, 1, row, 10, static_cast<KeyCode>(KEY_F1 - i), nullptr);
    add_zone(row, 11, row, 20, key_shift_f(n), nullptr);
    // The lower half gets key names and zones but no labels; only the space for them is left.
    auto lower = static_cast<int16_t>(12 + i);
    print_at(lower, 1, bright(), "%s", c_name);
    print_at(lower, 11, bright(), "%s", a_name);
    add_zone(lower, 1, lower, 10, key_ctrl_f(n), nullptr);
    add_zone(lower, 11, lower, 20, key_alt_f(n), nullptr);
  }
}

void draw_stack_and_register_frames() {
  draw_single_frame(0, 55, 8, 79);
  print_at(1, 64, bright(), "%s", "Stack");
  hline(2, 55, 25);
  const char* labels[5] = {" T:", " Z:", " Y:", " X:", "LX:"};
  for (int i = 0; i < 5; ++i) print_at(static_cast<int16_t>(3 + i), 56, bright(), "%s", labels[i]);
  draw_single_frame(9, 55, 22, 79);
}

void draw_tape_commands() {
  draw_single_frame(0, 0, 8, 22);
  print_at(1, 8, bright(), "%s", "Commands");
  hline(2, 0, 23);
  const char* labels[10] = {"Help", "\xfbx", "x\xfd", "Reset", "Store", "Recall", "ClrReg", "SavTap", nullptr,
                            "Return"};
  for (int i = 0; i < 5; ++i) {
    auto row = static_cast<int16_t>(3 + i);
    int left = 2 * i + 1, right = 2 * i + 2;
    print_at(row, 1, bright(), "F%d", left);
    print_at(row, 12, bright(), "F%d", right);
    // Keys are laid out in pairs, so the label index is the key number less one. On the last pass
    // i is 4: F9 takes the null at index 8 and lands on row 7, the row show_f9_label repaints for
    // the tape screen.
    print_at(row, 5, normal(), "%-6s", labels[2 * i] != nullptr ? labels[2 * i] : f9_label());
    print_at(row, 16, normal(), "%-6s", labels[2 * i + 1]);
    add_zone(row, 1, row, 11, static_cast<KeyCode>(KEY_F1 - (left - 1)), nullptr);
    add_zone(row, 12, row, 21, static_cast<KeyCode>(KEY_F1 - (right - 1)), nullptr);
  }
  draw_single_frame(9, 0, 22, 22);
}

// The empty paper: sides, the bottom edge and the top edge on row 21.
void draw_empty_paper() {
  for (int16_t row = 0; row <= 21; ++row) {
    print_at(row, 55, normal(), "%c", '\xb3');
    print_at(row, 79, normal(), "%c", '\xb3');
  }
  char bottom[26];
  std::memset(bottom, '\xdf', 25);
  bottom[25] = 0;
  // The edges are 25 characters, columns 55 to 79, plus a terminator. They are printed after the
  // sides because the loop also marks row 21, which the top edge must overwrite.
  print_at(22, 55, normal(), "%s", bottom);
  char top[26];
  top[0] = '\xd5';
  std::memset(top + 1, '\xcd', 23);
  top[24] = '\xb8';
  top[25] = 0;
  print_at(21, 55, normal(), "%s", top);
}

}  // namespace

void prepare_calc_window() {
  // A handle that find_window no longer knows counts as none, so a window deleted elsewhere is
  // created anew.
  if (calc.calc_window <= 0 || find_window(calc.calc_window) == nullptr) {
    calc.calc_window = create_coloured_window(CALC_WINDOW_TOP, 0, CALC_WINDOW_BOTTOM, tk.last_col, WF_CLEAR_ON_SHOW,
                                              COLOUR_CLASS_SCREEN);
    select_window(calc.calc_window);
  } else {
    select_window(calc.calc_window);
    // The zones of the previous layout must go as well as its text, or clicks would still give the
    // keys of the other screen.
    remove_window_zones(calc.calc_window);
  }
  clear_window();
}

void draw_rpn_screen() {
  prepare_calc_window();
  draw_function_key_panel();
  draw_display_keypad_hints("ENT");
  draw_stack_and_register_frames();
  calc.screen_ready = 1;
}

void draw_tape_screen() {
  prepare_calc_window();
  draw_tape_commands();
  draw_display_keypad_hints("=");
  draw_empty_paper();
  calc.screen_ready = 1;
}

const char* f9_label() { return has_calling_task() ? "RetPgm" : "RetPVX"; }

void show_f9_label() {
  // select_calculator lowers screen_ready while the start menu covers this window, so a refresh in
  // that time draws nothing.
  if (!calc.screen_ready || calc.calc_window <= 0) return;
  // This can run from the idle hook while another window is selected, so the selection is saved
  // and put back around the print.
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(calc.calc_window);
  print_at(calc.calculator_type == CALC_TYPE_TAPE ? 7 : 9, 5, normal(), "%-6s", f9_label());
  pop_window();
}
