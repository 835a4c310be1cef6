// Note file names, the search for a free note number, and a note's text.
#include "scheduler/note_files.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos_files.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "scheduler/appointment_records.h"

namespace {

// Bytes moved by one DOS read or write call.
constexpr uint16_t READ_CHUNK = 0x8000;

bool note_file_exists(int16_t note_number) {
  char path[NOTE_PATH_SIZE];
  make_note_path(note_number, path);
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

// The hold on this user's note numbers (on the name "NOTE.N" and the
// user number, which no note file has), for as long as it lives.
class NumberHold {
 public:
  NumberHold() {
    const unsigned user = kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0;
    char name[16];
    std::snprintf(name, sizeof name, "NOTE.N%02x", user & 0xFFu);
    char path[NOTE_PATH_SIZE];
    make_home_path(path, name);
    const uint16_t e = dos_hold_file(path, hold_);
    // Only another holder stops a new number; a folder without room for
    // the hold's file is no reason to lose a note.
    held_ = e != DOS_ERR_SHARING_VIOLATION;
    if (e != DOS_OK) hold_ = 0;
  }
  ~NumberHold() {
    if (hold_ != 0) dos_release_hold(hold_);
  }
  NumberHold(const NumberHold&) = delete;
  NumberHold& operator=(const NumberHold&) = delete;
  bool held() const { return held_; }

 private:
  int hold_ = 0;
  bool held_ = false;
};

}  // namespace

void make_note_path(int16_t note_number, char* path) {
  const unsigned user = kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0;
  char name[24];
  std::snprintf(name, sizeof name, "NOTE%04x.N%02x", static_cast<unsigned>(static_cast<uint16_t>(note_number)),
                user);
  make_home_path(path, name);
}

void delete_note_file(int16_t note_number) {
  char path[NOTE_PATH_SIZE];
  make_note_path(note_number, path);
  dos_delete(path);
}

int16_t find_free_note_number() {
  for (int16_t n = 0; n <= MAX_NOTE_NUMBER; ++n)
    if (!note_file_exists(n)) return n;
  return -1;
}

std::size_t load_note_text(int16_t note_number, char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  buffer[0] = 0;
  if (note_number == NO_NOTE) return 0;
  char path[NOTE_PATH_SIZE];
  make_note_path(note_number, path);
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK) return 0;
  std::size_t length = 0;
  while (length < capacity - 1) {
    const auto want = static_cast<uint16_t>(std::min<std::size_t>(capacity - 1 - length, READ_CHUNK));
    uint16_t done = 0;
    if (dos_read(handle, buffer + length, want, done) != DOS_OK || done == 0) break;
    length += done;
  }
  dos_close(handle);
  buffer[length] = 0;
  return length;
}

int16_t save_note_text(int16_t* note_number, const char* text, std::size_t length) {
  if (length <= 2) {
    if (*note_number != NO_NOTE) {
      delete_note_file(*note_number);
      *note_number = NO_NOTE;
    }
    return 1;
  }
  const bool new_number = *note_number == NO_NOTE;
  // A new number is taken, and its file written, under a hold on the
  // user's note numbers, so that two schedulers never take the same one.
  NumberHold numbers;
  if (new_number) {
    if (!numbers.held()) return 0;
    const int16_t free_number = find_free_note_number();
    if (free_number < 0) return 0;
    *note_number = free_number;
  }
  char path[NOTE_PATH_SIZE];
  make_note_path(*note_number, path);
  uint16_t handle = 0;
  if (dos_create(path, 0, handle) != DOS_OK) {
    if (new_number) *note_number = NO_NOTE;
    return 0;
  }
  bool written = true;
  for (std::size_t at = 0; at < length && written;) {
    const auto want = static_cast<uint16_t>(std::min<std::size_t>(length - at, READ_CHUNK));
    uint16_t done = 0;
    written = dos_write(handle, text + at, want, done) == DOS_OK && done == want;
    at += done;
  }
  // The close puts the new text in place, or leaves the old file as it was.
  written = dos_close(handle) == DOS_OK && written;
  if (written) return 1;
  if (new_number) *note_number = NO_NOTE;
  return 0;
}
