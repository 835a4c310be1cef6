// Printed schedule pages, byte for byte, on the shipped printers, and the
// print command's paths: its messages, the dialog's range, Ctrl-Break and a
// range across the daylight-saving changes.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/printer_ports.h"
#include "printing/driver_messages.h"
#include "scheduler/print_driver_load.h"
#include "scheduler/schedule_print.h"
#include "sched_print_fixture.h"

namespace {

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The printed lines (control codes shown), one per element.
std::vector<std::string> lines_of(const std::string& shown) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(shown.substr(start, end - start));
  if (start < shown.size()) out.push_back(shown.substr(start));
  return out;
}

class SchedPrintPages : public SchedPrintRun {
 protected:
  // Print with the dialog's keys (F9 accepts), letting the job run.
  headless::RunResult print(const char* dialog_keys = "F9") {
    headless::Script script;
    script.keys("Alt-F P").keys(dialog_keys);
    return run_keys(let_print(script, 400));
  }
  // A busy Monday: an appointment with a note and an alarm, one without,
  // a to-do item done, one overdue, one with a note.
  void write_busy_day() {
    Appointment dentist = make_appointment("Dentist", 2026, 1, 5, 9, 30);
    dentist.note_number = 3;
    dentist.alarm_type = 1;
    write_book({dentist, make_appointment("Lunch with Ann", 2026, 1, 5, 12, 0)},
               {make_todo("Call Bob", 2026, 1, 5, TODO_DONE), make_todo("Pay rent", 2026, 1, 2),
                make_todo("Read notes", 2026, 1, 5, TODO_PENDING, 7)});
  }
};

// Box characters of code page 437 as the printer gets them.
const std::string V = "\xb3";

TEST_F(SchedPrintPages, GenericPrinterDayIsPlainTextWithFormFeeds) {
  write_busy_day();
  ASSERT_TRUE(print().script_ended);
  const std::vector<std::string> lines = lines_of(show_codes(printed()));
  ASSERT_GE(lines.size(), 70u);
  // The header at 0.5 in, the first body line at 1 1/6 in (6 lines to the
  // inch, the first line's baseline 1/6 in below the top of form); every
  // line starts at the printer's first column.
  EXPECT_EQ(lines[0], "<LF>");
  EXPECT_EQ(lines[2], "January 5, 2026                      Monday                      January 5, 2026<LF>");
  EXPECT_EQ(lines[6], "<CR>                                    \xda\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xc4\xc2\xc4\xc4"
                      "  Appointments  \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xbf  <LF>");
  EXPECT_EQ(lines[7], "<CR>  Sun Mon Tue Wed Thu Fri Sat       " + V + "  " + V + " 8:00a" + V +
                          std::string(30, ' ') + V + "  <LF>");
  EXPECT_EQ(lines[8], "<CR>                    1   2   3       " + V + "  " + V + " 8:10a" + V +
                          std::string(30, ' ') + V + "  <LF>");
  // The font holds code page 437's upper half: the note, alarm and done
  // marks are its symbols; to-do items overdue, done, with a note.
  EXPECT_EQ(lines[15].substr(0, 40), "<CR>\xda\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4  To-Do  " +
                                         std::string(13, '\xc4') + "\xbf ");
  EXPECT_EQ(lines[16], "<CR>" + V + " !" + V + "Pay rent" + std::string(22, ' ') + V + " " + V + "\xf0\xed" + V +
                           " 9:30a" + V + "Dentist" + std::string(23, ' ') + V + "  <LF>");
  EXPECT_EQ(lines[17].substr(0, 40), "<CR>" + V + " \xfb" + V + "Call Bob" + std::string(22, ' ') + V + " ");
  EXPECT_EQ(lines[18].substr(0, 40), "<CR>" + V + "\xf0 " + V + "Read notes" + std::string(20, ' ') + V + " ");
  EXPECT_NE(lines[17].find(V + "  " + V + " 9:40a" + V + std::string(30, ' ') + V), std::string::npos);
  // The foot: both bottom borders, an empty line, the page number, a form feed.
  const auto foot = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("\xc0\xc4\xc4\xc1") != std::string::npos; });
  ASSERT_NE(foot, lines.end());
  EXPECT_EQ(foot - lines.begin(), 6 + 55);  // 55 body lines on the Generic printer's page
  EXPECT_EQ(*(foot + 1), "<LF>");
  EXPECT_EQ((foot + 2)->substr(0, 4 + 39 + 1), "<CR>" + std::string(39, ' ') + "1");
  EXPECT_NE((foot + 2)->find("<FF>"), std::string::npos);
  // 8:00a to 5:00p in steps of 10 minutes is 55 slots: a second page, whose
  // number starts again at 1 on the next day.
  EXPECT_EQ(count_of(printed(), "\x0c"), 2);
  EXPECT_EQ(count_of(printed(), "January 5, 2026"), 4);
  EXPECT_EQ(printed().back(), '\x0c');  // the last sheet is fed out
}

TEST_F(SchedPrintPages, EmptyDayStillPrintsOneClosedPageWithoutMarks) {
  write_book({}, {});
  std::vector<std::string> lines;
  ASSERT_TRUE(print().script_ended);
  lines = lines_of(show_codes(printed()));
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[17].substr(0, 40), "<CR>" + V + "  " + V + std::string(30, ' ') + V + " ");
  EXPECT_EQ(count_of(printed(), "\x0c"), 2);  // the slots 8:00a-5:00p run onto a second page
  EXPECT_EQ(count_of(printed(), "N"), 0);
}

TEST_F(SchedPrintPages, EscpAndPclChangeFontsAroundTheHighlightedCells) {
  struct Case {
    const char* printer;
    int16_t quality;
    std::string prologue;    // the job's first bytes
    std::string weekday;     // the header's highlighted weekday
    std::string end;         // the job's last bytes
  };
  const Case cases[] = {
      {ESCP_PRINTER_NAME, 0, "<ESC>@<ESC>t<01><ESC>2<ESC>CB<ESC>x0<ESC>P<ESC>x0<ESC>P<LF>",
       "<ESC>x0<ESC>P<ESC>E<CR>" + std::string(37, ' ') + "Monday<ESC>F<ESC>x0<ESC>P<CR>", "<FF>\n<ESC>@"},
      {ESCP_PRINTER_NAME, 1, "<ESC>@<ESC>t<01><ESC>2<ESC>CB<ESC>x1<ESC>P<ESC>x1<ESC>P<LF>",
       "<ESC>x1<ESC>P<ESC>E<CR>" + std::string(37, ' ') + "Monday<ESC>F<ESC>x1<ESC>P<CR>", "<FF>\n<ESC>@"},
      {PCL_PRINTER_NAME, 0,
       "<ESC>E<ESC>(10U<ESC>&l0O<ESC>&l6D<ESC>&l0E<ESC>&l0L<ESC>(s0p10h0s0B<ESC>(s0p10h0s0B<LF>",
       "<ESC>(s0p10h0s3B<CR>" + std::string(37, ' ') + "Monday<ESC>(s0B<ESC>(s0p10h0s0B<CR>", "<FF>\n<ESC>E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.quality ? " letter" : " draft"));
    configure(c.printer, 0, c.quality);
    write_book({}, {});
    std::filesystem::remove(out_path_);
    ASSERT_TRUE(print().script_ended);
    const std::string shown = show_codes(printed());
    EXPECT_EQ(shown.substr(0, c.prologue.size()), c.prologue);
    EXPECT_NE(shown.find(c.weekday), std::string::npos) << shown.substr(0, 400);
    EXPECT_EQ(shown.substr(shown.size() - c.end.size()), c.end);
    headless::uninstall();
  }
}

// Zones whose day of the summer-time change is 25 or 23 hours long on the
// host's clock, as POSIX rules (no zone files needed): a range printed
// across that day prints each day once, and every step of the range is the
// next date's midnight. A step taken through the host's local time would
// double or skip a day there; the scheduler's own clock has no zones.
struct ZoneCase {
  const char* tz;
  int year, month, day;  // the day of the change
  int host_hours;        // its length on the host's clock
  const char* keys;      // the day before to the day after, typed into the dialog
  std::vector<std::string> days;
};
const ZoneCase ZONE_CASES[] = {
    {"EST5EDT,M3.2.0,M11.1.0", 2025, 11, 2, 25, "1 1 0 1 2 0 2 5 Tab 1 1 0 3 2 0 2 5 F9",
     {"November 1, 2025", "November 2, 2025", "November 3, 2025"}},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 2026, 3, 29, 23, "0 3 2 8 2 0 2 6 Tab 0 3 3 0 2 0 2 6 F9",
     {"March 28, 2026", "March 29, 2026", "March 30, 2026"}},
};

// The zone for as long as it lives, with the host's length of the change day
// checked, so that a row cannot pass for want of a summer time.
class HostZone {
 public:
  explicit HostZone(const ZoneCase& c) {
    const char* kept = std::getenv("TZ");
    had_ = kept != nullptr;
    if (had_) kept_ = kept;
    setenv("TZ", c.tz, 1);
    tzset();
    struct tm start {};
    start.tm_year = c.year - 1900;
    start.tm_mon = c.month - 1;
    start.tm_mday = c.day;
    start.tm_isdst = -1;
    struct tm next = start;
    next.tm_mday += 1;
    host_hours_ = static_cast<int>((std::mktime(&next) - std::mktime(&start)) / 3600);
  }
  ~HostZone() {
    if (had_)
      setenv("TZ", kept_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  int host_hours() const { return host_hours_; }

 private:
  bool had_ = false;
  std::string kept_;
  int host_hours_ = 24;
};

TEST(SchedPrintDays, EachStepIsTheNextDatesMidnightAcrossSummerTimeChanges) {
  for (const ZoneCase& c : ZONE_CASES) {
    SCOPED_TRACE(c.tz);
    HostZone zone(c);
    ASSERT_EQ(zone.host_hours(), c.host_hours);
    uint32_t day = make_local_seconds(c.year, c.month, c.day - 3, 0, 0, 0);
    for (int step = -2; step <= 3; ++step) {
      day = next_print_day(day);
      const LocalTime t = local_time_of(day);
      const LocalTime want = local_time_of(make_local_seconds(c.year, c.month, c.day + step, 0, 0, 0));
      EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, want.year * 10000 + want.month * 100 + want.day) << step;
      EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 0) << step;
    }
  }
}

TEST_F(SchedPrintPages, EachDayOfARangeAcrossDaylightSavingChangesOnce) {
  for (const ZoneCase& c : ZONE_CASES) {
    SCOPED_TRACE(c.tz);
    HostZone zone(c);
    ASSERT_EQ(zone.host_hours(), c.host_hours);
    write_book({}, {});
    std::filesystem::remove(out_path_);
    ASSERT_TRUE(print(c.keys).script_ended);
    // Two pages a day, the date twice in each page's header.
    for (const std::string& day : c.days) EXPECT_EQ(count_of(printed(), day), 4) << day;
    EXPECT_EQ(count_of(printed(), "\x0c"), 6);
    headless::uninstall();
  }
}

// A year the dialog cannot take: the date editor keeps the cursor on F9,
// and F10 brings the field check's message, which shows whole over the
// narrow form, "Press Esc." included. Esc takes it away and the cursor
// stays in the field (a field check decides that); once the year is mended
// F10 leaves the dialog. Nothing is printed.
TEST_F(SchedPrintPages, TheDateChecksMessageShowsWholeOverTheDialog) {
  const char* const message = "The year must have a value between 1980-2099. Press Esc.";
  struct Case {
    const char* keys;
    bool message_shown, dialog_shown;
  };
  const Case cases[] = {
      {"Alt-F P 0 1 0 5 1 9 7 0 F10", true, true},
      {"Alt-F P Tab 0 1 0 5 1 9 7 0 F9 F10", true, true},
      {"Alt-F P 0 1 0 5 1 9 7 0 F10 Esc", false, true},
      {"Alt-F P 0 1 0 5 1 9 7 0 F10 Esc 0 1 0 5 2 0 2 6 F10", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write_book({}, {});
    std::filesystem::remove(out_path_);
    headless::Script script;
    script.keys(c.keys);
    ASSERT_TRUE(run_keys(script).script_ended);
    EXPECT_EQ(headless::screen_contains(message), c.message_shown);
    EXPECT_EQ(headless::screen_contains(PRINT_DIALOG_TITLE), c.dialog_shown);
    EXPECT_EQ(printed(), "");
    headless::uninstall();
  }
}

TEST_F(SchedPrintPages, MessagesOfTheCommand) {
  struct Case {
    const char* name;
    const char* printer;
    const char* keys;
    const char* message;
    bool keep_database = true;
  };
  const Case cases[] = {
      {"fresh settings", "", "Alt-F P", PRINT_NOT_CONFIGURED},
      {"stop before start", GENERIC_PRINTER_NAME, "Alt-F P Tab 0 1 0 4 2 0 2 6 F9", PRINT_STOP_BEFORE_START},
      {"printer not in the database", "generic printer", "Alt-F P F9", PRINTER_NOT_IN_DB},
      {"no database", GENERIC_PRINTER_NAME, "Alt-F P F9", PRINTER_DB_NOT_FOUND, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.printer);
    if (!c.keep_database) std::filesystem::remove(home() / PRINTER_DATABASE_NAME);
    headless::Script script;
    script.keys(c.keys);
    ASSERT_TRUE(run_keys(let_print(script, 20)).script_ended);
    EXPECT_TRUE(headless::screen_contains(c.message)) << c.message;
    EXPECT_EQ(printed(), "");
    headless::uninstall();
    std::string error;
    ASSERT_TRUE(write_printer_database(home().string(), true, &error));
  }
}

TEST_F(SchedPrintPages, DialogSavesTheQualityAndTheBodyLineCountFitsThePage) {
  write_book({}, {});
  ASSERT_TRUE(print("Tab Tab Right F9").script_ended);
  EXPECT_EQ(saved_settings().print_quality, 1);
  EXPECT_EQ(print_setup.body_lines, 55);
  EXPECT_EQ(print_setup.symbol_set_flag, 1);
}

// The break comes while the printer holds the job up for a moment (busy
// for its first bytes): a job that prints without waiting takes no key
// script steps.
TEST_F(SchedPrintPages, CtrlBreakEndsTheJobAndTheSchedulerGoesOn) {
  write_book({}, {});
  headless::Script script;
  script.keys("Alt-F P 0 1 0 5 2 0 2 6 Tab 0 1 3 0 2 0 2 6 F9");
  for (int i = 0; i < 30; ++i) script.advance_ms(1);
  script.ctrl_break();
  let_print(script, 100);
  script.keys("F4");  // the scheduler still takes keys: the appointment book
  ASSERT_TRUE(run_keys(script, [] { script_printer_status(0, std::vector<uint8_t>(100, PRINTER_SELECTED)); })
                  .script_ended);
  const std::string out = printed();
  EXPECT_GT(count_of(out, "January 5, 2026"), 0);
  EXPECT_LT(count_of(out, "January"), 26 * 4);  // far fewer than 26 days
  EXPECT_FALSE(headless::screen_contains(PRINTING_TITLE));
  EXPECT_FALSE(headless::screen_contains(" Printer Error "));
  EXPECT_EQ(sched.view, VIEW_DAY);
  EXPECT_EQ(job_context.recorded, 0);  // no later message returns into the command
}

TEST_F(SchedPrintPages, FailingPrintProgramIsShownAndTheSchedulerGoesOn) {
  write_book({}, {});
  // As lp does for a queue that does not exist: it reads nothing, says so
  // and fails. The job ends at a write or at the close, in lp's words.
  setenv("PVX_LPT1_COMMAND", "sh -c \"echo 'lp: The printer or class does not exist.' >&2; exit 1\"", 1);
  ASSERT_TRUE(print().script_ended);
  // Its whole first line, wrapped in the box.
  EXPECT_TRUE(headless::screen_contains(": lp: The printer or class")) << headless::screen_line(12);
  EXPECT_TRUE(headless::screen_contains("does not exist.")) << headless::screen_line(13);
  EXPECT_FALSE(headless::screen_contains(PRINTING_TITLE));
  EXPECT_EQ(job_context.recorded, 0);
}

// A database whose pages cannot hold the schedule is refused with a message
// (a zero line height would divide by zero, a short page loop for ever).
TEST_F(SchedPrintPages, PagesThatCannotHoldTheScheduleAreRefused) {
  struct Case {
    const char* name;
    std::size_t field;  // offset from the device record's top offset
    uint32_t value;
  };
  const Case cases[] = {
      {"zero line height", 32, 0},
      {"zero page length", 8, 0},
      {"a page of 2 in", 8, 9472573},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = build_printer_database();
    // Every DeviceRecord: top offset 1/6 in, left offset 1/4 in, then 11 in and 8.5 in.
    const uint8_t pattern[16] = {0x85, 0x0B, 0x0C, 0, 0x48, 0x11, 0x12, 0, 0x52, 0xF8, 0x1A, 0x03, 0x85, 0x4B, 0x66, 0x02};
    int patched = 0;
    for (std::size_t i = 0; i + sizeof pattern <= image.size(); ++i) {
      if (std::equal(pattern, pattern + sizeof pattern, image.begin() + static_cast<std::ptrdiff_t>(i))) {
        for (int b = 0; b < 4; ++b) image[i + c.field + static_cast<std::size_t>(b)] = static_cast<uint8_t>(c.value >> (8 * b));
        ++patched;
      }
    }
    ASSERT_EQ(patched, 3);
    std::ofstream(home() / PRINTER_DATABASE_NAME, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::filesystem::remove(out_path_);
    headless::Script script;
    script.keys("Alt-F P F9");
    ASSERT_TRUE(run_keys(let_print(script, 20)).script_ended);
    EXPECT_TRUE(headless::screen_contains("Printer page too short for the schedule!"));
    EXPECT_EQ(printed(), "");
    headless::uninstall();
  }
}

}  // namespace
