// The grabber's data stays whole against damaged and hostile files: blank
// slots that carry a real record's picture number, files and links planted
// where the export makes its copy, texts that fill their bytes, and a
// picture whose header asks for a gigabyte. Each case runs the grabber in a
// child process with a 300 MB address space, as a small machine would.
#include <cstring>

#include "platform/little_endian.h"
#include "platform/pcx.h"
#include "grabber_fixture.h"

namespace {

namespace fs = std::filesystem;
using headless::Script;

// This is 314,572,800 bytes, under a third of what greedy_picture's header asks for, so a decoder
// that believes that header cannot get its memory in the child.
constexpr rlim_t SMALL_MACHINE = rlim_t{300} << 20;

// The count goes in at offset 4, low byte first, and is not tied to any records: the caller
// appends those, as many or as few as the case needs.
std::vector<uint8_t> database_head(int16_t count) {
  std::vector<uint8_t> bytes{0x74, 0x10, 0x07, 0x00, 0, 0};
  write_le16(bytes.data() + 4, static_cast<uint16_t>(count));
  return bytes;
}

std::vector<uint8_t> record_bytes(const ImageRecord& record) {
  std::vector<uint8_t> bytes(IMAGE_RECORD_SIZE);
  encode_image_record(record, bytes.data());
  return bytes;
}

// Each call gives the same bytes, so the checks can call it again to compare an exported file with
// the one planted.
std::vector<uint8_t> small_picture() {
  std::vector<uint8_t> indexes(32 * 8, 3);
  return encode_pcx_16(32, 8, indexes, PC_COLOURS);
}

// 640 x 4096 in four planes that claims 65535 bytes a line: a gigabyte to
// decode, in a file of a few hundred bytes.
std::vector<uint8_t> greedy_picture() {
  std::vector<uint8_t> file = small_picture();
  // Only the header changes. The size fields hold the last column and row, hence 639 and 4095, and
  // 65535 bytes x 4 planes x 4096 lines comes to 1,073,725,440 bytes.
  write_le16(file.data() + PCX_X_MAX, 639);
  write_le16(file.data() + PCX_Y_MAX, 4095);
  write_le16(file.data() + PCX_BYTES_PER_LINE, 65535);
  return file;
}

int16_t stored_count(const std::vector<uint8_t>& database) { return static_cast<int16_t>(read_le16(database.data() + 4)); }

// Records start at offset 6, right after the head. The length is bounded by the field because a
// description that fills it has no NUL to stop at.
std::string stored_description(const std::vector<uint8_t>& database, int index) {
  const char* text = reinterpret_cast<const char*>(database.data() + 6 + index * IMAGE_RECORD_SIZE + IR_DESCRIPTION);
  return std::string(text, strnlen(text, IR_DESCRIPTION_SIZE));
}

class GrabberDataTest : public GrabberTest {
 protected:
  // One scenario: plant lays out the files, keys drive the grabber, and check looks at what is
  // left on disk. The check runs in the parent after the child has ended, so it can see files but
  // none of the grabber's memory.
  struct Case {
    const char* what;
    std::function<void()> plant;
    Script keys;
    const char* on_screen;  // shown when the keys are used up; null: the grabber ended with code 0
    std::function<void()> check;
  };

  void run_case(const Case& c) {
    SCOPED_TRACE(c.what);
    c.plant();
    const int code = run_in_child({SMALL_MACHINE, 0}, [&] {
      const headless::RunResult result = run(c.keys);
      // The child reports by exit code: 1 if the keys were not used up or the text is not on the
      // screen, 2 if the grabber did not leave by itself with code 0.
      if (c.on_screen != nullptr) return result.script_ended && headless::screen_contains(c.on_screen) ? 0 : 1;
      return result.exited && result.exit_code == 0 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << (c.on_screen ? c.on_screen : "the grabber did not end with 0");
    c.check();
  }

  // Takes raw bytes, so the stored count and the records present can disagree.
  void write_database_bytes(const std::vector<uint8_t>& bytes) { write_host_file(work("GRABBER.001"), bytes); }
  std::vector<uint8_t> database() const { return read_host_file(work("GRABBER.001")); }
  fs::path victim() const { return fs::path(dir_.path()) / "victim.txt"; }
};

TEST_F(GrabberDataTest, NothingIsLostOrWrittenOutsideWhatTheUserChose) {
  const std::vector<uint8_t> victim_text{'m', 'i', 'n', 'e'};
  const ImageRecord real = image_record("EDIT", "Real", 1, 0);
  std::vector<uint8_t> full_of_bytes = database_head(3);
  full_of_bytes.resize(IMAGE_DATABASE_SIZE);
  // Bytes run from 0x21 to 0x7D and are never zero, so no text in any slot has a terminator, nor
  // do the slots past the three counted.
  for (std::size_t i = 6; i < full_of_bytes.size(); ++i) full_of_bytes[i] = static_cast<uint8_t>(0x21 + i % 93);

  // The lambdas refer to the locals above, so the cases must run before this test body returns.
  const Case cases[] = {
      {"a blank slot of a database cut short is deleted",
       [&] {
         std::vector<uint8_t> bytes = database_head(3);  // one record written, three counted
         const std::vector<uint8_t> one = record_bytes(real);
         bytes.insert(bytes.end(), one.begin(), one.end());
         write_database_bytes(bytes);
         write_host_file(work("GRAB0000.001"), small_picture());
       },
       Script().key("Enter").keys("Down F4 Y Esc Esc"), nullptr,
       [&] {
         // The empty slot carries picture number 0, the same as the real record, so deleting by
         // number alone would take this file too.
         EXPECT_TRUE(fs::exists(work("GRAB0000.001"))) << "the real record's picture was deleted";
         EXPECT_EQ(stored_count(database()), 2);
         EXPECT_EQ(stored_description(database(), 0), "Real");
       }},
      {"a blank slot behind a count past the records is deleted",
       [&] {
         write_database({real, image_record("EDIT", "Other", 2, 1)});
         std::vector<uint8_t> bytes = database();
         // Two records were written but four are now counted, so one deletion must leave 3.
         write_le16(bytes.data() + 4, 4);
         write_database_bytes(bytes);
         write_host_file(work("GRAB0000.001"), small_picture());
         write_host_file(work("GRAB0001.001"), small_picture());
       },
       Script().key("Enter").keys("End F4 Y Esc Esc"), nullptr,
       [&] {
         EXPECT_TRUE(fs::exists(work("GRAB0000.001")));
         EXPECT_TRUE(fs::exists(work("GRAB0001.001")));
         EXPECT_EQ(stored_count(database()), 3);
       }},
      {"a record that shares its picture number with another is deleted",
       [&] {
         write_database({real, image_record("CALC", "Twin", 2, 0)});
         write_host_file(work("GRAB0000.001"), small_picture());
       },
       Script().key("Enter").keys("Down F4 Y Esc Esc"), nullptr,
       [&] {
         // The record that remains still uses this picture.
         EXPECT_TRUE(fs::exists(work("GRAB0000.001")));
         EXPECT_EQ(stored_count(database()), 1);
       }},
      {"GRABCOPY.TMP, a file of the user's, in the export folder",
       [&] {
         write_database({real});
         write_host_file(work("GRAB0000.001"), small_picture());
         write_host_file(export_dir("GRABCOPY.TMP"), victim_text);
       },
       Script().key("Enter").keys("F3 Enter").text("shot").keys("Enter Esc Esc"), nullptr,
       [&] {
         EXPECT_EQ(read_host_file(export_dir("GRABCOPY.TMP")), victim_text);
         EXPECT_EQ(read_host_file(export_dir("SHOT.PCX")), small_picture());
         std::size_t files = 0;
         for ([[maybe_unused]] const auto& entry : fs::directory_iterator(export_dir(""))) ++files;
         // The two files are the user's GRABCOPY.TMP and the exported SHOT.PCX.
         EXPECT_EQ(files, 2u) << "a copy file was left behind";
       }},
      {"GRABCOPY.TMP and the copy's first free names planted as links to a file outside",
       [&] {
         write_database({real});
         write_host_file(work("GRAB0000.001"), small_picture());
         write_host_file(victim(), victim_text);
         for (const char* name : {"GRABCOPY.TMP", "GRAB~000.TMP", "GRAB~001.TMP"})
           fs::create_symlink(victim(), export_dir(name));
         // Its target does not exist, so a test that follows links finds the name free, and
         // creating a file through it would make "gone" appear.
         fs::create_symlink(export_dir("gone"), export_dir("GRAB~002.TMP"));  // a dangling one
       },
       Script().key("Enter").keys("F3 Enter").text("shot").keys("Enter Esc Esc"), nullptr,
       [&] {
         EXPECT_EQ(read_host_file(victim()), victim_text);
         EXPECT_FALSE(fs::exists(export_dir("gone")));
         for (const char* name : {"GRABCOPY.TMP", "GRAB~000.TMP", "GRAB~001.TMP", "GRAB~002.TMP"})
           EXPECT_TRUE(fs::is_symlink(export_dir(name))) << name;
         EXPECT_EQ(read_host_file(export_dir("SHOT.PCX")), small_picture());
       }},
      {"texts that fill their bytes and used reserved bytes, loaded and saved",
       [&] { write_database_bytes(full_of_bytes); },
       Script().key("Enter").keys("Esc Esc"), nullptr,
       [&] { EXPECT_EQ(database(), full_of_bytes); }},
      {"a header of 65535 bytes a line, viewed",
       [&] {
         write_database({real});
         write_host_file(work("GRAB0000.001"), greedy_picture());
       },
       Script().key("Enter").key("F2"), "Unable to view image!", [] {}},
      {"a header of 65535 bytes a line, viewed in the middle of the work",
       [&] {
         write_database({real});
         write_host_file(work("GRAB0000.001"), greedy_picture());
       },
       Script().key("Enter").keys("F6 Ctrl-Y").text("Described").keys("Enter F2 Enter Esc Esc"), nullptr,
       [&] { EXPECT_EQ(stored_description(database(), 0), "Described"); }},
  };
  for (const Case& c : cases) {
    // Every case starts from empty folders. remove_all deletes planted links without following
    // them, so the victim file needs its own removal.
    fs::remove_all(work(""));
    fs::remove_all(export_dir(""));
    fs::remove(victim());
    fs::create_directory(work(""));
    fs::create_directory(export_dir(""));
    run_case(c);
  }
}

}  // namespace
