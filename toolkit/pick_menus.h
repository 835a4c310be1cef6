// Menus that the calculator, the editor and the grabber share: a vertical
// pick menu of up to 18 choices centred in the current window (arrows,
// Enter, hot letters or a click), a pop-up sized to its choices that runs
// that menu, and a read-only list viewer in a list box.
//
// Choices are a null-ended array of texts. Results: the chosen number
// (1-based), or minus the index of the exit key that ended the menu (so the
// key at index 0 gives 0). Exit-key lists end with 0 and may be null.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// At most this many choices are shown.
constexpr int16_t PICK_MENU_MAX_CHOICES = 18;

// Key-help texts on the window's last row, the long one for windows wider
// than 31 columns between their borders, the short one above 17.
extern const char* const PICK_MENU_HELP_LONG;
extern const char* const PICK_MENU_HELP_SHORT;

int16_t run_vertical_pick_menu(const char* const* choices, int16_t default_choice, const KeyCode* exit_keys);

// A titled pop-up in the menu colours, placed at (row, column) or centred
// for -1, holding the vertical pick menu; closed again before returning.
int16_t run_popup_menu(int16_t row, int16_t column, const char* const* choices, int16_t default_choice,
                       const KeyCode* exit_keys, const char* title);

// Shows the list in a titled list box with the given number of visible
// rows (cut to the number of items); Esc leaves. The list box's result.
int16_t show_list_box(int16_t row, int16_t column, const char* const* items, const char* title,
                      int16_t visible_rows);
