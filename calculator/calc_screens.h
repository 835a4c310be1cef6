// The calculator window (rows 1-23, created once and reused) and the two
// screens drawn in it: the RPN screen (function-key panel, display, keypad,
// key hints, stack and register frames) and the tape screen (commands,
// user registers, display, keypad and the paper), with the mouse zones
// that turn clicks into keys, and the F9 label.
#pragma once
#include <cstdint>

// Selects the calculator window, creating it the first time and clearing
// it (and removing its zones) afterwards.
void prepare_calc_window();
void draw_rpn_screen();
void draw_tape_screen();
// "RetPgm" while a calling task exists, else "RetPVX": row 9 of the RPN
// screen, row 7 of the tape screen, column 5.
const char* f9_label();
void show_f9_label();
