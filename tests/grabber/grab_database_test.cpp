// The image database file: its byte image, names, numbering and the way
// damaged or foreign files are loaded.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grabber/grab_folder.h"
#include "grabber/grabber_state.h"
#include "grabber/image_database.h"
#include "platform/dos_files.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "platform/little_endian.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"

namespace fs = std::filesystem;

namespace {

// The record starts zeroed, so the reserved fields are 0 unless a test sets them. snprintf cuts a
// text that is too long and always ends it with a NUL.
ImageRecord make_record(const char* application, const char* description, int32_t shot, int16_t number,
                        int16_t type = 5) {
  ImageRecord r{};
  std::snprintf(r.application, sizeof r.application, "%s", application);
  std::snprintf(r.description, sizeof r.description, "%s", description);
  r.shot_time = shot;
  r.image_number = number;
  r.display_type = type;
  return r;
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the record as it stands in the file. Comparing these bytes covers the reserved fields too
// and leaves out any padding in the struct.
std::vector<uint8_t> encoded(const ImageRecord& record) {
  std::vector<uint8_t> bytes(IMAGE_RECORD_SIZE);
  encode_image_record(record, bytes.data());
  return bytes;
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Runs each test in its own kernel directory as user 26, with an empty table. grab.images only
// borrows table_, which the fixture owns, so a test may look at records through either one. The
// ini file has to be written before use_kernel_directory, and the kernel block is fetched after
// it.
class ImageDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    // 26 is 0x1A, which gives the extension 01A in all the file names below.
    dir_.write(KERNEL_INI_NAME, "user = 26\n");
    use_kernel_directory(dir_.path());
    kernel_link.block = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
    ASSERT_NE(kernel_link.block, nullptr);
    reset_grabber_state();
    grab.images = table_.data();
  }
  void TearDown() override {
    reset_grabber_state();
    use_kernel_directory("");
  }
  // Host path of a file that the grabber knows as K:\WORK\name. An empty name gives the directory
  // itself.
  fs::path work(const char* name) const { return fs::path(dir_.path()) / "WORK" / name; }

  TempKernelDir dir_;
  std::vector<ImageRecord> table_ = std::vector<ImageRecord>(IMAGE_TABLE_SLOTS);
};

TEST_F(ImageDatabaseTest, NamesCarryTheUserNumberInUpperCaseHex) {
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  // The DOS path has the name in lower case, while the file on the host is GRABBER.01A.
  EXPECT_STREQ(path, "K:\\WORK\\grabber.01A");
  EXPECT_STREQ(image_file_path(7, path), "K:\\WORK\\GRAB0007.01A");
  // Four digits are the least, padded with zeros. A longer number is written whole and not cut.
  EXPECT_STREQ(image_file_path(12345, path), "K:\\WORK\\GRAB12345.01A");
}

TEST_F(ImageDatabaseTest, SavedFileIsTheGoldenImage) {
  table_[0] = make_record("EDIT", "Test shot", 699805800, 3, 5);
  std::memcpy(table_[0].reserved_1, "\x01\x02\x03\x04", 4);
  table_[0].reserved_2[38] = 0xEE;
  grab.image_count = 1;
  save_image_database();
  const std::vector<uint8_t> bytes = read_bytes(work("GRABBER.01A"));
  // 6 bytes of header and 250 records of 100 bytes: 6 + 250 * 100 = 25006. The size does not
  // depend on how many records are in use.
  ASSERT_EQ(bytes.size(), 25006u);
  // A signature of four bytes, then the count, 1, as a little-endian 16-bit number.
  const uint8_t head[] = {0x74, 0x10, 0x07, 0x00, 0x01, 0x00};
  EXPECT_EQ(0, std::memcmp(bytes.data(), head, sizeof head));
  const uint8_t* r = bytes.data() + 6;
  EXPECT_STREQ(reinterpret_cast<const char*>(r), "EDIT");
  EXPECT_EQ(r[4], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 23), "Test shot");
  // From offset 49 of the record: shot time (4 bytes), image number 3 (2), reserved_1 (4) and
  // display type 5 (2). reserved_2 follows at 61, so its last byte, index 38, is at 61 + 38 = 99.
  const uint8_t tail[] = {0x68, 0x30, 0xB6, 0x29,  // 699805800
                          0x03, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00};
  EXPECT_EQ(0, std::memcmp(r + 49, tail, sizeof tail));
  EXPECT_EQ(r[99], 0xEE);
  // The second record would start at 6 + 100 = 106. The 249 unused slots are written as zeros.
  for (std::size_t i = 106; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Nothing else is left beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work(""))) ++files;
  EXPECT_EQ(files, 1u);

  // Loaded back: the same records, reserved bytes included.
  std::vector<ImageRecord> before = table_;
  // The table is emptied first, so that whatever is found in it afterwards must have come from the
  // file.
  table_.assign(IMAGE_TABLE_SLOTS, ImageRecord{});
  load_image_database();
  EXPECT_EQ(grab.image_count, 1);
  EXPECT_EQ(encoded(table_[0]), encoded(before[0]));
}

TEST_F(ImageDatabaseTest, NoFileIsAnEmptyListAndTheFirstSaveWritesZeros) {
  load_image_database();
  EXPECT_EQ(grab.image_count, 0);
  save_image_database();
  const std::vector<uint8_t> bytes = read_bytes(work("GRABBER.01A"));
  ASSERT_EQ(bytes.size(), 25006u);
  EXPECT_EQ(read_le16(bytes.data() + 4), 0);
  for (std::size_t i = 6; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0);
}

TEST_F(ImageDatabaseTest, ForeignFileIsSetAsideNotReplaced) {
  std::vector<uint8_t> foreign(25006, 0x55);
  // The size is right and only the fourth signature byte differs (1 for 0), so neither the size
  // nor the first three bytes are enough to accept a file.
  foreign[0] = 0x74, foreign[1] = 0x10, foreign[2] = 0x07, foreign[3] = 0x01;
  write_bytes(work("GRABBER.01A"), foreign);
  EXPECT_EQ(read_image_database(), ImageDatabaseLoad::set_aside);
  EXPECT_EQ(grab.image_count, 0);
  EXPECT_STREQ(set_aside_database_path(), "K:\\WORK\\GRABBAD0.01A");
  EXPECT_EQ(read_bytes(work("GRABBAD0.01A")), foreign);
  EXPECT_FALSE(fs::exists(work("GRABBER.01A")));
  // A second foreign file goes beside the first one.
  write_bytes(work("GRABBER.01A"), {1, 2, 3});
  EXPECT_EQ(read_image_database(), ImageDatabaseLoad::set_aside);
  EXPECT_EQ(read_bytes(work("GRABBAD1.01A")), (std::vector<uint8_t>{1, 2, 3}));
}

// The count is brought into 0 to 250: 300 becomes 250 and -1 becomes 0. All 250 slots are read and
// written back whatever the count says, so slot 249 is filled even when the count is 7.
TEST_F(ImageDatabaseTest, CountReadFromTheFileIsBoundedAndEveryByteComesBack) {
  struct Case {
    int16_t stored;
    int16_t loaded;
  } cases[] = {{300, 250}, {251, 250}, {-1, 0}, {-32768, 0}, {250, 250}, {7, 7}, {0, 0}};
  for (const Case& c : cases) {
    // No NUL anywhere in the texts, and every reserved byte and slot used.
    std::vector<uint8_t> bytes(25006);
    // The values run from 33 to 122, so no byte can be taken for the end of a text.
    for (std::size_t i = 6; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('!' + i % 90);
    bytes[0] = 0x74, bytes[1] = 0x10, bytes[2] = 0x07, bytes[3] = 0x00;
    write_le16(bytes.data() + 4, static_cast<uint16_t>(c.stored));
    write_bytes(work("GRABBER.01A"), bytes);
    EXPECT_EQ(read_image_database(), ImageDatabaseLoad::loaded);
    EXPECT_EQ(grab.image_count, c.loaded) << c.stored;
    // The texts are whole, and ended in memory only.
    EXPECT_EQ(std::strlen(table_[249].application), 23u);
    EXPECT_EQ(std::strlen(table_[249].description), 26u);
    EXPECT_EQ(0, std::memcmp(table_[0].description, bytes.data() + 6 + 23, 26));
    // Saved unchanged: the same bytes but for the bounded count.
    save_image_database();
    write_le16(bytes.data() + 4, static_cast<uint16_t>(c.loaded));
    EXPECT_EQ(read_bytes(work("GRABBER.01A")), bytes) << c.stored;
  }
}

TEST_F(ImageDatabaseTest, ShortFileKeepsWhatWasRead) {
  // The header promises two records, but the file ends after three bytes of the first. The count
  // stays 2 and the part that was not read is zero.
  std::vector<uint8_t> bytes{0x74, 0x10, 0x07, 0x00, 0x02, 0x00, 'P', 'A', 'D'};
  write_bytes(work("GRABBER.01A"), bytes);
  EXPECT_EQ(read_image_database(), ImageDatabaseLoad::loaded);
  EXPECT_EQ(grab.image_count, 2);
  EXPECT_STREQ(table_[0].application, "PAD");
  EXPECT_EQ(table_[1].application[0], 0);
}

TEST_F(ImageDatabaseTest, LowestFreeNumber) {
  struct Case {
    std::vector<int16_t> numbers;
    int16_t expected;
  } cases[] = {{{0, 1, 3}, 2}, {{1, 0}, 2}, {{}, 0}, {{3, 2, 1, 0}, 4}, {{5}, 0}};
  for (const Case& c : cases) {
    grab.image_count = static_cast<int16_t>(c.numbers.size());
    // Numbers of earlier cases stay in the slots past the count. For {5} the table holds 5, 2, 1,
    // 0, yet the answer is 0, because only the first image_count slots are looked at.
    for (std::size_t i = 0; i < c.numbers.size(); ++i) table_[i].image_number = c.numbers[i];
    EXPECT_EQ(lowest_free_image_number(), c.expected);
  }
}

}  // namespace

// The stand-in kernel's capture writes what the grabber reads.
#include "platform/screen_capture.h"

namespace {

TEST_F(ImageDatabaseTest, CaptureAddsPictureAndRecordNeverOverwriting) {
  // 25 rows of 80 cells, each a character byte followed by its attribute byte.
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = 'x', cells[i + 1] = 0x1E;
  // Picture 0 exists without a record; record 1 has no picture.
  const std::vector<uint8_t> stray{1, 2, 3};
  write_bytes(work("GRAB0000.01A"), stray);
  table_[0] = make_record("OLD", "Kept", 100, 1);
  grab.image_count = 1;
  save_image_database();

  // Number 0 is taken by a picture file and 1 by a record, so the first free number is 2. A
  // capture must check both places.
  CaptureOutcome first = write_capture(cells, 25, 80, "CHRONEL", 699805800);
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(first.image_number, 2);
  CaptureOutcome second = write_capture(cells, 25, 80, "EDIT", 699805801);
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_EQ(second.image_number, 3);
  EXPECT_EQ(read_bytes(work("GRAB0000.01A")), stray);

  // The captures changed only the file. The table shows them after a load.
  load_image_database();
  ASSERT_EQ(grab.image_count, 3);
  EXPECT_STREQ(table_[0].description, "Kept");
  EXPECT_STREQ(table_[1].application, "CHRONEL");
  EXPECT_STREQ(table_[1].description, "");
  EXPECT_EQ(table_[1].shot_time, 699805800);
  EXPECT_EQ(table_[1].image_number, 2);
  EXPECT_EQ(table_[1].display_type, 7);
  EXPECT_EQ(table_[2].image_number, 3);
  EXPECT_FALSE(read_bytes(work("GRAB0002.01A")).empty());

  // A full database and a foreign one are left alone.
  grab.image_count = 250;
  // The records take the numbers 10 to 259, which leaves 1 free. The capture is therefore refused
  // for want of a record slot, and it must not leave a picture without a record.
  for (int i = 0; i < 250; ++i) table_[static_cast<std::size_t>(i)].image_number = static_cast<int16_t>(i + 10);
  save_image_database();
  CaptureOutcome full = write_capture(cells, 25, 80, "EDIT", 1);
  EXPECT_FALSE(full.ok);
  EXPECT_FALSE(fs::exists(work("GRAB0001.01A")));
  // A capture leaves a foreign file under its own name, whereas read_image_database moves it
  // aside.
  write_bytes(work("GRABBER.01A"), {9, 9, 9, 9});
  CaptureOutcome foreign = write_capture(cells, 25, 80, "EDIT", 1);
  EXPECT_FALSE(foreign.ok);
  EXPECT_EQ(read_bytes(work("GRABBER.01A")), (std::vector<uint8_t>{9, 9, 9, 9}));
}

}  // namespace

namespace {

std::vector<uint8_t> blank_screen() { return std::vector<uint8_t>(80 * 25 * 2, 0); }

TEST_F(ImageDatabaseTest, SaveTakesInWhatACaptureAddedMeanwhile) {
  table_[0] = make_record("EDIT", "A", 1, 0);
  table_[1] = make_record("EDIT", "B", 2, 1);
  grab.image_count = 2;
  save_image_database();
  load_image_database();

  // A capture adds C to the file while the grabber deletes A and describes B.
  ASSERT_TRUE(write_capture(blank_screen(), 25, 80, "CAPTURED", 3).ok);
  int16_t count = grab.image_count;
  // B moves down to slot 0, which is why the description is changed there. The file still holds A,
  // B and C at this point.
  remove_image_record(table_.data(), count, 0);
  grab.image_count = count;
  std::snprintf(table_[0].description, sizeof table_[0].description, "B described");
  grab.unsaved = true;
  // The save joins table and file: C is unknown to the table and is added after B, while A,
  // deleted here, is not brought back from the file.
  ASSERT_TRUE(save_image_database());
  EXPECT_FALSE(grab.unsaved);
  ASSERT_EQ(grab.image_count, 2);
  EXPECT_STREQ(table_[0].description, "B described");
  EXPECT_STREQ(table_[1].application, "CAPTURED");
  // A is gone for good (deleted here), though the file had it before.
  load_image_database();
  ASSERT_EQ(grab.image_count, 2);
  EXPECT_STREQ(table_[0].description, "B described");
  EXPECT_EQ(table_[1].image_number, 2);

  // The table unsaved (the save before a suspension failed): a reload takes
  // in only what was added and keeps the changes.
  std::snprintf(table_[1].description, sizeof table_[1].description, "C described");
  grab.unsaved = true;
  // A's number 0 is free again, so the test compares with the number the capture reports and does
  // not assume the next higher one.
  const CaptureOutcome d = write_capture(blank_screen(), 25, 80, "LATER", 4);
  ASSERT_TRUE(d.ok);
  reload_image_database();
  ASSERT_EQ(grab.image_count, 3);
  EXPECT_STREQ(table_[1].description, "C described");
  EXPECT_EQ(table_[2].image_number, d.image_number);
  EXPECT_TRUE(grab.unsaved);
  // Saved: nothing doubled.
  ASSERT_TRUE(save_image_database());
  load_image_database();
  EXPECT_EQ(grab.image_count, 3);
  EXPECT_STREQ(table_[1].description, "C described");
}

// A child process takes the update hold for 300 ms, and the parent must wait for it and then
// succeed. This is done once for a capture and once for a save.
TEST_F(ImageDatabaseTest, CaptureAndSaveWaitWhileAnotherHoldsTheDatabaseForAMoment) {
  const std::string update = image_database_update_hold_path(26);
  for (bool capture : {true, false}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Output still buffered would be copied by fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t other = fork();
    if (other == 0) {
      // Another program reads, changes and writes the database: 300 ms.
      close(ready[0]);
      int hold = 0;
      const char answer = dos_hold_file(update.c_str(), hold) == DOS_OK ? 'y' : 'n';
      [[maybe_unused]] auto w = write(ready[1], &answer, 1);
      usleep(300 * 1000);
      // The hold is not released by a call; it ends with the process. _exit also skips the exit
      // handlers and buffers inherited from the test program.
      _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 if the child dies without
    // answering. Otherwise it would block for good.
    close(ready[1]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    // The clock starts only after the child has said that it holds the file; earlier, the call
    // might get in first and not wait at all.
    const auto start = std::chrono::steady_clock::now();
    if (capture)
      EXPECT_TRUE(write_capture(blank_screen(), 25, 80, "WAITED", 5).ok);
    else
      EXPECT_TRUE(save_image_database());
    // Part of the 300 ms may have passed before the clock started, so 200 ms is enough to prove
    // the wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << capture;
    waitpid(other, nullptr, 0);
  }
}

}  // namespace
