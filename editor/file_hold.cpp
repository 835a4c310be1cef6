// One writer per file: the editor's hold on the file it edits and what a
// write to a file meets.
#include "editor/file_hold.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "platform/dos_files.h"

namespace {

constexpr std::size_t PATH_ROOM = FILE_NAME_SIZE + 16;

// True when path names the document's file.
bool is_document(const char* path) {
  if (ed.file_name[0] == 0 || path == nullptr) return false;
  char a[PATH_ROOM], b[PATH_ROOM];
  std::snprintf(a, sizeof a, "%s", path);
  std::snprintf(b, sizeof b, "%s", ed.file_name.data());
  if (!canonical_path(a, sizeof a) || !canonical_path(b, sizeof b)) return strcasecmp(path, ed.file_name.data()) == 0;
  return strcasecmp(a, b) == 0;
}

bool read_only_attribute(const char* path) {
  const int16_t attributes = get_file_attributes(path);
  return attributes != -1 && (attributes & DOS_ATTR_READ_ONLY) != 0;
}

// A save puts a new file in the folder: a folder the user may not write
// keeps the file as it is.
bool folder_read_only(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return false;
  std::size_t length = static_cast<std::size_t>(slash - path);
  if (length == 2 && path[1] == ':') length = 3;  // the root keeps its backslash
  char folder[PATH_ROOM];
  std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(length), path);
  return read_only_attribute(folder);
}

}  // namespace

bool hold_document_file(const char* path) {
  // Opening again the file it holds keeps the hold.
  if (ed.file_hold != 0 && is_document(path)) return false;
  int hold = 0;
  const uint16_t held = dos_hold_file(path, hold);
  release_document_file();
  ed.file_hold = held == DOS_OK ? hold : 0;
  ed.file_in_use = held == DOS_ERR_SHARING_VIOLATION;
  return ed.file_in_use;
}

void release_document_file() {
  if (ed.file_hold != 0) dos_release_hold(ed.file_hold);
  ed.file_hold = 0;
  ed.file_in_use = false;
}

WriteAccess write_access(const char* path) {
  int hold = 0;
  if (!is_document(path)) {
    const uint16_t held = dos_hold_file(path, hold);
    if (held == DOS_ERR_SHARING_VIOLATION) return WriteAccess::InUse;
    if (held == DOS_OK) dos_release_hold(hold);
  } else if (ed.file_in_use) {
    if (ed.file_hold == 0) {
      const uint16_t held = dos_hold_file(path, hold);
      if (held == DOS_ERR_SHARING_VIOLATION) return WriteAccess::InUse;
      ed.file_hold = held == DOS_OK ? hold : 0;
    }
    // Another editor may have saved it since it was read: written over
    // only when the user says so.
    return WriteAccess::ReadOnly;
  }
  if (read_only_attribute(path) || folder_read_only(path)) return WriteAccess::ReadOnly;
  return WriteAccess::Free;
}

void claim_file_for_write(const char* path) {
  if (is_document(path)) ed.file_in_use = false;
}
