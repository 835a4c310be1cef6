// DOS handles and names on the host's files: open, read, write, seek and
// close, file times, the device information word, delete, rename and
// attributes. The other DOS file services are in the files listed in
// dos_files_internal.h.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"
#include "platform/machine.h"

namespace dos_detail {

std::array<HandleEntry, DOS_MAX_HANDLES> handles;

}  // namespace dos_detail

using namespace dos_detail;

namespace {

// The table is filled on first use; dos_reset_files sets this too, after filling the table itself.
bool handles_ready = false;

HandleEntry device_entry(const char* name, uint8_t access) {
  HandleEntry e;
  e.kind = HandleEntry::Kind::Device;
  e.device = name;
  e.access = access;
  return e;
}

// Overwrites five slots without closing what they held, so it may run only on an empty table: at
// first use, or after dos_reset_files has cleared it.
void open_predefined() {
  handles[DOS_STDIN] = device_entry("CON", DOS_OPEN_READ_WRITE);
  handles[DOS_STDOUT] = device_entry("CON", DOS_OPEN_READ_WRITE);
  handles[DOS_STDERR] = device_entry("CON", DOS_OPEN_READ_WRITE);
  handles[DOS_STDAUX] = device_entry("COM1", DOS_OPEN_READ_WRITE);
  handles[DOS_STDPRN] = device_entry("LPT1", DOS_OPEN_WRITE);
}

void ensure_handles() {
  if (handles_ready) return;
  handles_ready = true;
  open_predefined();
}

// The lowest free handle, or -1.
int free_handle() {
  // The predefined devices must be in place before a slot is chosen. Otherwise the first open
  // would take slot 0 and a later ensure_handles would write CON over it.
  ensure_handles();
  for (int i = 0; i < DOS_MAX_HANDLES; ++i) {
    // Taking the lowest slot gives DOS's redirection idiom: a program that closes handle 1 and
    // then creates a file gets handle 1 back.
    if (handles[i].kind == HandleEntry::Kind::Free) return i;
  }
  return -1;
}

time_t host_time_of(uint16_t time_word, uint16_t date_word) {
  struct tm tm{};
  // tm_year counts from 1900 and the DOS field from 1980, hence the 80. Fields out of range are
  // not refused, since mktime normalizes them: a date word of 0 comes out as 30 November 1979.
  tm.tm_year = (date_word >> 9) + 80;
  tm.tm_mon = ((date_word >> 5) & 0x0F) - 1;
  tm.tm_mday = date_word & 0x1F;
  tm.tm_hour = time_word >> 11;
  tm.tm_min = (time_word >> 5) & 0x3F;
  tm.tm_sec = (time_word & 0x1F) * 2;
  // -1 lets mktime work out whether summer time applied on that date; 0 would move summer stamps
  // by an hour.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

void set_host_mtime(int fd, uint16_t time_word, uint16_t date_word) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // The access time is left alone; only the modification time is visible through the DOS calls
  // here.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = host_time_of(time_word, date_word);
  times[1].tv_nsec = 0;
  ::futimens(fd, times);
}

}  // namespace

namespace dos_detail {

// The pointer leads into the static table and stays valid, but dos_close resets the entry behind
// it, so nothing may be read from it after a close.
HandleEntry* entry_of(uint16_t handle) {
  ensure_handles();
  if (handle >= DOS_MAX_HANDLES || handles[handle].kind == HandleEntry::Kind::Free) return nullptr;
  return &handles[handle];
}

// Takes over the entry's descriptor and temporary file. When the table is full it closes and
// removes them itself, so callers can return the error without any cleanup.
uint16_t allocate(HandleEntry entry, uint16_t& handle) {
  int h = free_handle();
  if (h < 0) {
    if (entry.fd >= 0) ::close(entry.fd);
    if (!entry.temp_path.empty()) ::unlink(entry.temp_path.c_str());
    return DOS_ERR_TOO_MANY_OPEN_FILES;
  }
  handles[h] = std::move(entry);
  handle = static_cast<uint16_t>(h);
  return DOS_OK;
}

uint16_t open_device(const std::string& device, uint8_t access, uint16_t& handle) {
  return allocate(device_entry(device.c_str(), access), handle);
}

bool host_read_only(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

bool host_name_hidden(const std::string& host_path) {
  // A leading dot in the last path component stands for the hidden attribute, as is the custom on
  // Unix hosts.
  std::size_t slash = host_path.rfind('/');
  std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  return !name.empty() && name[0] == '.';
}

void dos_stamp(time_t t, uint16_t& time_word, uint16_t& date_word) {
  struct tm tm;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    time_word = 0;
    // The date word 0x0021 is 1 January 1980, the earliest date the format can hold, since its
    // year field counts from 1980.
    date_word = (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    // The year field has seven bits, so 1980 + 127 = 2107 is the last year. Later times become
    // that year's last moment instead of wrapping round to 1980.
    year = 2107;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 58;
  }
  // Seconds are kept in steps of two, so odd ones round down: 13:45:31 gives 13<<11 | 45<<5 | 15 =
  // 0x6DAF.
  time_word = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  // tm_mon starts at 0 and the DOS month at 1. For 15 March 2024 the word is 44<<9 | 3<<5 | 15 =
  // 0x586F.
  date_word = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

uint8_t attributes_of(const struct stat& st, bool hidden) {
  uint8_t attributes = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
  if (host_read_only(st)) attributes |= DOS_ATTR_READ_ONLY;
  if (hidden) attributes |= DOS_ATTR_HIDDEN;
  return attributes;
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened
// as a directory.
std::string host_dir_of(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : host_path.substr(0, slash);
}

std::string host_base_of(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

}  // namespace dos_detail

// ================================================================ handles

uint16_t dos_open(const char* path, uint8_t mode, uint16_t& handle) {
  note_machine_activity();
  // Only the low three bits choose the access; the sharing bits above them have no effect.
  uint8_t access = mode & 0x07;
  if (access > DOS_OPEN_READ_WRITE) return DOS_ERR_INVALID_ACCESS;
  std::string device = dos_device_name(path ? path : "");
  if (!device.empty()) return open_device(device, access, handle);
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (uint16_t e = drive_gate(r.drive, access != DOS_OPEN_READ)) return e;
  if (!r.exists) return DOS_ERR_FILE_NOT_FOUND;
  struct stat st;
  if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
  if (S_ISDIR(st.st_mode)) return DOS_ERR_ACCESS_DENIED;
  // The mode bits decide even where the host would allow the write, as it does for root.
  if (access != DOS_OPEN_READ && host_read_only(st)) return DOS_ERR_ACCESS_DENIED;
  int flags = (access == DOS_OPEN_READ ? O_RDONLY : access == DOS_OPEN_WRITE ? O_WRONLY : O_RDWR) | O_CLOEXEC;
  int fd = ::open(r.host_path.c_str(), flags);
  if (fd < 0) return dos_error_from_errno(errno, true);
  HandleEntry e;
  e.kind = HandleEntry::Kind::File;
  e.fd = fd;
  e.access = access;
  e.drive = r.drive;
  return allocate(std::move(e), handle);
}

uint16_t dos_close(uint16_t handle) {
  note_machine_activity();
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->kind == HandleEntry::Kind::File) {
    if (e->written && !e->time_set) {
      // DOS stamps a written file with its own clock when it is closed.
      DosDate d = dos_get_date();
      DosTime t = dos_get_time();
      if (d.year >= 1980 && d.year <= 2107) {
        set_host_mtime(e->fd, static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2),
                       static_cast<uint16_t>((d.year - 1980) << 9 | d.month << 5 | d.day));
      }
    }
    if (!e->temp_path.empty()) {
      uint16_t result = finish_whole_file(*e);
      *e = HandleEntry{};
      return result;
    }
    ::close(e->fd);
  }
  const std::string device = e->kind == HandleEntry::Kind::Device ? e->device : std::string{};
  *e = HandleEntry{};
  return device.empty() ? DOS_OK : device_close(device);
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  note_machine_activity();
  done = 0;
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->access == DOS_OPEN_WRITE) return DOS_ERR_ACCESS_DENIED;
  if (e->kind == HandleEntry::Kind::Device) return device_read(e->device, done);
  if (uint16_t err = drive_gate(e->drive, false)) return err;
  auto* p = static_cast<uint8_t*>(buffer);
  for (;;) {
    ssize_t n = 0;
    uint16_t got = 0;
    // The host may deliver fewer bytes than asked for, while a DOS program takes a short read as
    // the end of the file; so reading goes on until the count is met or the file ends.
    while (got < count) {
      n = ::read(e->fd, p + got, count - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got = static_cast<uint16_t>(got + n);
    }
    // If some bytes arrived before an error, they are delivered as a short read, and the error is
    // left for the next read to meet.
    if (n >= 0 || got > 0) {
      done = got;
      return DOS_OK;
    }
    if (errno != EIO) return dos_error_from_errno(errno, true);
    uint8_t answer = raise_critical_error(e->drive, {}, false, CE_READ_FAULT);
    // Nothing has been read when this point is reached, so the retry starts at the beginning of
    // the buffer.
    if (answer == ANSWER_RETRY) continue;
    if (answer == ANSWER_IGNORE) return DOS_OK;
    return DOS_ERR_FAIL_ON_INT24;
  }
}

namespace {

uint16_t write_file(HandleEntry* e, const uint8_t* p, uint16_t count, uint16_t& done) {
  if (uint16_t err = drive_gate(e->drive, true)) return err;
  // Set before the write is tried, so even a failed or empty write makes dos_close stamp the file.
  e->written = true;
  if (count == 0) {
    // A write of no bytes sets the file's size to the current position.
    off_t here = ::lseek(e->fd, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(e->fd, here) != 0) return dos_error_from_errno(errno, false);
    return DOS_OK;
  }
  for (;;) {
    uint16_t put = 0;
    int failure = 0;
    while (put < count) {
      ssize_t n = host_write(e->fd, p + put, count - put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A host write that takes nothing without an error is treated as a full disk.
        failure = n < 0 ? errno : ENOSPC;
        break;
      }
      put = static_cast<uint16_t>(put + n);
    }
    // Adds to done because a retry continues the same request; the caller must have set it to
    // zero.
    done = static_cast<uint16_t>(done + put);
    // DOS reports a full disk as success with a short count, so callers have to compare done with
    // what they asked for.
    if (failure == 0 || failure == ENOSPC || failure == EDQUOT || failure == EFBIG) return DOS_OK;  // a full disk writes less
    if (failure != EIO && failure != EROFS) return dos_error_from_errno(failure, false);
    uint8_t answer = raise_critical_error(e->drive, {}, true, failure == EROFS ? CE_WRITE_PROTECT : CE_WRITE_FAULT);
    if (answer == ANSWER_RETRY) {
      // A retry goes on after the bytes already written: if 300 of 1000 went out, the next pass
      // writes the remaining 700.
      p += put;
      count = static_cast<uint16_t>(count - put);
      continue;
    }
    if (answer == ANSWER_IGNORE) return DOS_OK;
    return DOS_ERR_FAIL_ON_INT24;
  }
}

}  // namespace

uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  note_machine_activity();
  done = 0;
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->access == DOS_OPEN_READ) return DOS_ERR_ACCESS_DENIED;
  const auto* p = static_cast<const uint8_t*>(buffer);
  if (e->kind == HandleEntry::Kind::Device) return device_write(e->device, p, count, done);
  const uint16_t result = write_file(e, p, count, done);
  // A file written whole that missed bytes is not put in place at the close.
  if (!e->temp_path.empty() && e->failure == DOS_OK && (result != DOS_OK || done < count)) {
    // Only the first failure is kept, and dos_close returns it in place of saving. An ignored
    // critical error also ends here, as a short write.
    e->failure = result != DOS_OK ? result : DOS_ERR_DISK_FULL;
  }
  return result;
}

uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  note_machine_activity();
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (origin > DOS_SEEK_END) return DOS_ERR_INVALID_FUNCTION;
  if (e->kind == HandleEntry::Kind::Device) {
    // Seeking on a device succeeds and does nothing, so programs that seek on redirected handles
    // carry on.
    position = 0;
    return DOS_OK;
  }
  int whence = origin == DOS_SEEK_SET ? SEEK_SET : origin == DOS_SEEK_CUR ? SEEK_CUR : SEEK_END;
  // From the start of the file the offset is unsigned, so positions from 2 GB to 4 GB can be
  // reached; from the current position or the end it is signed and may go backwards.
  off_t where = ::lseek(e->fd, origin == DOS_SEEK_SET ? static_cast<off_t>(static_cast<uint32_t>(offset))
                                                      : static_cast<off_t>(offset), whence);
  if (where < 0) return DOS_ERR_INVALID_FUNCTION;
  position = static_cast<uint32_t>(where);
  return DOS_OK;
}

uint16_t dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date) {
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->kind == HandleEntry::Kind::Device) {
    dos_stamp(::time(nullptr), time, date);
    return DOS_OK;
  }
  struct stat st;
  if (::fstat(e->fd, &st) != 0) return dos_error_from_errno(errno, false);
  dos_stamp(st.st_mtime, time, date);
  return DOS_OK;
}

uint16_t dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date) {
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->kind == HandleEntry::Kind::File) {
    set_host_mtime(e->fd, time, date);
    // Keeps dos_close from putting the current DOS time over the one set here.
    e->time_set = true;
  }
  return DOS_OK;
}

uint16_t dos_ioctl_device_info(uint16_t handle, uint16_t& info) {
  HandleEntry* e = entry_of(handle);
  if (!e) return DOS_ERR_INVALID_HANDLE;
  if (e->kind == HandleEntry::Kind::Device) {
    // Programs test bit 7 to tell a device from a file; the file branch below leaves it clear and
    // gives the drive number in the low bits.
    info = 0x80C0;  // character device
    if (e->device == "CON") info |= 0x03;  // standard input and output
    if (e->device == "NUL") info |= 0x04;
  } else {
    info = e->drive & 0x3F;
  }
  return DOS_OK;
}

int dos_open_handle_count() {
  ensure_handles();
  int n = 0;
  // The predefined devices count as well, so a fresh table already gives five.
  for (const auto& h : handles) n += h.kind != HandleEntry::Kind::Free;
  return n;
}
// ================================================================ names

uint16_t dos_delete(const char* path) {
  note_machine_activity();
  if (!dos_device_name(path ? path : "").empty()) return DOS_ERR_ACCESS_DENIED;
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  // A wildcard is refused instead of being expanded; a program has to search and delete the names
  // one by one.
  if (r.last_name.find_first_of("*?") != std::string::npos) return DOS_ERR_FILE_NOT_FOUND;
  if (uint16_t e = drive_gate(r.drive, true)) return e;
  if (r.is_root || !r.exists) return DOS_ERR_FILE_NOT_FOUND;
  struct stat st;
  // lstat looks at the link itself, since unlink removes the link and not the file it names.
  if (::lstat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
  if (S_ISDIR(st.st_mode)) return DOS_ERR_ACCESS_DENIED;
  // unlink asks for permission on the directory, so without this test a read-only file would be
  // deleted.
  if (!S_ISLNK(st.st_mode) && host_read_only(st)) return DOS_ERR_ACCESS_DENIED;
  if (::unlink(r.host_path.c_str()) != 0) return dos_error_from_errno(errno, true);
  return DOS_OK;
}

uint16_t dos_rename(const char* old_path, const char* new_path) {
  note_machine_activity();
  DosResolvedPath from = dos_resolve_path(old_path);
  if (from.error) return from.error;
  DosResolvedPath to = dos_resolve_path(new_path);
  if (to.error) return to.error;
  // The DOS drives are compared, not the host file systems, so a move between two drives fails
  // even if both lie on one host disk.
  if (from.drive != to.drive) return DOS_ERR_NOT_SAME_DEVICE;
  if (uint16_t e = drive_gate(from.drive, true)) return e;
  if (from.is_root || !from.exists) return DOS_ERR_FILE_NOT_FOUND;
  // The host's rename would silently replace an existing file, where DOS refuses.
  if (to.is_root || to.exists) return DOS_ERR_ACCESS_DENIED;
  if (!dos_name_valid_for_create(to.last_name)) return DOS_ERR_PATH_NOT_FOUND;
  if (::rename(from.host_path.c_str(), to.host_path.c_str()) != 0) return dos_error_from_errno(errno, false);
  return DOS_OK;
}

uint16_t dos_get_attributes(const char* path, uint8_t& attributes) {
  note_machine_activity();
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (uint16_t e = drive_gate(r.drive, false)) return e;
  if (!r.exists) return DOS_ERR_FILE_NOT_FOUND;
  struct stat st;
  if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
  attributes = attributes_of(st, !r.is_root && host_name_hidden(r.host_path));
  return DOS_OK;
}

uint16_t dos_set_attributes(const char* path, uint8_t attributes) {
  note_machine_activity();
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (uint16_t e = drive_gate(r.drive, true)) return e;
  if (!r.exists || r.is_root) return DOS_ERR_FILE_NOT_FOUND;
  if (attributes & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) return DOS_ERR_ACCESS_DENIED;
  struct stat st;
  if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
  mode_t mode = st.st_mode & 07777;
  if (attributes & DOS_ATTR_READ_ONLY) {
    // All three write bits must go, because host_read_only looks for a file nobody may write.
    // Making it writable again gives only the owner's bit back: 0664 becomes 0444 and then 0644.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (host_read_only(st)) {
    mode |= S_IWUSR;
  }
  // chmod is skipped when nothing changes, so setting the same attributes again cannot fail for
  // lack of ownership.
  if (mode != (st.st_mode & 07777) && ::chmod(r.host_path.c_str(), mode) != 0) {
    return dos_error_from_errno(errno, true);
  }
  return DOS_OK;
}

// ================================================================ reset

void dos_reset_files() {
  reset_streams();
  for (auto& h : handles) {
    if (h.kind == HandleEntry::Kind::File && h.fd >= 0) ::close(h.fd);
    if (!h.temp_path.empty()) ::unlink(h.temp_path.c_str());
    h = HandleEntry{};
  }
  handles_ready = true;
  open_predefined();
  reset_devices();
  reset_searches();
  reset_critical_errors();
  reset_saves();
  reset_holds();
  dos_reset_drives();
}
