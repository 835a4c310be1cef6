// The tape calculator: an adding machine with a paper tape. Numbers are
// typed and followed by an operator key; each is printed on the tape with
// its operator, a running result is carried in Y, and = or Enter prints a
// total. It uses X, Y, LAST X and the user registers; the stack never
// moves. The tape holds the last 200 lines; it can be viewed, written to a
// text file or sent to the printer.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "toolkit/key_codes.h"

// The printed lines, oldest first; each a heap copy of its text.
constexpr int TAPE_MAX_LINES = 200;
struct Tape {
  std::array<std::unique_ptr<char[]>, TAPE_MAX_LINES> lines{};
  int16_t count = 0;
};
extern Tape tape;

// The key loop's own state. Not saved: the tape calculator starts with an
// empty tape and nothing pending.
struct TapeLoopState {
  int16_t pending_operator = 0;   // 0 or one of '+', '-', '*', '/'
  // X is an operand the accumulator has not taken yet: a number typed, or
  // a value put into X by a function or a recall (a store leaves it as it
  // was). The next operator or the total takes it; without one an operator
  // key only replaces the pending operator. A digit after a function or a
  // recall starts a new number.
  int16_t operand = 0;
  // The tape's last line is a number line whose operator an operator key
  // may replace or a total blank.
  int16_t last_line_has_operator = 0;
  // Screen lines printed since the paper was cleared (for its top edge).
  int16_t screen_lines = 0;
};
extern TapeLoopState tape_loop;

// A number line: the value as format_number shows it, right-aligned in 20
// columns, a blank and the operator character.
constexpr int TAPE_LINE_SIZE = 24;
constexpr int TAPE_OPERATOR_COLUMN = 21;   // in the line's text
constexpr int TAPE_SEPARATOR_LENGTH = 21;

// Appends a copy of the text; a full tape first drops its oldest line. A
// copy that cannot be allocated is not stored.
void tape_add_line(const char* text);
// Frees every line, forgets the pending operator and draws the empty
// paper.
void clear_tape();
// Prints one number line on the paper and adds it to the tape; a total
// ('T') is preceded by the separator line and followed by an empty line.
void print_tape_line(double value, int16_t operator_char);
// Applies the pending operation to the accumulator Y: 1 when there was an
// operand and it was combined, 0 when X only became Y.
int16_t tape_apply_pending(int16_t op);
// A menu command changed X in the tape calculator: the value is an operand.
void tape_took_value();
// An operator key and the total key (Enter, '=').
void tape_operator_key(int16_t op);
void tape_total_key();

// The keys of the tape calculator's loop that are its own: 1 when handled.
// F9, F10, Esc and every key it does not know are left to the key loop
// (task switch, quit, and the menu or the scientific functions).
int16_t tape_key(KeyCode key);
// The paper's top edge on row 21 and its bottom edge on row 22.
void draw_tape_paper_edges();

// ---- The tape's output ----
// F8: asks for a file and writes every line to it.
void write_tape_file();
// Writes every line to the named file ("%s" and a line end each).
void write_tape_to(const char* name);
// Opens the file for writing ("w+t"); an existing one asks Append ("a+t"),
// Overwrite or Cancel. Null when cancelled or when it cannot be opened.
// An overwritten file is replaced only by a complete new one (the
// platform's whole-file save), so a failed write keeps the old file.
struct DosFile;
DosFile* open_tape_file(const char* name);
// Writes every line to the standard printer stream (PRN).
void print_tape();
// Alt-F8: the tape in a list viewer, from its newest line.
void show_tape_history();
// The Options menu's "Print tape": File, Printer or Screen.
void choose_tape_output();
