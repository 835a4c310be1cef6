// The Memo Pad: the page of each day, kept in the memo index and a note
// file, removed when emptied, and the page size limit.
#include <cstring>
#include <filesystem>
#include <string>

#include "sched_calendar_fixture.h"

namespace {

uint32_t midnight(const char* date) { return parse_date_time(date, "00:00"); }

std::string note_text(int16_t note_number) {
  char text[MEMO_TEXT_SIZE + 8] = {};
  load_note_text(note_number, text, sizeof text);
  return text;
}

// One turn of the Memo Pad on the current date, ended by the script's F3.
void edit_page() {
  sched.view = VIEW_MEMO_PAD;
  run_memo_pad();
}

}  // namespace

TEST_F(SchedCalendarRun, TypedPageIsStoredAndErasingItRemovesEntryAndFile) {
  int16_t note = NO_NOTE;
  std::string note_path;
  int16_t dirty_after_typing = 0, count_after_typing = 0, count_after_erasing = -1;
  // The editor gives the page back with CR LF after its last line: an
  // emptied page is those two characters.
  run_body(headless::Script{}.text("abc").key("F3").keys("Del Del Del F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
    count_after_typing = sched.memo_count;
    dirty_after_typing = sched.dirty;
    note = sched.memo_index[0].note_number;
    EXPECT_EQ(sched.memo_index[0].date, midnight("03/14/2026"));
    EXPECT_EQ(note_text(note), "abc\r\n");
    EXPECT_EQ(sched.view, VIEW_CALENDAR);
    {
      char path[NOTE_PATH_SIZE];
      make_note_path(note, path);
      const std::string name(path);
      EXPECT_TRUE(std::filesystem::exists(home() / name.substr(name.size() - 12))) << name;
    }
    // Back to the line end alone: entry and note file go.
    edit_page();
    count_after_erasing = sched.memo_count;
    char path[NOTE_PATH_SIZE];
    make_note_path(note, path);
    note_path = path;
  });
  EXPECT_EQ(count_after_typing, 1);
  EXPECT_EQ(dirty_after_typing, 1);
  EXPECT_GE(note, 0);
  EXPECT_EQ(count_after_erasing, 0);
  EXPECT_EQ(sched.dirty, 2);
  // K:\HOME\NOTExxxx.N01 is gone from the home folder.
  ASSERT_GT(note_path.size(), 13u);
  EXPECT_FALSE(std::filesystem::exists(home() / note_path.substr(note_path.size() - 12)));
}

TEST_F(SchedCalendarRun, LeavingWithoutChangesWritesNothing) {
  run_body(headless::Script{}.keys("Right Left F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
  });
  EXPECT_EQ(sched.memo_count, 0);
  EXPECT_EQ(sched.dirty, 0);
}

TEST_F(SchedCalendarRun, EachDayKeepsItsOwnPage) {
  run_body(headless::Script{}.text("first page").key("F3").text("second").key("F3").keys("Del Del Del Del Del Del F3")
               .text("again").key("F3"),
           [&] {
             set_date(5, 31, 2026);
             draw_month(5, 31, 2026);
             edit_page();
             navigate_calendar(KEY_RIGHT);  // June 1st: an empty page
             EXPECT_EQ(std::strlen(sched.memo_text), 2u);
             edit_page();
             ASSERT_EQ(sched.memo_count, 2);
             navigate_calendar(KEY_LEFT);
             EXPECT_STREQ(sched.memo_text, "first page\r\n");
             navigate_calendar(KEY_RIGHT);
             EXPECT_STREQ(sched.memo_text, "second\r\n");
             // Erased, then typed again: a fresh entry for June 1st only.
             edit_page();
             EXPECT_EQ(sched.memo_count, 1);
             edit_page();
             ASSERT_EQ(sched.memo_count, 2);
             EXPECT_EQ(sched.memo_index[0].date, midnight("05/31/2026"));
             EXPECT_EQ(note_text(sched.memo_index[0].note_number), "first page\r\n");
             EXPECT_EQ(sched.memo_index[1].date, midnight("06/01/2026"));
             EXPECT_EQ(note_text(sched.memo_index[1].note_number), "again\r\n");
             navigate_calendar(KEY_LEFT);
             EXPECT_STREQ(sched.memo_text, "first page\r\n");
           });
}

TEST_F(SchedCalendarRun, AHundredAndFirstPageIsRefused) {
  // The script ends while the message waits for its key.
  run_body(headless::Script{}.text("abc").key("F3"), [&] {
    for (int16_t i = 0; i < MAX_MEMOS; ++i) {
      sched.memo_index[i].date = midnight("01/01/2025") + static_cast<uint32_t>(i) * 86400u;
      sched.memo_index[i].note_number = NO_NOTE;
    }
    sched.memo_count = MAX_MEMOS;
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
  });
  EXPECT_TRUE(headless::screen_contains("Chronel only supports 100 memos per scheduler file!"));
  EXPECT_EQ(sched.memo_count, MAX_MEMOS);
  EXPECT_EQ(sched.dirty, 0);
}

TEST_F(SchedCalendarRun, PageHoldsAtMostItsCapacity) {
  std::string words;
  while (words.size() < 4300) words += "word ";
  std::size_t stored = 0;
  run_body(headless::Script{}.text(words).key("F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
    ASSERT_EQ(sched.memo_count, 1);
    stored = note_text(sched.memo_index[0].note_number).size();
    EXPECT_EQ(sched.memo_text[MEMO_TEXT_SIZE - 1], '\0');
    EXPECT_LE(std::strlen(sched.memo_text), std::size_t{MEMO_PAGE_CAPACITY});
  });
  // Wrapped lines are laid out in the page's own bytes, so wrapped text
  // stops somewhat short of the capacity.
  EXPECT_GT(stored, 3000u);
  EXPECT_LE(stored, std::size_t{MEMO_PAGE_CAPACITY});
}

TEST_F(SchedCalendarRun, MemoPadKeysLeaveOrGoOnEditing) {
  const struct {
    const char* key;
    SchedulerView view;
  } cases[] = {{"Tab", VIEW_TODO}, {"Shift-Tab", VIEW_DAY}, {"F4", VIEW_DAY}, {"F6", VIEW_TODO},
               {"F7", VIEW_WEEK}, {"F8", VIEW_MONTH}, {"F3", VIEW_CALENDAR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    run_body(headless::Script{}.text("xyz").key(c.key), [&] {
      set_date(3, 14, 2026);
      load_memo_page();
      edit_page();
    });
    EXPECT_EQ(sched.view, c.view);
    EXPECT_EQ(sched.memo_count, 1);  // the page is saved on the way out
    EXPECT_EQ(sched.help_topic, std::string(MEMO_PAD_HELP));
  }
}

TEST_F(SchedCalendarRun, PageIsKeptBeforeAMenuCommandRuns) {
  // F10 asks whether to quit; the script ends while the question waits.
  int16_t count_before = -1;
  run_body(headless::Script{}.text("abc").key("F10"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    count_before = sched.memo_count;
    edit_page();
  });
  EXPECT_EQ(count_before, 0);
  EXPECT_TRUE(headless::screen_contains("Do you wish to exit the PVX appointment system?"));
  EXPECT_EQ(sched.memo_count, 1);

  // Answered No: the Memo Pad goes on with the same page.
  run_body(headless::Script{}.text("abc").keys("F10 N").text("d").key("F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
  });
  EXPECT_EQ(sched.view, VIEW_CALENDAR);
  ASSERT_EQ(sched.memo_count, 1);
  EXPECT_STREQ(sched.memo_text, "dabc\r\n");
}

TEST_F(SchedCalendarRun, AltHOpensTheEditorsHelpAndF9ReturnsToTheEditor) {
  run_body(headless::Script{}.key("Alt-H"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
  });
  EXPECT_TRUE(headless::screen_contains(memo_help_lines[0]));

  // F9 gives control back; the edit goes on with the next key.
  run_body(headless::Script{}.keys("F9").text("abc").key("F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
  });
  EXPECT_EQ(kernel_return_count(), 1);
  EXPECT_EQ(sched.memo_count, 1);
  EXPECT_STREQ(sched.memo_text, "abc\r\n");
}

TEST_F(SchedCalendarRun, MemoPadEditsThePageOfTheDateMovedToElsewhere) {
  // A view that moves the date without the calendar pane (the week and
  // month views): the Memo Pad still opens the new date's page.
  run_body(headless::Script{}.text("one").key("F3").text("two").key("F3"), [&] {
    set_date(3, 14, 2026);
    load_memo_page();
    edit_page();
    set_date(4, 2, 2026);
    edit_page();
  });
  ASSERT_EQ(sched.memo_count, 2);
  EXPECT_EQ(sched.memo_index[1].date, midnight("04/02/2026"));
  EXPECT_STREQ(sched.memo_text, "two\r\n");
}
