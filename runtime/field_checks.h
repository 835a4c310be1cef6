// Date, time and program fields of the applets' forms: the checks run when
// such a form is accepted, the digit-by-digit editors the forms call for
// date and time fields (they keep the text valid while it is typed), the
// one-row prompt that shows a field error and waits for Esc, a one-field
// number dialog and a routine that sets form labels.
//
// Texts: a date is "mm/dd/yyyy" (00/00/0000 stands for no date), a 24-hour
// time "hh:mm", a 12-hour time "hh:mma" with 'a' or 'p' at position 5.
#pragma once
#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/key_codes.h"

// Caller-drawn field types (form engine custom types) whose value is a
// text that redraw_text_field draws. A form's pre-field hook edits them.
constexpr uint16_t FT_DATE_TEXT = 149;          // "mm/dd/yyyy", width 10
constexpr uint16_t FT_TIME_TEXT = 150;          // "hh:mma" or "hh:mm ", width 6
constexpr uint16_t FT_PROGRAM_PATH_TEXT = 151;  // a program's directory
constexpr uint16_t FT_PROGRAM_NAME_TEXT = 153;  // a program's file name
constexpr uint16_t FT_DRAWN_TEXT = 154;         // any other text edited by a hook

constexpr int DATE_TEXT_LENGTH = 10;
constexpr int MILITARY_TIME_LENGTH = 5;
constexpr int TIME_TEXT_LENGTH = 6;
constexpr int FIELD_MESSAGE_SIZE = 128;  // 127 characters and the NUL

// Time format words of the applet's own settings.
constexpr int16_t TIME_FORMAT_STANDARD = 0;  // 12-hour with 'a' or 'p'
constexpr int16_t TIME_FORMAT_MILITARY = 1;  // 24-hour

// The applet's time-format setting as edit_time_field reads it; the
// default answers TIME_FORMAT_STANDARD. The scheduler points it at its
// settings when it loads them.
struct FieldCheckHooks {
  int16_t (*time_format)();
};
extern FieldCheckHooks field_check_hooks;
void reset_field_check_hooks();

// The message with ". Press Esc." appended (at most 127 characters in all),
// flush_keys_beep, then prompt_on_last_row accepting only Esc. The composed
// text is shown as it is (never used as a format again). Returns the key.
KeyCode show_field_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A one-row window over the current window's last row (its last inner row,
// between the side borders, when the window is framed; wider, centred on
// it, when the text needs more room, as wide as the screen at most),
// colour class 4, with the formatted text (at most 127 characters) centred
// in it; keys are
// read (upper-cased) until one is among the accepted characters. The
// window, the current window and the cursor are put back. Returns the key.
KeyCode prompt_on_last_row(const char* accepted, const char* format, ...) __attribute__((format(printf, 2, 3)));

// 1 valid; 0 after the error message.
int16_t check_date_text(const char* date);
int16_t check_time_text(const char* time);
// Removes the blanks from both texts, upper-cases the name and finds the
// program: a name with an extension must end in BAT, COM, EXE or BTM and
// exist; a name without one gets the first of .COM, .EXE and .BAT that
// exists appended. Both fields are drawn again on success.
int16_t check_program_fields(FormField* fields, int16_t path_index, int16_t name_index);

// Form draw hook: the value text of the caller-drawn text types above,
// "%-*s" over the field's width, in the reverse attribute when the form
// engine's value_reverse is 1, else in the bright attribute.
void redraw_text_field(FormField* field);

// The editors: each returns the key that ended it. F10 ends at once; the
// other exit keys (mouse click, F9, Down, Up, Tab, Shift-Tab, Enter, F7) end
// only on a valid text.
KeyCode edit_date_field(FormField* fields, int16_t index);
// The 12-hour editor, or edit_military_time_field when the time-format
// setting is military.
KeyCode edit_time_field(FormField* fields, int16_t index);
KeyCode edit_military_time_field(FormField* fields, int16_t index);

// Stores text i of the null-ended list as the label of field i (never past
// the form's end record).
void set_form_labels(FormField* fields, const char* const* labels);

// A one-field pop-up asking for a signed 32-bit number; Enter accepts as F9
// does and Esc cancels as F10 does. The label shows "(minimum..maximum)"
// when show_range is 1. 1 when accepted with minimum <= value <= maximum,
// else 0 (the value is edited in place either way).
int16_t ask_number(int16_t row, int16_t column, const char* title, const char* label, int16_t show_range,
                   int32_t* value, int32_t minimum, int32_t maximum);
