// The file selector: a dialog for choosing a file, with a pattern field, a
// list of the matching files (a line of details for the current one), a
// list of directories and drives to move through, and OK and Cancel
// buttons, all usable with keys and mouse.
#pragma once
#include <cstdint>

#include "toolkit/file_paths.h"
#include "toolkit/key_codes.h"

// Flags of select_file.
using FileSelectFlags = uint16_t;
constexpr FileSelectFlags FS_NO_PATTERN = 0x0001;   // the pattern field cannot be chosen by keys
constexpr FileSelectFlags FS_NO_DIRS = 0x0002;      // the directory list cannot be chosen
constexpr FileSelectFlags FS_DRIVE_KINDS = 0x0010;  // drives after the directories, with their kinds
constexpr FileSelectFlags FS_DRIVES = 0x0020;       // drives in the plain form (ignored with FS_DRIVE_KINDS)
constexpr FileSelectFlags FS_NEW_FILE = 0x0100;     // the file list starts with "[New File]"
constexpr FileSelectFlags FS_PROGRAMS = 0x0200;     // files *.bat, *.com, *.exe, *.btm instead of the name

// Limits of the lists.
constexpr int SELECTOR_MAX_DIRS = 50;
constexpr int SELECTOR_MAX_FILES = 200;

// Room select_file needs in the caller's filespec buffer.
constexpr int SELECTOR_SPEC_SIZE = 80;

// The entry that asks for a new file; a chosen one comes back as the first
// eight characters of it, upper-cased, in place of a file name.
extern const char* const NEW_FILE_ENTRY;  // "[New File]"

// Key lists of the pattern field and of the two lists (0-ended).
extern const KeyCode selector_field_keys[];
extern const KeyCode selector_list_keys[];

// Runs the selector at top, left (-1 centres) with the given height (at
// least 16 rows inside). spec holds the starting pattern and, afterwards,
// the current one (SELECTOR_SPEC_SIZE bytes). Returns the chosen file's
// full path in a static buffer (valid until the next call), or null when
// cancelled, when no file was there to choose, or out of memory
// (tk.error = TK_ERR_NO_MEMORY).
const char* select_file(int16_t top, int16_t left, int16_t height, FileSelectFlags flags, char* spec,
                        const char* title);
