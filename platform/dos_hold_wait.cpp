/*
 * Repeats dos_hold_file while it reports a sharing violation, sleeping between tries, until the
 * deadline passes.
 */
#include "platform/dos_hold_wait.h"

#include <ctime>

#include "platform/dos_files.h"

namespace {

constexpr long RETRY_MS = 10;

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

uint16_t dos_hold_file_waiting(const char* path, int& hold, int timeout_ms) {
  const int64_t deadline = monotonic_ms() + timeout_ms;
  for (;;) {
    const uint16_t e = dos_hold_file(path, hold);
    // The clock is read after the try, so a timeout_ms of 0 still makes one attempt.
    if (e != DOS_ERR_SHARING_VIOLATION || monotonic_ms() >= deadline) return e;
    timespec pause{0, RETRY_MS * 1000000};
    nanosleep(&pause, nullptr);
  }
}
