// Whole-file saves that never destroy the previous file: the lines go to a
// temporary file beside the target, and only a complete file takes the
// target's place.
#include <array>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cstring>

#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"

namespace {

constexpr std::size_t TEMP_PATH_SIZE = FILE_NAME_SIZE + 16;

// The directory part of path (up to and with its last '\' or ':').
std::size_t directory_length(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* colon = std::strrchr(path, ':');
  const char* end = slash != nullptr ? slash : colon;
  if (colon != nullptr && end != nullptr && colon > end) end = colon;
  return end != nullptr ? static_cast<std::size_t>(end - path + 1) : 0;
}

// A name of the target's directory that no file has yet, created empty.
bool create_temporary(const char* path, const char* extension, std::array<char, TEMP_PATH_SIZE>& out) {
  const std::size_t dir = directory_length(path);
  if (dir + 13 >= out.size()) return false;
  for (unsigned n = 0; n < 0x10000; ++n) {
    std::snprintf(out.data(), out.size(), "%.*sPVED%04X.%s", static_cast<int>(dir), path, n, extension);
    uint16_t handle = 0;
    uint16_t error = dos_create_new(out.data(), 0, handle);
    if (error == DOS_OK) {
      dos_close(handle);
      return true;
    }
    if (error != DOS_ERR_FILE_EXISTS && error != DOS_ERR_ACCESS_DENIED) return false;
  }
  return false;
}

bool exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

bool write_lines(const char* path, LineNode* first, LineNode* last) {
  DosFile* file = dos_fopen(path, "wt");
  if (file == nullptr) return false;
  bool good = true;
  for (LineNode* node = first; node != nullptr && good; node = node == last ? nullptr : node->next) {
    if (node->text != nullptr && dos_fputs(node->text, file) < 0) good = false;
    if (good && dos_fputc('\n', file) < 0) good = false;
  }
  if (dos_fflush(file) != 0) good = false;
  if (dos_fclose(file) != 0) good = false;
  return good;
}

}  // namespace

int16_t write_lines_safely(const char* path, LineNode* first, LineNode* last, void (*before_replace)()) {
  std::array<char, TEMP_PATH_SIZE> fresh{};
  if (!create_temporary(path, "$$$", fresh)) return 0;
  if (!write_lines(fresh.data(), first, last)) {
    dos_delete(fresh.data());
    return -1;
  }
  if (before_replace != nullptr) before_replace();
  if (put_file_in_place(fresh.data(), path) == 1) return 1;
  dos_delete(fresh.data());
  return 0;
}

int16_t put_file_in_place(const char* fresh, const char* path) {
  if (!exists(path)) return dos_rename(fresh, path) == DOS_OK ? 1 : 0;
  // The new file replaces the old one in a single step under the host
  // name the old one has, with its permissions.
  const DosResolvedPath from = dos_resolve_path(fresh);
  const DosResolvedPath to = dos_resolve_path(path);
  if (from.error != 0 || to.error != 0 || !from.exists || !to.exists) return 0;
  std::error_code ec;
  const auto permissions = std::filesystem::status(to.host_path, ec).permissions();
  if (!ec) std::filesystem::permissions(from.host_path, permissions | std::filesystem::perms::owner_write, ec);
  std::filesystem::rename(from.host_path, to.host_path, ec);
  return ec ? 0 : 1;
}

int16_t create_temporary_beside(const char* path, char* out, std::size_t size) {
  std::array<char, TEMP_PATH_SIZE> name{};
  if (!create_temporary(path, "$$$", name)) return 0;
  std::snprintf(out, size, "%s", name.data());
  return 1;
}
