// The entry line: digits, point, sign and exponent as typed (decimal, or an
// integer in base 8, 10 or 16), the value it stands for, the display format
// of numbers, the status line and the switch between the RPN calculators.
#include "calculator/entry_line.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calculator/calc_errors.h"
#include "calculator/calc_modes.h"
#include "calculator/rpn_stack.h"
#include "runtime/common_boxes.h"
#include "calculator/calculator_versions.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"


namespace {

// Turns keystrokes into text in calc.entry and numbers into display text, with the calculator's
// modes held in the shared calc state. enter_digit opens an entry if none is active, passes the
// key to the programmer's or the decimal editor, repairs text that is no number and parses the
// result. In the other direction, display_text returns the typed text while entry_active is set
// and otherwise formats X. The mode switch at the end resets the settings that both directions
// read, so it must end the entry before anything is redrawn.
constexpr int MANTISSA_MAX = 12;
constexpr int EXPONENT_START_MAX = 10;

// Enough digits for 32 bits: 11 octal digits, 8 hex digits, or the 10 digits of 2147483647.
int max_digits_for_base(int16_t base) {
  if (base == 8) return 11;
  if (base == 16) return 8;
  return 10;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void set_text(EntryLine& e, const char* text) {
  std::snprintf(e.text.data(), e.text.size(), "%s", text);
}

int text_length(const EntryLine& e) { return static_cast<int>(std::strlen(e.text.data())); }

// Appends one character when the buffer has room for it.
void append_char(EntryLine& e, char c) {
  int n = text_length(e);
  if (n + 1 >= static_cast<int>(e.text.size())) return;
  e.text[static_cast<std::size_t>(n)] = c;
  e.text[static_cast<std::size_t>(n + 1)] = 0;
}

// A lone "0" is a placeholder: the next digit replaces it instead of following it, so "0" then 5
// gives "5" and the length stays 1.
bool lone_zero(const EntryLine& e) { return std::strcmp(e.text.data(), "0") == 0; }

// The exponent part: text is mantissa + "E" + sign + two digits.
char* exponent_part(EntryLine& e) { return std::strchr(e.text.data(), 'E'); }

void programmer_key(EntryLine& e, KeyCode key) {
  if (key == KEY_BACKSPACE) {
    if (e.length > 0) {
      e.length = static_cast<int16_t>(e.length - 1);
      e.text[static_cast<std::size_t>(e.length)] = 0;
    }
    return;
  }
  bool ok = (key >= '0' && key <= '7') || ((key == '8' || key == '9') && calc.base != 8) ||
            (key >= 'A' && key <= 'F' && calc.base == 16);
  if (!ok) return;
  if (e.length >= max_digits_for_base(calc.base)) return;
  // The digit count alone does not keep a number within 32 bits, so the key is tried on the live
  // entry and undone from this copy. In base 10, an 8 after 214748364 makes 2147483648, which is
  // refused, and the entry returns to 214748364.
  EntryLine before = e;
  if (lone_zero(e)) {
    e.text[0] = static_cast<char>(key);
  } else {
    append_char(e, static_cast<char>(key));
    e.length = static_cast<int16_t>(text_length(e));
  }
  if (!value_fits(parse_in_base(e.text.data(), calc.base))) {
    e = before;
    // value_fits has just set the overflow error; a refused key is dropped silently, so the error
    // is cleared again.
    calc.pending_error = 0;
  }
}

void decimal_key(EntryLine& e, KeyCode key) {
  if (is_digit(key)) {
    if (e.exponent_typed) {
      char* ex = exponent_part(e);
      // The two exponent digits shift left and the older one drops out: E+00 becomes E+01 after 1,
      // E+12 after 2 and E+23 after 3.
      ex[2] = ex[3];
      ex[3] = static_cast<char>(key);
      return;
    }
    // Every digit up to the entry line's width counts, whatever the display
    // digits: they round only what is shown.
    if (e.length >= MANTISSA_MAX) return;
    if (lone_zero(e)) {
      e.text[0] = static_cast<char>(key);
    } else {
      append_char(e, static_cast<char>(key));
      e.length = static_cast<int16_t>(e.length + 1);
    }
    return;
  }
  switch (key) {
    case '.':
      if (e.point_typed || e.exponent_typed || e.length >= MANTISSA_MAX) return;
      if (e.length == 0) {
        set_text(e, "0");
        e.length = 1;
      }
      append_char(e, '.');
      e.length = static_cast<int16_t>(e.length + 1);
      e.point_typed = 1;
      return;
    case 'E':
      if (e.exponent_typed || e.length >= EXPONENT_START_MAX) return;
      // A zero mantissa would make any exponent pointless, so E on an empty or zero entry starts
      // from 1 and gives 1E+00.
      if (e.length == 0 || lone_zero(e)) {
        set_text(e, "1");
        e.length = 1;
      }
      // length is deliberately not advanced here: it still marks the end of the mantissa, so
      // editing resumes there once the exponent is deleted.
      for (const char* p = "E+00"; *p; ++p) append_char(e, *p);
      e.exponent_typed = 1;
      return;
    case 'C':
    case '-':
      // With an exponent present the sign key flips the exponent's sign; the mantissa's sign can
      // then no longer be changed.
      if (e.exponent_typed) {
        char* ex = exponent_part(e);
        ex[1] = ex[1] == '+' ? '-' : '+';
        return;
      }
      if (is_digit(e.text[0])) {
        if (text_length(e) + 1 >= static_cast<int>(e.text.size())) return;
        // Moves the text including its terminating zero, hence the length plus one; the check
        // above keeps the longer text inside the buffer.
        std::memmove(e.text.data() + 1, e.text.data(), static_cast<std::size_t>(text_length(e) + 1));
        e.text[0] = '-';
        e.length = static_cast<int16_t>(e.length + 1);
      } else if (e.text[0] == '-') {
        // The count is the old length, which covers the remaining characters and the terminator:
        // for "-12" it moves three bytes, "12" and the zero.
        std::memmove(e.text.data(), e.text.data() + 1, static_cast<std::size_t>(text_length(e)));
        e.length = static_cast<int16_t>(e.length - 1);
      }
      return;
    case KEY_BACKSPACE:
      if (e.length == 0) return;
      if (e.exponent_typed) {
        char* ex = exponent_part(e);
        // Backspace undoes exponent digits first: E+12 becomes E+01, then E+00, and the next one
        // removes the whole exponent part.
        if (ex[2] == '0' && ex[3] == '0') {
          *ex = 0;
          e.exponent_typed = 0;
        } else {
          ex[3] = ex[2];
          ex[2] = '0';
        }
        return;
      }
      e.length = static_cast<int16_t>(e.length - 1);
      // The character must be looked at before it is overwritten; deleting the point allows a new
      // one to be typed.
      if (e.text[static_cast<std::size_t>(e.length)] == '.') e.point_typed = 0;
      e.text[static_cast<std::size_t>(e.length)] = 0;
      return;
    default:
      return;
  }
}

uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }
uint8_t bright_colour() { return tk.current_window != nullptr ? tk.current_window->bright : tk.attr_bright; }

}  // namespace

double enter_digit(KeyCode key) {
  EntryLine& e = calc.entry;
  if (!calc.entry_active) {
    if (calc.calculator_type == CALC_TYPE_RPN) {
      // The stack is lifted only for the first key of a number, and not when the last operation
      // cleared lift_pending, as the cash-flow keys do. Setting the flag afterwards makes the next
      // number lift again.
      if (calc.lift_pending) stack_lift();
      calc.lift_pending = 1;
    }
    calc.entry_active = 1;
    e.point_typed = 0;
    e.exponent_typed = 0;
    set_text(e, "0");
    e.length = 1;
  }
  if (calc.rpn_mode == RPN_MODE_PROGRAMMER)
    programmer_key(e, key);
  else
    decimal_key(e, key);
  // Deleting the 5 of "-5" leaves a bare sign, which is reset to "0". A single hex letter such as
  // "A" passes isalnum and stays.
  if (text_length(e) == 1 && !std::isalnum(static_cast<unsigned char>(e.text[0]))) {
    set_text(e, "0");
    e.length = 1;
  }
  if (text_length(e) == 0) {
    set_text(e, "0");
    e.length = 1;
  }
  if (calc.screen_ready) print_at(3, 28, normal_colour(), "%21s", display_text());
  return parse_entry(e.text.data());
}

double parse_entry(const char* text) {
  if (calc.rpn_mode == RPN_MODE_PROGRAMMER && (calc.base == 8 || calc.base == 16)) return parse_in_base(text, calc.base);
  return std::strtod(text, nullptr);
}

// Reads at most the first 16 characters; one that is no hex digit counts as 0, and digits are not
// checked against the base.
double parse_in_base(const char* text, int16_t base) {
  int n = static_cast<int>(std::strlen(text));
  int digits[16] = {};
  if (n > 16) n = 16;
  for (int i = 0; i < n; ++i) {
    int c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9')
      digits[i] = c - '0';
    else if (c >= 'A' && c <= 'F')
      digits[i] = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digits[i] = c - 'a' + 10;
  }
  double sign = 1, sum = 0;
  // Only a full-width number can be negative: FFFFFFFF is -1, but FF is 255.
  bool negative = (base == 16 && n == 8 && digits[0] > 7) || (base == 8 && n == 11 && digits[0] > 1);
  if (negative) {
    sign = -1;
    // Two's complement negation is the complement of each digit plus one, and the sum starts with
    // that one. FFFFFFFE complements to 00000001, giving 2 and so -2.
    sum = 1;
    for (int i = 0; i < n; ++i) {
      // The first of 11 octal digits holds only bits 30 and 31, so its complement is masked to two
      // bits: 37777777777 becomes all zeros plus one, giving -1.
      if (base == 16)
        digits[i] = 15 - digits[i];
      else if (i == 0)
        digits[i] = ~digits[i] & 3;
      else
        digits[i] = 7 - digits[i];
    }
  }
  double place = 1;
  for (int i = n - 1; i >= 0; --i) {
    sum += digits[i] * place;
    place *= base;
  }
  return sign * sum;
}

// NaN fails both comparisons and so counts as an overflow. A caller that only wants to test a
// value must clear the pending error itself, as programmer_key does.
int16_t value_fits(double value) {
  if (value >= -2147483648.0 && value <= 2147483647.0) return 1;
  calc.pending_error = CALC_ERR_OVERFLOW;
  return 0;
}

void build_format_text() {
  int digits = calc.digits < 0 ? 0 : (calc.digits > 9 ? 9 : calc.digits);
  std::snprintf(calc.format_text.data(), calc.format_text.size(), calc.display_format == 'F' ? "%%17.%dlf" : "%%17.%dle",
                digits);
}

const char* format_number(double value) {
  // Wide enough for the largest double in fixed notation with 9 decimals.
  static char buffer[400];
  if (calc.rpn_mode == RPN_MODE_PROGRAMMER) {
    // Values above the unsigned 32-bit range, infinities and NaN are shown as 0.
    if (value > 4294967295.0 || !std::isfinite(value)) value = 0;
    // The low 32 bits of the truncated value, also for values far below
    // the 32-bit range.
    double low = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign, and converting a negative double to an unsigned type is undefined, so
    // it is moved up first: -1 becomes 4294967295, shown as ffffffff in hex and as -1 in base 10.
    if (low < 0) low += 4294967296.0;
    uint32_t bits = static_cast<uint32_t>(low);
    if (calc.base == 8)
      std::snprintf(buffer, sizeof buffer, "%17lo", static_cast<unsigned long>(bits));
    else if (calc.base == 16)
      std::snprintf(buffer, sizeof buffer, "%17lx", static_cast<unsigned long>(bits));
    else
      std::snprintf(buffer, sizeof buffer, "%17ld", static_cast<long>(static_cast<int32_t>(bits)));
    return buffer;
  }
  build_format_text();
  int digits = calc.digits < 0 ? 0 : (calc.digits > 9 ? 9 : calc.digits);
  bool fixed = calc.display_format == 'F';
  // A date needs all its decimals whatever the chosen format: with two digits set, 3.152024 would
  // otherwise show as 3.15.
  if (shown_as_date(value)) {
    fixed = true;
    if (digits < DATE_DECIMALS) digits = DATE_DECIMALS;
  }
  int n = std::snprintf(buffer, sizeof buffer, fixed ? "%17.*lf" : "%17.*le", digits, value);
  // snprintf returns the length needed, so a number too wide for 17 columns is printed again with
  // an exponent: 1e20 with two decimals takes 24 characters and becomes 1.000000e+20.
  if (n > 17) std::snprintf(buffer, sizeof buffer, "%17le", value);
  return buffer;
}

const char* display_text() {
  if (calc.entry_active) return calc.entry.text.data();
  return format_number(calc.stack.x);
}

void show_as_date(double value) {
  DateValues& d = calc.dates;
  // A value already remembered is not stored twice, which would push out another date.
  if (shown_as_date(value)) return;
  d.values[static_cast<std::size_t>(d.next)] = value;
  // The slots form a ring: once all are filled, next points at the oldest value, which the
  // following new date overwrites.
  d.next = static_cast<int16_t>((d.next + 1) % DATE_VALUE_COUNT);
  if (d.count < DATE_VALUE_COUNT) ++d.count;
}

// Matches by exact value, so any number equal to a remembered date is shown as a date too, but
// only in the financial calculator.
bool shown_as_date(double value) {
  if (calc.calculator_type != CALC_TYPE_RPN || calc.rpn_mode != RPN_MODE_FINANCIAL) return false;
  const DateValues& d = calc.dates;
  for (int i = 0; i < d.count; ++i)
    if (d.values[static_cast<std::size_t>(i)] == value) return true;
  return false;
}

void apply_display_format(int16_t format, int16_t digits) {
  calc.display_format = format == 'F' ? 'F' : 'S';
  calc.digits = digits < 0 ? 0 : (digits > 9 ? 9 : digits);
  build_format_text();
  // A number being typed goes on: the format changes only what is shown.
  show_stack_panel();
  show_register_panel();
  show_x();
}

void set_display_format() {
  static const char* const FORMAT_CHOICES[] = {"Fixed", "Scientific", nullptr};
  calc.help_topic = "Number Display mode - [Shift][F7]";
  set_hotkey(KEY_ESC, remap_accept_cancel_key);
  int16_t hint = show_field_hint_calculator();
  // The form edits this copy, so leaving the dialog without accepting keeps calc.digits unchanged.
  int16_t digits = calc.digits;
  // The width slot of the choice field carries the selected index in and out: 0 for Fixed, 1 for
  // Scientific.
  FormField form[] = {
      {2, 20, FT_CHOICE, static_cast<uint16_t>(calc.display_format == 'F' ? 0 : 1), "Display format",
       const_cast<const char**>(FORMAT_CHOICES)},
      {4, 20, FT_SHORT, 1, "# of digits", &digits},
      {},
  };
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  int16_t result = run_form_popup(-1, -1, form, exit_keys, nullptr, nullptr, nullptr, nullptr, " Set Display Format ");
  if (hint > 0) close_window(hint);
  // The Esc remapping is meant for the dialog alone and must be removed on the way out.
  set_hotkey(KEY_ESC, nullptr);
  // Result 1 stands for F9, at index 1 of exit_keys; other results change nothing.
  if (result == 1) apply_display_format(form[0].width % 2 == 0 ? 'F' : 'S', digits);
}

// Writes into the caller's buffer and returns it. The trailing blanks pad the shorter texts so
// that they wipe the indicators of the previous mode from the row.
const char* status_line_text(char* buffer, int size) {
  std::size_t n = static_cast<std::size_t>(size);
  if (calc.rpn_mode == RPN_MODE_FINANCIAL)
    std::snprintf(buffer, n, "%5s  %3s  %s", calc.payment_mode ? "BEGIN" : "END", calc.date_order ? "DMY" : "MDY",
                  calc.interest_mode == 1 ? "S" : "C");
  else if (calc.rpn_mode == RPN_MODE_PROGRAMMER)
    std::snprintf(buffer, n, "%s            ", calc.base == 10 ? "DEC" : (calc.base == 16 ? "HEX" : "OCT"));
  else
    std::snprintf(buffer, n, "%3s  %3s     ", calc.arc ? "ARC" : "", calc.hyp ? "HYP" : "");
  return buffer;
}

void show_status_line() {
  if (!calc.screen_ready) return;
  char text[40];
  print_at(1, 27, bright_colour(), "%s", status_line_text(text, sizeof text));
}

void show_scientific_key_labels() {
  if (!calc.screen_ready) return;
  static const char* const ctrl_labels[10] = {"ARC", "HYP", "SIN x", "COS x", "TAN x",
                                              "\xe3", "D->R", "R->D", "DEG", "RAD"};
  static const char* const alt_labels[10] = {"\xe4+", "\xe4-", "MEAN", "WTMEAN", "STDDEV",
                                             "LINREG", "EST X", "EST Y", "Cy,x", "Py,x "};
  for (int i = 0; i < 10; ++i) {
    print_at(static_cast<int16_t>(12 + i), 5, normal_colour(), "%-6s", ctrl_labels[i]);
    print_at(static_cast<int16_t>(12 + i), 15, normal_colour(), "%-6s", alt_labels[i]);
  }
}

void set_rpn_mode(RpnMode mode) {
  // 'C' is set only by the programmer's mode. Leaving that mode always gives fixed format, even if
  // scientific was chosen before it.
  if (calc.display_format == 'C' && mode != RPN_MODE_PROGRAMMER) calc.display_format = 'F';
  switch (mode) {
    case RPN_MODE_FINANCIAL:
      // Entering the financial mode resets its options each time: END payments, interest shown as
      // S and month-day-year dates.
      calc.rpn_mode = RPN_MODE_FINANCIAL;
      calc.payment_mode = 0;
      calc.interest_mode = 1;
      calc.date_order = 0;
      calc.base = 10;
      calc.shown_register_set = REGISTER_SET_FINANCIAL;
      break;
    case RPN_MODE_PROGRAMMER:
      calc.rpn_mode = RPN_MODE_PROGRAMMER;
      calc.base = 10;
      calc.shown_register_set = REGISTER_SET_USER;
      calc.display_format = 'C';
      break;
    case RPN_MODE_SCIENTIFIC:
      calc.rpn_mode = RPN_MODE_SCIENTIFIC;
      calc.base = 10;
      calc.shown_register_set = REGISTER_SET_STATISTICAL;
      break;
    default:
      return;
  }
  // Coming from another calculator type, only the settings change: nothing is started or drawn
  // here and entry_active is left as it was.
  if (calc.calculator_type != CALC_TYPE_RPN) {
    calc.calculator_type = CALC_TYPE_RPN;
    return;
  }
  if (calc.rpn_mode == RPN_MODE_FINANCIAL)
    financial_mode.start();
  else if (calc.rpn_mode == RPN_MODE_PROGRAMMER)
    programmer_mode.start();
  else
    show_scientific_key_labels();
  // Ends a number typed in the old mode before the redraw, so that display_text formats X under
  // the new mode instead of returning the old text.
  calc.entry_active = 0;
  show_register_panel();
  show_stack_panel();
  show_x();
}
