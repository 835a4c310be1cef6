// The pieces of the whole-file save on host files (see host_save.h), the
// host-path form built of them, and the set-aside of damaged host files.
#include "platform/host_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"

namespace {

void (*save_watch)(SaveStep, const std::string&) = nullptr;
int flush_fault_errno = 0;

void note(SaveStep step, const std::string& path) {
  if (save_watch != nullptr) save_watch(step, path);
}

using dos_detail::host_base_of;
using dos_detail::host_dir_of;

std::string join(const std::string& folder, const std::string& name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// What follows the process id in a temporary name: random digits, then the
// file's name (cut so that the whole name stays within the host's limit).
constexpr std::size_t TEMP_NAME_ROOM = 200;
std::string temp_suffix(const std::string& base) { return "-" + base.substr(0, TEMP_NAME_ROOM); }

// 16 hexadecimal digits from the host's random source, or, should it
// fail, from the clock.
std::string random_digits() {
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Temporary files of this file left by a process that was killed while it
// saved (its id names no living process) are removed; a link found there
// is removed as a link, never followed.
void remove_stale_temps(const std::string& dir, const std::string& base) {
  const std::string prefix(DOS_SAVE_TEMP_PREFIX);
  const std::string suffix = temp_suffix(base);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (struct dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : stale) ::unlink(join(dir, name).c_str());
}

// A temporary name for target, in its folder; nothing has been made there.
std::string temporary_name_for(const std::string& target) {
  return join(host_dir_of(target), std::string(DOS_SAVE_TEMP_PREFIX) + std::to_string(::getpid()) + "-" +
                                       random_digits() + temp_suffix(host_base_of(target)));
}

}  // namespace

std::string fresh_save_temporary_name(const std::string& target) {
  remove_stale_temps(host_dir_of(target), host_base_of(target));
  return temporary_name_for(target);
}

int create_save_temporary(const std::string& target, mode_t mode, bool keep_mode, SaveTemporary& out) {
  remove_stale_temps(host_dir_of(target), host_base_of(target));
  // A name that is taken (by chance, or by someone who put a file or a
  // link there) is never opened: another one is drawn.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string path = temporary_name_for(target);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // The umask took bits from the old file's permissions: they are put back.
    if (keep_mode && ::fchmod(fd, mode) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return error;
    }
    out.fd = fd;
    out.path = path;
    return 0;
  }
  return EEXIST;
}

int flush_save_temporary(const SaveTemporary& temporary) {
  int error = 0;
  if (flush_fault_errno != 0) {
    error = flush_fault_errno;
    flush_fault_errno = 0;
  } else if (::fsync(temporary.fd) != 0) {
    error = errno;
  }
  if (error == 0) note(SaveStep::Flushed, temporary.path);
  return error;
}

int rename_save_temporary(const SaveTemporary& temporary, const std::string& target) {
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) return errno;
  note(SaveStep::Renamed, target);
  return 0;
}

void flush_saved_folder(const std::string& target) {
  const int dir_fd = ::open(host_dir_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  if (::fsync(dir_fd) == 0) note(SaveStep::FolderFlushed, target);
  ::close(dir_fd);
}

void discard_save_temporary(SaveTemporary& temporary) {
  if (temporary.fd >= 0) ::close(temporary.fd);
  temporary.fd = -1;
  if (!temporary.path.empty()) ::unlink(temporary.path.c_str());
  temporary.path.clear();
}

int save_host_file(const std::string& host_path, std::string_view bytes) {
  std::string target = host_path;
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (char* real = ::realpath(host_path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    mode = st.st_mode & 07777;
    keep_mode = true;
  }
  SaveTemporary temporary;
  if (int error = create_save_temporary(target, mode, keep_mode, temporary)) return error;
  int error = 0;
  for (std::size_t at = 0; at < bytes.size() && error == 0;) {
    const ssize_t n = ::write(temporary.fd, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n == 0) {
      error = ENOSPC;  // nothing more goes onto the disk
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0) error = flush_save_temporary(temporary);
  if (::close(temporary.fd) != 0 && error == 0 && errno != EINTR) error = errno;
  temporary.fd = -1;
  if (error == 0) error = rename_save_temporary(temporary, target);
  if (error != 0) {
    discard_save_temporary(temporary);
    return error;
  }
  flush_saved_folder(target);
  return 0;
}

std::string set_aside_name(const std::string& name, int number) {
  char extension[8];
  std::snprintf(extension, sizeof extension, ".~%02d", number % 100);
  return name.substr(0, name.find('.')) + extension;
}

int set_host_file_aside(const std::string& host_path, std::string* kept_as) {
  const std::string dir = host_dir_of(host_path), name = host_base_of(host_path);
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = join(dir, set_aside_name(name, n));
    // Never over a file that is there, even one that comes meanwhile.
    if (::renameat2(AT_FDCWD, host_path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      if (kept_as != nullptr) *kept_as = candidate;
      return 0;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a link, then the old
    // name goes.
    if (::link(host_path.c_str(), candidate.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    ::unlink(host_path.c_str());
    if (kept_as != nullptr) *kept_as = candidate;
    return 0;
  }
  return EEXIST;
}

void watch_save_steps(void (*watch)(SaveStep step, const std::string& path)) { save_watch = watch; }

void inject_save_flush_failure(int host_errno) { flush_fault_errno = host_errno; }
