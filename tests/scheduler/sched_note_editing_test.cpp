// A note through both of its editors in one run of the scheduler: typed in
// the appointment form's Notes, then edited in the Message alarm's pop-up
// (End and a key at a line laid out the window's full width, a line added
// with Alt-A), and every character and line typed is in the note file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless.h"
#include "scheduler/note_files.h"
#include "sched_day_fixture.h"

namespace {

using headless::Script;

TEST_F(SchedDayRun, ANoteEditedInTheAlarmPopUpKeepsEveryKeyAndLine) {
  write_diary({});
  // Ten words and a three-letter one make 53 characters: the pop-up's width
  // inside its frame, so its first line is laid out full.
  const std::string first_line = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkk";
  ASSERT_EQ(first_line.size(), 53u);
  // F4 opens the appointment book (run_book would drop the alarm step).
  const Script script = Script{}
                            .key("F4")
                            .key("Ins")
                            .text("Plumber")
                            .key("Tab")
                            .key("Left")  // Alarm type: Off -> Message
                            .keys("Tab Tab")
                            .text("1000a")  // an hour from now
                            .keys("Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab")
                            .key("Ctrl-Enter")
                            .text(first_line + " more words")
                            .keys("Esc F9")
                            .alarm(0)
                            .keys("End x Up Home Alt-A x y z Esc");
  const auto result = run(script);
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(sched.appointments[0].alarm_type, ALARM_TYPE_MESSAGE);
  const int16_t note = sched.appointments[0].note_number;
  ASSERT_NE(note, NO_NOTE);

  char name[16];
  std::snprintf(name, sizeof name, "NOTE%04x.N01", note);
  std::ifstream in(home() / name, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The x went in after "kkk" (not over its last k), and the added line is
  // a line of its own between the first line and the wrapped word.
  EXPECT_EQ(stored,
            "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj\r\n"
            "xyz\r\n"
            "kkkx\r\n"
            "more words\r\n");
}

}  // namespace
