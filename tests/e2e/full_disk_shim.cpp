// A disk that fills up, for the end-to-end tests: loaded with LD_PRELOAD
// into a real binary, it lets PVX_TEST_DISK_ROOM bytes in all be written to
// regular files (standard output and error aside); a write past them
// writes what still fits, and the next one fails with ENOSPC, as a full
// disk does.
//
// PVX_TEST_DISK_FULL_WHILE names a file outside the program's reach: while
// it exists the disk has no room at all (every write to a regular file
// fails with ENOSPC); once it is removed, writes go through again. A test
// fills and frees the disk of a running program that way.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

long long room_left() {
  static long long room = [] {
    const char* text = std::getenv("PVX_TEST_DISK_ROOM");
    return text != nullptr ? std::atoll(text) : -1;
  }();
  return room;
}

const char* full_while() {
  static const char* path = [] {
    const char* text = std::getenv("PVX_TEST_DISK_FULL_WHILE");
    return text != nullptr && text[0] != 0 ? text : nullptr;
  }();
  return path;
}

bool disk_filled() {
  struct stat st;
  return full_while() != nullptr && stat(full_while(), &st) == 0;
}

long long written = 0;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
  struct stat st;
  const long long room = room_left();
  if ((room < 0 && full_while() == nullptr) || fd <= 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return real(fd, data, count);
  if (disk_filled()) {
    errno = ENOSPC;
    return -1;
  }
  if (room < 0) return real(fd, data, count);
  if (written >= room) {
    errno = ENOSPC;
    return -1;
  }
  if (static_cast<long long>(count) > room - written) count = static_cast<size_t>(room - written);
  const ssize_t n = real(fd, data, count);
  if (n > 0) written += n;
  return n;
}
