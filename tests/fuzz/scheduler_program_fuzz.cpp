// The whole scheduler on a damaged kernel directory: one of its files (the
// kernel's configuration, the appointment file, the settings file, a note)
// is overwritten or cut short where the input says, and the scheduler
// starts on it and goes through its views as a user would.
//
// Input: a selector byte (file in bits 0-1, cut the file at the offset in
// bit 6, make the file's sum right again in bit 7), a 16-bit offset scaled
// to the file's size, then the bytes written there.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "scheduler/appointment_file.h"
#include "scheduler/appointment_records.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_main.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_state.h"
#include "tests/fuzz/kernel_dir_support.h"
#include "tests/support/fresh_program.h"

namespace fs = std::filesystem;

namespace {

using fuzz::Bytes;

// A week of appointments (one with a note), a memo page and two to-dos.
Bytes appointment_file() {
  std::vector<Appointment> appointments(MAX_APPOINTMENTS);
  std::vector<MemoIndexEntry> memos(MAX_MEMOS);
  std::vector<TodoItem> todos(MAX_TODO_ITEMS);
  reset_scheduler_state();
  sched.appointments = appointments.data();
  sched.memo_index = memos.data();
  sched.todo_items = todos.data();
  const uint32_t monday = make_local_seconds(2026, 1, 5, 9, 0, 0);
  for (int i = 0; i < 5; ++i) {
    Appointment& a = appointments[static_cast<std::size_t>(i)];
    a.alarm_type = i % 3;
    std::memcpy(a.weekdays, "NYNYNYN", 7);
    std::snprintf(a.description, sizeof a.description, "Meeting %d", i);
    a.note_number = i == 1 ? 1 : NO_NOTE;
    a.frequency = i % 4;
    a.repeat_until = monday + 86400u * 40;
    a.start = monday + 86400u * static_cast<uint32_t>(i) + 1800u * static_cast<uint32_t>(i);
    a.stop = a.start + 3600;
  }
  sched.appointment_count = 5;
  memos[0] = MemoIndexEntry{make_local_seconds(2026, 1, 5, 0, 0, 0), 2};
  sched.memo_count = 1;
  std::strcpy(todos[0].description, "Call Bob");
  todos[0].due_date = make_local_seconds(2026, 1, 3, 0, 0, 0);
  todos[0].note_number = NO_NOTE;
  std::strcpy(todos[1].description, "Done");
  todos[1].status = 1;
  todos[1].note_number = NO_NOTE;
  sched.todo_count = 2;
  Bytes image(APPOINTMENT_FILE_SIZE);
  build_appointment_file_image(image);
  reset_scheduler_state();
  return image;
}

Bytes settings_file() {
  SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
  std::snprintf(config.last_file, sizeof config.last_file, "%s", "K:\\HOME\\DIARY.A01");
  const auto image = scheduler_config_file_image(config);
  return Bytes(image.begin(), image.end());
}

Bytes text(const char* t) { return Bytes(t, t + std::strlen(t)); }

struct KernelFiles {
  std::string dir;
  std::vector<std::pair<std::string, Bytes>> files;
};

const KernelFiles& kernel_files() {
  static const KernelFiles k = [] {
    KernelFiles made;
    made.dir = fuzz::kernel_directory();
    made.files = {{"PVX.CFG", fuzz::kernel_config_file()},
                  {"HOME/DIARY.A01", appointment_file()},
                  {"HOME/APPOINT.V01", settings_file()},
                  {"HOME/NOTE0001.N01", text("A note on the meeting,\r\nwith two lines.\r\n")}};
    made.files.push_back({"HOME/NOTE0002.N01", text("Memo page of the day.\r\n")});
    return made;
  }();
  return k;
}

void fix_sum(std::size_t which, Bytes& file) {
  if (which == 0 && file.size() >= KERNEL_CONFIG_FILE_SIZE)
    fuzz::put_le32(file.data() + KCH_CHECKSUM,
                   fuzz::sum16(std::span<const uint8_t>(file).subspan(KERNEL_CONFIG_HEADER_SIZE,
                                                                       KERNEL_CONFIG_BODY_SIZE)));
  if (which == 1 && file.size() >= APPOINTMENT_FILE_SIZE)
    fuzz::put_le32(file.data() + AF_HEADER + HDR_CHECKSUM, appointment_file_checksum(file));
  if (which == 2 && file.size() >= SCHEDULER_CONFIG_FILE_SIZE)
    fuzz::put_le32(file.data() + SFH_CHECKSUM,
                   fuzz::sum16(std::span<const uint8_t>(file).subspan(SCHEDULER_HEADER_SIZE, SCHEDULER_CONFIG_SIZE)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const KernelFiles& k = kernel_files();
  std::error_code ec;
  fs::remove_all(fs::path(k.dir) / "HOME", ec);
  fs::create_directories(fs::path(k.dir) / "HOME");

  const std::size_t which = data[0] & 3;
  for (std::size_t i = 0; i < k.files.size(); ++i) {
    Bytes file = k.files[i].second;
    if (i == which) {
      const std::size_t offset = (std::size_t{data[1]} | std::size_t{data[2]} << 8) * file.size() / 65536;
      if (data[0] & 0x40) file.resize(offset);
      for (std::size_t j = 3; j < size && offset + j - 3 < file.size(); ++j) file[offset + j - 3] = data[j];
      if (data[0] & 0x80) fix_sum(which, file);
    }
    std::ofstream(fs::path(k.dir) / k.files[i].first, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  headless::Script script;
  script.keys("Right Right Down F4 Down Down F5 F6 Down F7 Right F8 PgDn F4 Up F10 Y");
  fresh_program(script);
  reset_scheduler();
  headless::run(&scheduler_main);
  headless::uninstall();
  return 0;
}
