// Path helpers of the file selector.
#pragma once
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
