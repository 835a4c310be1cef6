// DOS handles, names, directory searches and devices on the host's files,
// the critical-error path for device-level failures, and the C runtime's
// buffered streams with text-mode translation.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/interrupts.h"
#include "platform/kernel_directory.h"
#include "platform/little_endian.h"
#include "platform/machine.h"

namespace {

// ---------------------------------------------------------------- handles

struct HandleEntry {
  // A Free slot counts as no handle at all: entry_of turns it into a null pointer and free_handle
  // may give it out again.
  enum class Kind : uint8_t { Free, File, Device };
  Kind kind = Kind::Free;
  // Stays -1 for a device, whose host descriptor, if it has one, is kept by name in device_fds and
  // shared by its handles.
  int fd = -1;
  uint8_t access = DOS_OPEN_READ;
  uint8_t drive = 0;
  std::string device;       // canonical device name
  bool written = false;     // stamp the DOS time on close
  bool time_set = false;    // the program set the time itself
  // A file created to be written whole: the bytes go to temp_path, and
  // the close renames it over target_path (see dos_files.h).
  std::string temp_path;
  // Holds the name after links are followed, so the rename replaces the file a link points to and
  // not the link.
  std::string target_path;
  // Once set it is not cleared by later good writes, because the file already lacks bytes;
  // finish_whole_file then discards the temporary file.
  uint16_t failure = DOS_OK;  // the first failed or short write
};

std::array<HandleEntry, DOS_MAX_HANDLES> handles;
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

// The pointer leads into the static table and stays valid, but dos_close resets the entry behind
// it, so nothing may be read from it after a close.
HandleEntry* entry_of(uint16_t handle) {
  ensure_handles();
  if (handle >= DOS_MAX_HANDLES || handles[handle].kind == HandleEntry::Kind::Free) return nullptr;
  return &handles[handle];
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

// ---------------------------------------------------------------- critical errors

struct Injection {
  // The code goes to the handler in DI; count is how many more times the error is raised, and zero
  // lets operations through.
  uint8_t code = 0;
  int count = 0;
};
std::map<uint8_t, Injection> drive_injections;
std::map<std::string, Injection> device_injections;

constexpr uint8_t CE_WRITE_PROTECT = 0x00;
constexpr uint8_t CE_NOT_READY = 0x02;
constexpr uint8_t CE_WRITE_FAULT = 0x0A;
constexpr uint8_t CE_READ_FAULT = 0x0B;
constexpr uint8_t CE_GENERAL_FAILURE = 0x0C;

// These are answers in AL. Any other value is treated by the callers as fail.
constexpr uint8_t ANSWER_IGNORE = 0, ANSWER_RETRY = 1;

// Raises INT 24h for a disk (device empty) or a character device and
// returns the handler's answer; fail (3) without a handler.
uint8_t raise_critical_error(uint8_t drive, const std::string& device, bool write, uint8_t code) {
  // Device header: next (4), attribute word (4), strategy (6), interrupt (8),
  // name or unit count and signature (10).
  std::array<uint8_t, 18> header{};
  // Bits 3, 4 and 5 tell the handler that fail, retry and ignore are allowed, and bit 0 marks a
  // write. With the bits added below, a disk write gives 0x3F and a device write 0xB9.
  uint8_t ah = 0x08 | 0x10 | 0x20 | (write ? 0x01 : 0x00);
  if (!device.empty()) {
    ah |= 0x80;
    header[4] = 0x00;
    header[5] = 0x80;  // character device
    for (int i = 0; i < 8; ++i) {
      // The name field is exactly eight characters, padded with spaces and without a terminator.
      header[10 + i] = i < static_cast<int>(device.size()) ? static_cast<uint8_t>(device[i]) : ' ';
    }
  } else {
    ah |= 0x06;  // data area of the disk
    header[10] = 1;
    std::memcpy(&header[11], "DISK   ", 7);
  }
  Registers regs;
  regs.ax = static_cast<uint16_t>(ah << 8 | drive);
  regs.di = code;
  // The header is a local array, so the handler may use the pointer only until raise_interrupt
  // returns.
  regs.pointer = header.data();
  if (!raise_interrupt(INT_CRITICAL_ERROR, regs)) return 3;
  // Only AL carries the answer; whatever the handler leaves in AH is dropped.
  return static_cast<uint8_t>(regs.ax & 0xFF);
}

// Serves the failures tests have injected for this drive or device before
// an operation: 0 to carry on, else the DOS error to return.
uint16_t injection_gate(Injection* injection, uint8_t drive, const std::string& device, bool write) {
  // Each retry uses up one more injected failure. With a count of 2 and a handler that answers
  // retry, the error is raised twice and then the real operation goes ahead.
  while (injection && injection->count > 0) {
    // Counted down before the handler runs, so file work done inside the handler meets one failure
    // fewer instead of the same one again.
    --injection->count;
    uint8_t answer = raise_critical_error(drive, device, write, injection->code);
    if (answer == ANSWER_RETRY) continue;
    // Ignore returns DOS_OK, so the caller still carries out the real operation; failures left in
    // the count wait for the next one.
    if (answer == ANSWER_IGNORE) return DOS_OK;
    return DOS_ERR_FAIL_ON_INT24;
  }
  return DOS_OK;
}

// A drive without an entry passes straight through. Callers put this before the host operation, so
// that a failed gate leaves the host file untouched.
uint16_t drive_gate(uint8_t drive, bool write) {
  auto it = drive_injections.find(drive);
  return injection_gate(it == drive_injections.end() ? nullptr : &it->second, drive, {}, write);
}

uint16_t device_gate(const std::string& device, bool write) {
  auto it = device_injections.find(device);
  return injection_gate(it == device_injections.end() ? nullptr : &it->second, 0, device, write);
}

// ---------------------------------------------------------------- devices

std::map<std::string, int> device_fds;

// Only the first three letters are compared, so the port number is not checked here.
bool is_port(const std::string& device) {
  return device.rfind("LPT", 0) == 0 || device.rfind("COM", 0) == 0;
}

// The descriptor is kept until dos_reset_files, so the destination is looked up only until the
// first successful open. A failed open is not remembered, and a retry tries again.
int port_fd(const std::string& device) {
  auto it = device_fds.find(device);
  if (it != device_fds.end()) return it->second;
  std::string dest = dos_device_destination(device);
  if (dest.empty()) return -1;
  // O_APPEND adds each write to the end, so output from earlier runs stays in the file.
  int fd = ::open(dest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) device_fds[device] = fd;
  return fd;
}

uint16_t device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t e = device_gate(device, true)) return e;
  if (device == "NUL") {
    done = count;
    return DOS_OK;
  }
  if (device == "CON") {
    std::string text;
    for (uint16_t i = 0; i < count; ++i) {
      // Zero bytes are left out because the text is handed on as a C string, which would end at
      // the first of them.
      if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
    }
    if (!text.empty()) dos_write_stdout(text.c_str());
    // The dropped zero bytes count as written; a smaller number would look like a full disk to
    // flush_out.
    done = count;
    return DOS_OK;
  }
  // The port is looked up anew on each pass, so an answer of retry can succeed once the
  // destination can be opened.
  for (;;) {
    int fd = port_fd(device);
    // Not ready stands when the port has no destination or cannot be opened; it becomes a write
    // fault when the port is open but the write stops early.
    uint8_t code = CE_NOT_READY;
    if (fd >= 0) {
      uint16_t written = 0;
      while (written < count) {
        ssize_t n = ::write(fd, data + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written = static_cast<uint16_t>(written + n);
      }
      if (written == count) {
        done = count;
        return DOS_OK;
      }
      code = CE_WRITE_FAULT;
    }
    uint8_t answer = raise_critical_error(0, device, true, code);
    if (answer == ANSWER_RETRY) continue;
    if (answer == ANSWER_IGNORE) {
      // Ignore claims the whole count as written, so the program carries on as if the device had
      // taken it.
      done = count;
      return DOS_OK;
    }
    return DOS_ERR_FAIL_ON_INT24;
  }
}

uint16_t device_read(const std::string& device, uint16_t& done) {
  // DOS_OK with zero bytes done is how DOS reports end of file, which is what a reader of a device
  // sees.
  done = 0;
  return device_gate(device, false);  // every device reads as empty
}

// ---------------------------------------------------------------- host files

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

// ---------------------------------------------------------------- whole-file saves

uint32_t temp_sequence = 0;

// Faults tests inject at the host calls of file handles (see dos_files.h).
struct WriteFault {
  // Cleared when the fault fires, so one injection fails one host write.
  bool armed = false;
  uint32_t at = 0;
  int host_errno = 0;
};
WriteFault write_fault;
int close_fault_errno = 0;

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

// A temporary name beside the file: DOS_SAVE_TEMP_PREFIX, this process's
// id, a sequence number and the file's host name.
std::string temp_name_for(const std::string& dir, const std::string& base) {
  // The process id must follow the prefix directly, because remove_stale_temps parses it from
  // there. The sequence number keeps two handles saving the same file from sharing a name.
  std::string name = std::string(DOS_SAVE_TEMP_PREFIX) + std::to_string(::getpid()) + "-" +
                     std::to_string(++temp_sequence) + "-" + base;
  return (dir == "/" ? std::string() : dir) + "/" + name;
}

// Temporary files of this file left by a process that was killed while it
// saved (its id names no living process) are removed.
void remove_stale_temps(const std::string& dir, const std::string& base) {
  const std::string prefix(DOS_SAVE_TEMP_PREFIX);
  const std::string suffix = "-" + base;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  // Names are collected first and removed after the scan, so the directory does not change while
  // readdir walks it.
  std::vector<std::string> stale;
  while (struct dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    // The length test makes sure the prefix and suffix do not overlap and that something stands
    // between them.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Zero and negative ids would make kill address process groups. Our own id is skipped because
    // another handle of this process may still be writing its temporary file.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is gone;
    // a refusal such as EPERM means it is alive, so its file stays.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : stale) ::unlink(((dir == "/" ? std::string() : dir) + "/" + name).c_str());
}

// Flushes the temporary file to the disk, closes it and renames it over
// the file it stands for; on any failure the temporary file goes and the
// old file stays as it was.
uint16_t finish_whole_file(HandleEntry& e) {
  // Starts from the first failed write, if there was one; then the fsync and rename are skipped
  // and the temporary file is removed.
  uint16_t result = e.failure;
  if (result == DOS_OK && close_fault_errno != 0) {
    result = dos_error_from_errno(close_fault_errno, false);
    close_fault_errno = 0;
  }
  // The data must be on the disk before the rename. In the other order a crash could leave the
  // final name on an incomplete file.
  if (result == DOS_OK && ::fsync(e.fd) != 0) result = dos_error_from_errno(errno, false);
  // The close runs even after a failure, so the descriptor is not leaked. EINTR is not counted as
  // an error because the fsync above has already stored the data.
  if (::close(e.fd) != 0 && result == DOS_OK && errno != EINTR) result = dos_error_from_errno(errno, false);
  e.fd = -1;
  // The rename swaps the name in one step, so another program opening the file sees either the old
  // contents or the complete new ones.
  if (result == DOS_OK && ::rename(e.temp_path.c_str(), e.target_path.c_str()) != 0) {
    result = dos_error_from_errno(errno, false);
  }
  if (result != DOS_OK) {
    ::unlink(e.temp_path.c_str());
    return result;
  }
  // The rename itself reaches the disk with the directory.
  int dir_fd = ::open(host_dir_of(e.target_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Syncing the directory does not affect the result: the new file is already in place when it is
  // tried.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return DOS_OK;
}

// Handles still open when the program ends leave no temporary file.
struct PendingTempFiles {
  // This object is declared after handles and so is destroyed before it, while the paths can still
  // be read. A file already closed has an empty temp_path and is not touched. A killed process
  // never gets here; remove_stale_temps clears up after it at a later save.
  ~PendingTempFiles() {
    for (auto& h : handles)
      if (!h.temp_path.empty()) ::unlink(h.temp_path.c_str());
  }
} pending_temp_files;

// An ordinary create writes to a temporary file that dos_close moves into place, so until then the
// old contents remain under the name. New-only creates and targets that are not regular files are
// opened directly.
uint16_t create_file(const char* path, uint8_t attributes, bool must_be_new, uint16_t& handle) {
  note_machine_activity();
  std::string device = dos_device_name(path ? path : "");
  if (!device.empty()) {
    // A device name counts as existing, so a create that demands a new file must fail on it.
    if (must_be_new) return DOS_ERR_FILE_EXISTS;
    return open_device(device, DOS_OPEN_READ_WRITE, handle);
  }
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  if (uint16_t e = drive_gate(r.drive, true)) return e;
  std::string target = r.host_path;
  // Read-only applies to the file once it exists: the descriptor that creates it can still write,
  // even with mode 0444. For an existing file the mode is replaced by its own below.
  mode_t mode = (attributes & DOS_ATTR_READ_ONLY) ? 0444 : 0666;
  bool keep_mode = false, in_place = must_be_new;
  if (r.exists) {
    if (must_be_new) return DOS_ERR_FILE_EXISTS;
    struct stat st;
    if (::stat(r.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
    // The write bits are tested here because a rename asks for permission on the directory, not on
    // the file, and would replace a read-only file without complaint.
    if (S_ISDIR(st.st_mode) || host_read_only(st)) return DOS_ERR_ACCESS_DENIED;
    // A fifo or a host device is written as it is: nothing is replaced.
    in_place = !S_ISREG(st.st_mode);
    // A link is followed: the file it names is the one replaced.
    if (char* real = ::realpath(r.host_path.c_str(), nullptr)) {
      // If realpath fails, target keeps the path as it was resolved.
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
  // Set at creation, so that even a file closed without a single write gets the DOS clock's time.
  e.written = true;
  // With O_EXCL a file that appeared after the r.exists test makes the create fail instead of
  // being opened.
  if (in_place) {
    // Nothing is replaced: a new file's name exists from the create on, as
    // DOS has it.
    e.fd = ::open(r.host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (must_be_new ? O_EXCL : O_TRUNC), mode);
    if (e.fd < 0) return dos_error_from_errno(errno, false);
    return allocate(std::move(e), handle);
  }
  const std::string dir = host_dir_of(target), base = host_base_of(target);
  // Must come before this save's own temporary file is made, though the process id check would
  // spare that one as well.
  remove_stale_temps(dir, base);
  e.temp_path = temp_name_for(dir, base);
  e.target_path = target;
  // O_EXCL refuses a temporary name already in use, so the bytes never land in someone else's
  // file.
  e.fd = ::open(e.temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (e.fd < 0) return dos_error_from_errno(errno, false);
  // The umask trims the mode given to open: 0666 under umask 022 becomes 0644. The old file's
  // exact bits have to be set again on the descriptor.
  if (keep_mode) ::fchmod(e.fd, mode);
  return allocate(std::move(e), handle);
}

// ---------------------------------------------------------------- searches

struct FoundEntry {
  std::string dos_name;
  uint8_t attributes = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
};
// The directory is listed once, when the search starts. Files a program creates, renames or
// deletes during its loop therefore do not shift the index kept in the DTA.
struct Snapshot {
  std::vector<FoundEntry> entries;
};
std::map<uint32_t, Snapshot> snapshots;
// Ids start at 1 and skip 0, so a DTA filled with zeros does not lead to a snapshot.
uint32_t next_snapshot_id = 1;
// A program may drop a search without reading it to the end, and nothing tells us so. The limit
// keeps such snapshots from piling up.
constexpr std::size_t MAX_SNAPSHOTS = 32;

// These fields lie in the first 21 bytes of the DTA, which DOS keeps for its own search state. The
// last one ends at byte 19, and the results that programs read come after the area.
constexpr std::size_t DTA_STATE_DRIVE = 0;
constexpr std::size_t DTA_STATE_PATTERN = 1;   // 11 bytes, FCB form
constexpr std::size_t DTA_STATE_ATTRIBUTES = 12;
constexpr std::size_t DTA_STATE_INDEX = 13;    // word: the next entry to look at
constexpr std::size_t DTA_STATE_SNAPSHOT = 15; // dword

// A name in the 11-character FCB form: name padded to 8, extension to 3,
// '*' filled out with '?'.
std::array<char, 11> fcb_form(const std::string& name) {
  std::array<char, 11> out;
  out.fill(' ');
  // Without this case the split at the first dot would leave both parts empty and the two names
  // could not be told apart.
  if (name == "." || name == "..") {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = '.';
    return out;
  }
  std::size_t dot = name.find('.');
  std::string stem = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto fill = [&](const std::string& part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      char c = part[i];
      if (c == '*') {
        for (std::size_t j = i; j < width; ++j) out[start + j] = '?';
        return;
      }
      // Only the letters a to z are raised, whatever the locale; other bytes pass unchanged.
      out[start + i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
  };
  fill(stem, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool fcb_match(const std::array<char, 11>& pattern, const std::array<char, 11>& name) {
  for (int i = 0; i < 11; ++i) {
    // A question mark also matches the padding, which is why "*.*" finds names without an
    // extension and "A?" finds "A".
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool attributes_match(uint8_t entry, uint8_t search) {
  // Asking for the volume label alone finds nothing here, because found_from_stat never sets that
  // attribute.
  if (search == DOS_ATTR_VOLUME) return (entry & DOS_ATTR_VOLUME) != 0;
  if (entry & DOS_ATTR_VOLUME) return false;
  uint8_t special = entry & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY);
  // Hidden, system and directory entries appear only when the search asks for them: a hidden entry
  // (0x02) against a search for directories (0x10) leaves 0x02 and is skipped. Read-only and
  // archive bits play no part.
  return (special & ~search) == 0;
}

FoundEntry found_from_stat(const std::string& dos_name, const struct stat& st, bool hidden) {
  FoundEntry f;
  f.dos_name = dos_name;
  if (S_ISDIR(st.st_mode)) {
    f.attributes = DOS_ATTR_DIRECTORY;
  } else {
    f.attributes = DOS_ATTR_ARCHIVE;
    // The size field has 32 bits, so larger files show 0xFFFFFFFF instead of a size that has
    // wrapped round.
    f.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  if (host_read_only(st)) f.attributes |= DOS_ATTR_READ_ONLY;
  if (hidden) f.attributes |= DOS_ATTR_HIDDEN;
  dos_stamp(st.st_mtime, f.time, f.date);
  return f;
}


// Looks for the next match from the index kept in the DTA.
uint16_t search_on(uint8_t* dta) {
  // The id comes from the DTA, so several searches can be under way at once, each in its own DTA.
  uint32_t id = read_le32(dta + DTA_STATE_SNAPSHOT);
  auto it = snapshots.find(id);
  // The snapshot was dropped as too old, or the search has already reached its end.
  if (it == snapshots.end()) return DOS_ERR_NO_MORE_FILES;
  std::array<char, 11> pattern;
  std::memcpy(pattern.data(), dta + DTA_STATE_PATTERN, 11);
  uint8_t search = dta[DTA_STATE_ATTRIBUTES];
  const auto& entries = it->second.entries;
  for (std::size_t i = read_le16(dta + DTA_STATE_INDEX); i < entries.size(); ++i) {
    const FoundEntry& f = entries[i];
    if (!attributes_match(f.attributes, search) || !fcb_match(pattern, fcb_form(f.dos_name))) continue;
    // The index moves past the match before returning, so the next call starts at the following
    // entry.
    write_le16(dta + DTA_STATE_INDEX, static_cast<uint16_t>(i + 1));
    dta[DTA_ATTRIBUTE] = f.attributes;
    write_le16(dta + DTA_TIME, f.time);
    write_le16(dta + DTA_DATE, f.date);
    write_le32(dta + DTA_SIZE, f.size);
    // Thirteen bytes hold eight, a dot, three and the terminator. At most twelve are copied, so a
    // zero always ends the name.
    std::memset(dta + DTA_NAME, 0, 13);
    std::memcpy(dta + DTA_NAME, f.dos_name.data(), std::min<std::size_t>(f.dos_name.size(), 12));
    return DOS_OK;
  }
  write_le16(dta + DTA_STATE_INDEX, static_cast<uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
  // An exhausted search frees its snapshot at once; further calls fail the lookup above and give
  // the same answer.
  snapshots.erase(it);
  return DOS_ERR_NO_MORE_FILES;
}

// ---------------------------------------------------------------- streams

std::set<DosFile*> open_streams;
// Holds the latest failure of the stream calls. Success does not clear it, so it means something
// only after a call has reported an error.
uint16_t last_stream_error = 0;

}  // namespace

// At most one of the two buffers holds bytes: raw_get flushes out before it fills in, and raw_put
// gives back the read-ahead before it adds to out. The position sums in dos_fseek and dos_ftell
// count on this.
struct DosFile {
  uint16_t handle = 0;
  bool text = true;
  bool readable = false, writable = false, append = false;
  bool eof = false, error = false;
  std::vector<uint8_t> in;   // bytes read ahead from the handle
  // The next byte to hand out. Stepping it back by one un-reads the byte raw_get has just
  // returned.
  std::size_t in_pos = 0;
  std::vector<uint8_t> out;  // bytes waiting to be written (translated)
};

// ================================================================ handles

uint16_t dos_create(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, false, handle);
}

uint16_t dos_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
  return create_file(path, attributes, true, handle);
}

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
    // The stamp is set while the descriptor is open and, for a whole-file save, before the rename,
    // which carries the time along. A time set by the program itself is kept.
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
      // Only here does a program learn whether its save reached the disk. The handle is freed
      // either way, so a failed close cannot be repeated.
      uint16_t result = finish_whole_file(*e);
      *e = HandleEntry{};
      return result;
    }
    ::close(e->fd);
  }
  *e = HandleEntry{};
  return DOS_OK;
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

// The host write, with the fault a test injected: it writes up to the
// armed byte of the file, then fails as the host would.
ssize_t host_write(int fd, const uint8_t* data, std::size_t count) {
  if (write_fault.armed) {
    // A pipe or similar has no position, so lseek gives -1 and the write goes through untouched.
    off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here >= 0 && static_cast<uint64_t>(here) + count > write_fault.at) {
      // With the fault at byte 100, the position at 90 and 20 bytes to write, room is 10. Ten
      // bytes go out, and the caller's next call finds no room and fails.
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
  // The root is never hidden, even when the host directory behind the drive has a name that starts
  // with a dot.
  attributes = found_from_stat(r.last_name, st, !r.is_root && host_name_hidden(r.host_path)).attributes;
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

// ================================================================ searches

uint16_t dos_find_first(const char* pattern, uint16_t attributes) {
  note_machine_activity();
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  if (!dta || !pattern) return DOS_ERR_INVALID_FUNCTION;
  std::string p = pattern;
  std::string prefix;  // "X:" when given
  if (p.size() >= 2 && p[1] == ':') {
    prefix = p.substr(0, 2);
    p = p.substr(2);
  }
  // Both slashes separate directories, and the last part is the pattern: "C:\DATA\*.TXT" is split
  // into "C:", "\DATA\" and "*.TXT".
  std::size_t slash = p.find_last_of("\\/");
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // Without a directory the search runs in the current one; "X:" becomes "X:." so that the drive's
  // own current directory is used.
  DosResolvedPath r = dos_resolve_path((prefix + (dir.empty() ? std::string(".") : dir)).c_str());
  if (r.error == DOS_ERR_INVALID_DRIVE) return DOS_ERR_PATH_NOT_FOUND;
  if (r.error) return r.error;
  if (!r.exists) return DOS_ERR_PATH_NOT_FOUND;
  struct stat dir_st;
  if (::stat(r.host_path.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) return DOS_ERR_PATH_NOT_FOUND;
  if (uint16_t e = drive_gate(r.drive, false)) return e;
  if (name.empty()) return DOS_ERR_NO_MORE_FILES;

  Snapshot snap;
  if (!r.is_root) {
    // Subdirectories hold "." and ".." as DOS shows them.
    snap.entries.push_back(found_from_stat(".", dir_st, false));
    struct stat parent_st;
    std::string parent = r.host_parent;
    // When the parent cannot be read, ".." shows the directory's own time and attributes instead
    // of being left out.
    if (::stat(parent.c_str(), &parent_st) != 0) parent_st = dir_st;
    snap.entries.push_back(found_from_stat("..", parent_st, false));
  }
  for (const DosDirEntry& e : dos_list_host_directory(r.host_path)) {
    struct stat st;
    std::string host = r.host_path == "/" ? "/" + e.host_name : r.host_path + "/" + e.host_name;
    if (::stat(host.c_str(), &st) != 0) continue;  // a dangling link
    // Fifos, sockets and host devices are not shown, since DOS has no directory entry for them.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    snap.entries.push_back(found_from_stat(e.dos_name, st, e.host_name[0] == '.'));
  }
  uint32_t id = next_snapshot_id++;
  if (next_snapshot_id == 0) next_snapshot_id = 1;
  // The lowest id is normally the oldest search, so that one is dropped when more than
  // MAX_SNAPSHOTS are held; its next call then reports no more files.
  snapshots[id] = std::move(snap);
  while (snapshots.size() > MAX_SNAPSHOTS) snapshots.erase(snapshots.begin());

  // Nothing is written to the DTA before this point, so a search that fails on its path leaves the
  // previous state intact.
  std::memset(dta, 0, 21);
  dta[DTA_STATE_DRIVE] = static_cast<uint8_t>('A' + r.drive);
  std::array<char, 11> fcb = fcb_form(name);
  std::memcpy(dta + DTA_STATE_PATTERN, fcb.data(), 11);
  dta[DTA_STATE_ATTRIBUTES] = static_cast<uint8_t>(attributes);
  write_le16(dta + DTA_STATE_INDEX, 0);
  write_le32(dta + DTA_STATE_SNAPSHOT, id);
  uint16_t result = search_on(dta);
  // A first search without a match reports that the file was not found; search_on has already
  // freed its snapshot.
  return result == DOS_ERR_NO_MORE_FILES ? DOS_ERR_FILE_NOT_FOUND : result;
}

uint16_t dos_find_next() {
  note_machine_activity();
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  if (!dta) return DOS_ERR_NO_MORE_FILES;
  return search_on(dta);
}

// ================================================================ devices

std::string dos_device_destination(const std::string& device) {
  std::string env_name = "PVX_" + device;
  // An environment setting such as PVX_LPT1 comes first and works for any device name. Without
  // one, only ports get a file, for example LPT1.OUT in the kernel directory.
  if (const char* dest = std::getenv(env_name.c_str()); dest && *dest) return dest;
  if (!is_port(device)) return {};
  std::string dir = kernel_directory();
  // An empty destination makes port_fd return -1, which device_write reports as a device that is
  // not ready.
  if (dir.empty()) return {};
  return dir + "/" + device + ".OUT";
}

void dos_inject_drive_error(uint8_t drive, uint8_t error_code, int count) {
  // Replaces whatever was set for this drive before; a count of 0 switches it off.
  drive_injections[drive] = Injection{error_code, count};
}

// ================================================================ set aside, holds

uint16_t dos_set_aside(const char* path, char* out, std::size_t out_size) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (!r.exists || r.is_root) return DOS_ERR_FILE_NOT_FOUND;
  const std::string& dos_path = r.dos_path;
  const std::size_t slash = dos_path.rfind('\\');
  const std::string folder = dos_path.substr(0, slash + 1);
  const std::string name = dos_path.substr(slash + 1);
  // The old extension is given up for the new one: REPORT.DOC is set aside as REPORT.~00, or as
  // REPORT.~01 if that name is taken.
  const std::string stem = name.substr(0, name.find('.'));
  for (int n = 0; n < 100; ++n) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".~%02d", n);
    const std::string candidate = folder + stem + extension;
    uint8_t attributes = 0;
    // Success means the name is in use. Should the lookup fail for another reason, the rename is
    // tried and its error is returned; dos_rename does not replace an existing file either way.
    if (dos_get_attributes(candidate.c_str(), attributes) == DOS_OK) continue;
    const uint16_t e = dos_rename(path, candidate.c_str());
    // The new name is written only on success, and is cut to out_size with its terminator.
    if (e == DOS_OK && out != nullptr && out_size > 0) std::snprintf(out, out_size, "%s", candidate.c_str());
    return e;
  }
  return DOS_ERR_ACCESS_DENIED;
}

namespace {
// The flock lasts as long as fd stays open, so the host frees the lock even if the process is
// killed; only the empty lock file remains.
struct Hold {
  int fd = -1;
  std::string lock_path;
};
std::map<int, Hold> holds;
int next_hold = 1;
}  // namespace

// The lock is on a separate file beside the named one, which need not exist. It is advisory: it
// stops others who ask for the same hold, not ordinary opens and writes.
uint16_t dos_hold_file(const char* path, int& hold) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  const std::string lock_path = r.host_parent + (r.host_parent == "/" ? "" : "/") + std::string(DOS_HOLD_PREFIX) +
                                host_base_of(r.host_path);
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return dos_error_from_errno(errno, false);
    // LOCK_NB returns at once, so a file held by another is reported as access denied instead of
    // stalling the program.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first because the close below may change errno.
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? DOS_ERR_ACCESS_DENIED : dos_error_from_errno(error, false);
    }
    // The holder before may have removed the file between the open and the
    // lock: the hold counts only on the file the name still gives.
    struct stat held, named;
    // Device and inode together identify a file. If they differ, the lock sits on a file that has
    // already been removed, and the next attempt opens the current one.
    if (::fstat(fd, &held) == 0 && ::stat(lock_path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      hold = next_hold++;
      holds[hold] = Hold{fd, lock_path};
      return DOS_OK;
    }
    ::close(fd);
  }
  return DOS_ERR_ACCESS_DENIED;
}

// The name is removed while the lock is still held. After closing first, another process could
// take the lock and then lose its file's name to this unlink. An unknown number is ignored.
void dos_release_hold(int hold) {
  auto it = holds.find(hold);
  if (it == holds.end()) return;
  ::unlink(it->second.lock_path.c_str());
  ::close(it->second.fd);
  holds.erase(it);
}

// The offset counts within the file, so the bytes before at_byte still arrive. The fault waits for
// the next file write that would pass that point, on whichever handle it comes.
void dos_inject_write_failure(uint32_t at_byte, int host_errno) {
  write_fault = WriteFault{true, at_byte, host_errno};
}

// Takes effect at the next close of a whole-file save that has no failure of its own, and is then
// used up.
void dos_inject_close_failure(int host_errno) { close_fault_errno = host_errno; }

void dos_inject_device_error(const std::string& device, uint8_t error_code, int count) {
  std::string name = dos_device_name(device);
  // Stored under the canonical name, because device_gate looks it up by the name kept in the
  // handle.
  device_injections[name.empty() ? device : name] = Injection{error_code, count};
}

// ================================================================ streams

namespace {

bool flush_out(DosFile* f) {
  if (f->out.empty()) return true;
  // Append streams go to the end before each flush, so a seek or a read in between does not change
  // where the bytes land.
  if (f->append) {
    uint32_t pos;
    dos_seek(f->handle, 0, DOS_SEEK_END, pos);
  }
  std::size_t sent = 0;
  while (sent < f->out.size()) {
    // A DOS write takes a 16-bit count, so longer output goes out in pieces of at most 0xFFF0
    // bytes.
    uint16_t chunk = static_cast<uint16_t>(std::min<std::size_t>(f->out.size() - sent, 0xFFF0));
    uint16_t done = 0;
    uint16_t err = dos_write(f->handle, f->out.data() + sent, chunk, done);
    sent += done;
    if (err || done < chunk) {
      last_stream_error = err ? err : DOS_ERR_DISK_FULL;
      f->error = true;
      // The unsent bytes are dropped, so a later flush or close does not write them after a gap.
      f->out.clear();
      return false;
    }
  }
  f->out.clear();
  return true;
}

// Before writing after reading: give the bytes read ahead back to the file.
void drop_read_ahead(DosFile* f) {
  // The handle stands behind everything read. After 512 bytes read and 10 used, it goes back 502,
  // so the write lands where the program believes it is.
  std::size_t ahead = f->in.size() - f->in_pos;
  if (ahead > 0) {
    uint32_t pos;
    dos_seek(f->handle, -static_cast<int32_t>(ahead), DOS_SEEK_CUR, pos);
  }
  f->in.clear();
  f->in_pos = 0;
}

int raw_get(DosFile* f) {
  if (f->in_pos < f->in.size()) return f->in[f->in_pos++];
  // Pending output must reach the file first, so that the read starts behind it.
  if (!flush_out(f)) return -1;
  f->in.resize(512);
  f->in_pos = 0;
  uint16_t done = 0;
  uint16_t err = dos_read(f->handle, f->in.data(), 512, done);
  f->in.resize(done);
  if (err) {
    last_stream_error = err;
    f->error = true;
    return -1;
  }
  if (done == 0) {
    // The end of the file is noted only when a read brings nothing; a short last block is handed
    // out first.
    f->eof = true;
    return -1;
  }
  return f->in[f->in_pos++];
}

int raw_put(DosFile* f, uint8_t c) {
  if (!f->in.empty()) drop_read_ahead(f);
  f->out.push_back(c);
  // Output is held back until 512 bytes have gathered, so a write error may show up only at a
  // later put, a flush or the close.
  if (f->out.size() >= 512 && !flush_out(f)) return -1;
  return c;
}

}  // namespace

DosFile* dos_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    last_stream_error = DOS_ERR_INVALID_ACCESS;
    return nullptr;
  }
  char kind = mode[0];
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  if (kind != 'r' && kind != 'w' && kind != 'a') {
    last_stream_error = DOS_ERR_INVALID_ACCESS;
    return nullptr;
  }
  uint16_t handle = 0;
  uint16_t err = 0;
  if (kind == 'r') {
    err = dos_open(path, plus ? DOS_OPEN_READ_WRITE : DOS_OPEN_READ, handle);
  } else if (kind == 'w') {
    // The handle itself can both read and write; for plain "w" it is the stream's readable flag
    // that refuses reading.
    err = dos_create(path, 0, handle);
  } else {
    err = dos_open(path, plus ? DOS_OPEN_READ_WRITE : DOS_OPEN_WRITE, handle);
    // Only a missing file is created. Other errors, such as a read-only file, are returned as they
    // are.
    if (err == DOS_ERR_FILE_NOT_FOUND) err = dos_create(path, 0, handle);
  }
  if (err) {
    last_stream_error = err;
    return nullptr;
  }
  auto* f = new DosFile;
  f->handle = handle;
  f->text = !binary;
  f->readable = kind == 'r' || plus;
  f->writable = kind != 'r' || plus;
  f->append = kind == 'a';
  // Limited to modes with a plus, because the last byte has to be read and a handle opened for
  // writing only would refuse that.
  if (f->append && plus && f->text) {
    // A Ctrl-Z that ends the file would hide whatever is appended.
    uint32_t size = 0;
    dos_seek(handle, 0, DOS_SEEK_END, size);
    if (size > 0) {
      uint32_t pos;
      uint8_t last = 0;
      uint16_t done = 0;
      dos_seek(handle, -1, DOS_SEEK_END, pos);
      if (dos_read(handle, &last, 1, done) == DOS_OK && done == 1 && last == 0x1A) {
        // Reading moved the handle past the last byte, so it steps back before the zero-byte
        // write, which cuts the file at the current position: 100 bytes ending in Ctrl-Z become
        // 99.
        dos_seek(handle, -1, DOS_SEEK_END, pos);
        dos_write(handle, &last, 0, done);
      }
    }
    uint32_t pos;
    dos_seek(handle, 0, DOS_SEEK_SET, pos);
  }
  open_streams.insert(f);
  return f;
}

int dos_fclose(DosFile* f) {
  // The pointer is looked up in the set before it is used, so a second close of the same stream
  // returns -1 without touching freed memory.
  if (!f || !open_streams.count(f)) return -1;
  bool ok = flush_out(f);
  // The handle is closed even when the flush failed. For a whole-file save dos_write has then
  // noted the failure, so the old file stays in place.
  uint16_t err = dos_close(f->handle);
  if (err) last_stream_error = err;
  open_streams.erase(f);
  delete f;
  return ok && !err ? 0 : -1;
}

int dos_fgetc(DosFile* f) {
  if (!f || !f->readable) {
    if (f) f->error = true;
    last_stream_error = DOS_ERR_ACCESS_DENIED;
    return -1;
  }
  // The end of file is remembered, and further reads return -1 until dos_fseek clears it.
  if (f->eof) return -1;
  int c = raw_get(f);
  if (c < 0 || !f->text) return c;
  if (c == 0x1A) {
    // Ctrl-Z ends a text file; it stays unread.
    f->in_pos--;
    f->eof = true;
    return -1;
  }
  if (c == '\r') {
    // A CR and LF pair becomes one newline, even when the LF has to come from a fresh block.
    int next = raw_get(f);
    if (next == '\n') return '\n';
    // Puts back the byte after a lone CR; it was just taken from the current buffer, so the index
    // cannot fall below zero.
    if (next >= 0) f->in_pos--;
    f->eof = false;  // the CR itself is still a character
    if (next < 0 && f->error) return -1;
    return '\r';
  }
  return c;
}

int dos_fputc(int c, DosFile* f) {
  if (!f || !f->writable) {
    if (f) f->error = true;
    last_stream_error = DOS_ERR_ACCESS_DENIED;
    return -1;
  }
  uint8_t byte = static_cast<uint8_t>(c);
  // In text mode a newline is stored as CR and LF, so one character written adds two bytes to the
  // file.
  if (f->text && byte == '\n' && raw_put(f, '\r') < 0) return -1;
  if (raw_put(f, byte) < 0) return -1;
  return byte;
}

char* dos_fgets(char* buffer, int size, DosFile* f) {
  if (!buffer || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = dos_fgetc(f);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  // Nothing read means the end or an error, but a size of 1 has room only for the terminator and
  // returns an empty string.
  if (n == 0 && size > 1) return nullptr;
  if (f && f->error) return nullptr;
  return buffer;
}

int dos_fputs(const char* text, DosFile* f) {
  if (!text) return -1;
  for (const char* p = text; *p; ++p) {
    if (dos_fputc(static_cast<unsigned char>(*p), f) < 0) return -1;
  }
  return 0;
}

int dos_vfprintf(DosFile* f, const char* format, va_list args) {
  // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
  // leaves args for the real formatting.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return -1;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  for (int i = 0; i < length; ++i) {
    if (dos_fputc(static_cast<unsigned char>(text[i]), f) < 0) return -1;
  }
  // Counts the characters formatted, not the CRs that text mode adds on the way to the file.
  return length;
}

int dos_fprintf(DosFile* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = dos_vfprintf(f, format, args);
  va_end(args);
  return n;
}

std::size_t dos_fread(void* buffer, std::size_t size, std::size_t count, DosFile* f) {
  if (size == 0 || count == 0) return 0;
  auto* p = static_cast<uint8_t*>(buffer);
  std::size_t total = size * count, got = 0;
  while (got < total) {
    // Reading by character applies the text rules here too: CR LF shrinks to one byte, and Ctrl-Z
    // ends the read early.
    int c = dos_fgetc(f);
    if (c < 0) break;
    p[got++] = static_cast<uint8_t>(c);
  }
  // Counts whole items only: 10 bytes with a size of 4 give 2, though all ten have been taken from
  // the stream.
  return got / size;
}

std::size_t dos_fwrite(const void* buffer, std::size_t size, std::size_t count, DosFile* f) {
  if (size == 0 || count == 0) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  std::size_t total = size * count, put = 0;
  while (put < total) {
    if (dos_fputc(p[put], f) < 0) break;
    ++put;
  }
  // Flushing at the end of each call makes a full disk show up here and not at some later write.
  if (f && !f->error && !flush_out(f)) return 0;
  return put / size;
}

int dos_fflush(DosFile* f) {
  if (!f) return -1;
  return flush_out(f) ? 0 : -1;
}

int dos_fseek(DosFile* f, int32_t offset, int origin) {
  if (!f || !flush_out(f)) return -1;
  // The program's position lies behind the handle's by the unread bytes. With 512 read and 100
  // used, a move of 10 becomes 10 - 412 = -402, which leads to byte 110.
  if (origin == DOS_SEEK_CUR) offset -= static_cast<int32_t>(f->in.size() - f->in_pos);
  f->in.clear();
  f->in_pos = 0;
  uint32_t pos;
  uint16_t err = dos_seek(f->handle, offset, static_cast<uint8_t>(origin), pos);
  if (err) {
    last_stream_error = err;
    return -1;
  }
  f->eof = false;
  return 0;
}

int32_t dos_ftell(DosFile* f) {
  if (!f) return -1;
  uint32_t pos = 0;
  if (dos_seek(f->handle, 0, DOS_SEEK_CUR, pos)) return -1;
  // Unread bytes are taken off and unwritten ones added, so the result is the position the program
  // sees. In text mode it counts the file's bytes, CRs included.
  return static_cast<int32_t>(pos - (f->in.size() - f->in_pos) + f->out.size());
}

int dos_feof(DosFile* f) { return f && f->eof ? 1 : 0; }
int dos_ferror(DosFile* f) { return f && f->error ? 1 : 0; }
uint16_t dos_fileno(DosFile* f) { return f ? f->handle : 0xFFFF; }
uint16_t dos_stream_error() { return last_stream_error; }

// ================================================================ reset

void dos_reset_files() {
  // Streams are deleted without a flush, so output still in their buffers is lost.
  for (DosFile* f : open_streams) delete f;
  open_streams.clear();
  for (auto& h : handles) {
    // Closed directly and not through dos_close, so an unfinished save is thrown away and the file
    // it was to replace stays as it was.
    if (h.kind == HandleEntry::Kind::File && h.fd >= 0) ::close(h.fd);
    if (!h.temp_path.empty()) ::unlink(h.temp_path.c_str());
    h = HandleEntry{};
  }
  // Set here so that the next ensure_handles does not write the predefined devices over handles
  // opened since.
  handles_ready = true;
  open_predefined();
  for (auto& [name, fd] : device_fds) ::close(fd);
  device_fds.clear();
  snapshots.clear();
  next_snapshot_id = 1;
  drive_injections.clear();
  device_injections.clear();
  write_fault = WriteFault{};
  close_fault_errno = 0;
  while (!holds.empty()) dos_release_hold(holds.begin()->first);
  last_stream_error = 0;
  dos_reset_drives();
}
