// Date, time and program field checks, the date and time editors, the
// field-error prompt, the number dialog and form labels.
#include "runtime/field_checks.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_config.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

int16_t standard_time_format() { return TIME_FORMAT_STANDARD; }

constexpr const char* MONTH_MESSAGE = "The month must have a value between 1-12";
constexpr const char* FIELD_ERROR_SUFFIX = ". Press Esc.";
// A key list for prompt_on_last_row, which searches it with strchr and so needs the closing 0.
constexpr const char ESC_ONLY[] = {static_cast<char>(KEY_ESC), 0};

constexpr std::array<int, 12> MONTH_LENGTHS{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Keys that end the date and time editors.
constexpr KeyCode EDITOR_EXIT_KEYS[] = {KEY_MOUSE, KEY_F9,        KEY_F10,   KEY_DOWN, KEY_UP,
                                        KEY_TAB,   KEY_SHIFT_TAB, KEY_ENTER, KEY_F7,   0};

// The number at pos, read as atol reads it (leading blanks, digits up to
// the next non-digit); a position beyond the end of the text reads as 0.
long number_at(const char* text, std::size_t pos) {
  // A position equal to the length is let through: it points at the NUL, which atol reads as 0.
  if (text == nullptr || std::strlen(text) < pos) return 0;
  return std::atol(text + pos);
}

bool is_digit(KeyCode key) { return key >= '0' && key <= '9'; }

// --- The editors' working text -----------------------------------------------------

enum class TimeKind { Date, Military, Standard };

struct EditText {
  std::array<char, DATE_TEXT_LENGTH + 1> c{};
  int length = 0;
};

// The field's text, completed from the pattern where it is shorter.
EditText load_text(const FormField& f, TimeKind kind) {
  const char* pattern = kind == TimeKind::Date ? "00/00/0000" : kind == TimeKind::Military ? "00:00" : "00:00a";
  EditText t;
  t.length = static_cast<int>(std::strlen(pattern));
  const char* value = static_cast<const char*>(f.value);
  std::size_t have = value != nullptr ? std::strlen(value) : 0;
  // A value of "12" in a date field becomes "12/00/0000", so the editors can overwrite characters
  // at fixed positions. A value longer than the pattern is cut to it.
  for (int i = 0; i < t.length; ++i) t.c[static_cast<std::size_t>(i)] = static_cast<std::size_t>(i) < have ? value[i] : pattern[i];
  t.c[static_cast<std::size_t>(t.length)] = 0;
  return t;
}

// Back into the field's buffer, which holds width characters and the NUL.
void store_text(FormField& f, const EditText& t) {
  auto* value = static_cast<char*>(f.value);
  if (value == nullptr) return;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(t.length), f.width);
  std::memcpy(value, t.c.data(), n);
  value[n] = 0;
}

long part(const EditText& t, std::size_t pos) { return number_at(t.c.data(), pos); }

// A month outside 1-12 gives 31, the loosest limit, and keeps the index inside the table.
int month_length(long month) { return month >= 1 && month <= 12 ? MONTH_LENGTHS[static_cast<std::size_t>(month - 1)] : 31; }

bool text_valid(const EditText& t, TimeKind kind) {
  if (kind == TimeKind::Date) {
    long month = part(t, 0), day = part(t, 3), year = part(t, 6);
    // 00/00/0000 stands for a date left blank and is accepted; once one part is filled in, the
    // others are needed too.
    if (month == 0 && day == 0 && year == 0) return true;
    return month != 0 && day != 0 && year >= 1980 && year <= 2099;
  }
  long hour = part(t, 0), minute = part(t, 3);
  // Turns the 12-hour clock into 0-23 before the range test: 12:30a becomes hour 0, 12:30p stays
  // 12 and 01:00p becomes 13. An hour of 13 with 'p' becomes 25 and is refused.
  if (kind == TimeKind::Standard) {
    char suffix = t.c[5];
    if (suffix == 'a' && hour == 12) hour = 0;
    else if (suffix == 'p' && hour != 12) hour += 12;
  }
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// Puts one digit at cursor p and moves p on, stepping over the slashes at 2 and 5. A refused digit
// changes nothing, except that one typed before its month or day is given sends the cursor back
// there. A digit too large for a tens place is taken as the units, by one nested call with a 0 put
// before it.
void date_digit(EditText& t, int& p, char d) {
  auto& c = t.c;
  switch (p) {
    case 0:
      // No month starts with 2-9, so '7' gives "07" and the cursor goes on to the day at 3.
      if (d >= '2') {
        c[0] = '0';
        p = 1;
        date_digit(t, p, d);
      } else {
        c[0] = d;
        p = 1;
      }
      return;
    case 1:
      // Refuses 13-19 and 00 as months.
      if ((c[0] == '1' && d > '2') || (c[0] == '0' && d == '0')) return;
      c[1] = d;
      p = 3;
      return;
    case 3:
      // '3' cannot start a day in February, so there it gives "03", as '4' gives "04" in any
      // month.
      if (d >= '4' || (d == '3' && part(t, 0) == 2)) {
        c[3] = '0';
        p = 4;
        date_digit(t, p, d);
      } else {
        c[3] = d;
        p = 4;
      }
      return;
    case 4:
      // The day's limit depends on the month, so with month 00 the digit is dropped, the day is
      // cleared and the cursor returns to the month.
      if (part(t, 0) == 0) {  // the month comes first
        c[3] = c[4] = '0';
        p = 0;
        return;
      }
      // After a tens digit of 3 the units may reach the month's length less 30: in April that is
      // 0, so 30 is taken and 31 refused.
      if (c[3] == '3' && d - '0' > month_length(part(t, 0)) - 30) return;
      c[4] = d;
      p = 6;
      return;
    case 6:
    case 7:
    case 8:
    case 9:
      // Also catches a day typed as 00, which the step before lets through.
      if (part(t, 3) == 0) {  // the day comes first
        p = 3;
        return;
      }
      c[static_cast<std::size_t>(p)] = d;
      // After the last year digit p is 10, beyond the text, where further digits are ignored until
      // the cursor is moved back.
      ++p;
      return;
    default: return;
  }
}

// Works like date_digit, with the colon at 2 stepped over. Military hours run to 23 and standard
// ones to 12, so the digits allowed at positions 0 and 1 depend on the format.
void time_digit(EditText& t, int& p, char d, bool military) {
  auto& c = t.c;
  switch (p) {
    case 0:
      if (d >= (military ? '3' : '2')) {
        c[0] = '0';
        p = 1;
        time_digit(t, p, d, military);
      } else if (!military && d == '1' && c[1] > '2') {
        // The units already there would make an hour above 12: typing 1 at the start of "09:00a"
        // would give 19, so the units go to 0 and the text reads "10:00a".
        c[0] = '1';
        c[1] = '0';
        p = 1;
      } else {
        c[0] = d;
        p = 1;
      }
      return;
    case 1:
      if ((military && c[0] == '2' && d > '3') || (!military && c[0] == '1' && d > '2')) return;
      c[1] = d;
      p = 3;
      return;
    case 3:
      // Minutes end at 59, so '7' in the tens place gives "07" and completes the minutes.
      if (d >= '6') {
        c[3] = '0';
        p = 4;
        time_digit(t, p, d, military);
      } else {
        c[3] = d;
        p = 4;
      }
      return;
    case 4:
      c[4] = d;
      // In standard time 5 is the place of the a/p suffix; in military time it is just past the
      // text.
      p = 5;
      return;
    default: return;  // digits are ignored from position 5 on
  }
}

// The common frame of the three editors.
KeyCode run_editor(FormField* fields, int16_t index, TimeKind kind) {
  FormField& f = fields[index];
  const char* hint = message_a(kind == TimeKind::Date       ? MSG_A_DATE_PROMPT
                               : kind == TimeKind::Military ? MSG_A_MILITARY_TIME_PROMPT
                                                            : MSG_A_TIME_PROMPT);
  const auto hint_row = static_cast<int16_t>(tk.win_height - 2);
  clear_window_line(hint_row);
  if (hint != nullptr) print_centred(hint_row, tk.attr_bright, "%s", hint);

  EditText t = load_text(f, kind);
  // The furthest Right can take the cursor: the last year digit, the suffix, or for military time
  // the place after the minutes.
  const int last = kind == TimeKind::Date ? 9 : 5;
  // The field's row counts from the top of the form, so the scrolled-off rows are taken away to
  // get the row in the window.
  const auto row = static_cast<int16_t>(f.row - get_form_scroll(fields));
  const auto column = static_cast<int16_t>(f.column + 1);
  int p = 0;
  for (;;) {
    print_at(row, column, tk.attr_reverse, "%s", t.c.data());
    set_cursor_in_window(row, static_cast<int16_t>(column + p));
    KeyCode key = get_key();
    if (key == KEY_LEFT || key == KEY_BACKSPACE) {
      if (p > 0) --p;
      // Steps over a separator in the direction of travel: from 3 the cursor goes through 2 to 1.
      // Backspace only moves; it erases nothing.
      if (p == 2 || (kind == TimeKind::Date && p == 5)) --p;
      continue;
    }
    if (key == KEY_RIGHT) {
      if (p < last) ++p;
      if (p == 2 || (kind == TimeKind::Date && p == 5)) ++p;
      continue;
    }
    // Tested before the exit list, which holds F10 too, because F10 leaves without the validity
    // check that the other exit keys must pass.
    if (key == KEY_F10) {
      store_text(f, t);
      return key;
    }
    if (find_key(key, EDITOR_EXIT_KEYS) >= 0) {
      if (text_valid(t, kind)) {
        store_text(f, t);
        return key;
      }
      // An invalid text keeps the user in the field, with the cursor back at the start and the
      // typing kept.
      flush_keys_beep();
      p = 0;
      continue;
    }
    // Lets 'A' and 'P' work as suffixes. Keys outside 1-255 are not characters and are left alone.
    if (kind == TimeKind::Standard && key > 0 && key < 256) key = static_cast<KeyCode>(downcase_char(key));
    if (is_digit(key)) {
      if (kind == TimeKind::Date)
        date_digit(t, p, static_cast<char>(key));
      else
        time_digit(t, p, static_cast<char>(key), kind == TimeKind::Military);
    } else if (kind == TimeKind::Standard && key == 'p') {
      // Unlike 'a', 'p' counts only with the cursor on the suffix; elsewhere it is ignored.
      if (p == 5) {
        t.c[5] = 'p';
        p = 6;
      }
    } else if (kind == TimeKind::Standard && key == 'a') {
      // Taken anywhere: the suffix becomes 'a' and the cursor moves on.
      t.c[5] = 'a';
      // From 1 the next place is the colon, so the cursor goes to 3; past the suffix it stays at
      // 6.
      p = p == 1 ? 3 : std::min(p + 1, 6);
    }
    // The field's buffer follows the typing key by key, so leaving with F10 does not bring back
    // the earlier value.
    store_text(f, t);
  }
}

}  // namespace

// Standard time applies until a hook is set that answers TIME_FORMAT_MILITARY.
FieldCheckHooks field_check_hooks{&standard_time_format};

void reset_field_check_hooks() { field_check_hooks = FieldCheckHooks{&standard_time_format}; }

// --- Prompts -------------------------------------------------------------------------

KeyCode prompt_on_last_row(const char* accepted, const char* format, ...) {
  char text[FIELD_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  // The window and cursor are noted before the message window opens, since opening it changes what
  // they refer to.
  const auto previous = static_cast<int16_t>(tk.current_window_id);
  CursorState cursor;
  save_cursor(&cursor);
  const int inset = (tk.win_flags & WF_FRAMED) != 0 ? 1 : 0;
  const auto row = static_cast<int16_t>(tk.win_bottom - inset);
  int left = tk.win_left + inset, right = tk.win_right - inset;
  // A text wider than the row (a narrow form) gets a row as wide as it,
  // centred on the same place, within the screen: the user must read the
  // message to its end.
  const int length = static_cast<int>(std::strlen(text));
  // With a row from 10 to 29 and a text of 30 characters, left becomes (10 + 29 + 1 - 30) / 2 = 5
  // and right 34, around the same middle. The clamp keeps the row on the screen; width never
  // exceeds the screen, so its bounds stay in order.
  if (length > right - left + 1) {
    const int width = std::min(length, tk.last_col + 1);
    left = std::clamp((left + right + 1 - width) / 2, 0, tk.last_col + 1 - width);
    right = left + width - 1;
  }
  int16_t handle = open_window(row, static_cast<int16_t>(left), row, static_cast<int16_t>(right), nullptr,
                               WF_CLEAR_ON_SHOW, COLOUR_CLASS_ROW_MESSAGE);
  show_cursor();
  // A text wider than the screen shows its beginning.
  print_centred(0, tk.attr_normal, "%.*s", static_cast<int>(tk.win_width), text);
  KeyCode key = 0;
  for (;;) {
    key = get_key();
    // Letters are compared in upper case, so accepted must list them that way: "YN" takes 'y' and
    // returns 'Y'. It must hold at least one key, as nothing else ends the loop.
    KeyCode upper = key > 0 && key < 256 ? static_cast<KeyCode>(upcase_char(key)) : key;
    if (upper > 0 && upper < 256 && accepted != nullptr && std::strchr(accepted, upper) != nullptr) {
      key = upper;
      break;
    }
  }
  // Undone in reverse: the message window closes, the caller's window is selected again, and the
  // cursor saved under it comes back last.
  if (handle > 0) close_window(handle);
  select_window(previous);
  restore_cursor(&cursor);
  return key;
}

KeyCode show_field_error(const char* format, ...) {
  char text[FIELD_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The suffix joins the message within the same 127 characters.
  std::size_t used = std::strlen(text);
  // A message of 120 characters leaves room for 7 more, so only ". Press" is added.
  std::size_t room = sizeof text - 1 - used;
  std::strncat(text, FIELD_ERROR_SUFFIX, room);
  flush_keys_beep();
  // Passed through "%s" because the finished text may contain a percent sign, which must not be
  // read as a format.
  return prompt_on_last_row(ESC_ONLY, "%s", text);
}

// --- Checks --------------------------------------------------------------------------

int16_t check_date_text(const char* date) {
  // The parts are read at fixed places, so single digits need their leading zero: in "1/2/1990"
  // position 3 is a slash, the day reads as 0 and is refused.
  long month = number_at(date, 0), day = number_at(date, 3), year = number_at(date, 6);
  // A null or empty text also reads as three zeros and passes as a date left blank, with no
  // message.
  if (month == 0 && day == 0 && year == 0) return 1;
  if (month < 1 || month > 12) {
    show_field_error("%s", MONTH_MESSAGE);
    return 0;
  }
  if (day < 1 || day > 31 || (month == 2 && day >= 30)) {
    show_field_error("%s", message_a(MSG_A_BAD_DAY));
    return 0;
  }
  if (year < 1980 || year > 2099) {
    show_field_error("%s", message_a(MSG_A_BAD_YEAR));
    return 0;
  }
  return 1;
}

int16_t check_time_text(const char* time) {
  // The hour is checked as written, 0-23, and an a/p suffix plays no part, since the number ends
  // at the letter. An empty text reads as 0:00 and passes.
  long hour = number_at(time, 0), minute = number_at(time, 3);
  if (hour < 0 || hour > 23) {
    show_field_error("%s", message_a(MSG_A_BAD_HOUR));
    return 0;
  }
  if (minute < 0 || minute > 59) {
    show_field_error("%s", message_a(MSG_A_BAD_MINUTES));
    return 0;
  }
  return 1;
}

namespace {

bool file_exists(const std::string& path) {
  uint8_t attributes = 0;
  // False for a directory as well as for a failed attribute call, whatever the reason it failed.
  return dos_get_attributes(path.c_str(), attributes) == DOS_OK && (attributes & DOS_ATTR_DIRECTORY) == 0;
}

std::string joined(const char* directory, const char* name) {
  // The 2 leaves room for a separator and the NUL; the resize then cuts the string to what
  // join_path wrote.
  std::string out(std::strlen(directory) + std::strlen(name) + 2, '\0');
  join_path(directory, name, out.data());
  out.resize(std::strlen(out.c_str()));
  return out;
}

void redraw_if_shown(FormField* fields, int16_t index) {
  // A field above the first visible row is not drawn; its buffer already holds the new text.
  if (fields[index].row >= get_form_scroll(fields)) draw_field(fields, index, &redraw_text_field);
}

}  // namespace

// Works in the fields' own buffers, so a name changed here stays changed even when a later check
// fails. The first failing check shows its message and returns 0; the fields are redrawn only when
// all have passed.
int16_t check_program_fields(FormField* fields, int16_t path_index, int16_t name_index) {
  auto* path = static_cast<char*>(fields[path_index].value);
  auto* name = static_cast<char*>(fields[name_index].value);
  remove_blanks(path);
  remove_blanks(name);
  if (path[0] == 0) {
    show_field_error("%s", message_a(MSG_A_NO_PROGRAM_PATH));
    return 0;
  }
  if (name[0] == 0) {
    show_field_error("%s", message_a(MSG_A_NO_PROGRAM_NAME));
    return 0;
  }
  // Must come before the extension test, which compares with upper-case names: "edit.exe" passes
  // as "EDIT.EXE".
  for (char* c = name; *c != 0; ++c) *c = static_cast<char>(upcase_char(static_cast<unsigned char>(*c)));
  const std::string full = joined(path, name);

  if (const char* dot = std::strchr(name, '.'); dot != nullptr) {
    // The extension is all that follows the first dot, so "A.B.EXE" has the extension "B.EXE" and
    // is refused.
    const char* extension = dot + 1;
    bool known = false;
    for (const char* e : {"BAT", "COM", "EXE", "BTM"}) known = known || std::strcmp(extension, e) == 0;
    if (!known) {
      show_field_error("%s", message_a(MSG_A_BAD_PROGRAM_EXTENSION));
      return 0;
    }
    if (!file_exists(full)) {
      // Here the table's text is itself the format, so that it can place the name.
      show_field_error(message_a(MSG_A_NOT_IN_PROGRAM_DIR), name);
      return 0;
    }
  } else {
    bool found = false;
    const std::size_t room = fields[name_index].width;  // the name's buffer holds width characters
    // The first match wins: with both EDIT.COM and EDIT.EXE present, "EDIT" becomes "EDIT.COM". A
    // BTM file is found only when its extension is typed.
    for (const char* e : {"COM", "EXE", "BAT"}) {
      // The 4 is the dot and three letters. With a width of 12 a name of 8 characters still fits;
      // a longer one ends the search and is reported as having no executable.
      if (std::strlen(name) + 4 > room) break;
      if (file_exists(full + "." + e)) {
        std::strcat(name, ".");
        std::strcat(name, e);
        found = true;
        break;
      }
    }
    if (!found) {
      show_field_error("%s", message_a(MSG_A_NO_EXECUTABLE));
      return 0;
    }
  }
  redraw_if_shown(fields, path_index);
  redraw_if_shown(fields, name_index);
  return 1;
}

// --- Drawing and editors -------------------------------------------------------------

void redraw_text_field(FormField* field) {
  // Other field types are left untouched, so the function can be handed any field of a form.
  switch (field->type & FT_TYPE_MASK) {
    case FT_DATE_TEXT:
    case FT_TIME_TEXT:
    case FT_PROGRAM_PATH_TEXT:
    case FT_PROGRAM_NAME_TEXT:
    case FT_DRAWN_TEXT: break;
    default: return;
  }
  const char* text = field->value != nullptr ? static_cast<const char*>(field->value) : "";
  uint8_t attr = form_options.value_reverse == 1 ? tk.attr_reverse : tk.attr_bright;
  // Padded to the full width so that the end of a longer earlier text is overwritten.
  print_at(field->row, static_cast<int16_t>(field->column + 1), attr, "%-*s", static_cast<int>(field->width), text);
}

KeyCode edit_date_field(FormField* fields, int16_t index) { return run_editor(fields, index, TimeKind::Date); }

KeyCode edit_time_field(FormField* fields, int16_t index) {
  // The hook is asked at each edit, so a changed setting holds from the next field entered.
  // Without a hook the time is standard.
  if (field_check_hooks.time_format != nullptr && field_check_hooks.time_format() == TIME_FORMAT_MILITARY)
    return edit_military_time_field(fields, index);
  return run_editor(fields, index, TimeKind::Standard);
}

KeyCode edit_military_time_field(FormField* fields, int16_t index) {
  return run_editor(fields, index, TimeKind::Military);
}

void set_form_labels(FormField* fields, const char* const* labels) {
  // Labels go to fields by position; the shorter list ends the loop, a null ending the labels and
  // type 0 the fields.
  for (int i = 0; labels[i] != nullptr && fields[i].type != 0; ++i) fields[i].label = labels[i];
}

// --- The number dialog ---------------------------------------------------------------

int16_t ask_number(int16_t row, int16_t column, const char* title, const char* label, int16_t show_range,
                   int32_t* value, int32_t minimum, int32_t maximum) {
  char text[FIELD_MESSAGE_SIZE];
  if (show_range == 1)
    std::snprintf(text, sizeof text, "%s (%ld..%ld)", label, static_cast<long>(minimum), static_cast<long>(maximum));
  else
    std::snprintf(text, sizeof text, "%s", label);
  char digits[2][16];
  // Both limits are measured as text, sign included, since the longer need not be the larger: -100
  // to 50 needs 4 characters.
  int width_min = std::snprintf(digits[0], sizeof digits[0], "%ld", static_cast<long>(minimum));
  int width_max = std::snprintf(digits[1], sizeof digits[1], "%ld", static_cast<long>(maximum));

  FormField form[2] = {};
  form[0].row = 1;
  // Puts the input after its label: "Copies (1..99)" has 14 characters, so the field starts at
  // column 17.
  form[0].column = static_cast<uint8_t>(std::strlen(text) + 3);
  form[0].type = FT_LONG | FF_CLEAR_ON_KEY;
  form[0].width = static_cast<uint16_t>(std::max(width_min, width_max));
  form[0].label = text;
  // The form gets the caller's variable itself, and the range test at the end reads the number
  // from there.
  form[0].value = value;
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};

  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));
  int16_t hint = show_field_hint();
  // Enter and Esc are turned into F9 and F10, the keys that end this form, for as long as it is
  // up.
  set_hotkey(KEY_ENTER, remap_accept_cancel_key);
  set_hotkey(KEY_ESC, remap_accept_cancel_key);
  int16_t result = run_form_popup(row, column, form, exit_keys, nullptr, nullptr, nullptr, nullptr, title);
  if (hint > 0) close_window(hint);
  // The two hot keys are cleared here because they would otherwise go on turning Enter and Esc
  // into F9 and F10 after the dialog.
  set_hotkey(KEY_ENTER, nullptr);
  set_hotkey(KEY_ESC, nullptr);
  pop_zones();
  pop_window();
  // A number outside the range gives 0 just as a cancel does, without a message, so the caller
  // cannot tell the two apart.
  return result == 1 && *value >= minimum && *value <= maximum ? 1 : 0;
}
