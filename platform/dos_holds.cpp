// Damaged files set aside under a free name instead of being deleted, and
// the advisory holds one program keeps on the file it works on.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"
#include "platform/host_save.h"

using namespace dos_detail;

// Tries the numbers 0 to 99 in turn and renames to the first candidate whose attributes cannot be
// read; a rename that fails ends the search with its error.
uint16_t dos_set_aside(const char* path, char* out, std::size_t out_size) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (!r.exists || r.is_root) return DOS_ERR_FILE_NOT_FOUND;
  const std::string& dos_path = r.dos_path;
  const std::size_t slash = dos_path.rfind('\\');
  const std::string folder = dos_path.substr(0, slash + 1);
  const std::string name = dos_path.substr(slash + 1);
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = folder + set_aside_name(name, n);
    uint8_t attributes = 0;
    if (dos_get_attributes(candidate.c_str(), attributes) == DOS_OK) continue;
    const uint16_t e = dos_rename(path, candidate.c_str());
    if (e == DOS_OK && out != nullptr && out_size > 0) std::snprintf(out, out_size, "%s", candidate.c_str());
    return e;
  }
  return DOS_ERR_ACCESS_DENIED;
}

namespace {
struct Hold {
  int fd = -1;
  std::string lock_path;
};
std::map<int, Hold> holds;
// Only counts up, so a number already released finds nothing in holds and releasing it again does
// nothing.
int next_hold = 1;
}  // namespace

uint16_t dos_hold_file(const char* path, int& hold) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  const std::string lock_path = r.host_parent + (r.host_parent == "/" ? "" : "/") + std::string(DOS_HOLD_PREFIX) +
                                host_base_of(r.host_path);
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return dos_error_from_errno(errno, false);
    // The lock belongs to this one open of the file, so a second hold within the same program is
    // refused too; LOCK_NB makes it fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, since close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? DOS_ERR_SHARING_VIOLATION : dos_error_from_errno(error, false);
    }
    // The holder before may have removed the file between the open and the
    // lock: the hold counts only on the file the name still gives.
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(lock_path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      hold = next_hold++;
      // The descriptor stays open as long as the hold, because closing it would drop the lock.
      holds[hold] = Hold{fd, lock_path};
      return DOS_OK;
    }
    ::close(fd);
  }
  return DOS_ERR_ACCESS_DENIED;
}

// Unlinks before closing, while the lock is still held: a program that opened the old file
// meanwhile may then lock it, but fails the inode check in dos_hold_file and tries again on a new
// file.
void dos_release_hold(int hold) {
  auto it = holds.find(hold);
  if (it == holds.end()) return;
  ::unlink(it->second.lock_path.c_str());
  ::close(it->second.fd);
  holds.erase(it);
}

void dos_release_all_holds() {
  while (!holds.empty()) dos_release_hold(holds.begin()->first);
}

void dos_detail::reset_holds() { dos_release_all_holds(); }
