// The grabber as a user meets it: the menu, the Grab Folder's list and
// commands, and the reload after a task switch; the table operations the
// commands are built on.
#include <cstring>

#include "grabber/grab_folder.h"
#include "platform/dos_files.h"
#include "grabber_fixture.h"

namespace {

using headless::Script;

// Each menu and list test writes a database file, runs the whole program headless with a key
// script, then judges it by the text left on screen, the exit code and the files on disk. The
// GrabFolderTable tests need no program: they call the delete, move and sort routines on plain
// vectors, using image_number as a tag to see where a record went. The last test calls the save
// routine directly on a bare screen with a drive error injected. The database has to be written
// before run, because the program loads it from there.
TEST_F(GrabberTest, FolderListsTheRecordsWithTheirShotTimes) {
  // 699805800 is 8099 whole days plus 52200 seconds, so with the fixture's UTC zone it reads 05
  // Mar 1992 02:30PM. A time of 0 is still shown as a date. The list counts rows from 001 while
  // image numbers start at 0.
  write_database({image_record("EDIT", "Test shot", 699805800, 0), image_record("CALC", "Sums", 0, 1)});
  const auto result = run(Script().key("Enter"));
  EXPECT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Image List "));
  EXPECT_TRUE(headless::screen_contains("#          Description        Application Shot In          Date/Time"));
  EXPECT_TRUE(headless::screen_contains("001)  Test shot                 EDIT                  05 Mar 1992 02:30PM"));
  EXPECT_TRUE(headless::screen_contains("002)  Sums                      CALC                  01 Jan 1970 12:00AM"));
  EXPECT_TRUE(headless::screen_contains("Use cursor keys to move selection bar"));
  EXPECT_TRUE(headless::screen_contains("2View"));
  EXPECT_TRUE(headless::screen_contains("8Sort"));
}

TEST_F(GrabberTest, MenuShowsTheCountAndEveryWayOutEndsWithCodeZero) {
  write_database({image_record("EDIT", "A", 1, 0), image_record("EDIT", "B", 2, 1)});
  for (const char* key : {"F10", "Esc", "Down Enter"}) {
    const auto result = run(Script().keys(key));
    EXPECT_TRUE(result.exited) << key;
    EXPECT_EQ(result.exit_code, 0) << key;
    EXPECT_FALSE(headless::screen_contains("Grab Menu")) << key;  // cleared
  }
  // With no keys the script ends while the menu is still up, so its text can be read; the runs
  // above left through an exit that cleared it.
  run(Script());
  EXPECT_TRUE(headless::screen_contains("Pivora Grab Menu"));
  EXPECT_TRUE(headless::screen_contains("Images in database.......................                   2"));
}

TEST_F(GrabberTest, DescribeDeleteAndLeaveSaveTheDatabase) {
  write_database({image_record("EDIT", "First", 1, 0), image_record("EDIT", "Second", 2, 1)});
  // The picture's name carries the image number, so GRAB0000 belongs to "First", the record about
  // to be deleted.
  write_host_file(work("GRAB0000.001"), {1});
  // Describe the first, delete it (picture file too), leave with Esc.
  const auto result =
      run(Script().key("Enter").key("F6").key("Ctrl-Y").text("Renamed").key("Enter").key("F4").key("Y").key("Esc").key("Esc"));
  EXPECT_TRUE(result.exited);
  EXPECT_FALSE(std::filesystem::exists(work("GRAB0000.001")));
  // Dropping the state the run left in memory means that the checks below see only what reached
  // the disk.
  reset_grabber_state();
  std::vector<ImageRecord> table(IMAGE_TABLE_SLOTS);
  // The reader fills the table that grab.images points to, so the pointer has to be set before the
  // call.
  grab.images = table.data();
  setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
  reset_kernel();
  kernel_link.block = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
  ASSERT_EQ(read_image_database(), ImageDatabaseLoad::loaded);
  ASSERT_EQ(grab.image_count, 1);
  // The renamed record was the one deleted, so "Second" has moved up into slot 0.
  EXPECT_STREQ(table[0].description, "Second");
}

TEST_F(GrabberTest, ReloadAfterASuspendShowsTheNewRecord) {
  write_database({image_record("EDIT", "Before", 1, 0)});
  const auto result = run(Script().key("Enter").suspend());
  EXPECT_TRUE(result.script_ended);
  // The suspend saved the database; a record added meanwhile appears once
  // the list is rebuilt.
  write_database({image_record("EDIT", "Before", 1, 0), image_record("CALC", "Added", 2, 1)});
  run(Script().key("Enter").suspend().advance_ms(100));
  EXPECT_TRUE(headless::screen_contains("Added"));
}

TEST(GrabFolderTable, DeleteMovesTheRestAndPlacesTheCursor) {
  // When a record follows the deleted one, the cursor stays at the same index. Deleting the last
  // of five puts it at 2, and it stops at 0 for the last of two or a single record.
  struct Case {
    int16_t count, index, cursor;
  } cases[] = {{5, 4, 2}, {2, 1, 0}, {1, 0, 0}, {5, 2, 2}, {250, 0, 0}};
  for (const Case& c : cases) {
    std::vector<ImageRecord> table(IMAGE_TABLE_SLOTS);
    for (int i = 0; i < c.count; ++i) table[static_cast<std::size_t>(i)] = image_record("A", "x", i, static_cast<int16_t>(i));
    int16_t count = c.count;
    EXPECT_EQ(remove_image_record(table.data(), count, c.index), c.cursor) << c.count << "/" << c.index;
    EXPECT_EQ(count, c.count - 1);
    const ImageRecord zero{};
    // The slot freed at the end must be zero in every byte, not just left outside the count.
    EXPECT_EQ(0, std::memcmp(&table[static_cast<std::size_t>(count)], &zero, sizeof zero));
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(table[static_cast<std::size_t>(i)].image_number, i < c.index ? i : i + 1);
  }
}

TEST(GrabFolderTable, MoveAndSort) {
  std::vector<ImageRecord> table = {image_record("B", "zeta", 5, 0), image_record("C", "alpha", -10, 1),
                                    image_record("A", "Mid", 7, 2)};
  // Moving index 2 to 0 turns 0, 1, 2 into 2, 0, 1, with the records between shifting down by one.
  // The second move undoes it, so the sorts start from the original order.
  move_image_record(table.data(), 2, 0);
  EXPECT_EQ(table[0].image_number, 2);
  EXPECT_EQ(table[1].image_number, 0);
  EXPECT_EQ(table[2].image_number, 1);
  move_image_record(table.data(), 0, 2);
  EXPECT_EQ(table[2].image_number, 2);

  struct Case {
    int16_t choice;
    std::vector<int16_t> order;
  } cases[] = {{1, {2, 1, 0}},   // "Mid" < "alpha" < "zeta": bytes, upper case first
               {2, {2, 0, 1}},   // A, B, C
               {3, {1, 0, 2}}};  // -10 (before 1970) first
  for (const Case& c : cases) {
    // Each sort works in place on the result of the one before. The keys within each choice are
    // all different, so the starting order cannot affect the result.
    sort_image_table(table.data(), 3, c.choice);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table[i].image_number, c.order[i]) << c.choice;
  }
}

}  // namespace

namespace {

TEST_F(GrabberTest, FailedSaveKeepsTheOldDatabaseAndTellsTheUser) {
  write_database({image_record("EDIT", "Kept", 1, 0)});
  const std::vector<uint8_t> before = read_host_file(work("GRABBER.001"));
  begin_screen();
  std::vector<ImageRecord> table(IMAGE_TABLE_SLOTS);
  grab.images = table.data();
  // An empty table differs from the saved one, so a save that got through would change the file
  // and fail the comparison below.
  grab.image_count = 0;
  dos_inject_drive_error(10, 0, 1000);  // drive K: write-protected
  EXPECT_THROW(save_image_database(), headless::ScriptEnded);  // the box waits for a key
  // The error is switched off as soon as the save has failed, so it does not reach later file
  // work.
  dos_inject_drive_error(10, 0, 0);
  EXPECT_EQ(read_host_file(work("GRABBER.001")), before);
  EXPECT_TRUE(headless::screen_contains("Unable to save image database!"));
}

}  // namespace
