// A list of up to 18 choices centred in the current window, numbered "1"
// to "9" and then lettered "A", "B", ...: a choice is made by its number or
// letter, the arrows and Enter, or a click. A pop-up variant opens a box
// sized to the list.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

constexpr int16_t NUMBERED_LIST_MAX = 18;

// The chosen number (1-based), or minus the index of the exit key that
// ended the list (an exit key at index 0 gives 0). Choices end with null.
int16_t run_numbered_list(const char* const* choices, int16_t default_choice, const KeyCode* exit_keys);
int16_t run_numbered_popup(int16_t row, int16_t column, const char* const* choices, int16_t default_choice,
                           const KeyCode* exit_keys, const char* title);
// The label of choice i (0-based): "1".."9", then "A", "B", ...
char numbered_list_label(int16_t index);
