// Headless runs of the grabber under a temporary kernel directory, and a
// plain screen with the kernel linked for tests of single routines.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grabber/grabber_main.h"
#include "grabber/grabber_state.h"
#include "grabber/image_database.h"
#include "platform/dos_files.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"
#include "scheduler/scheduler_test_support.h"
#include "toolkit/form.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// These helpers prepare files straight on the host, run the grabber on them and read the results
// back without going through the program's own file code. SetUp makes the kernel directory and its
// configuration, a test adds a database or pictures, and then either run starts the whole program
// or begin_screen prepares just enough for single routines. Both reset the program's global state
// first, so a test may call them repeatedly while the files carry over. TearDown removes what the
// last call left installed, which is why the screen can still be inspected after run returns.
inline std::vector<uint8_t> read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened also gives an empty vector, so a test that must tell missing from
  // empty has to check for existence itself.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Opening truncates an existing file. A failed write is not reported, so the directory must
  // already exist.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The host's limits for a child process: its address space and the size of
// the files it writes (a disk that fills up at that size), in bytes; 0 for
// none.
struct ChildLimits {
  rlim_t address_space = 0;
  rlim_t file_size = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// Runs body in a forked child under the limits and gives its exit code
// (body's result; 98 when it threw, 128 + the signal that killed it). The
// sanitizer's shadow memory cannot live in a small address space: its
// builds run without that limit.
inline int run_in_child(const ChildLimits& limits, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (limits.file_size != 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      const rlimit size{limits.file_size, limits.file_size};
      setrlimit(RLIMIT_FSIZE, &size);
    }
    if (limits.address_space != 0 && !ADDRESS_SANITIZER) {
      const rlimit space{limits.address_space, limits.address_space};
      setrlimit(RLIMIT_AS, &space);
    }
    int code = 98;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another process holding a file with the platform's hold until it is
// destroyed, as a second program would.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const char* dos_path) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(done[1]);
      int hold = 0;
      const char answer = dos_hold_file(dos_path, hold) == DOS_OK ? 'y' : 'n';
      [[maybe_unused]] auto w = write(ready[1], &answer, 1);
      char c;
      [[maybe_unused]] auto r = read(done[0], &c, 1);  // until the parent closes it
      _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    release_ = done[1];
    char answer = 'n';
    held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~HeldElsewhere() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

inline ImageRecord image_record(const char* application, const char* description, int32_t shot, int16_t number) {
  ImageRecord r{};
  // Text too long for its field is cut and still ends in a zero byte.
  std::snprintf(r.application, sizeof r.application, "%s", application);
  std::snprintf(r.description, sizeof r.description, "%s", description);
  r.shot_time = shot;
  r.image_number = number;
  r.display_type = 7;
  return r;
}

class GrabberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shot times are shown as local time, so a fixed zone keeps the expected dates the same on
    // every host.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_test_kernel_config((std::filesystem::path(dir_.path()) / KERNEL_CONFIG_NAME).string());
  }
  // A script may end with windows still open. They are deleted one by one down to the base window
  // while the headless screen is still installed, and only then is that removed.
  void TearDown() override {
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
    headless::uninstall();
    reset_grabber_state();
    unsetenv("PVX_KERNEL_DIR");
  }
  // This is the host's view of K:\WORK, and export_dir is that of K:\EXPORT.
  std::filesystem::path work(const char* name) const { return std::filesystem::path(dir_.path()) / "WORK" / name; }
  std::filesystem::path export_dir(const char* name) const {
    return std::filesystem::path(dir_.path()) / "EXPORT" / name;
  }

  // The database file as the grabber would write it (user number 1).
  void write_database(const std::vector<ImageRecord>& records) {
    // The table has its full size however few records are given; the unused slots stay zero. The
    // copy is unchecked, so records must not exceed IMAGE_TABLE_SLOTS.
    std::vector<ImageRecord> table(IMAGE_TABLE_SLOTS);
    std::copy(records.begin(), records.end(), table.begin());
    std::vector<uint8_t> image(IMAGE_DATABASE_SIZE);
    build_image_database_image(table.data(), static_cast<int16_t>(records.size()),
                               std::span<uint8_t, IMAGE_DATABASE_SIZE>(image.data(), IMAGE_DATABASE_SIZE));
    write_host_file(work("GRABBER.001"), image);
  }

  // after_install runs on the fresh machine before the program starts (to
  // inject a fault the reset would forget).
  headless::RunResult run(const headless::Script& script, const std::function<void()>& after_install = {}) {
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    headless::install(script);
    if (after_install) after_install();
    reset_toolkit_state();
    reset_form_options();
    reset_grabber_state();
    reset_idle_state();
    reset_kernel_link();
    reset_kernel_config_globals();
    reset_kernel_config_hooks();
    reset_switcher_client();
    return headless::run(&grabber_main);
  }

  // A screen and the kernel link, without the program: for the copy.
  void begin_screen(const headless::Script& script = {}) {
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    headless::install(script);
    reset_toolkit_state();
    reset_idle_state();
    reset_kernel_link();
    reset_kernel_config_globals();
    reset_grabber_state();
    // grabber_main does not run here, so the link, the message table and the screen are set up by
    // hand. This must follow the resets, since reset_kernel_link would undo it.
    kernel_link.block = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
    message_table = &scheduler_message_table;
    init_screen();
    open_line_windows();
  }

  // googletest builds a new fixture object for each test, so the directory is shared by the runs
  // within one test but not between tests.
  TempKernelDir dir_;
};
