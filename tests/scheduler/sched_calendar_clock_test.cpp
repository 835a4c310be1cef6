// The big clock in the calendar pane.
#include <string>

#include "sched_calendar_fixture.h"
#include "scheduler/scheduler_config.h"

namespace {

// The three rows of each glyph as the screen shows them (UTF-8).
struct Glyph {
  // Top to bottom, each four screen columns wide; block characters take several bytes in UTF-8, so
  // byte lengths differ between rows.
  const char* rows[3];
};
// Indexed by the digit's value, so the order 0 to 9 matters.
const Glyph DIGITS[10] = {
    {{"█▀▀█", "█  █", "▀▀▀▀"}}, {{"  █ ", "  █ ", "  ▀ "}}, {{"▀▀▀█", "█▀▀▀", "▀▀▀▀"}},
    {{"▀▀▀█", "▀▀▀█", "▀▀▀▀"}}, {{"█  █", "▀▀▀█", "   ▀"}}, {{"█▀▀▀", "▀▀▀█", "▀▀▀▀"}},
    {{"█▀▀▀", "█▀▀█", "▀▀▀▀"}}, {{"█▀▀█", "   █", "   ▀"}}, {{"█▀▀█", "█▀▀█", "▀▀▀▀"}},
    {{"█▀▀█", "▀▀▀█", "▀▀▀▀"}},
};
const char* COLON[3] = {"  • ", "    ", "  • "};

// The clock rows for "hh:mm" as drawn from pane column 4, five columns a glyph.
std::string clock_row(const char* hhmm, int row) {
  // Five glyphs of four columns plus four gaps give the 24 columns the tests read. The text must
  // be five characters, digits or ':', since anything else would index outside DIGITS.
  std::string out;
  for (int k = 0; k < 5; ++k) {
    if (k > 0) out += ' ';
    out += hhmm[k] == ':' ? COLON[row] : DIGITS[hhmm[k] - '0'].rows[row];
  }
  return out;
}

}  // namespace

// Midnight keeps hour 00 while noon stays 12, and 13:05 becomes 01:05 PM; the military setting
// must give the same result.
TEST_F(SchedCalendarRun, BigClockShowsTwelveHourTimeInEveryTimeFormat) {
  const struct {
    const char* start;
    const char* digits;
    const char* suffix;
    const char* seconds;
  } cases[] = {
      {"2026-01-05 12:05:07", "12:05", "PM", "07"},
      {"2026-01-05 00:05:00", "00:05", "AM", "00"},
      {"2026-01-05 13:05:59", "01:05", "PM", "59"},
      {"2026-01-05 23:48:36", "11:48", "PM", "36"},
      {"2026-01-05 09:37:21", "09:37", "AM", "21"},
  };
  for (const int16_t format : {SCHEDULER_TIME_STANDARD, SCHEDULER_TIME_MILITARY}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.start << " format " << format);
      run_body(headless::Script{}, [&] {
        // Set inside the body, which runs after start-up and the building of the screen.
        sched_config.time_format = format;
        draw_big_clock();
      }, c.start);
      for (int row = 0; row < 3; ++row) EXPECT_EQ(pane_text(1 + row, 4, 24), clock_row(c.digits, row)) << row;
      // The suffix sits beside the top glyph row, the seconds beside the bottom one.
      EXPECT_EQ(pane_text(1, 29, 2), c.suffix);
      EXPECT_EQ(pane_text(3, 29, 2), c.seconds);
    }
  }
}

// The body only waits for a key and never calls draw_big_clock() itself, so the time must be drawn
// during the wait. 16:59:00 plus 125 seconds is 17:01:05.
TEST_F(SchedCalendarRun, IdleHookDrawsTheBigClockWhileAKeyIsAwaited) {
  run_body(headless::Script{}.advance_seconds(125).key("Esc"), [] { get_key(); }, "2026-01-05 16:59:00");
  // Two minutes later: 17:01 shown as 05:01 PM.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(pane_text(1 + row, 4, 24), clock_row("05:01", row)) << row;
  EXPECT_EQ(pane_text(1, 29, 2), "PM");
}
