// What a terminal can do, read from its terminfo entry: the strings the
// frame writer sends (cursor moves, erases, colours, attributes, modes) and
// the flags that say how the terminal behaves. A plain record, so that the
// frame writer stays pure; parameterised strings are expanded by
// expand_capability (terminfo's own parameter language).
#pragma once
#include <string>

#include "platform/terminal_render.h"

struct TerminalCaps {
  // Cursor movement. Parameterised: cup (row, column), hpa/vpa (column or
  // row), cuf/cub/cud/cuu (count). Empty when the terminal lacks one.
  std::string cup, home, cr, hpa, vpa;
  std::string cuf1, cub1, cud1, cuu1;
  std::string cuf, cub, cud, cuu;
  // Erasing and repeating: clear (whole screen, cursor home), el (to the
  // end of the line), ech (count characters), rep (character, count).
  std::string clear, el, ech, rep;
  // Attributes and colours; setaf/setab take a colour number.
  std::string sgr0, bold, blink, rev, smul, setaf, setab;
  // Cursor visibility, the alternate screen, keypad mode, the bell.
  std::string civis, cnorm, smcup, rmcup, smkx, rmkx, bel;
  ColourDepth depth = ColourDepth::None;
  bool auto_margins = false;       // am: writing the last column wraps
  bool late_wrap = false;          // xenl: ... only at the next character
  bool back_colour_erase = false;  // bce: erases fill with the current background
  bool move_in_attributes = false; // msgr: moving keeps the attributes safe
  bool mouse = false;              // kmous: xterm mouse reports
};

// The capabilities of terminal type `term` (nullptr: $TERM) from the
// terminfo database; false when it has no entry or cannot place the
// cursor. Sets up ncurses' current terminal as a side effect.
bool load_terminal_caps(const char* term, TerminalCaps& caps);

// A parameterised capability with its parameters filled in (padding left
// out); empty when the capability is empty.
std::string expand_capability(const std::string& capability, int p1, int p2 = 0);
