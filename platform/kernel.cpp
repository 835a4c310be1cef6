// The in-process stand-in for the resident kernel. It answers the kernel
// call from settings that tests can change and that otherwise come from the
// kernel directory (PVX_KERNEL_DIR, KERNEL.INI), keeps the data block and the
// alarm table as byte images, and hands the terminal over when an applet
// gives control back to it. Under pvx, the task switcher, the block is the
// one pvx shares with all its tasks (kernel_shared_block.h) and control goes
// to pvx; without pvx the terminal goes back to the shell (job control).
#include "platform/kernel.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>

#include "platform/backend.h"
#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/host_process.h"
#include "platform/kernel_alarms.h"
#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "platform/key_names.h"
#include "platform/little_endian.h"
#include "platform/screen_capture.h"
#include "platform/task_switcher.h"
#include "platform/terminal_backend.h"

namespace {

constexpr uint16_t BARE_BIOS_MEMORY_KB = 640;
constexpr uint32_t BLOCK_SWITCH_BUSY = KERNEL_BLOCK_SWITCH_BUSY;
// The program of the kernel's list an applet wants run at its next return
// (call 3); the stand-in keeps NO_PROGRAM_TO_RUN there otherwise.
constexpr uint32_t BLOCK_PROGRAM_TO_RUN = KERNEL_BLOCK_PROGRAM_TO_RUN;
constexpr uint16_t NO_PROGRAM_TO_RUN = KERNEL_NO_PROGRAM_TO_RUN;
constexpr uint32_t ALARM_FIRED_INDEX = 752;

struct KernelStandIn {
  bool loaded = false;
  KernelSettings settings;
  std::string directory;  // host folder; empty without a kernel directory
  KernelIni ini;
  bool block_built = false;
  std::array<uint8_t, KERNEL_BLOCK_SIZE> block{};
  std::shared_ptr<KernelSharedBlock> shared;  // under pvx: the block is there
  uint8_t* block_bytes = nullptr;             // block.data() or the shared block
  bool alarms_built = false;
  std::array<uint8_t, KERNEL_ALARM_TABLE_SIZE> alarms{};
  int returns = 0;
  int switches = 0;
  uint16_t last_target = 0;
  std::string returned_text;
  std::string typing;      // returned text pvx left for this task, still to be typed
  int busy_remaining = 0;  // idle polls until the switch-busy word reads 0
  int busy_wait_count = 0;
};

KernelStandIn kernel;

void ensure_loaded() {
  if (kernel.loaded) return;
  kernel.loaded = true;
  kernel.directory = kernel_directory();
  kernel.ini = default_kernel_ini();
  if (!kernel.directory.empty()) read_kernel_ini(kernel.directory, kernel.ini);
  kernel.settings = KernelSettings{};
  kernel.settings.present = !kernel.directory.empty();
  kernel.settings.kind = kernel.ini.kind;
}

uint8_t* build_block() {
  if (!kernel.block_built) {
    kernel.block_built = true;
    const char* shared = std::getenv(KERNEL_SHARED_BLOCK_ENV);
    if (shared != nullptr && parent_notice_fd() >= 0) kernel.shared = KernelSharedBlock::open(shared);
    if (kernel.shared) {
      kernel.block_bytes = kernel.shared->block();
      kernel.block_bytes[0] = kernel.settings.kind;
    } else {
      kernel.block_bytes = kernel.block.data();
      fill_kernel_block(kernel.block_bytes, kernel.ini, kernel.settings.kind);
      write_le16(kernel.block_bytes + BLOCK_PROGRAM_TO_RUN, NO_PROGRAM_TO_RUN);
    }
  }
  return kernel.block_bytes;
}

// True when pvx runs this applet as one of its tasks.
bool under_task_switcher() {
  build_block();
  return kernel.shared != nullptr;
}

// Control goes to pvx: the applet saves as for any suspension, gives up the
// terminal and stops until pvx runs it again. Then it takes the terminal
// back, repaints, and finds typed what pvx left for it (text returned by a
// task it called), key by key as it reads them (kernel_type_returned_text).
// A task continued only to end keeps the terminal released and ends at its
// next key poll.
void give_control_to_task_switcher(uint8_t request) {
  switcher_query_suspend();
  active_backend().release_terminal();
  send_parent_request(request);
  if (terminal_end_signal() != 0) return;
  active_backend().reclaim_terminal();
  announce_capture_target();
  kernel.typing += kernel.shared->typed_text();
  kernel.shared->set_typed_text("");
}


uint8_t* build_alarm_table() {
  if (!kernel.alarms_built) {
    kernel.alarms.fill(0);
    write_le16(kernel.alarms.data() + ALARM_FIRED_INDEX, 0xFFFF);  // -1: nothing due
    kernel.alarms_built = true;
  }
  return kernel.alarms.data();
}

KernelReply far_pointer_reply(uint8_t* p) {
  KernelReply r;
  r.pointer = p;
  // A made-up segment:offset, only so that DX:AX is not 0 when there is a pointer.
  if (p != nullptr) {
    r.dx = 0x9000;
    r.ax = 0;
  }
  return r;
}

// The applet gives up the terminal: clients of the task switcher are asked
// first (they save their data), then the process stops until resumed.
void suspend_applet() {
  if (under_task_switcher()) {
    give_control_to_task_switcher(HOST_RETURN_REQUEST);
    return;
  }
  switcher_query_suspend();
  active_backend().suspend();
}

// A return with a program to run: the applet saves as for a suspension,
// gives the terminal to pvx, which runs the program from the kernel's list
// (host_process.h), and gets it back repainted. False when no pvx is there
// to run it.
bool run_program_to_run() {
  if (!kernel.block_built) return false;
  const uint16_t index = read_le16(kernel.block_bytes + BLOCK_PROGRAM_TO_RUN);
  if (index == NO_PROGRAM_TO_RUN || parent_notice_fd() < 0) return false;
  write_le16(kernel.block_bytes + BLOCK_PROGRAM_TO_RUN, NO_PROGRAM_TO_RUN);
  switcher_query_suspend();
  active_backend().release_terminal();
  ask_parent_to_run_program(index);
  active_backend().reclaim_terminal();
  return true;
}

void keep_returned_text(const char* text) {
  kernel.returned_text = text != nullptr ? text : "";
  // pvx types it into the calling task when that runs again.
  if (under_task_switcher()) kernel.shared->set_returned_text(kernel.returned_text);
  if (kernel.directory.empty()) return;
  std::ofstream out(std::filesystem::path(kernel.directory) / KERNEL_RETURNED_TEXT_NAME,
                    std::ios::binary | std::ios::trunc);
  out << kernel.returned_text;
}

}  // namespace

KernelSettings& kernel_settings() {
  ensure_loaded();
  return kernel.settings;
}

void reset_kernel() {
  kernel = KernelStandIn{};
  reset_alarm_watch();
}

KernelReply kernel_call(uint16_t function, uint16_t argument, const char* text) {
  ensure_loaded();
  const KernelSettings& s = kernel.settings;
  KernelReply r;
  if (!s.present) {
    r.ax = BARE_BIOS_MEMORY_KB;  // INT 12h of the BIOS: memory size, whatever BX says
    return r;
  }
  switch (function) {
    case 0:
      r.ax = s.presence_answer;
      break;
    case 6:
      r.ax = s.version;
      break;
    case 1:
      r = far_pointer_reply(build_block());
      break;
    case 12:
      r = far_pointer_reply(s.give_alarm_table ? build_alarm_table() : nullptr);
      break;
    case 3:
      ++kernel.returns;
      if (!run_program_to_run()) suspend_applet();
      r.ax = 1;
      break;
    case 18:
      if (under_task_switcher()) {
        // pvx clears the switch-busy word once the switch is done, before
        // any task runs again.
        const int slot = argument + 1;
        r.ax = s.switch_answer == 1 && kernel_block_switch_target_ok(kernel.block_bytes, slot) ? 1 : 0;
        if (r.ax != 1) break;
        ++kernel.switches;
        kernel.last_target = argument;
        write_le16(kernel.block_bytes + BLOCK_SWITCH_BUSY, 1);
        give_control_to_task_switcher(static_cast<uint8_t>(HOST_SWITCH_REQUEST + slot));
        break;
      }
      r.ax = s.switch_answer;
      if (s.switch_answer != 1) break;
      ++kernel.switches;
      kernel.last_target = argument;
      suspend_applet();
      if (s.switch_busy_polls > 0) {
        kernel.busy_remaining = s.switch_busy_polls;
        write_le16(build_block() + BLOCK_SWITCH_BUSY, 1);
      } else if (kernel.block_built) {
        write_le16(kernel.block_bytes + BLOCK_SWITCH_BUSY, 0);
      }
      break;
    case 15:
      keep_returned_text(text);
      r.ax = 1;
      break;
    default:
      r.ax = 0;
      break;
  }
  return r;
}

uint8_t* kernel_block() { return kernel.block_built ? kernel.block_bytes : nullptr; }

bool kernel_key_pressed() {
  ensure_loaded();
  if (!kernel.settings.present || !under_task_switcher()) return false;
  give_control_to_task_switcher(HOST_CALL_REQUEST);
  return true;
}
uint8_t* kernel_alarm_table() { return kernel.alarms_built ? kernel.alarms.data() : nullptr; }
int kernel_return_count() { return kernel.returns; }
int kernel_switch_count() { return kernel.switches; }
uint16_t kernel_last_switch_target() { return kernel.last_target; }
const std::string& kernel_returned_text() { return kernel.returned_text; }
int kernel_busy_wait_count() { return kernel.busy_wait_count; }

void kernel_describe_task(const char* text) {
  if (!under_task_switcher()) return;
  kernel.shared->set_task_label(kernel_block_current_task(kernel.block_bytes), text != nullptr ? text : "");
}

void kernel_note_exit_text(const std::string& text) {
  if (under_task_switcher()) kernel.shared->set_exit_text(text);
}

void kernel_type_returned_text() {
  // The BIOS buffer holds 15 keys; the rest waits here until the program
  // has read some, so that a text of any length arrives whole.
  std::size_t typed = 0;
  while (typed < kernel.typing.size() && keyboard_buffer_count() < KEYBOARD_BUFFER_WORDS &&
         keyboard_key_typed(key_word_for_char(static_cast<uint8_t>(kernel.typing[typed]))))
    ++typed;
  kernel.typing.erase(0, typed);
}

void kernel_on_idle() {
  if (kernel.busy_remaining > 0) {
    ++kernel.busy_wait_count;
    if (--kernel.busy_remaining == 0 && kernel.block_built)
      write_le16(kernel.block_bytes + BLOCK_SWITCH_BUSY, 0);
  }
  if (kernel.alarms_built) watch_alarm_table(kernel.alarms.data(), clock_now_ms());
}

void kernel_fire_alarm(int index) {
  if (!kernel.alarms_built) return;
  write_le16(kernel.alarms.data() + ALARM_FIRED_INDEX, static_cast<uint16_t>(static_cast<int16_t>(index)));
}
