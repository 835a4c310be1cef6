// The clock: DOS date and time, the BIOS tick, virtual time, the start time
// from the environment, and busy waits on the tick under the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

// The clock and the environment outlive each test object, so both ends of a test reset the
// machine. The variable is removed before the last reset, which therefore cannot see it.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
  void TearDown() override {
    unsetenv("PVX_START_TIME");
    reset_machine();
  }
  // Precondition: the text parses, because the optional is dereferenced directly. Text meant to be
  // rejected goes to parse_clock_time itself, as in the last test.
  static void set(const char* text) { clock_set_virtual(*parse_clock_time(text)); }
};

TEST_F(ClockTest, DateTimeAndWeekdayFromTheVirtualClock) {
  struct Case {
    const char* text;
    DosDate date;
    DosTime time;
  };
  // Weekdays count from Sunday as 0, so Monday 2026-01-05 gives 1. The rows take in the first DOS
  // date and the leap day of a century year.
  const Case cases[] = {
      {"2026-01-05 09:00:00", {2026, 1, 5, 1}, {9, 0, 0, 0}},
      {"1980-01-01 00:00:00", {1980, 1, 1, 2}, {0, 0, 0, 0}},
      {"2000-02-29 23:59:59", {2000, 2, 29, 2}, {23, 59, 59, 0}},
      {"2099-12-31 12:34:56", {2099, 12, 31, 4}, {12, 34, 56, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    set(c.text);
    const DosDate date = dos_get_date();
    EXPECT_EQ(date.year, c.date.year);
    EXPECT_EQ(date.month, c.date.month);
    EXPECT_EQ(date.day, c.date.day);
    EXPECT_EQ(date.weekday, c.date.weekday);
    const DosTime time = dos_get_time();
    EXPECT_EQ(time.hour, c.time.hour);
    EXPECT_EQ(time.minute, c.time.minute);
    EXPECT_EQ(time.second, c.time.second);
  }
  set("2026-01-05 09:00:00");
  // 1230 ms is one second and 230 ms, hence 23 hundredths.
  clock_advance_ms(1230);
  EXPECT_EQ(dos_get_time().second, 1);
  EXPECT_EQ(dos_get_time().hundredths, 23);
}

TEST_F(ClockTest, TicksCountFromMidnight) {
  set("2026-01-05 00:00:00");
  EXPECT_EQ(bios_timer_ticks(), 0u);
  clock_advance_ms(3600 * 1000);
  EXPECT_EQ(clock_peek_ticks(), 65543u);  // 3600 s at 1193180 / 65536 Hz
  set("2026-01-05 23:59:59");
  clock_advance_ms(999);
  // At 1193180 / 65536 Hz, 23:59:59.999 works out at about 1573040.02 ticks, and plain truncation
  // would give 0x1800B0 itself. The count has to stay below that until midnight, where it restarts
  // at 0 and the date moves on.
  EXPECT_LT(clock_peek_ticks(), 0x1800B0u);
  clock_advance_ms(1);
  EXPECT_EQ(clock_peek_ticks(), 0u);
  EXPECT_EQ(dos_get_date().day, 6);
}

TEST_F(ClockTest, RepeatedTickReadsMoveTheVirtualClockOneTickEach) {
  set("2026-01-05 09:00:00");
  const uint32_t first = bios_timer_ticks();
  EXPECT_EQ(bios_timer_ticks(), first + 1);
  EXPECT_EQ(bios_timer_ticks(), first + 2);
  // Anything done in between is not a busy wait.
  note_machine_activity();
  EXPECT_EQ(bios_timer_ticks(), first + 2);
  break_tick_streak();
  EXPECT_EQ(bios_timer_ticks(), first + 2);
  // The wait of the screen layer's tone: an edge, then three more.
  note_machine_activity();
  // Reading the tick byte in the BIOS data area counts as a tick read too. This first read after
  // the activity starts a new streak at first + 2, so the four reads in the loop give first + 3 to
  // first + 6. If reads did not move the clock, the loop would never end.
  uint8_t last = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
  int reads = 0;
  for (int changes = 0; changes < 4; ++reads) {
    const uint8_t now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(clock_peek_ticks(), first + 6);
}

TEST_F(ClockTest, StartTimeFromTheEnvironmentThenRuns) {
  setenv("PVX_START_TIME", "1999-12-31 23:59:30", 1);
  clock_use_real();
  EXPECT_FALSE(clock_is_virtual());
  const DosDate date = dos_get_date();
  EXPECT_EQ(date.year, 1999);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 31);
  const DosTime time = dos_get_time();
  EXPECT_EQ(time.hour, 23);
  EXPECT_EQ(time.minute, 59);
  // This clock runs on, so the seconds get some leeway. Starting 30 seconds before midnight keeps
  // the date and minute checks steady.
  EXPECT_GE(time.second, 30);
  EXPECT_LE(time.second, 32);
}

TEST_F(ClockTest, StartTimeThatDoesNotParseIsIgnored) {
  for (const char* bad : {"1999-12-31", "yesterday", "2026-13-01 00:00:00", "2026-01-01 24:00:00"})
    EXPECT_FALSE(parse_clock_time(bad).has_value()) << bad;
  // The wall clock then: the host's local date (read on both sides, in case
  // midnight passes in between).
  const auto host_date = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::array<int, 3>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  };
  setenv("PVX_START_TIME", "soon", 1);
  clock_use_real();
  const auto before = host_date();
  const DosDate date = dos_get_date();
  const auto after = host_date();
  const std::array<int, 3> seen{date.year, date.month, date.day};
  EXPECT_TRUE(seen == before || seen == after) << seen[0] << "-" << seen[1] << "-" << seen[2];
}

}  // namespace
