// Paths in the kernel's directories, path shortening, drives and in-place
// text edits shared by the applets.
#include "runtime/path_utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "toolkit/file_paths.h"

// ---- Paths ----

void join_path(const char* directory, const char* name, char* out) {
  // With no directory there is no separator to add; memmove is used because name may already
  // overlap out.
  if (!*directory) {
    std::memmove(out, name, std::strlen(name) + 1);
    return;
  }
  std::size_t dir_length = std::strlen(directory);
  std::size_t name_length = std::strlen(name);
  // The name may live in out's tail only if the caller built it there; keep
  // it safe while the directory is copied in front of it.
  char name_copy[256];
  const char* n = name;
  if (name_length < sizeof name_copy) {
    std::memcpy(name_copy, name, name_length + 1);
    n = name_copy;
  }
  // memmove lets directory and out be the same buffer, so a name can be appended to a path in
  // place.
  std::memmove(out, directory, dir_length + 1);
  if (directory[dir_length - 1] == '\\') {
    std::memcpy(out + dir_length, n, name_length + 1);
  } else if (name_length > 0) {
    out[dir_length] = '\\';
    std::memcpy(out + dir_length + 1, n, name_length + 1);
  }
}

void make_home_path(char* out, const char* name) {
  // The zeroed buffer reads as an empty directory, so without a linked kernel block join_path
  // gives the bare name.
  char directory[PATH_BUFFER_80] = {};
  if (kernel_link.block) kb_copy_home_dir(kernel_link.block, directory);
  join_path(directory, name, out);
}

void make_work_path(char* out, const char* name) {
  char directory[PATH_BUFFER_66] = {};
  if (kernel_link.block) kb_copy_work_dir(kernel_link.block, directory);
  join_path(directory, name, out);
}

char* shorten_path(const char* path, char* out, int width, int16_t alignment) {
  int length = static_cast<int>(std::strlen(path));
  if (length <= width) {
    std::memmove(out, path, static_cast<std::size_t>(length) + 1);
  } else {
    const char* tail = std::strchr(path, '\\');
    if (!tail) {
      std::memmove(out, path, static_cast<std::size_t>(length) + 1);
    } else {
      // Drops leading directories until the rest fits. The prefix "X:\.." takes 5 cells and the
      // tail's own backslash 1, hence width - 6. With width 20, C:\WORK\DATA\FILE.TXT (21) first
      // has 18 characters after the backslash, more than 14; the next backslash leaves 13, giving
      // C:\..\DATA\FILE.TXT (19).
      while (static_cast<int>(std::strlen(tail + 1)) > width - 6) {
        const char* next = std::strchr(tail + 1, '\\');
        if (!next) break;
        tail = next;
      }
      // Built in a local buffer because tail still points into path, which may be the same memory
      // as out.
      char result[256];
      std::snprintf(result, sizeof result, "%c:\\..%s", path[0], tail);
      std::memcpy(out, result, std::strlen(result) + 1);
    }
  }
  if (alignment != 0) pad_string(out, width, alignment);
  return out;
}

// ---- Drives ----

char get_drive_letter() { return static_cast<char>('A' + dos_get_current_drive()); }

void set_drive_letter(char letter) {
  int drive = letter - 'A';
  if (drive >= 0 && drive < DOS_DRIVE_COUNT) dos_set_current_drive(static_cast<uint8_t>(drive));
}

// Tries the drive by switching to it and reading the current drive back: a letter that did not
// take leaves another drive current. The letter must be upper case, as get_drive_letter answers in
// upper case.
int drive_exists(char letter) {
  char remembered = get_drive_letter();
  set_drive_letter(letter);
  char now = get_drive_letter();
  set_drive_letter(remembered);
  return now == letter ? 1 : 0;
}

uint16_t get_current_dir(char letter, char* out) {
  out[0] = letter;
  out[1] = ':';
  out[2] = '\\';
  out[3] = '\0';
  // Drives count from 1 for 'A' here, while set_drive_letter counts from 0.
  int drive = letter - 64;
  if (drive < 1 || drive > DOS_DRIVE_COUNT || !dos_get_current_directory(static_cast<uint8_t>(drive), out + 3)) {
    // Cuts off whatever the failed call may have left, so out still holds the drive's root.
    out[3] = '\0';
    return 15;
  }
  return 0;
}

// ---- Texts ----

char* remove_blanks(char* text) {
  // The write position never passes the read position, so the text can be compacted within its own
  // buffer.
  char* to = text;
  for (const char* from = text; *from; ++from) {
    if (*from != ' ') *to++ = *from;
  }
  *to = '\0';
  return text;
}

char* pad_string(char* text, int width, int16_t alignment) {
  int length = static_cast<int>(std::strlen(text));
  if (length >= width) return text;
  // An odd blank goes behind when centring: length 5 in width 10 leaves 5 blanks, 2 in front and 3
  // behind. The buffer must hold width + 1 bytes; a text already as long as width is returned
  // uncut.
  int blanks = width - length;
  int front = alignment == ALIGN_RIGHT ? blanks : alignment == ALIGN_LEFT ? 0 : blanks / 2;
  std::memmove(text + front, text, static_cast<std::size_t>(length));
  std::memset(text, ' ', static_cast<std::size_t>(front));
  std::memset(text + front + length, ' ', static_cast<std::size_t>(blanks - front));
  text[width] = '\0';
  return text;
}

char* strip_trailing_blanks(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
  return text;
}

// Only the ASCII letters change; 8-bit letters above 127 pass through as they are.
int upcase_char(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
int downcase_char(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
int is_digit_char(int c) { return c >= '0' && c <= '9' ? 1 : 0; }
int is_letter_char(int c) {
  int u = upcase_char(c);
  return u >= 'A' && u <= 'Z' ? 1 : 0;
}
int is_printable_char(int c) { return c >= 32 && c <= 126 ? 1 : 0; }

const char* format_thousands(long value, int width) {
  static char buffer[128];
  // Groups of the magnitude; a negative value keeps its sign in front.
  char digits[32];
  // Negated as unsigned, because the lowest long has no positive counterpart and negating it as
  // signed would overflow.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::snprintf(digits, sizeof digits, "%llu", magnitude);
  char grouped[48];
  std::size_t n = 0;
  if (value < 0) grouped[n++] = '-';
  std::size_t count = std::strlen(digits);
  for (std::size_t i = 0; i < count; ++i) {
    // A comma goes before a digit when the digits still to come, itself included, are a multiple
    // of three: 1234567 gets one at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567.
    if (i > 0 && (count - i) % 3 == 0) grouped[n++] = ',';
    grouped[n++] = digits[i];
  }
  grouped[n] = '\0';
  if (width == -1) {
    std::snprintf(buffer, sizeof buffer, "%s", grouped);
  } else if (static_cast<int>(n) <= width) {
    std::snprintf(buffer, sizeof buffer, "%*s", width, grouped);
  } else {
    std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  }
  return buffer;
}

int check_directory(char* path) {
  remove_blanks(path);
  char full[FULL_PATH_MAX + 1];
  if (make_full_path(path, full) != 0) return 0;
  std::strcpy(path, full);
  // Upper case has to come before drive_exists, which compares the letter with an upper-case one.
  for (char* p = path; *p; ++p) *p = static_cast<char>(upcase_char(static_cast<unsigned char>(*p)));
  if (!drive_exists(path[0])) return 0;
  // Answered here because a root has no directory entry of its own for a search to find.
  if (path[3] == '\0') return 1;  // the root of the drive
  return dos_find_first(path, DOS_ATTR_DIRECTORY) == 0 ? 1 : 0;
}
