// The kernel configuration reader over file fixtures: good and damaged
// files, the program list, the start-up exits, and sum_bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/memory.h"
#include "platform/program.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "toolkit/toolkit_state.h"
#include "support/fresh_program.h"

namespace {

// Carries the exit routine's arguments out of the reader as an exception. The message is an owned
// copy, so it can still be compared after the reader's frames have been unwound.
struct ExitCalled {
  std::string message;
  int16_t code;
};
// An exit routine must not return to the reader, and throwing keeps that promise while the test
// process lives on. A null message becomes an empty string, because building a std::string from
// null is undefined.
[[noreturn]] void throwing_exit(const char* message, int16_t code) { throw ExitCalled{message ? message : "", code}; }

// Messages passed to the error box in call order. The box hook is a plain function with no context
// argument, so the record has to be a global, and it is cleared before it is used again.
std::vector<std::string> boxes;
void recording_box(const char* message) { boxes.emplace_back(message); }

// A configuration file image, built field by field.
struct ConfigImage {
  // Header and body start as zeros, so a field that a test does not set reads as 0.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(KERNEL_CONFIG_FILE_SIZE, 0);
  // Points into the vector's storage. A resize of bytes can move or cut that storage, so the
  // pointer is fetched again for each use.
  uint8_t* body() { return bytes.data() + KERNEL_CONFIG_HEADER_SIZE; }
  // Stores the low byte first: 0x0692 becomes 92 06. The offset counts from the start of the file,
  // header included.
  void put16(std::size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // KCB_ offsets count from the start of the body and KCH_ offsets from the start of the file, so
  // body fields must go through here or through body().
  void body16(std::size_t at, uint16_t v) { put16(KERNEL_CONFIG_HEADER_SIZE + at, v); }
  // Copies the name with its terminator and without a length check, which lets a test store a name
  // longer than the reader accepts. The id is written after the name, so the name cannot overwrite
  // it.
  void program(int i, const std::string& name, uint16_t id) {
    std::size_t def = KCB_PROGRAMS + PROGRAM_DEFINITION_SIZE * static_cast<std::size_t>(i);
    std::memcpy(body() + def + PD_NAME, name.c_str(), name.size() + 1);
    body16(def + PD_PROGRAM_ID, id);
  }
  // Header with the right magic, version and checksum.
  void seal() {
    put16(KCH_MAGIC, KERNEL_CONFIG_MAGIC);
    put16(KCH_VERSION, KERNEL_CONFIG_VERSION);
    // The sum is taken over the body as it stands now, so seal() has to follow the last change to
    // the body. A later change leaves a stale checksum, which the damaged cases use on purpose.
    put16(KCH_CHECKSUM, sum_bytes(body(), KERNEL_CONFIG_BODY_SIZE));
    // The stored checksum is two words wide but sum_bytes yields only sixteen bits, so the upper
    // word has to be 0.
    put16(KCH_CHECKSUM + 2, 0);
  }
};

// Builds a file the reader accepts. The single-byte settings all differ from one another, so a
// setting read from its neighbour's offset shows up as a wrong value.
ConfigImage good_image() {
  ConfigImage c;
  uint8_t* b = c.body();
  b[KCB_SOUND] = 0;
  // Each colour byte encodes its own index, 0x10 for byte 0 up to 0x2F for byte 31, so an expected
  // colour tells which byte was read.
  for (int i = 0; i < 32; ++i) b[KCB_COLOUR_SCHEME + i] = static_cast<uint8_t>(0x10 + i);
  b[KCB_DATE_FORMAT] = 2;
  b[KCB_FILL_CHAR] = 0xB1;
  b[KCB_SCREEN_ROWS] = 43;
  b[KCB_TEXT_MODE] = 7;
  b[KCB_CGA_RETRACE] = 1;
  b[KCB_TIME_FORMAT] = 3;
  c.body16(KCB_PROGRAM_COUNT, 2);
  c.program(0, "Editor", 11);
  c.program(1, "Calculator", 12);
  c.seal();
  return c;
}

class ConfigReader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-cfg-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the directory name may be taken from it
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fresh_program();
    dos_map_drive(3, root_);  // D:
    // A zeroed block with only the configuration path filled in. kernel_link keeps a raw pointer
    // into this vector, so it must not be resized while the link is set.
    block_.assign(0x1500, 0);
    std::strcpy(reinterpret_cast<char*>(block_.data() + KB_CONFIG_PATH), "D:\\PVX.CFG");
    kernel_link.block = block_.data();
    // With both hooks replaced, an exit comes back as an exception and a box becomes a list entry,
    // so no test ends the process here.
    kernel_config_hooks.exit_program = &throwing_exit;
    kernel_config_hooks.show_error_box = &recording_box;
    boxes.clear();
  }
  void TearDown() override {
    // The link points into block_, so it is dropped before the fixture and its vector are
    // destroyed.
    reset_kernel_link();
    reset_kernel_config_hooks();
    // Puts back the allocation count that NoMemoryIsABadFile sets, so that it does not carry over
    // into the next test.
    fail_allocation_after(0);
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing out of TearDown.
    std::filesystem::remove_all(root_, ec);
  }
  void write(const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, destroyed at the end of the statement, which flushes and closes
    // the file before the reader opens it. Opening truncates, so a shorter image leaves no tail of
    // a longer one.
    std::ofstream(root_ + "/PVX.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Runs the reader; the exit routine's words when it ended the program.
  std::optional<ExitCalled> read(ProgramListEntry* programs, int* result) {
    // An empty optional means that the reader returned. When it exits instead, *result is never
    // assigned and keeps the caller's value, which is why the tests start it at -1.
    try {
      *result = read_kernel_config(programs);
    } catch (const ExitCalled& e) {
      return e;
    }
    return std::nullopt;
  }

  std::string root_;
  std::vector<uint8_t> block_;
};

}  // namespace

TEST(SumBytes, SixteenBitWrappingSum) {
  // 255 + 255 = 510 = 0x01FE: the bytes are added as unsigned values and the carry out of the low
  // byte is kept.
  const uint8_t two[] = {0xFF, 0xFF};
  EXPECT_EQ(sum_bytes(two, 2), 0x01FE);
  // 257 bytes of 0xFF add up to exactly 65535, so 258 is the smallest count that wraps: 65790 -
  // 65536 = 254 = 0x00FE.
  std::vector<uint8_t> many(258, 0xFF);
  EXPECT_EQ(sum_bytes(many.data(), many.size()), 0x00FE);  // 65790 wraps
  EXPECT_EQ(sum_bytes(two, 0), 0);
}

TEST_F(ConfigReader, GoodFileSetsEverySetting) {
  // The image has its retrace switch on, and that sets snow_guard only when the adapter is a CGA.
  tk.adapter = ADAPTER_CGA;
  write(good_image().bytes);
  ProgramListEntry list[PROGRAM_LIST_ENTRIES];
  int result = -1;
  ASSERT_FALSE(read(list, &result));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(tk.snow_guard, 1);
  EXPECT_EQ(tk.quiet, 1);  // sound switch 0
  EXPECT_EQ(kconfig.fill_char, 0xB1);
  EXPECT_EQ(kconfig.date_format, 2);
  EXPECT_EQ(kconfig.time_format, 3);
  EXPECT_EQ(kconfig.screen_rows, 43);
  EXPECT_EQ(kconfig.text_mode, 7);
  // Class i holds bytes border, normal, highlight, hot from 0x10 + 4i.
  EXPECT_EQ(kconfig.colour_scheme.classes[0].border, 0x10);
  // Byte 4 * 1 + 1 = 5 of the scheme, so 0x10 + 5 = 0x15.
  EXPECT_EQ(kconfig.colour_scheme.classes[1].normal, 0x15);
  EXPECT_EQ(kconfig.colour_scheme.classes[6].highlight, 0x2A);
  // Byte 4 * 7 + 3 = 31, the last one of the scheme: 0x10 + 31 = 0x2F.
  EXPECT_EQ(kconfig.colour_scheme.classes[7].hot, 0x2F);
  EXPECT_STREQ(list[0].name, "Editor");
  EXPECT_EQ(list[0].program_id, 11);
  EXPECT_STREQ(list[1].name, "Calculator");
  EXPECT_EQ(list[1].program_id, 12);
  // The file counts two programs, so the third entry is the end mark with id 0. The array starts
  // uninitialised, so the reader has to write that mark.
  EXPECT_EQ(list[2].program_id, 0);
}

TEST_F(ConfigReader, RetraceSwitchCountsOnlyOnCga) {
  ConfigImage c = good_image();
  c.body()[KCB_SOUND] = 1;
  // The sound byte changed after good_image() had sealed the body, so the checksum must be made
  // again or the file would be refused.
  c.seal();
  write(c.bytes);
  tk.adapter = ADAPTER_VGA;
  // Both flags start at 1, so the zeros expected below prove that the reader stored them and did
  // not merely leave them alone.
  tk.snow_guard = 1;
  tk.quiet = 1;
  int result = -1;
  ASSERT_FALSE(read(nullptr, &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(tk.snow_guard, 0);
  EXPECT_EQ(tk.quiet, 0);
}

TEST_F(ConfigReader, DamagedFilesChangeNothing) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)(ConfigImage&);
    std::size_t size;  // bytes written
  };
  const Case cases[] = {
      {"bad magic", [](ConfigImage& c) { c.put16(KCH_MAGIC, 0x0692); }, KERNEL_CONFIG_FILE_SIZE},
      {"bad version", [](ConfigImage& c) { c.put16(KCH_VERSION, 3); }, KERNEL_CONFIG_FILE_SIZE},
      {"checksum high word set",
       [](ConfigImage& c) { c.put16(KCH_CHECKSUM + 2, 1); }, KERNEL_CONFIG_FILE_SIZE},
      {"checksum low word off by one",
       [](ConfigImage& c) { c.put16(KCH_CHECKSUM, static_cast<uint16_t>(sum_bytes(c.body(), KERNEL_CONFIG_BODY_SIZE) + 1)); },
       KERNEL_CONFIG_FILE_SIZE},
      {"body changed after sealing", [](ConfigImage& c) { c.body()[KCB_FILL_CHAR] ^= 1; }, KERNEL_CONFIG_FILE_SIZE},
      // The checksum covers the body from its first byte to its last.
      {"first body byte changed", [](ConfigImage& c) { c.body()[0] ^= 1; }, KERNEL_CONFIG_FILE_SIZE},
      {"last body byte changed",
       [](ConfigImage& c) { c.body()[KERNEL_CONFIG_BODY_SIZE - 1] ^= 1; }, KERNEL_CONFIG_FILE_SIZE},
      {"short header", [](ConfigImage&) {}, 8},
      {"short body", [](ConfigImage&) {}, KERNEL_CONFIG_FILE_SIZE - 1},
      {"empty file", [](ConfigImage&) {}, 0},
  };
  for (const Case& c : cases) {
    ConfigImage image = good_image();
    // Damage comes after the sealing done in good_image(), so the checksum is not adjusted to it,
    // and before the cut to the written size.
    c.damage(image);
    image.bytes.resize(c.size);
    write(image.bytes);
    // Each case starts again from the defaults, so a setting applied by an earlier case cannot
    // hide or cause a failure here.
    reset_kernel_config_globals();
    reset_toolkit_state();
    // With this adapter the undamaged image would give snow_guard 1 and quiet 1, so the zeros
    // below show that nothing was applied.
    tk.adapter = ADAPTER_CGA;
    boxes.clear();
    ProgramListEntry list[PROGRAM_LIST_ENTRIES];
    // Marker values that a reader filling the list before it had checked the file would replace.
    std::strcpy(list[0].name, "untouched");
    list[0].program_id = 77;
    int result = -1;
    ASSERT_FALSE(read(list, &result)) << c.what;
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(boxes, std::vector<std::string>{"PVX definition file has been corrupted!"}) << c.what;
    EXPECT_EQ(kconfig.fill_char, KernelConfigGlobals{}.fill_char) << c.what;
    EXPECT_EQ(kconfig.date_format, 0) << c.what;
    EXPECT_EQ(tk.quiet, 0) << c.what;
    EXPECT_EQ(tk.snow_guard, 0) << c.what;
    EXPECT_STREQ(list[0].name, "untouched") << c.what;
    EXPECT_EQ(list[0].program_id, 77) << c.what;
  }
}

TEST_F(ConfigReader, ProgramListEdges) {
  // No programs: the first entry ends the list.
  ConfigImage none = good_image();
  none.body16(KCB_PROGRAM_COUNT, 0);
  none.seal();
  write(none.bytes);
  // One entry more than the reader may use; the spare one at the end serves as a guard below.
  ProgramListEntry list[PROGRAM_LIST_ENTRIES + 1];
  list[0].program_id = 99;
  int result = -1;
  ASSERT_FALSE(read(list, &result));
  EXPECT_EQ(list[0].program_id, 0);

  // A name longer than 20 characters is cut; a count beyond 50 is held at
  // 50 so the list's 51 entries are never overrun.
  ConfigImage many = good_image();
  many.body16(KCB_PROGRAM_COUNT, 60);
  many.program(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 1);
  // Ids run from 101 to 149, so entry 49 must carry 149 if the held count of 50 is right.
  for (int i = 1; i < 50; ++i) many.program(i, "P" + std::to_string(i), static_cast<uint16_t>(100 + i));
  many.seal();
  write(many.bytes);
  list[PROGRAM_LIST_ENTRIES].program_id = 0xBEEF;
  std::strcpy(list[PROGRAM_LIST_ENTRIES].name, "guard");
  ASSERT_FALSE(read(list, &result));
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(list[0].name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(list[49].program_id, 149);
  EXPECT_STREQ(list[49].name, "P49");
  // Fifty programs fill entries 0 to 49, and entry 50, the last one of the list, takes the end
  // mark.
  EXPECT_EQ(list[50].program_id, 0);
  EXPECT_EQ(list[PROGRAM_LIST_ENTRIES].program_id, 0xBEEF);
  EXPECT_STREQ(list[PROGRAM_LIST_ENTRIES].name, "guard");

  // A negative count gives an empty list.
  ConfigImage negative = good_image();
  // 0xFFFF read as a signed 16-bit count is -1.
  negative.body16(KCB_PROGRAM_COUNT, 0xFFFF);
  negative.seal();
  write(negative.bytes);
  // A non-zero id beforehand, so the 0 expected below must have been written by this read.
  list[0].program_id = 5;
  ASSERT_FALSE(read(list, &result));
  EXPECT_EQ(list[0].program_id, 0);
}

TEST_F(ConfigReader, NullListLeavesTheListButAppliesTheRest) {
  write(good_image().bytes);
  int result = -1;
  ASSERT_FALSE(read(nullptr, &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(kconfig.fill_char, 0xB1);
}

TEST_F(ConfigReader, StartUpExitsWhenTheFileIsMissingOrUnopenable) {
  int result = -1;
  // This test has written no file yet, so the mapped directory is still empty.
  auto missing = read(nullptr, &result);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message, "Unable to find configuration file (has it been deleted?).");
  EXPECT_EQ(missing->code, 255);

  std::filesystem::create_directory(root_ + "/PVX.CFG");  // there, but no file to open
  auto unopenable = read(nullptr, &result);
  ASSERT_TRUE(unopenable);
  EXPECT_EQ(unopenable->message, "Unable to open configuration file.");
  EXPECT_EQ(unopenable->code, 255);
  // Both failures go to the exit routine alone; the box is kept for a file that opens but does not
  // hold good data.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigReader, TheDefaultExitEndsTheProgram) {
  // Undoes the hooks from SetUp so that the built-in exit runs. No file was written, so opening
  // must end in that exit, which arrives here as ProgramExit.
  reset_kernel_config_hooks();
  try {
    open_kernel_config();
    FAIL() << "returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
}

TEST_F(ConfigReader, NoMemoryIsABadFile) {
  write(good_image().bytes);
  // The file on disk is good, so the refused allocation is the only cause for the result 0 and the
  // box.
  fail_allocation_after(1);
  int result = -1;
  ASSERT_FALSE(read(nullptr, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"PVX definition file has been corrupted!"});
  EXPECT_EQ(kconfig.fill_char, KernelConfigGlobals{}.fill_char);
}
