// The KernelBlock image the stand-in kernel hands out, byte by byte, and the
// applets' accessors over it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kernel_test_support.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"

namespace {

std::vector<uint8_t> bytes_at(const uint8_t* block, uint32_t offset, uint32_t count) {
  return std::vector<uint8_t>(block + offset, block + offset + count);
}

std::vector<uint8_t> text_bytes(const char* text) {
  std::vector<uint8_t> v(text, text + std::strlen(text));
  v.push_back(0);
  return v;
}

class KernelBlockImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("KERNEL.INI",
               "; test kernel\n"
               "user = 0xA5\n"
               "kind = 1\n"
               "tasks = 3\n"
               "current = 2\n"
               "task0 = 1, 0\n"
               "task1 = 0x11223344, 0\n"
               "task2 = 0xAABBCCDD, 0x11223344\n");
    use_kernel_directory(dir_.path());
    block_ = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
    ASSERT_NE(block_, nullptr);
  }
  void TearDown() override { use_kernel_directory(""); }

  TempKernelDir dir_;
  uint8_t* block_ = nullptr;
};

TEST_F(KernelBlockImage, GoldenBytes) {
  EXPECT_EQ(block_[0x000], 1);  // kind
  EXPECT_EQ(bytes_at(block_, 0x098, 11), text_bytes("K:\\PVX.CFG"));
  EXPECT_EQ(bytes_at(block_, 0x0E4, 15), text_bytes("K:\\CLIPBRD.TXT"));
  EXPECT_EQ(bytes_at(block_, 0x148, 8), text_bytes("K:\\HOME"));
  EXPECT_EQ(bytes_at(block_, 0x696, 8), text_bytes("K:\\WORK"));
  EXPECT_EQ(bytes_at(block_, 0x908, 10), text_bytes("K:\\EXPORT"));
  EXPECT_EQ(block_[0x43B], 3);  // task count
  EXPECT_EQ(block_[0x907], 2);  // current task
  // Slot 1 at 0x94A + 140: caller id then task id, little-endian dwords.
  EXPECT_EQ(bytes_at(block_, 0x94A + 140 + 0x7C, 8),
            (std::vector<uint8_t>{0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(bytes_at(block_, 0x94A + 280 + 0x7C, 8),
            (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA}));
  EXPECT_EQ(bytes_at(block_, 0x14C6, 2), (std::vector<uint8_t>{0, 0}));  // switch busy
  EXPECT_EQ(bytes_at(block_, 0x14E5, 2), (std::vector<uint8_t>{0xA5, 0x00}));  // user number
  EXPECT_EQ(bytes_at(block_, 0x14E9, 3), (std::vector<uint8_t>{0, 0, 0}));  // video flag, display code
  EXPECT_EQ(block_[0x042], 0);  // message byte
  EXPECT_EQ(bytes_at(block_, 0x38B, 2), (std::vector<uint8_t>{0xFF, 0xFF}));  // program to run: none
}

TEST_F(KernelBlockImage, AccessorsReadTheSameFields) {
  EXPECT_EQ(kb_kind(block_), 1);
  EXPECT_EQ(kb_task_count(block_), 3);
  EXPECT_EQ(kb_current_task(block_), 2);
  EXPECT_EQ(kb_user_number(block_), 0xA5);
  EXPECT_EQ(kb_switch_busy(block_), 0);
  EXPECT_EQ(kb_special_video_flag(block_), 0);
  EXPECT_EQ(kb_display_code(block_), 0);
  EXPECT_EQ(tr_task_id(kb_task_record(block_, 1)), 0x11223344u);
  EXPECT_EQ(tr_caller_id(kb_task_record(block_, 2)), 0x11223344u);
  EXPECT_EQ(tr_task_id(kb_task_record(block_, 2)), 0xAABBCCDDu);
  EXPECT_EQ(kb_task_record(block_, 21), nullptr);
  EXPECT_EQ(kb_task_record(block_, -1), nullptr);

  char path[PATH_BUFFER_80];
  kb_copy_config_path(block_, path);
  EXPECT_STREQ(path, "K:\\PVX.CFG");
  kb_copy_cut_file_path(block_, path);
  EXPECT_STREQ(path, "K:\\CLIPBRD.TXT");
  kb_copy_home_dir(block_, path);
  EXPECT_STREQ(path, "K:\\HOME");
  kb_copy_work_dir(block_, path);
  EXPECT_STREQ(path, "K:\\WORK");
  kb_copy_export_dir(block_, path);
  EXPECT_STREQ(path, "K:\\EXPORT");

  // The fields the applets write land where the kernel looks.
  kb_set_program_to_run(block_, 0x0102);
  EXPECT_EQ(bytes_at(block_, 0x38B, 2), (std::vector<uint8_t>{0x02, 0x01}));
  kb_set_message_byte(block_, 0x5A);
  EXPECT_EQ(block_[0x042], 0x5A);
  tr_set_caller_id(kb_task_record(block_, 2), 0x01020304);
  EXPECT_EQ(bytes_at(block_, 0x94A + 280 + 0x7C, 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(KernelBlockPaths, CopiesAreBoundedByBufferAndField) {
  std::vector<uint8_t> block(KERNEL_BLOCK_SIZE, 0);
  // A home directory longer than any applet buffer, filling its whole room
  // without a NUL, and an export directory filling its 66 bytes.
  std::memset(block.data() + KB_HOME_DIR, 'H', KB_HOME_DIR_ROOM);
  std::memset(block.data() + KB_EXPORT_DIR, 'E', KB_EXPORT_DIR_ROOM);
  block[KB_EXPORT_DIR + KB_EXPORT_DIR_ROOM] = 'X';  // the first byte of the task table

  for (std::size_t size : {PATH_BUFFER_66, PATH_BUFFER_80}) {
    SCOPED_TRACE(size);
    std::array<char, 100> out;
    out.fill('#');
    kb_copy_home_dir(block.data(), std::span<char>(out.data(), size));
    EXPECT_EQ(std::strlen(out.data()), size - 1);
    EXPECT_EQ(out[size], '#');  // nothing written past the buffer
  }
  // The field's own room bounds the copy even when the buffer is larger.
  std::array<char, 100> out;
  out.fill('#');
  kb_copy_export_dir(block.data(), out);
  EXPECT_EQ(std::string(out.data()), std::string(KB_EXPORT_DIR_ROOM, 'E'));
}

TEST(KernelIniText, ParsesWhatItWritesAndIgnoresNonsense) {
  KernelIni ini = default_kernel_ini();
  ini.user_number = 42;
  ini.kind = 3;
  ini.task_count = 4;
  ini.current_task = 3;
  ini.tasks[3] = {77, 66};
  KernelIni back = default_kernel_ini();
  parse_kernel_ini(format_kernel_ini(ini), back);
  EXPECT_EQ(back.user_number, 42);
  EXPECT_EQ(back.kind, 3);
  EXPECT_EQ(back.task_count, 4);
  EXPECT_EQ(back.current_task, 3);
  EXPECT_EQ(back.tasks[3].task_id, 77u);
  EXPECT_EQ(back.tasks[3].caller_id, 66u);
  EXPECT_EQ(back.tasks[1].task_id, 2u);

  // A slot past the count that was emptied stays empty when read back
  // (the reader starts from the defaults, where slot 1 holds task 2).
  KernelIni one = default_kernel_ini();
  one.task_count = 1;
  one.tasks[1] = {};
  KernelIni reread = default_kernel_ini();
  parse_kernel_ini(format_kernel_ini(one), reread);
  EXPECT_EQ(reread.tasks[1].task_id, 0u);
  EXPECT_EQ(format_kernel_ini(reread), format_kernel_ini(one));

  KernelIni odd = default_kernel_ini();
  parse_kernel_ini("tasks = 22\ncurrent = 21\nuser = 70000\nkind = x\ntask21 = 5, 5\n"
                   "task1 = 9, oops\nnonsense\n  USER = 7  \r\nuser = 256\n",
                   odd);
  EXPECT_EQ(odd.task_count, 2);
  EXPECT_EQ(odd.current_task, 1);
  EXPECT_EQ(odd.user_number, 7);
  EXPECT_EQ(odd.kind, 0);
  EXPECT_EQ(odd.tasks[1].task_id, 2u);
  EXPECT_EQ(odd.tasks[1].caller_id, 0u);
}

TEST(KernelDefaults, WithoutKernelIniTheAppletRunsFromTheMenu) {
  TempKernelDir dir;
  use_kernel_directory(dir.path());
  uint8_t* block = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(kb_user_number(block), 1);
  EXPECT_EQ(kb_kind(block), 0);
  EXPECT_EQ(kb_task_count(block), 2);
  EXPECT_EQ(kb_current_task(block), 1);
  EXPECT_EQ(tr_caller_id(kb_task_record(block, 1)), 0u);
  use_kernel_directory("");
}

}  // namespace
