// Creating files, and the whole-file save behind dos_create: the new bytes
// go to a temporary file beside the old one, and the close flushes them to
// the disk and renames them over it (see dos_files.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"
#include "platform/host_save.h"
#include "platform/machine.h"

using namespace dos_detail;

namespace {

// Faults tests inject at the host calls of file handles (see dos_files.h).
struct WriteFault {
  bool armed = false;
  uint32_t at = 0;
  int host_errno = 0;
};
WriteFault write_fault;
int close_fault_errno = 0;

// What a close does besides putting the new file in place, by the path of
// the handle's temporary file: keep the old file under a backup name
// (dos_back_up_at_close), or take the name only while it is free
// (dos_create_new_whole).
struct CloseRequest {
  std::string backup;  // a DOS path; empty: no backup
  bool replace_backup = false;
  bool never_replace = false;
};
std::map<std::string, CloseRequest> close_requests;

// Handles still open when the program ends leave no temporary file.
struct PendingTempFiles {
  ~PendingTempFiles() {
    for (auto& h : handles)
      if (!h.temp_path.empty()) ::unlink(h.temp_path.c_str());
  }
} pending_temp_files;

// How a file is created: written whole and replacing the old one at the
// close (dos_create), written in place under a name that was free
// (dos_create_new), or written whole under a name that was free and is
// still free at the close (dos_create_new_whole).
enum class Creation { Replacing, NewInPlace, NewWhole };

uint16_t create_file(const char* path, uint8_t attributes, Creation creation, uint16_t& handle) {
  const bool must_be_new = creation != Creation::Replacing;
  note_machine_activity();
  std::string device = dos_device_name(path ? path : "");
  if (!device.empty()) {
    if (must_be_new) return DOS_ERR_FILE_EXISTS;
    return open_device(device, DOS_OPEN_READ_WRITE, handle);
  }
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  if (uint16_t e = drive_gate(r.drive, true)) return e;
  std::string target = r.host_path;
  mode_t mode = (attributes & DOS_ATTR_READ_ONLY) ? 0444 : 0666;
  bool keep_mode = false, in_place = creation == Creation::NewInPlace;
  if (r.exists) {
    if (must_be_new) return DOS_ERR_FILE_EXISTS;
    struct stat st;
    if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
    if (S_ISDIR(st.st_mode) || host_read_only(st)) return DOS_ERR_ACCESS_DENIED;
    // A fifo or a host device is written as it is: nothing is replaced.
    in_place = !S_ISREG(st.st_mode);
    // A link is followed: the file it names is the one replaced.
    if (char* real = ::realpath(r.host_path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    mode = st.st_mode & 07777;
    keep_mode = true;
  } else if (!dos_name_valid_for_create(r.last_name)) {
    return DOS_ERR_PATH_NOT_FOUND;
  }
  HandleEntry e;
  e.kind = HandleEntry::Kind::File;
  e.access = DOS_OPEN_READ_WRITE;
  e.drive = r.drive;
  e.written = true;
  if (in_place) {
    // Nothing is replaced: a new file's name exists from the create on, as
    // DOS has it.
    e.fd = ::open(r.host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (must_be_new ? O_EXCL : O_TRUNC), mode);
    if (e.fd < 0) return dos_error_from_errno(errno, false);
    return allocate(std::move(e), handle);
  }
  SaveTemporary temporary;
  if (int error = create_save_temporary(target, mode, keep_mode, temporary)) return dos_error_from_errno(error, false);
  e.fd = temporary.fd;
  e.temp_path = temporary.path;
  e.target_path = target;
  if (creation == Creation::NewWhole) close_requests[e.temp_path].never_replace = true;
  return allocate(std::move(e), handle);
}

// Puts the file at from under the name to only while nothing (not even a
// link) has that name: 80 when something has.
uint16_t place_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return DOS_OK;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return dos_error_from_errno(errno, false);
  // A host file system without that rename: a second name, made
  // exclusively, then the first one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return dos_error_from_errno(errno, false);
  ::unlink(from.c_str());
  return DOS_OK;
}

// Copies the regular file from into a new file to, made exclusively with
// the mode given and flushed to the disk; on a failure no file to stays.
uint16_t copy_file(const std::string& from, const std::string& to, mode_t mode) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return dos_error_from_errno(errno, true);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 0777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return dos_error_from_errno(error, false);
  }
  ::fchmod(out, mode & 07777);
  uint16_t result = DOS_OK;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = dos_error_from_errno(errno, false);
      break;
    }
    if (got == 0) break;
    for (ssize_t sent = 0; sent < got && result == DOS_OK;) {
      const ssize_t n = host_write(out, buffer + sent, static_cast<std::size_t>(got - sent));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) result = n < 0 ? dos_error_from_errno(errno, false) : DOS_ERR_DISK_FULL;
      else sent += n;
    }
    if (result != DOS_OK) break;
  }
  if (result == DOS_OK && ::fsync(out) != 0) result = dos_error_from_errno(errno, false);
  if (::close(out) != 0 && result == DOS_OK && errno != EINTR) result = dos_error_from_errno(errno, false);
  ::close(in);
  if (result != DOS_OK) ::unlink(to.c_str());
  return result;
}

// Gives the old file at target (the host file a save replaces) the backup
// name as well, before the new file takes its name: a hard link, or a copy
// where the host cannot link. Nothing to keep for a file that is not there
// (a new file) or a backup name that is the file's own.
uint16_t keep_old_file(const std::string& target, const CloseRequest& request) {
  struct stat old;
  if (::lstat(target.c_str(), &old) != 0) return errno == ENOENT ? DOS_OK : dos_error_from_errno(errno, false);
  if (!S_ISREG(old.st_mode)) return DOS_OK;
  const DosResolvedPath b = dos_resolve_path(request.backup.c_str());
  if (b.error) return b.error;
  if (b.is_root) return DOS_ERR_ACCESS_DENIED;
  if (b.exists) {
    struct stat there;
    if (::lstat(b.host_path.c_str(), &there) == 0 && there.st_dev == old.st_dev && there.st_ino == old.st_ino)
      return DOS_OK;
    if (!request.replace_backup) return DOS_ERR_FILE_EXISTS;
  } else if (!dos_name_valid_for_create(b.last_name)) {
    return DOS_ERR_PATH_NOT_FOUND;
  }
  // The backup is made under a temporary name of its own and then given
  // its name, so that a kill leaves either the backup before or this one.
  const std::string kept = fresh_save_temporary_name(b.host_path);
  if (::link(target.c_str(), kept.c_str()) != 0) {
    if (uint16_t e = copy_file(target, kept, old.st_mode)) return e;
  }
  uint16_t placed = DOS_OK;
  if (!request.replace_backup) {
    placed = place_without_replacing(kept, b.host_path);
  } else if (::rename(kept.c_str(), b.host_path.c_str()) != 0) {
    placed = dos_error_from_errno(errno, false);
  }
  if (placed != DOS_OK) {
    ::unlink(kept.c_str());
    return placed;
  }
  flush_saved_folder(b.host_path);
  return DOS_OK;
}

}  // namespace

namespace dos_detail {

// Flushes the temporary file to the disk, closes it and renames it over
// the file it stands for; on any failure the temporary file goes and the
// old file stays as it was.
uint16_t finish_whole_file(HandleEntry& e) {
  uint16_t result = e.failure;
  if (result == DOS_OK && close_fault_errno != 0) {
    result = dos_error_from_errno(close_fault_errno, false);
    close_fault_errno = 0;
  }
  const SaveTemporary temporary{e.fd, e.temp_path};
  if (result == DOS_OK) result = dos_error_from_errno(flush_save_temporary(temporary), false);
  if (::close(e.fd) != 0 && result == DOS_OK && errno != EINTR) result = dos_error_from_errno(errno, false);
  e.fd = -1;
  CloseRequest request;
  if (auto it = close_requests.find(e.temp_path); it != close_requests.end()) {
    request = std::move(it->second);
    close_requests.erase(it);
  }
  // The old file gets its backup name before the new one takes its name.
  if (result == DOS_OK && !request.backup.empty()) result = keep_old_file(e.target_path, request);
  if (result == DOS_OK && request.never_replace) {
    result = place_without_replacing(e.temp_path, e.target_path);
  } else if (result == DOS_OK) {
    result = dos_error_from_errno(rename_save_temporary(temporary, e.target_path), false);
  }
  if (result != DOS_OK) {
    ::unlink(e.temp_path.c_str());
    return result;
  }
  // The rename itself reaches the disk with the directory.
  flush_saved_folder(e.target_path);
  return DOS_OK;
}

// The host write, with the fault a test injected: it writes up to the
// armed byte of the file, then fails as the host would.
ssize_t host_write(int fd, const uint8_t* data, std::size_t count) {
  if (write_fault.armed) {
    off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here >= 0 && static_cast<uint64_t>(here) + count > write_fault.at) {
      std::size_t room = static_cast<uint64_t>(here) >= write_fault.at ? 0 : write_fault.at - static_cast<std::size_t>(here);
      if (room == 0) {
        write_fault.armed = false;
        errno = write_fault.host_errno;
        return -1;
      }
      count = room;
    }
  }
  return ::write(fd, data, count);
}

void reset_saves() {
  write_fault = WriteFault{};
  close_fault_errno = 0;
  close_requests.clear();
  watch_save_steps(nullptr);
  inject_save_flush_failure(0);
}

}  // namespace dos_detail

uint16_t dos_create(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, Creation::Replacing, handle);
}

uint16_t dos_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, Creation::NewInPlace, handle);
}

uint16_t dos_create_new_whole(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, Creation::NewWhole, handle);
}

uint16_t dos_back_up_at_close(uint16_t handle, const char* backup_path, bool replace) {
  HandleEntry* e = entry_of(handle);
  if (e == nullptr || e->temp_path.empty()) return DOS_ERR_INVALID_HANDLE;
  if (backup_path == nullptr || backup_path[0] == 0) return DOS_ERR_PATH_NOT_FOUND;
  if (!replace) {
    const DosResolvedPath b = dos_resolve_path(backup_path);
    if (b.error) return b.error;
    if (b.exists || b.is_root) return DOS_ERR_FILE_EXISTS;
  }
  CloseRequest& request = close_requests[e->temp_path];
  request.backup = backup_path;
  request.replace_backup = replace;
  return DOS_OK;
}

uint16_t dos_check_replace(const char* path) {
  if (!dos_device_name(path ? path : "").empty()) return DOS_OK;
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  std::string target = r.host_path;
  if (r.exists) {
    struct stat st;
    if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
    if (S_ISDIR(st.st_mode) || host_read_only(st)) return DOS_ERR_ACCESS_DENIED;
    if (::access(r.host_path.c_str(), W_OK) != 0) return dos_error_from_errno(errno, true);
    if (char* real = ::realpath(r.host_path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // The temporary file is made in the folder of the file replaced.
  if (::access(host_dir_of(target).c_str(), W_OK | X_OK) != 0) return dos_error_from_errno(errno, false);
  return DOS_OK;
}

void dos_inject_write_failure(uint32_t at_byte, int host_errno) {
  write_fault = WriteFault{true, at_byte, host_errno};
}

void dos_inject_close_failure(int host_errno) { close_fault_errno = host_errno; }
