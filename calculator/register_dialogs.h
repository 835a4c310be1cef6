// The register commands' dialogs: choosing a register set and a register
// with an optional operator for store and recall, clearing a register set
// chosen from a menu, and choosing the set the register panel shows.
#pragma once
#include <cstdint>

// A centred pop-up pick menu over a null-ended item list, with the pick
// hint line and F9 accepting, F10 cancelling: the 1-based choice, 0 for Esc
// or F10.
int16_t calc_pick_menu(const char* title, const char* const* items, int16_t default_item);

// Asks for a register: RPN calculators first choose the set (the tape
// calculator always uses the user registers), then a box takes an optional
// operator and the register digit. 1 with index and op (0 or + - * /), 0
// when cancelled.
int16_t ask_register(const char* prompt, const char* title, int16_t* index, int16_t* op);

void store_register();     // Shift-F1
int16_t recall_register(); // Shift-F2: 1 when a register was recalled into X
void clear_registers(int16_t letter);   // Shift-F10 with 0; 'A' from the menu
void choose_shown_registers();          // Shift-F8
