// Creating files, and the whole-file save behind dos_create: the new bytes
// go to a temporary file beside the old one, and the close flushes them to
// the disk and renames them over it (see dos_files.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Handles still open when the program ends leave no temporary file.
struct PendingTempFiles {
  ~PendingTempFiles() {
    for (auto& h : handles)
      if (!h.temp_path.empty()) ::unlink(h.temp_path.c_str());
  }
} pending_temp_files;

uint16_t create_file(const char* path, uint8_t attributes, bool must_be_new, uint16_t& handle) {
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
  bool keep_mode = false, in_place = must_be_new;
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
  return allocate(std::move(e), handle);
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
  if (result == DOS_OK) result = dos_error_from_errno(rename_save_temporary(temporary, e.target_path), false);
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
  watch_save_steps(nullptr);
  inject_save_flush_failure(0);
}

}  // namespace dos_detail

uint16_t dos_create(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, false, handle);
}

uint16_t dos_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, true, handle);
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
