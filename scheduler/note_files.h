// Note files: plain text files in the kernel's home directory named
// "NOTE%04x.N%02x" (the note number in four lower-case hexadecimal digits,
// then the user number in two), each holding the text of one appointment
// note, one to-do note or one Memo Pad page. The owning record keeps the
// number (note_number, NO_NOTE when it has none).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t MAX_NOTE_NUMBER = 32766;
// Room for a note file's full path (home directory, '\' and the name).
constexpr std::size_t NOTE_PATH_SIZE = 96;

// The note file's full path into path (NOTE_PATH_SIZE bytes).
void make_note_path(int16_t note_number, char* path);
void delete_note_file(int16_t note_number);
// The smallest number 0..MAX_NOTE_NUMBER whose note file does not exist,
// or -1 when every one exists.
int16_t find_free_note_number();

// A note's text into buffer (capacity bytes, NUL-ended, cut at capacity - 1
// characters): empty for NO_NOTE or a missing file. Returns its length.
std::size_t load_note_text(int16_t note_number, char* buffer, std::size_t capacity);
// After a note was edited: a text of more than 2 characters is written to
// the record's note file (a record without one gets a free number first);
// a shorter text deletes the record's note file and sets NO_NOTE. A new
// number is taken and written under a hold on this user's note numbers
// (dos_hold_file). Returns 1, or 0 when the text could not be kept: no
// number was free or another scheduler held the numbers, or the file
// could not be written (an old note file stays as it was; a number taken
// for it is given back: the record has NO_NOTE again).
int16_t save_note_text(int16_t* note_number, const char* text, std::size_t length);
