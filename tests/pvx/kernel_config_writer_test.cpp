// The configuration file pvx writes: its header bytes, the fields at their
// offsets, and that the applets' reader takes it as written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/program.h"
#include "pvx/kernel_config_writer.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "toolkit/toolkit_state.h"
#include "support/fresh_program.h"

namespace {

// Gives a test a directory of its own, removed again with all it holds whether the test passed or
// failed.
class ConfigWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-cfgw-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the real name can be
    // copied to root_ only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
};

// Low byte first: 0x87 0x5E gives 0x5E87. There is no bounds check, so at + 1 must lie inside the
// vector.
uint16_t le16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace

TEST_F(ConfigWriter, HeaderGoldenBytes) {
  std::vector<uint8_t> image = build_kernel_config(KernelConfigOptions{});
  ASSERT_EQ(image.size(), 24199u);
  // The sum covers the body alone, 24199 - 12 = 24187 bytes, so the header can hold it without
  // counting itself.
  uint16_t sum = sum_bytes(image.data() + 12, 24187);
  // Bytes 4 and 5 are 0x5E87 = 24199, the size of the whole file with its header. The sum follows
  // at bytes 8 and 9, low byte first: 0x08D7 is stored as D7 08.
  const uint8_t golden[12] = {0x91, 0x06, 0x04, 0x00, 0x87, 0x5E, 0x00, 0x00,
                              static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 12), std::vector<uint8_t>(golden, golden + 12));
  EXPECT_EQ(sum, 0x08D7);  // the default body's sum: pins every default field
}

TEST_F(ConfigWriter, FieldsLandAtTheirOffsets) {
  KernelConfigOptions o;
  o.date_format = 1;
  o.time_format = 2;
  o.screen_rows = 50;
  o.text_mode = 7;
  o.sound = false;
  o.cga_retrace = true;
  o.fill_char = 0x20;
  std::array<uint8_t, 32> colours{};
  // Values 1 to 32 are all different, so a shifted scheme shows: the first byte must land at 0x10
  // and the last, 32, at 0x10 + 31 = 0x2F.
  for (int i = 0; i < 32; ++i) colours[i] = static_cast<uint8_t>(i + 1);
  o.colour_scheme = colours;
  // Id 0 asks the writer for a free one. Editor gets 1, Grabber keeps its 7, and the third gets 2,
  // the lowest unused id and not 8.
  o.programs = {{"Editor", "EDIT.EXE -x", 0}, {"Grabber", "GRAB.EXE", 7}, {std::string(150, 'N'), "", 0}};
  std::vector<uint8_t> image = build_kernel_config(o);
  // The offsets below count from the body, which starts after the 12 header bytes.
  const std::size_t b = 12;
  EXPECT_EQ(image[b + 0x0004], 0);
  EXPECT_EQ(image[b + 0x0010], 1);
  EXPECT_EQ(image[b + 0x002F], 32);
  EXPECT_EQ(image[b + 0x0041], 1);
  EXPECT_EQ(image[b + 0x012E], 0x20);
  EXPECT_EQ(le16(image, b + 0x016B), 3);
  EXPECT_EQ(image[b + 0x53A7], 50);
  EXPECT_EQ(image[b + 0x53A8], 7);
  EXPECT_EQ(image[b + 0x53B5], 1);
  EXPECT_EQ(image[b + 0x5546], 2);
  // Program records are 420 bytes apart. A command line from 0xC4 to the record's end has 420 -
  // 196 = 224 bytes, 223 characters and the terminator.
  const std::size_t p0 = b + 0x193, p1 = p0 + 420, p2 = p1 + 420;
  EXPECT_STREQ(reinterpret_cast<const char*>(&image[p0 + 0x4C]), "Editor");
  EXPECT_EQ(le16(image, p0 + 0xC2), 1);  // the first free id
  EXPECT_STREQ(reinterpret_cast<const char*>(&image[p0 + 0xC4]), "EDIT.EXE -x");
  EXPECT_EQ(le16(image, p1 + 0xC2), 7);
  EXPECT_EQ(le16(image, p2 + 0xC2), 2);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(&image[p2 + 0x4C])), 0xC2u - 0x4Cu - 1);  // cut before the id
}

TEST_F(ConfigWriter, TheAppletsReaderTakesTheFileAsWritten) {
  KernelConfigOptions o;
  o.sound = false;
  o.date_format = 2;
  o.time_format = 3;
  // Five more than the file holds, and names of 21 characters, one more than the applets' list
  // shows, so both limits are met.
  for (int i = 0; i < 55; ++i) o.programs.push_back({"Program number " + std::to_string(i) + " long", "P.EXE", 0});
  std::string path = root_ + "/PVX.CFG";
  std::string error;
  ASSERT_TRUE(write_default_kernel_config(path, o, &error)) << error;
  EXPECT_EQ(std::filesystem::file_size(path), 24199u);

  fresh_program();
  dos_map_drive(3, root_);
  // The kernel link keeps a bare pointer to this block, so the block must outlive the read and the
  // link is reset before the test returns.
  std::vector<uint8_t> block(0x1500, 0);
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_CONFIG_PATH), "D:\\PVX.CFG");
  kernel_link.block = block.data();
  ProgramListEntry list[PROGRAM_LIST_ENTRIES];
  EXPECT_EQ(read_kernel_config(list), 1);
  EXPECT_EQ(tk.quiet, 1);
  EXPECT_EQ(kconfig.date_format, 2);
  EXPECT_EQ(kconfig.time_format, 3);
  EXPECT_EQ(kconfig.screen_rows, 25);
  // A class has four bytes and normal is the second, so class 1 has it at 1 * 4 + 1 = 5.
  EXPECT_EQ(kconfig.colour_scheme.classes[1].normal, default_colour_scheme()[5]);
  EXPECT_STREQ(list[0].name, "Program number 0 lon");
  EXPECT_EQ(list[49].program_id, 50);  // 50 programs are stored
  // Id 0 marks an entry without a program, here the first one past the 50 stored.
  EXPECT_EQ(list[50].program_id, 0);
  reset_kernel_link();
  dos_reset_files();

  // And pvx reads its own settings back, command lines included.
  KernelConfigOptions back;
  ASSERT_TRUE(read_kernel_config_options(path, back, &error)) << error;
  EXPECT_FALSE(back.sound);
  EXPECT_EQ(back.date_format, 2);
  ASSERT_EQ(back.programs.size(), 50u);
  EXPECT_EQ(back.programs[3].name, "Program number 3 long");
  EXPECT_EQ(back.programs[3].command_line, "P.EXE");
  // Comparing built images covers all stored fields at once. The programs were written with id 0
  // and come back numbered 1 to 50, so the expected options get those ids by hand.
  EXPECT_EQ(build_kernel_config(back), build_kernel_config([&] {
              KernelConfigOptions same = o;
              same.programs.resize(50);
              for (std::size_t i = 0; i < 50; ++i) same.programs[i].id = static_cast<uint16_t>(i + 1);
              return same;
            }()));
}

TEST_F(ConfigWriter, UnwritableAndDamagedFilesAreReported) {
  std::string error;
  EXPECT_FALSE(write_default_kernel_config(root_ + "/no/such/dir/PVX.CFG", {}, &error));
  EXPECT_FALSE(error.empty());
  std::string path = root_ + "/PVX.CFG";
  ASSERT_TRUE(write_default_kernel_config(path, {}, nullptr));
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 100 is past the 12-byte header, so the header stays as written and the sum no longer
    // fits the body. Opening for both reading and writing keeps the other bytes, and the block's
    // end closes the stream before the file is read.
    f.seekp(100);
    f.put('\x55');
  }
  KernelConfigOptions back;
  EXPECT_FALSE(read_kernel_config_options(path, back, &error));
  EXPECT_FALSE(read_kernel_config_options(root_ + "/missing", back, &error));
}
