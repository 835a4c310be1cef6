// Small routines every applet shares: the full paths of its files in the
// kernel's home and work directories, shortening a path for display, the
// current drive and directory, and editing texts in place. Texts are
// NUL-ended 8-bit strings; "in place" routines change the caller's text and
// return it.
#pragma once
#include <cstdint>

// Alignments of pad_string and shorten_path (the Right and Left key codes).
constexpr int16_t ALIGN_RIGHT = -75;  // blanks in front
constexpr int16_t ALIGN_LEFT = -77;   // blanks behind
// Any other nonzero value centres.

// ---- Paths ----
// out := directory joined with name by a '\' (none added when the directory
// ends in one; none when the name is empty); an empty directory gives name.
void join_path(const char* directory, const char* name, char* out);
// The home / work directory of the kernel block (each at most 65
// characters) joined with name.
void make_home_path(char* out, const char* name);
void make_work_path(char* out, const char* name);
// A path longer than width becomes "X:\.." and its tail (at most width
// characters when a tail that short exists; a last part that is longer on
// its own stays whole); with a nonzero alignment the result is padded to
// width (pad_string). out needs room for the longer of width and the path's
// length + 3, and the NUL.
char* shorten_path(const char* path, char* out, int width, int16_t alignment);

// Rewrites the path in place as a clean absolute upper-case path (blanks
// removed) and tells whether it names an existing directory (or file) or a
// drive's root: 1 or 0. The buffer must hold the longer of the path and 66
// bytes.
int check_directory(char* path);

// ---- Drives ----
char get_drive_letter();             // the current drive, 'A' for the first
void set_drive_letter(char letter);  // makes that drive current (when it exists)
int drive_exists(char letter);       // 1 or 0; the current drive is left as it was
// out := letter, ':', '\' and the current directory of that drive (a
// 67-byte buffer holds every answer). Returns 0 or the DOS error (15).
uint16_t get_current_dir(char letter, char* out);

// ---- Texts ----
char* remove_blanks(char* text);
char* pad_string(char* text, int width, int16_t alignment);
char* strip_trailing_blanks(char* text);
int upcase_char(int c);
int downcase_char(int c);
int is_digit_char(int c);
int is_letter_char(int c);
int is_printable_char(int c);

// The value with ',' between groups of three digits; width -1 gives that
// text, otherwise it is right-aligned in width, or the plain value when the
// grouped text does not fit. A static buffer, overwritten by the next call.
const char* format_thousands(long value, int width);
