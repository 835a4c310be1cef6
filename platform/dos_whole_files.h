// Whole files through the stand-in DOS, for the platform's own users (the
// PCX kit, the kernel's capture): read in one go with a bound on the size,
// written whole through the one atomic save (dos_create) or as a new file
// that never replaces one (dos_create_new_whole).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The file's bytes: 0, the open or read error, or 8 (not enough memory)
// when it holds more than `limit` bytes.
uint16_t dos_read_whole_file(const char* path, std::vector<uint8_t>& bytes, std::size_t limit);
// 0 when every byte is on the disk under the name; else the error, the old
// file (if any) untouched.
uint16_t dos_write_whole_file(const char* path, std::span<const uint8_t> bytes);
// The same for a file that must not exist yet: 80 when the name is taken
// (by a file, a folder or a link), then or at the close. The name shows
// the file only once every byte is on the disk (dos_create_new_whole).
uint16_t dos_write_new_file(const char* path, std::span<const uint8_t> bytes);
