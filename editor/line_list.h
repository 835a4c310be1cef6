// The document as a doubly linked list of trimmed lines, and the line
// buffer the line under the cursor is edited in. Every routine returns 1
// for success and -1 for failure unless said otherwise.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"

// A new, unlinked line with a copy of the text (null or empty: no text), or
// null when memory runs out. The text's trailing blanks are cut in place.
LineNode* new_line_node(char* text);
// Frees a line made by new_line_node that is not (or no longer) linked.
void free_line_node(LineNode* node);
// A new line after the node; line count + 1 and the markers move
// (shift_markers). -1 with nothing changed while fewer than MEMORY_RESERVE
// bytes are free or when the allocation fails.
int16_t insert_line_after(LineNode* node, char* text);
// The same without moving the markers: lines read by a load.
int16_t link_line_after(LineNode* node, char* text);
// Cuts the text's trailing blanks in place and makes it the node's text;
// given the sentinel it inserts a first line with the text instead.
int16_t replace_line_text(LineNode* node, char* text);
// Prepares the node for a text of that length (< 1: no text). -1 when the
// new block cannot be allocated; the old text is then kept.
int16_t set_line_capacity(LineNode* node, int16_t length);
// Unlinks and frees a line (never the sentinel or null); modified, line
// count - 1, markers by -1, and with block_flag 1 the block too.
int16_t remove_line(LineNode* node, int16_t block_flag);
// The line buffer from the current line, the cursor at the cursor column.
void load_line();
// The line buffer back into the current line when it is dirty; a failure
// reports it and keeps the buffer dirty.
void store_line();
// The node of a 1-based line number: past the end the last line, in an
// empty document the sentinel. Always 1.
int16_t find_line(LineNumber number, LineNode** out);
// "Out of memory. Please save file." (modified) or "Out of memory.".
void report_out_of_memory();
// Frees every line and clears the sentinel.
void free_document();

// Length of a zero-ended text (0 for null).
int16_t text_length(const char* text);
// The text of the current line as it stands: the line buffer.
inline const char* line_buffer_text() { return ed.line_buffer.data(); }
// Length of the text in the line buffer.
int16_t line_buffer_length();
