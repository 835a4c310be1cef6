// Commands that are not built yet: each is reachable from its keys and
// menu items and does nothing.
#include "editor/ascii_table.h"
#include "editor/blocks.h"
#include "editor/deletions.h"
#include "editor/find_replace.h"
#include "editor/print_formatter.h"
#include "editor/tab_stops.h"

void set_block_bound(int16_t, uint16_t) {}
void check_block() {}
void unmark_block() {}
void copy_block() {}
void move_block() {}
void delete_block() {}
void write_block() {}
void shift_block_lines(KeyCode) {}
void shift_markers(int16_t) {}
void shift_block(KeyCode, int16_t, uint16_t) {}
void set_marker(int16_t) {}
void goto_marker(int16_t) {}
int16_t choose_marker(const char*) { return -1; }
void line_jump() {}

void delete_char(int16_t) {}
void delete_prev_char() {}
void delete_word(KeyCode) {}
void delete_to_eol() {}
void delete_to_bol() {}
void delete_line() {}

void find_replace(int16_t) {}
void repeat_search() {}

void tab_stop_dialog() {}

void print_command(int16_t) {}
