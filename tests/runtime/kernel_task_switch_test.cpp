// An applet as a task of pvx, with a stand-in for pvx in the test: the
// KernelBlock is the shared block file, and the kernel calls that give
// control away send their request down the notice pipe and stop the
// process until "pvx" (a child of the test) continues it. Call 18 asks for
// the slot and finds the text a called task returned typed when it runs
// again, whole although it is longer than the BIOS keyboard buffer, and
// ahead of a key typed at the terminal; a switch to a slot without another
// task is refused with the box; call 15 leaves its text (17 characters
// here) for pvx in the mailbox; the name of the file the task holds and
// what it leaves on the normal screen as it ends reach pvx there too.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <stdexcept>
#include <memory>
#include <string>

#include "kernel_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/headless.h"
#include "platform/host_process.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "platform/little_endian.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/screen.h"
#include "support/fresh_program.h"

namespace {

[[noreturn]] void failing_exit(const char* message, int16_t) {
  throw std::runtime_error(message != nullptr ? message : "exit");
}
const KernelCheck APPLET{"no kernel", 0, "wrong version", false, &failing_exit};

// The test process is task 1 of three: slot 1 (id 2, called by slot 2's
// task, id 3), slot 2 (id 3), slot 3 free; task count 4.
class TaskOfPvx : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    setenv(HOST_END_NOTICE_ENV, std::to_string(pipe_[1]).c_str(), 1);
    const std::string path = dir_.path() + "/TASKS.1";
    setenv(KERNEL_SHARED_BLOCK_ENV, path.c_str(), 1);
    std::string error;
    pvx_ = KernelSharedBlock::create(path, &error);
    ASSERT_TRUE(pvx_) << error;
    KernelIni ini = default_kernel_ini();
    prepare_shared_kernel_block(pvx_->bytes(), ini);
    ini.task_count = 4;
    ini.current_task = 1;
    ini.tasks[1] = {2, 3};
    ini.tasks[2] = {3, 0};
    ini.tasks[3] = {0, 0};
    write_kernel_task_table(pvx_->block(), ini);
    use_kernel_directory(dir_.path());
  }
  void TearDown() override {
    use_kernel_directory("");
    unsetenv(KERNEL_SHARED_BLOCK_ENV);
    unsetenv(HOST_END_NOTICE_ENV);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

  // What the applet asked pvx for, one byte; -1 when nothing.
  int request() {
    uint8_t byte = 0;
    ::fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
    return ::read(pipe_[0], &byte, 1) == 1 ? byte : -1;
  }

  // "pvx": once the test process has stopped, leaves typed text and
  // continues it.
  pid_t pvx_continues_us_with(const std::string& typed) {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
      for (int i = 0; i < 500 && !host_process_stopped(parent); ++i) ::usleep(10000);
      auto block = KernelSharedBlock::open(std::getenv(KERNEL_SHARED_BLOCK_ENV));
      if (block) {
        block->set_typed_text(typed);
        write_le16(block->block() + KERNEL_BLOCK_SWITCH_BUSY, 0);
      }
      ::kill(parent, SIGCONT);
      ::_exit(0);
    }
    return child;
  }

  TempKernelDir dir_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<KernelSharedBlock> pvx_;
};

}  // namespace

TEST_F(TaskOfPvx, SwitchGoesThroughPvxAndTheReturnedTextArrivesTyped) {
  // A key the user types at the terminal once the task runs again.
  fresh_program(headless::Script{}.text("x"));
  check_kernel(APPLET);
  // The shared block, not a copy: what pvx writes, the applet reads.
  write_le16(pvx_->block() + 0x14E5, 9);
  ASSERT_EQ(read_le16(kernel_link.block + 0x14E5), 9);
  ASSERT_EQ(find_return_task(), 2);

  // X = 123456789012 at 4 digits: 17 keys, two more than the BIOS buffer holds.
  const std::string seventeen = "123456789012.0000";
  ASSERT_GT(seventeen.size(), static_cast<std::size_t>(KEYBOARD_BUFFER_WORDS));
  const pid_t helper = pvx_continues_us_with(seventeen);
  switch_task(nullptr);
  int status = 0;
  ::waitpid(helper, &status, 0);

  EXPECT_EQ(request(), HOST_SWITCH_REQUEST + 2);
  EXPECT_EQ(kernel_switch_count(), 1);
  EXPECT_TRUE(pvx_->typed_text().empty());  // taken once
  std::string typed;
  for (std::size_t i = 0; i <= seventeen.size(); ++i) typed.push_back(static_cast<char>(bios_read_key() & 0xFF));
  EXPECT_EQ(typed, seventeen + "x");
  EXPECT_FALSE(bios_key_available());
  headless::uninstall();
}

TEST_F(TaskOfPvx, SwitchToASlotWithoutAnotherTaskIsRefused) {
  fresh_program(headless::Script{});
  init_screen();
  check_kernel(APPLET);
  // A table pvx never writes: the applet's own id as its caller, so the
  // target is the current slot.
  tr_set_caller_id(kb_task_record(kernel_link.block, 1), 2);
  EXPECT_THROW(switch_task(nullptr), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Unable to switch! Please try again!"));
  EXPECT_EQ(request(), -1);  // pvx was not asked
  EXPECT_EQ(kb_switch_busy(kernel_link.block), 0);
  headless::uninstall();
}

TEST_F(TaskOfPvx, ReturnedTextWaitsInTheMailbox) {
  fresh_program(headless::Script{});
  check_kernel(APPLET);
  const std::string seventeen = "-1.2345678901e+12";
  ASSERT_EQ(seventeen.size(), 17u);
  EXPECT_EQ(kernel_call(KERNEL_FN_RETURN_TEXT, 0, seventeen.c_str()).ax, 1);
  EXPECT_EQ(pvx_->returned_text(), seventeen);
  EXPECT_EQ(request(), -1);  // kept, not sent: pvx takes it at the switch
  headless::uninstall();
}

const char* held_letter() { return "C:\\DOCS\\LETTER.TXT"; }

TEST_F(TaskOfPvx, WhatTheTaskHoldsAndLeavesReachesPvx) {
  fresh_program(headless::Script{});
  check_kernel(APPLET);
  InterruptHandler old_vector = nullptr;
  install_task_switcher_hook(&old_vector);
  switcher_client.held_file = held_letter;
  // Every hand-over asks the task first: its file's name, in its own slot.
  EXPECT_TRUE(switcher_query_suspend());
  EXPECT_EQ(pvx_->task_label(1), "LETTER.TXT");
  EXPECT_EQ(pvx_->task_label(2), "");
  switcher_client.held_file = [] { return ""; };  // the file closed
  EXPECT_TRUE(switcher_query_suspend());
  EXPECT_EQ(pvx_->task_label(1), "");

  kernel_note_exit_text("Fatal error\nUnable to load PVX Pro configuration file.\n");
  EXPECT_EQ(pvx_->exit_text(), "Fatal error\nUnable to load PVX Pro configuration file.\n");
  EXPECT_EQ(request(), -1);  // nothing sent for either
  remove_task_switcher_hook(old_vector);
  reset_switcher_client();
  headless::uninstall();
}
