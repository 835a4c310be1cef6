// Export: the copy with its progress window, Esc, an empty source, and the
// user's way through the file selector and the new-name box.
#include "grabber/grabber_versions.h"
#include "grabber/image_viewer.h"
#include "grabber_fixture.h"
#include "platform/bios_keyboard.h"

namespace {

using headless::Script;

std::vector<uint8_t> pattern_bytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
  return bytes;
}

TEST_F(GrabberTest, CopyGoesInBlocksOf32767) {
  write_host_file(work("GRAB0000.001"), pattern_bytes(100000));
  begin_screen();
  const CopyOutcome outcome = copy_file_with_progress("K:\\WORK\\GRAB0000.001", "K:\\EXPORT\\SHOT.PCX", " Image Export ");
  EXPECT_TRUE(outcome.started);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.copied, 100000);
  EXPECT_EQ(outcome.blocks, 4);
  EXPECT_EQ(outcome.last_block, 1699);
  EXPECT_EQ(read_host_file(export_dir("SHOT.PCX")), pattern_bytes(100000));
  EXPECT_FALSE(std::filesystem::exists(export_dir("GRABCOPY.TMP")));
}

TEST_F(GrabberTest, ProgressTextAndBar) {
  begin_screen();
  const int16_t handle = open_window(5, 5, 15, 75, " Image Export ", -1, COLOUR_CLASS_DIALOG);
  ASSERT_GE(handle, 0);
  show_copy_progress(32767, 100000);
  EXPECT_NE(headless::screen_line(11).find("32,767 of 100,000 bytes"), std::string::npos);
  const std::string bar = headless::screen_line(12).substr(15, 59);
  EXPECT_EQ(bar.substr(0, 18), std::string(18, '\xb0'));  // (32768 * 53 / 100000) + 1 cells done
  EXPECT_EQ(bar[18], '\xb2');
  EXPECT_EQ(bar.substr(53), "   32%");
  // Done: every cell, 100%.
  show_copy_progress(100000, 100000);
  EXPECT_EQ(headless::screen_line(12).substr(15, 59), std::string(53, '\xb0') + "  100%");
  // An empty source counts as done, without dividing by its size.
  draw_progress_bar_grabber(7, 10, 53, 0, 0);
  EXPECT_EQ(headless::screen_line(12).substr(15, 59), std::string(53, '\xb0') + "  100%");
}

TEST_F(GrabberTest, EscCancelsAndLeavesAnOldTargetAlone) {
  write_host_file(work("GRAB0000.001"), pattern_bytes(100000));
  write_host_file(export_dir("OLD.PCX"), {7, 7, 7});
  begin_screen();
  keyboard_key_typed(0x011B);  // Esc waiting when the copy starts
  const CopyOutcome outcome = copy_file_with_progress("K:\\WORK\\GRAB0000.001", "K:\\EXPORT\\OLD.PCX", " Image Export ");
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.copied, 0);
  EXPECT_EQ(read_host_file(export_dir("OLD.PCX")), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_FALSE(std::filesystem::exists(export_dir("GRABCOPY.TMP")));
  keyboard_key_typed(0x011B);
  copy_file_with_progress("K:\\WORK\\GRAB0000.001", "K:\\EXPORT\\NEW.PCX", " Image Export ");
  EXPECT_FALSE(std::filesystem::exists(export_dir("NEW.PCX")));
}

TEST_F(GrabberTest, EmptySourceGivesAnEmptyCopy) {
  write_host_file(work("GRAB0000.001"), {});
  begin_screen();
  const CopyOutcome outcome = copy_file_with_progress("K:\\WORK\\GRAB0000.001", "K:\\EXPORT\\EMPTY.PCX", " Image Export ");
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.blocks, 0);
  EXPECT_TRUE(std::filesystem::exists(export_dir("EMPTY.PCX")));
  EXPECT_EQ(std::filesystem::file_size(export_dir("EMPTY.PCX")), 0u);
}

TEST_F(GrabberTest, RefusedCopies) {
  begin_screen(Script().key("Enter").key("Enter"));
  CopyOutcome outcome = copy_file_with_progress("K:\\WORK\\X.PCX", "K:\\WORK\\X.PCX", " Image Export ");
  EXPECT_FALSE(outcome.started);
  outcome = copy_file_with_progress("K:\\WORK\\MISSING.PCX", "K:\\EXPORT\\X.PCX", " Image Export ");
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(std::filesystem::exists(export_dir("X.PCX")));
}

TEST_F(GrabberTest, ExportThroughTheNewNameBox) {
  write_database({image_record("EDIT", "Shot", 1, 0)});
  write_host_file(work("GRAB0000.001"), pattern_bytes(5000));
  // Folder, F3, [New File], a name with a blank typed (refused) and the
  // list left with Esc and the menu with Esc.
  const auto result = run(Script().key("Enter").key("F3").key("Enter").text("my shot").key("Enter").key("Esc").key("Esc"));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(export_dir("MYSHOT.PCX")), pattern_bytes(5000));
  // Again onto the same name: No goes back to the selector, Esc ends it.
  write_host_file(export_dir("MYSHOT.PCX"), {1});
  run(Script().key("Enter").key("F3").key("Enter").text("myshot").key("Enter").key("N").key("Esc").key("Esc").key("Esc"));
  EXPECT_EQ(read_host_file(export_dir("MYSHOT.PCX")), (std::vector<uint8_t>{1}));
}

}  // namespace
