/*
 * Moves whole files between memory and DOS handles in chunks small enough for the 16-bit counts of
 * dos_read and dos_write. The reader collects chunks until a read returns 0 bytes. The two writers
 * differ only in how they create the file; both then pass the handle to write_and_close, which
 * closes it on success and failure alike.
 */
#include "platform/dos_whole_files.h"

#include <algorithm>

#include "platform/dos_files.h"

namespace {

constexpr std::size_t CHUNK = 32768;

uint16_t write_and_close(uint16_t handle, std::span<const uint8_t> bytes) {
  uint16_t failure = DOS_OK;
  for (std::size_t at = 0; at < bytes.size() && failure == DOS_OK;) {
    const auto want = static_cast<uint16_t>(std::min(CHUNK, bytes.size() - at));
    uint16_t done = 0;
    failure = dos_write(handle, bytes.data() + at, want, done);
    if (failure == DOS_OK && done != want) failure = DOS_ERR_DISK_FULL;
    at += done;
  }
  // An earlier write error takes precedence; otherwise the close decides the result, as it can
  // fail too.
  const uint16_t closed = dos_close(handle);
  return failure != DOS_OK ? failure : closed;
}

}  // namespace

uint16_t dos_read_whole_file(const char* path, std::vector<uint8_t>& bytes, std::size_t limit) {
  bytes.clear();
  uint16_t handle = 0;
  if (const uint16_t e = dos_open(path, DOS_OPEN_READ, handle)) return e;
  uint16_t result = DOS_OK;
  uint8_t chunk[CHUNK];
  for (;;) {
    uint16_t done = 0;
    result = dos_read(handle, chunk, sizeof chunk, done);
    if (result != DOS_OK || done == 0) break;
    // Checked before the chunk is added: exactly limit bytes still pass.
    if (bytes.size() + done > limit) {
      result = DOS_ERR_INSUFFICIENT_MEMORY;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + done);
  }
  dos_close(handle);
  // A failed read hands back no partial contents.
  if (result != DOS_OK) bytes.clear();
  return result;
}

uint16_t dos_write_whole_file(const char* path, std::span<const uint8_t> bytes) {
  uint16_t handle = 0;
  if (const uint16_t e = dos_create(path, DOS_ATTR_ARCHIVE, handle)) return e;
  return write_and_close(handle, bytes);
}

uint16_t dos_write_new_file(const char* path, std::span<const uint8_t> bytes) {
  uint16_t handle = 0;
  if (const uint16_t e = dos_create_new_whole(path, DOS_ATTR_ARCHIVE, handle)) return e;
  return write_and_close(handle, bytes);
}
