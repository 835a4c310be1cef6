// The grabber as a user meets it: the menu, the Grab Folder's list and
// commands, and the reload after a task switch; the table operations the
// commands are built on.
#include <cstring>

#include "grabber/grab_folder.h"
#include "platform/dos_files.h"
#include "platform/task_switcher.h"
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
  // A capture asks the grabber to suspend (it saves), then adds its record
  // to the file; the grabber's reload must show it at once, also when the
  // capture key came in one of the folder's boxes.
  struct Case {
    const char* where;
    const char* before;  // keys in the folder before the capture
    const char* after;   // keys that close the box again
  } cases[] = {{"the list", "", ""},
               {"the description box", "F6", "Esc"},
               {"the delete question", "F4", "N"},
               {"the sort menu", "F8", "Esc"}};
  for (const Case& c : cases) {
    write_database({image_record("EDIT", "Before", 1, 0), image_record("EDIT", "Also", 2, 1)});
    Script script;
    script.key("Enter");
    if (c.before[0] != 0) script.keys(c.before);
    script.capture();
    if (c.after[0] != 0) script.keys(c.after);
    const auto result = run(script.advance_ms(100));
    EXPECT_TRUE(result.script_ended) << c.where;
    EXPECT_TRUE(headless::screen_contains("003)                            GRABBER_TESTS")) << c.where;
    EXPECT_TRUE(headless::screen_contains("001)  Before")) << c.where;
  }
}

TEST_F(GrabberTest, ShotTimesOnTheTwelveHourClock) {
  struct Case {
    int32_t seconds;  // of 5 March 1992, UTC
    const char* shown;
  } cases[] = {{0, "05 Mar 1992 12:00AM"},         {30 * 60, "05 Mar 1992 12:30AM"},
               {11 * 3600 + 59 * 60, "05 Mar 1992 11:59AM"}, {12 * 3600, "05 Mar 1992 12:00PM"},
               {12 * 3600 + 59 * 60, "05 Mar 1992 12:59PM"}, {13 * 3600, "05 Mar 1992 01:00PM"},
               {23 * 3600 + 59 * 60, "05 Mar 1992 11:59PM"}};
  constexpr int32_t MARCH_5_1992 = 699753600;
  for (const Case& c : cases) {
    char text[20];
    EXPECT_STREQ(format_shot_time(MARCH_5_1992 + c.seconds, text), c.shown) << c.seconds;
  }
}

TEST_F(GrabberTest, SecondGrabberIsToldAndOnlyShows) {
  write_database({image_record("EDIT", "First", 1, 0), image_record("EDIT", "Second", 2, 1)});
  write_host_file(work("GRAB0000.001"), {1});
  const std::vector<uint8_t> before = read_host_file(work("GRABBER.001"));
  setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
  {
    HeldElsewhere first_grabber("K:\\WORK\\GRABBER.001");
    ASSERT_TRUE(first_grabber.held());
    run(Script());
    EXPECT_TRUE(headless::screen_contains("Image database 'K:\\WORK\\grabber.001' is in use by another grabber!"));
    // It lists and views, but neither deletes, describes, moves nor sorts.
    for (const char* command : {"F4", "Del", "F6", "F5", "F8"}) {
      const auto result = run(Script().key("Enter").key("Enter").key(command));
      EXPECT_TRUE(result.script_ended) << command;
      EXPECT_TRUE(headless::screen_contains("is in use by another grabber!")) << command;
      EXPECT_TRUE(headless::screen_contains("001)  First")) << command;
      run(Script().key("Enter").key("Enter").key(command).keys("Enter Y Esc Esc"));
      EXPECT_EQ(read_host_file(work("GRABBER.001")), before) << command;
      EXPECT_TRUE(std::filesystem::exists(work("GRAB0000.001"))) << command;
    }
  }
  // Once the other one has ended this one changes the database again.
  run(Script().key("Enter").keys("F4 Y Esc Esc"));
  EXPECT_FALSE(std::filesystem::exists(work("GRAB0000.001")));
  EXPECT_NE(read_host_file(work("GRABBER.001")), before);
}

TEST_F(GrabberTest, QuitAfterAFailedSaveStays) {
  // The disk is full beyond 4 KB (the database is 25006 bytes): every save
  // fails. The description typed in the folder must never be dropped
  // without the user's word.
  struct Case {
    const char* what;
    const char* quit;     // keys at the menu after the folder was left
    int exit_code;        // -1: still running, showing on_screen
    const char* on_screen;
  } cases[] = {
      {"Quit, the question answered No", "Esc Enter Enter", -1, "Pivora Grab Menu"},
      {"Quit, the question answered with Esc", "Esc Enter Esc", -1, "Pivora Grab Menu"},
      {"F10, asked again", "F10 Enter", -1, "Quit without saving the image database?"},
      {"Quit, the changes given up", "Esc Enter Y", 0, nullptr},
  };
  for (const Case& c : cases) {
    write_database({image_record("EDIT", "Old", 1, 0)});
    const std::vector<uint8_t> before = read_host_file(work("GRABBER.001"));
    const int code = run_in_child({0, 4096}, [&] {
      const auto result = run(Script().key("Enter").keys("F6 Ctrl-Y").text("New").keys("Enter Esc Enter").keys(c.quit));
      if (c.exit_code >= 0) return result.exited && result.exit_code == c.exit_code ? 0 : 1;
      if (!result.script_ended) return 2;
      if (!headless::screen_contains(c.on_screen)) return 3;
      // Still there: the description is in memory, unsaved.
      return grab.unsaved && std::strcmp(grab.images[0].description, "New") == 0 ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(read_host_file(work("GRABBER.001")), before) << c.what;
  }
  const std::vector<uint8_t> before = read_host_file(work("GRABBER.001"));
  // Told to end from outside (SIGTERM) with the disk still full: the error
  // goes to standard error and the exit code is not 0.
  const int code = run_in_child({0, 4096}, [&] {
    const auto result = run(Script().key("Enter").keys("F6 Ctrl-Y").text("New").keys("Enter").terminate());
    if (!result.exited || result.exit_code == 0) return 1;
    const auto& told = switcher_end_failures();
    return told.size() == 1 && told[0].find("Unable to save image database!") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_host_file(work("GRABBER.001")), before);

  // A disk that fails once: Quit saves what the failed save kept.
  const auto result = run(Script().key("Enter").keys("F6 Ctrl-Y").text("New").keys("Enter Esc Enter Esc"),
                          [] { dos_inject_write_failure(1000, ENOSPC); });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  const std::vector<uint8_t> saved = read_host_file(work("GRABBER.001"));
  ASSERT_EQ(saved.size(), 25006u);
  EXPECT_STREQ(reinterpret_cast<const char*>(saved.data() + 6 + IR_DESCRIPTION), "New");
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

namespace {

TEST_F(GrabberTest, MoveAndSortFromTheKeys) {
  write_database({image_record("A", "zero", 30, 0), image_record("B", "one", 10, 1), image_record("C", "two", 20, 2)});
  // Record 2 moved to place 0 with F5, Up, Up, F9.
  run(headless::Script().key("Enter").keys("Down Down F5 Up Up F9"));
  EXPECT_TRUE(headless::screen_contains("001)  two"));
  EXPECT_TRUE(headless::screen_contains("002)  zero"));
  EXPECT_TRUE(headless::screen_contains("003)  one"));
  // Sorted by date and time (choice C), oldest first.
  run(headless::Script().key("Enter").keys("F8 C"));
  EXPECT_TRUE(headless::screen_contains("001)  one"));
  EXPECT_TRUE(headless::screen_contains("002)  two"));
  EXPECT_TRUE(headless::screen_contains("003)  zero"));
  // Esc in the move leaves the order as it was.
  run(headless::Script().key("Enter").keys("F5 Down Down Esc"));
  EXPECT_TRUE(headless::screen_contains("001)  zero"));
}

}  // namespace
