// Blocks and markers: a marked block of whole lines (by line number) and
// ten markers, and the bookkeeping that moves them when lines come and go.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

void set_block_bound(int16_t which, uint16_t line);  // 0 start (101), 1 end (102)
void check_block();
void unmark_block();     // 107
void copy_block();       // 103
void move_block();       // 105
void delete_block();     // 104, 208
void write_block();      // 108
void shift_block_lines(KeyCode direction);  // 109 left, 110 right
// Called by every line insertion (+1) and removal (-1): markers at or after
// the current line number move by delta.
void shift_markers(int16_t delta);
// Called by Enter, the line insertions (+1 from the line they started on)
// and removals that ask for it (-1 from the current line).
void shift_block(KeyCode key, int16_t delta, uint16_t line);
// Lines read in after line first_line - 1 (a file inserted): the markers
// and block bounds at or below first_line move down by count.
void shift_for_inserted_lines(int64_t first_line, int64_t count);
void set_marker(int16_t index);   // -1 asks with the marker dialog (404)
void goto_marker(int16_t index);  // -1 asks (405)
int16_t choose_marker(const char* title);
void line_jump();  // 403
