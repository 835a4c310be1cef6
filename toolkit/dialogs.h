// Pop-up dialogs: the framed, shadowed pop-up window that saves the screen
// under it (and closes on a click on "Esc" in its bottom border), the
// placement rules that centre and clamp boxes, input boxes for one text
// value, message boxes and the scrolling text viewer, boxes left on the
// screen (text box, status box) and the button dialog. Modal dialogs run in
// a pop-up of the dialog colour set and close it again, so the screen, the
// cursor and the current window are as they were.
#pragma once
#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/key_codes.h"

// A line list is a null-ended array of texts. In the text viewer a
// backspace (8) switches between the normal and the bright attribute.
using LineList = const char* const*;

// Key-help texts.
extern const char* const KEY_HELP_INPUT;      // " \x11\xc4\xd9 accepts, Esc exits "
extern const char* const KEY_HELP_CONTINUE;   // " \x11\xc4\xd9 to continue "
extern const char* const KEY_HELP_SCROLL;     // " \x18\x19 scroll, \x11\xc4\xd9 to continue "

// Placement: the top row (left column) of a box of that height (width);
// -1 (any negative value) centres it. Clamped so that the box ends on the
// screen, never above row (column) 0.
int16_t place_row(int16_t row, int16_t height);
int16_t place_col(int16_t column, int16_t width);

// Pop-ups. open_popup takes screen coordinates and a colour-set selector
// (COLOUR_SET_*); it returns the new window's id (0 when it cannot be
// created). close_popup closes the current window as a pop-up.
int16_t open_popup(int16_t top, int16_t left, int16_t bottom, int16_t right, const char* title, int16_t selector);
void close_popup();
// The pop-up close zone's callback: the key word for the character under
// the pointer ("Esc" -> Esc, arrows -> cursor keys, 'Y' and 'N' themselves,
// anything else the zone's key).
uint16_t map_border_click(KeyCode key);

// The form pop-up: sized to the fields (and the prompt), run_form in it,
// closed again; returns run_form's result.
int16_t run_form_popup(int16_t top, int16_t left, FormField* fields, const KeyCode* exit_keys,
                       FormPreFieldHook pre_field, FormPostKeyHook post_key, FormDrawHook draw_hook,
                       const char* prompt, const char* title);
// Rows of an FT_MEMO field's window, which the memo-field support keeps with
// the memo; until it sets this, a memo counts as one row.
extern int16_t (*form_memo_rows)(const FormField* field);

// Input boxes: the key that ended the field editor, or KEY_ESC at once for
// an empty prompt list. key_help null: no help line (and no width for it).
KeyCode run_input_box(int16_t top, int16_t left, LineList prompts, char* buffer, int16_t width,
                      const KeyCode* exit_keys, const char* key_help, const char* title);
KeyCode run_input_box_titled(int16_t top, int16_t left, LineList prompts, char* buffer, int16_t width,
                             const char* title);

// Message boxes and the text viewer. visible 0: as many rows as lines.
KeyCode run_message_box(int16_t top, int16_t left, int16_t visible, LineList lines, const char* title);
KeyCode run_message(int16_t top, int16_t left, const char* text, const char* title);
KeyCode run_message_printf(int16_t top, int16_t left, const char* title, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
const char* choose_key_help(int16_t visible, LineList lines);
// Opens the viewer's pop-up and draws the first rows; returns the line count.
int16_t open_text_viewer(int16_t top, int16_t left, int16_t visible, LineList lines, const char* key_help,
                         const char* title);
KeyCode run_text_viewer(int16_t top, int16_t left, int16_t visible, LineList lines, const char* key_help,
                        const KeyCode* exit_keys, const char* title);
void draw_marked_line(int16_t row, const char* text);

// Boxes left on screen; the caller's window stays current. Each returns the
// box's window id; the close routines do nothing for an id <= 0.
int16_t show_text_box(int16_t top, int16_t left, int16_t visible, LineList lines, const char* title);
void close_text_box(int16_t id);
int16_t show_message_lines(int16_t top, int16_t left, int16_t count, LineList lines);
int16_t show_message_lines_titled(int16_t top, int16_t left, int16_t count, LineList lines, const char* title);
int16_t show_message(int16_t top, int16_t left, const char* text);
int16_t show_message_titled(int16_t top, int16_t left, const char* text, const char* title);
// A three-row box with one formatted line (cut at last_col - 7 characters).
int16_t open_status_box(int16_t top, int16_t left, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void close_status_box(int16_t id);

// The button dialog: the 1-based number of the chosen button, or 0 - i for
// the exit key at index i of exit_keys.
int16_t run_button_dialog(int16_t top, int16_t left, LineList lines, LineList buttons, int16_t default_button,
                          const KeyCode* exit_keys, const char* key_help, const char* title);
