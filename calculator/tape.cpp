// The tape and the tape calculator's keys: lines added to the 200-line
// tape and printed on the paper, the pending operator applied to the
// accumulator, operator and total keys, and the key table of the loop.
#include "calculator/tape.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/register_dialogs.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_scroll.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

Tape tape;
TapeLoopState tape_loop;

namespace {

// The paper: rows 0-22 of columns 55-79; lines are written on row 21.
constexpr int16_t PAPER_LEFT = 55, PAPER_RIGHT = 79;
constexpr int16_t PAPER_LINE_ROW = 21, PAPER_BOTTOM_ROW = 22;
constexpr int16_t PAPER_TEXT_COLUMN = 56, PAPER_SEPARATOR_COLUMN = 57;
// Column 77, where set_last_operator overwrites the single operator character of the line on row
// 21.
constexpr int16_t PAPER_OPERATOR_COLUMN = PAPER_TEXT_COLUMN + TAPE_OPERATOR_COLUMN;
// Screen lines after which the top edge has left the scrolled rows 1-21.
constexpr int16_t PAPER_SCROLL_ROWS = PAPER_LINE_ROW;

uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }

void draw_top_edge(int16_t row) {
  print_at(row, PAPER_LEFT, normal_colour(), "%s",
           "\xd5\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xb8");
}

// Scrolls the paper up by one line and draws its sides on the new row.
void new_screen_line() {
  // Counted even while the screen is not up, as the tape itself also grows then.
  ++tape_loop.screen_lines;
  if (!calc.screen_ready) return;
  scroll_window_rect(KEY_UP, 1, 1, PAPER_LEFT, PAPER_LINE_ROW, PAPER_RIGHT);
  print_at(PAPER_LINE_ROW, PAPER_LEFT, normal_colour(), "%s", "\xb3");
  print_at(PAPER_LINE_ROW, PAPER_RIGHT, normal_colour(), "%s", "\xb3");
  // The top edge starts on row 21 and reaches row 1 after 20 lines; the 21st pushes it out of the
  // scrolled area, and from then on it is drawn on row 0.
  if (tape_loop.screen_lines >= PAPER_SCROLL_ROWS) draw_top_edge(0);
}

// The operator of the last number line, on the paper and in the tape.
void set_last_operator(char op) {
  // After a total the last line is the empty one, which has no operator to replace.
  if (!tape_loop.last_line_has_operator) return;
  if (calc.screen_ready) {
    char text[2] = {op, 0};
    print_at(PAPER_LINE_ROW, PAPER_OPERATOR_COLUMN, normal_colour(), "%s", text);
  }
  if (tape.count > 0) {
    char* line = tape.lines[static_cast<std::size_t>(tape.count - 1)].get();
    // The length test makes sure position 21 exists in the text; a separator line, exactly 21
    // characters long, is therefore left alone.
    if (line != nullptr && std::strlen(line) > TAPE_OPERATOR_COLUMN) line[TAPE_OPERATOR_COLUMN] = op;
  }
}

// A zero divisor is reported to the error handler explicitly before calc_divide is called.
double tape_divide(double a, double b) {
  if (b == 0) handle_fpe_calculator(0, CALC_ERR_FPE_ZERODIVIDE);
  return calc_divide(a, b);
}

bool is_operator(KeyCode key) { return key == '+' || key == '-' || key == '*' || key == '/'; }

}  // namespace

void tape_add_line(const char* text) {
  if (tape.count >= TAPE_MAX_LINES) {
    // A full tape moves its pointers down by one, which frees the oldest text and leaves position
    // 199 for the new line; no text is copied.
    for (std::size_t i = 1; i < TAPE_MAX_LINES; ++i) tape.lines[i - 1] = std::move(tape.lines[i]);
    tape.count = TAPE_MAX_LINES - 1;
  }
  std::size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
  // count is not raised here, so the positions below it still hold a text each.
  if (copy == nullptr) return;
  std::memcpy(copy.get(), text, size);
  tape.lines[static_cast<std::size_t>(tape.count)] = std::move(copy);
  ++tape.count;
}

void draw_tape_paper_edges() {
  if (!calc.screen_ready) return;
  draw_top_edge(PAPER_LINE_ROW);
  print_at(PAPER_BOTTOM_ROW, PAPER_LEFT, normal_colour(), "%s",
           "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf");
}

void clear_tape() {
  for (auto& line : tape.lines) line.reset();
  tape.count = 0;
  // Reset before the screen test, so that the loop state is cleared even without a screen. It also
  // sets screen_lines to 0, matching the top edge redrawn on row 21 below.
  tape_loop = TapeLoopState{};
  if (!calc.screen_ready) return;
  for (int16_t row = 0; row <= PAPER_BOTTOM_ROW; ++row) print_at(row, PAPER_LEFT, normal_colour(), "%25s", "");
  draw_tape_paper_edges();
}

// A total takes three lines of the tape: separator, number and empty line. Clearing
// last_line_has_operator at the end keeps the next operator key from overwriting the total's 'T'.
void print_tape_line(double value, int16_t operator_char) {
  if (operator_char == 'T') {
    char separator[TAPE_SEPARATOR_LENGTH + 1];
    std::memset(separator, 0xC4, TAPE_SEPARATOR_LENGTH);
    separator[TAPE_SEPARATOR_LENGTH] = 0;
    new_screen_line();
    if (calc.screen_ready) print_at(PAPER_LINE_ROW, PAPER_SEPARATOR_COLUMN, normal_colour(), "%s", separator);
    tape_add_line(separator);
  }
  char text[TAPE_LINE_SIZE];
  std::snprintf(text, sizeof text, "%20s %c", format_number(value), static_cast<char>(operator_char));
  new_screen_line();
  if (calc.screen_ready) print_at(PAPER_LINE_ROW, PAPER_TEXT_COLUMN, normal_colour(), "%s", text);
  tape_add_line(text);
  tape_loop.last_line_has_operator = 1;
  if (operator_char == 'T') {
    new_screen_line();
    tape_add_line("");
    tape_loop.last_line_has_operator = 0;
  }
}

int16_t tape_apply_pending(int16_t op) {
  RpnStack& s = calc.stack;
  int16_t result = 0;
  // Nothing stays pending, also when the operation traps.
  tape_loop.pending_operator = 0;
  // Read before it is cleared, because the choice below still depends on it.
  const bool operand = tape_loop.operand != 0;
  tape_loop.operand = 0;
  if (is_operator(op) && operand) {
    switch (op) {
      case '+': s.y = calc_add(s.y, s.x); break;
      case '-': s.y = calc_subtract(s.y, s.x); break;
      case '*': s.y = calc_multiply(s.y, s.x); break;
      default: s.y = tape_divide(s.y, s.x); break;
    }
    // The operand moves to LAST X because X receives the result; tape_total_key prints it from
    // there.
    s.last_x = s.x;
    s.x = s.y;
    result = 1;
  } else {
    // Without an operator or a new operand X starts a new chain: in 5 + 3 the '+' key comes here
    // and puts 5 into Y.
    s.y = s.x;
  }
  calc.entry_active = 0;
  show_x();
  return result;
}

void tape_took_value() { tape_loop.operand = 1; }

// The new operator is printed beside X, but the previous one is applied; the new one waits for the
// next operand. So 5 + 3 * 2 = works from left to right and gives 16. A second operator without a
// number between them only replaces the first: 5 + * 3 = gives 15.
void tape_operator_key(int16_t op) {
  if (tape_loop.pending_operator != 0 && !tape_loop.operand) {
    set_last_operator(static_cast<char>(op));
  } else {
    print_tape_line(calc.stack.x, op);
    tape_apply_pending(tape_loop.pending_operator);
  }
  // Must follow tape_apply_pending, which sets the pending operator to 0.
  tape_loop.pending_operator = op;
}

// The operation runs first, so the operand is printed from LAST X and the result from X. When
// nothing was combined, as in 5 + =, the operator on the last line is blanked instead and X is
// printed as the total.
void tape_total_key() {
  int16_t combined = tape_apply_pending(tape_loop.pending_operator);
  if (combined)
    print_tape_line(calc.stack.last_x, ' ');
  else if (tape.count > 0)
    set_last_operator(' ');
  print_tape_line(calc.stack.x, 'T');
}

int16_t tape_key(KeyCode key) {
  RpnStack& s = calc.stack;
  if ((key >= '0' && key <= '9') || key == '.' || key == 'E' || key == KEY_BACKSPACE) {
    s.x = enter_digit(key);
    tape_loop.operand = 1;
    return 1;
  }
  if (is_operator(key) || key == KEY_GREY_PLUS || key == KEY_GREY_MINUS) {
    tape_operator_key(key == KEY_GREY_PLUS ? '+' : key == KEY_GREY_MINUS ? '-' : key);
    return 1;
  }
  switch (key) {
    case KEY_ENTER:
    case '=':
      tape_total_key();
      return 1;
    case '%':
      // Without an operand there is nothing to take a percentage of; the key beeps but counts as
      // handled.
      if (!tape_loop.operand) {
        flush_keys_beep();
        return 1;
      }
      // X becomes that percentage of the accumulator and is then totalled as the operand: 200 + 10
      // % turns X into 20 and prints the total 220.
      s.x = tape_divide(calc_multiply(s.y, s.x), 100);
      tape_total_key();
      return 1;
    case 'C':
      // While a number is being typed the sign goes through the entry line; a finished number is
      // multiplied by -1 instead.
      if (calc.entry_active) {
        s.x = enter_digit('C');
      } else {
        s.x = calc_multiply(s.x, -1);
        show_x();
      }
      return 1;
    case '!':
    case 'A':
    case 'I':
    case 'F':
      scientific_key(key);
      // Set before tape_apply_pending, which would otherwise only copy X to Y. With an operator
      // pending the result is combined at once: 5 + 4 ! prints 24 with '+' and leaves 29.
      tape_loop.operand = 1;
      if (tape_loop.pending_operator != 0) {
        print_tape_line(s.x, tape_loop.pending_operator);
        tape_apply_pending(tape_loop.pending_operator);
      }
      return 1;
    case KEY_F2:
    case KEY_F3:
      scientific_key(key);
      tape_loop.operand = 1;
      return 1;
    case KEY_F4:
      clear_tape();
      clear_registers('U');
      return 1;
    case KEY_F5:
      store_register();
      return 1;
    case KEY_F6:
      // A recall that returns 0 leaves the operand flag as it was.
      if (recall_register()) tape_loop.operand = 1;
      return 1;
    case KEY_F7:
      clear_registers('U');
      tape_loop.operand = 0;
      return 1;
    case KEY_F8:
      write_tape_file();
      return 1;
    case key_shift_f(7):
      set_display_format();
      return 1;
    case key_alt_f(8):
      show_tape_history();
      return 1;
    default:
      return 0;
  }
}
