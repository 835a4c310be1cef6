// Note files: their names with the note and user numbers, the search for a
// free number, and what loading and saving a note's text do with the file
// and the record's note number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scheduler/note_files.h"
#include "sched_files_fixture.h"

namespace {

class SchedFilesNotes : public SchedFilesTest {};

TEST_F(SchedFilesNotes, NamesCarryNoteAndUserNumbersInLowerCaseHex) {
  char path[NOTE_PATH_SIZE];
  make_note_path(0x1F, path);
  EXPECT_STREQ(path, "D:\\HOME\\NOTE001f.N0a");
  make_note_path(32766, path);
  EXPECT_STREQ(path, "D:\\HOME\\NOTE7ffe.N0a");
  begin(headless::Script{}, 0xB7);
  make_note_path(0, path);
  EXPECT_STREQ(path, "D:\\HOME\\NOTE0000.Nb7");
}

TEST_F(SchedFilesNotes, FreeNumberIsTheSmallestWithoutAFile) {
  EXPECT_EQ(find_free_note_number(), 0);
  put("HOME/NOTE0000.N0a", "a");
  put("HOME/NOTE0001.N0a", "b");
  put("HOME/NOTE0003.N0a", "c");
  put("HOME/NOTE0002.N01", "another user's note");
  EXPECT_EQ(find_free_note_number(), 2);
  delete_note_file(1);
  EXPECT_FALSE(host_exists("HOME/NOTE0001.N0a"));
  EXPECT_EQ(find_free_note_number(), 1);
}

TEST_F(SchedFilesNotes, SavingALongTextTakesAFreeNumberAndWritesTheTextAsItIs) {
  put("HOME/NOTE0000.N0a", "taken");
  int16_t number = NO_NOTE;
  const std::string text = "Bring the report\r\nand the keys\x1a";
  ASSERT_EQ(save_note_text(&number, text.c_str(), text.size()), 1);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(get("HOME/NOTE0001.N0a"), text);

  // A record that has a number keeps it; the file is rewritten whole.
  ASSERT_EQ(save_note_text(&number, "abc", 3), 1);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(get("HOME/NOTE0001.N0a"), "abc");

  char buffer[64];
  EXPECT_EQ(load_note_text(number, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(SchedFilesNotes, TwoCharactersOrLessDeleteTheNote) {
  put("HOME/NOTE0004.N0a", "old text");
  int16_t number = 4;
  ASSERT_EQ(save_note_text(&number, "ok", 2), 1);
  EXPECT_EQ(number, NO_NOTE);
  EXPECT_FALSE(host_exists("HOME/NOTE0004.N0a"));

  // Without a note nothing is written at all.
  ASSERT_EQ(save_note_text(&number, "x", 1), 1);
  EXPECT_EQ(number, NO_NOTE);
  EXPECT_EQ(find_free_note_number(), 0);
}

TEST_F(SchedFilesNotes, LoadingGivesEmptyNotesForNoNumberOrNoFileAndStaysInTheBuffer) {
  char buffer[8];
  std::strcpy(buffer, "junk");
  EXPECT_EQ(load_note_text(NO_NOTE, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "junk");
  EXPECT_EQ(load_note_text(12, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");

  put("HOME/NOTE000c.N0a", "0123456789");
  EXPECT_EQ(load_note_text(12, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "0123456");
}

TEST_F(SchedFilesNotes, ANoteThatCannotBeWrittenGivesItsNewNumberBack) {
  std::filesystem::remove_all(host("HOME"));
  int16_t number = NO_NOTE;
  EXPECT_EQ(save_note_text(&number, "lost text", 9), 0);
  EXPECT_EQ(number, NO_NOTE);
}

}  // namespace
