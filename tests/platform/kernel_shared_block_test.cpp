// The block pvx shares with its tasks: one file, two mappings that see each
// other's writes (the task table pvx writes, the switch-busy word and the
// mailbox texts a task writes), the mailbox's bounds, and a missing or short
// file refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "platform/little_endian.h"

namespace {

class SharedBlockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-shared-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/TASKS.1";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_, path_;
};

}  // namespace

TEST_F(SharedBlockFileTest, BothSidesSeeOneBlock) {
  std::string error;
  auto kernel = KernelSharedBlock::create(path_, &error);
  ASSERT_TRUE(kernel) << error;
  KernelIni ini = default_kernel_ini();
  ini.user_number = 7;
  prepare_shared_kernel_block(kernel->bytes(), ini);
  EXPECT_EQ(std::filesystem::file_size(path_), KERNEL_SHARED_BLOCK_FILE_SIZE);
  EXPECT_EQ(read_le16(kernel->block() + KERNEL_BLOCK_PROGRAM_TO_RUN), KERNEL_NO_PROGRAM_TO_RUN);

  auto task = KernelSharedBlock::open(path_);
  ASSERT_TRUE(task);
  EXPECT_EQ(read_le16(task->block() + 0x14E5), 7);  // the user number, as filled

  // pvx writes the table; the task writes the busy word and its text.
  ini.task_count = 3;
  ini.current_task = 2;
  write_kernel_task_table(kernel->block(), ini);
  EXPECT_EQ(task->block()[0x43B], 3);
  EXPECT_EQ(task->block()[0x907], 2);
  write_le16(task->block() + KERNEL_BLOCK_SWITCH_BUSY, 1);
  EXPECT_EQ(read_le16(kernel->block() + KERNEL_BLOCK_SWITCH_BUSY), 1);

  const std::string seventeen = "12345678901234567";
  task->set_returned_text(seventeen);
  EXPECT_EQ(kernel->returned_text(), seventeen);
  kernel->set_typed_text("36");
  EXPECT_EQ(task->typed_text(), "36");
  EXPECT_EQ(task->returned_text(), seventeen);  // the texts do not overlap
}

TEST_F(SharedBlockFileTest, MailboxTextsAreBounded) {
  std::string error;
  auto block = KernelSharedBlock::create(path_, &error);
  ASSERT_TRUE(block) << error;
  block->set_typed_text(std::string(1000, 'x'));
  EXPECT_EQ(block->typed_text(), std::string(KERNEL_MAILBOX_TEXT_SIZE - 1, 'x'));
  EXPECT_TRUE(block->returned_text().empty());
  block->set_typed_text("short");
  EXPECT_EQ(block->typed_text(), "short");

  // A task's label: per slot, cut at its room; no slot outside the table.
  block->set_task_label(20, std::string(100, 'L'));
  EXPECT_EQ(block->task_label(20), std::string(KERNEL_MAILBOX_LABEL_SIZE - 1, 'L'));
  block->set_task_label(21, "outside");
  block->set_task_label(-1, "outside");
  EXPECT_EQ(block->task_label(21), "");
  EXPECT_EQ(block->task_label(19), "");
  // The exit text keeps its end in whole lines (a fatal message is last).
  std::string lines;
  for (int i = 0; lines.size() < 2 * KERNEL_MAILBOX_EXIT_TEXT_SIZE; ++i) lines += "line " + std::to_string(i) + "\n";
  lines += "Unable to load PVX Pro configuration file.\n";
  block->set_exit_text(lines);
  const std::string kept = block->exit_text();
  EXPECT_LT(kept.size(), KERNEL_MAILBOX_EXIT_TEXT_SIZE);
  EXPECT_TRUE(kept.starts_with("line ")) << kept.substr(0, 20);
  EXPECT_TRUE(lines.ends_with(kept));
  EXPECT_EQ(lines[lines.size() - kept.size() - 1], '\n');
  EXPECT_TRUE(block->typed_text() == "short" && block->task_label(20).size() == KERNEL_MAILBOX_LABEL_SIZE - 1);
}

TEST_F(SharedBlockFileTest, MissingOrShortFileIsRefused) {
  EXPECT_FALSE(KernelSharedBlock::open(path_));
  std::ofstream(path_, std::ios::binary) << std::string(KERNEL_BLOCK_SIZE, '\0');
  EXPECT_FALSE(KernelSharedBlock::open(path_));
  EXPECT_FALSE(KernelSharedBlock::open(dir_));
}
