// An LD_PRELOAD shim for the end-to-end tests: it holds the program still
// just before the Nth host call that changes a file in a given folder, so
// that a test can look at the folder at that moment and then kill the
// program there. (A SIGSTOP would not do: tmux continues a pane's program
// that stops.)
//
//   PVX_STOP_DIR=/some/folder   the folder watched (the calls on its files)
//   PVX_STOP_AT=N               the Nth such call holds still (1 = the first)
//   PVX_STOP_MARK=/a/file       made (with the call's number) once it does
//
// The calls counted: open and openat that create or write, write, fsync and
// fdatasync of a file there, link, linkat, rename, renameat, renameat2,
// unlink and unlinkat. A process without PVX_STOP_AT is not touched.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<long> calls{0};

const char* watched_dir() {
  const char* dir = getenv("PVX_STOP_DIR");
  return dir != nullptr && dir[0] != 0 ? dir : nullptr;
}

long stop_at() {
  const char* at = getenv("PVX_STOP_AT");
  return at != nullptr ? strtol(at, nullptr, 10) : 0;
}

bool inside(const char* path) {
  const char* dir = watched_dir();
  if (dir == nullptr || path == nullptr) return false;
  char real[4096];
  const char* full = path;
  if (path[0] != '/') {
    if (getcwd(real, sizeof real) == nullptr) return false;
    strncat(real, "/", sizeof real - strlen(real) - 1);
    strncat(real, path, sizeof real - strlen(real) - 1);
    full = real;
  }
  const size_t n = strlen(dir);
  return strncmp(full, dir, n) == 0 && (full[n] == 0 || full[n] == '/');
}

bool fd_inside(int fd) {
  if (watched_dir() == nullptr) return false;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = 0;
  return inside(path);
}

// One counted call: at the Nth the process waits, before the call is
// made, for the signal that ends it.
void count(bool counted) {
  if (!counted) return;
  const long at = stop_at();
  if (at <= 0 || ++calls != at) return;
  if (const char* mark = getenv("PVX_STOP_MARK")) {
    if (FILE* f = fopen(mark, "w")) {
      fprintf(f, "%ld\n", at);
      fclose(f);
    }
  }
  for (;;) pause();
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool writes(int flags) { return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0; }

}  // namespace

// The mode argument an open that creates a file has, into mode.
#define TAKE_MODE(flags, mode)                      \
  mode_t mode = 0;                                  \
  if ((flags) & (O_CREAT | O_TMPFILE)) {            \
    va_list args;                                   \
    va_start(args, flags);                          \
    mode = static_cast<mode_t>(va_arg(args, int));  \
    va_end(args);                                   \
  }

extern "C" {

int open(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  count(stop_at() > 0 && writes(flags) && inside(path));
  return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  count(stop_at() > 0 && writes(flags) && inside(path));
  return real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dir_fd, const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  count(stop_at() > 0 && writes(flags) && (dir_fd == AT_FDCWD || path[0] == '/') && inside(path));
  return real<int (*)(int, const char*, int, ...)>("openat")(dir_fd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  count(stop_at() > 0 && fd_inside(fd));
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

int fsync(int fd) {
  count(stop_at() > 0 && fd_inside(fd));
  return real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  count(stop_at() > 0 && fd_inside(fd));
  return real<int (*)(int)>("fdatasync")(fd);
}

int link(const char* from, const char* to) {
  count(stop_at() > 0 && (inside(from) || inside(to)));
  return real<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  count(stop_at() > 0 && (inside(from) || inside(to)));
  return real<int (*)(int, const char*, int, const char*, int)>("linkat")(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
  count(stop_at() > 0 && (inside(from) || inside(to)));
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  count(stop_at() > 0 && (inside(from) || inside(to)));
  return real<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  count(stop_at() > 0 && (inside(from) || inside(to)));
  return real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(from_dir, from, to_dir, to,
                                                                                     flags);
}

int unlink(const char* path) {
  count(stop_at() > 0 && inside(path));
  return real<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir_fd, const char* path, int flags) {
  count(stop_at() > 0 && inside(path));
  return real<int (*)(int, const char*, int)>("unlinkat")(dir_fd, path, flags);
}

}  // extern "C"
