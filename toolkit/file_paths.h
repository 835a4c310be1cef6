// Path helpers of the file selector: taking a filespec apart,
// building a clean absolute path from a typed name, one step of a directory
// search, the list of drives, the current drive and a general record sort.
#pragma once
#include <cstddef>
#include <cstdint>

// Longest absolute path the selector and its callers handle.
constexpr int FULL_PATH_MAX = 65;

// Makes a typed name an absolute path: the drive (lower case), ':', and the
// backslash-separated components from the root, each a name of at most 8
// and an extension of at most 3 characters, lower case, with "." dropped
// and ".." applied. A name ending in ':' (a device) is valid. Returns 0 with
// the clean path in out (at least 66 bytes), 1 when the name is not a valid
// path (out then holds nothing useful).
int make_full_path(const char* typed, char* out);

// ---- Directory search ----

// The record DOS find first / find next write into the disk transfer area
// (43 bytes there), field by field.
constexpr std::size_t FIND_RECORD_BYTES = 43;
struct FindRecord {
  uint8_t reserved[21] = {};  // DOS's search state between calls
  uint8_t attribute = 0;      // DOS_ATTR_* bits
  uint16_t time = 0;          // hour << 11 | minute << 5 | seconds / 2
  uint16_t date = 0;          // (year - 1980) << 9 | month << 5 | day
  uint32_t size = 0;
  char name[13] = {};         // name and extension, NUL-ended
};

// One step of a directory search: with first set a new search for pattern
// with the attribute mask, otherwise the next entry of the search whose
// state the record holds. Entries whose names start with '.' are passed
// over, and a search for directories or volume labels (mask 10h or 08h
// without any of 27h) passes over entries that have none of the mask's
// bits. Returns 1 with the entry in record, 0 when there are no more.
int16_t find_dir_entry(int16_t first, const char* pattern, uint16_t attributes, FindRecord* record);

// ---- Drives ----

constexpr int DRIVE_LIST_SLOTS = 27;
constexpr int DRIVE_TEXT_SIZE = 13;
// One zero-filled block: pointers to the texts of the drives that exist,
// ended by the first null, and the texts they point at: "[C:]" in the plain
// form, "[F: NETWORK]", "[G: SUBST]" or "[C: DRIVE]" with drive kinds.
struct DriveList {
  char* entries[DRIVE_LIST_SLOTS];
  char slots[DRIVE_LIST_SLOTS][DRIVE_TEXT_SIZE];
};
// The drives A to Z that answer the IOCTL drive call, in the plain form
// (plain != 0) or with their kinds (from DOS 3.10 on). Null before DOS 3.00
// or when the block cannot be allocated. The caller frees it (far_free).
DriveList* list_drives(int16_t plain);

char get_current_drive();              // 'A' for the first drive
int16_t get_current_drive_number();    // 0 for A

// ---- Filespecs ----

// Buffer sizes of parse_filespec's parts.
constexpr int FILESPEC_DRIVE_SIZE = 3;   // "C:"
constexpr int FILESPEC_DIR_SIZE = 80;    // "\A\B\"
constexpr int FILESPEC_NAME_SIZE = 9;    // up to 8 characters, "*" when empty
constexpr int FILESPEC_EXT_SIZE = 5;     // ".TXT", ".*" by default
constexpr int FILESPEC_MAX = FILESPEC_DRIVE_SIZE + FILESPEC_DIR_SIZE + FILESPEC_NAME_SIZE + FILESPEC_EXT_SIZE;

// Completes a filespec ("*.*" when null), upper-cased: drive
// ("X:", the current one unless given), directory from the root with a
// closing '\' (relative ones from the drive's current directory; a
// directory part of exactly ".." goes up one level), name (cut to 8, "*"
// when empty; a name without '*' that names a directory becomes part of the
// directory) and extension (".*" unless the last name has one of its own).
// The parts go to the outputs given (FILESPEC_*_SIZE bytes each); the
// result, all four run together, is a static buffer that the next call
// overwrites.
const char* parse_filespec(const char* spec, char* drive, char* dir, char* name, char* ext);

// ---- Sorting ----

// Compares two records: negative, 0 or positive.
using RecordCompare = int (*)(const void* a, const void* b);
// Shell sort in place, ascending: gaps 1, 4, 13, 40, ... (the first one
// above the count, divided by 3 before each pass); a pass moves a record
// down by the gap while the record a gap below compares greater, exchanging
// them byte by byte, so records that compare equal keep their order within
// a pass.
void sort_records(void* base, int16_t count, int16_t size, RecordCompare compare);
