// The stand-in kernel's alarm clock: when an entry of the alarm table is due,
// that it goes off once, one at a time, and late only within the limit.
#include "platform/kernel_alarms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/kernel.h"
#include "platform/little_endian.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace {

struct EntrySpec {
  uint8_t type = 2;       // sound only
  uint8_t frequency = 0;  // once
  uint8_t weekdays = 0;
  int start_year = 2026, start_month = 1, start_day = 5;
  int until_year = 2026, until_month = 1, until_day = 5;
  uint8_t hour = 9, minute = 30;
  uint16_t appointment = 0;
};

using Table = std::array<uint8_t, 755>;

void put_entry(Table& table, int index, const EntrySpec& e) {
  uint8_t* p = table.data() + KERNEL_ALARM_ENTRIES + KERNEL_ALARM_ENTRY_SIZE * index;
  p[KAE_TYPE] = e.type;
  p[KAE_FREQUENCY] = e.frequency;
  p[KAE_WEEKDAYS] = e.weekdays;
  p[KAE_START_DAY] = static_cast<uint8_t>(e.start_day);
  p[KAE_START_MONTH] = static_cast<uint8_t>(e.start_month);
  write_le16(p + KAE_START_YEAR, static_cast<uint16_t>(e.start_year));
  p[KAE_UNTIL_DAY] = static_cast<uint8_t>(e.until_day);
  p[KAE_UNTIL_MONTH] = static_cast<uint8_t>(e.until_month);
  write_le16(p + KAE_UNTIL_YEAR, static_cast<uint16_t>(e.until_year));
  p[KAE_HOUR] = e.hour;
  p[KAE_MINUTE] = e.minute;
  write_le16(p + KAE_APPOINTMENT, e.appointment);
}

std::array<uint8_t, 15> entry_bytes(const EntrySpec& e) {
  Table t{};
  put_entry(t, 0, e);
  std::array<uint8_t, 15> out{};
  std::copy_n(t.begin() + KERNEL_ALARM_ENTRIES, 15, out.begin());
  return out;
}

// Minutes since 1970 of a local date and time, as the clock counts them.
int64_t at(int year, int month, int day, int hour, int minute, int second = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return *parse_clock_time(text);
}

int16_t fired(const Table& t) { return static_cast<int16_t>(read_le16(t.data() + KERNEL_ALARM_FIRED_INDEX)); }
void set_fired(Table& t, int16_t v) { write_le16(t.data() + KERNEL_ALARM_FIRED_INDEX, static_cast<uint16_t>(v)); }

class AlarmWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_alarm_watch();
    table_.fill(0);
    set_fired(table_, -1);
  }
  void TearDown() override { reset_alarm_watch(); }

  // One look at `ms`; the index it marked (then handled at once, so the
  // table is free again), or nothing.
  std::optional<int> look(int64_t ms) {
    watch_alarm_table(table_.data(), ms);
    int16_t index = fired(table_);
    if (index < 0) return std::nullopt;
    set_fired(table_, -1);
    return index;
  }

  Table table_{};
};

TEST(AlarmEntryOccurs, ByFrequencyWeekdaysAndDateRange) {
  // 2026-01-05 is a Monday.
  EntrySpec once;
  EntrySpec weekdays{.frequency = 1, .weekdays = 0x3E, .until_day = 16};  // daily, Mon-Fri
  EntrySpec mon_thu{.frequency = 2, .weekdays = 0x12, .until_month = 2, .until_day = 28};
  EntrySpec monthly{.frequency = 3, .start_day = 31, .until_month = 12, .until_day = 31};
  EntrySpec bad_frequency{.frequency = 4, .weekdays = 0x7F, .until_day = 31};
  EntrySpec empty_slot{.type = 0};
  EntrySpec bad_hour{.hour = 24};
  struct Case {
    const char* name;
    const EntrySpec& entry;
    int month, day;
    bool occurs;
  };
  const Case cases[] = {
      {"once on its day", once, 1, 5, true},
      {"once the day after", once, 1, 6, false},
      {"daily Friday", weekdays, 1, 9, true},
      {"daily Saturday (flag off)", weekdays, 1, 10, false},
      {"daily last day", weekdays, 1, 16, true},
      {"daily after repeat-until", weekdays, 1, 19, false},
      {"weekly Monday", mon_thu, 1, 12, true},
      {"weekly Thursday", mon_thu, 1, 8, true},
      {"weekly Tuesday", mon_thu, 1, 6, false},
      {"weekly Sunday before the start", mon_thu, 1, 4, false},
      {"monthly before its first day", monthly, 1, 5, false},
      {"monthly January 31", monthly, 1, 31, true},
      {"monthly no February 31", monthly, 2, 28, false},
      {"monthly March 31", monthly, 3, 31, true},
      {"monthly April 30", monthly, 4, 30, false},
      {"unknown frequency", bad_frequency, 1, 7, false},
      {"empty slot", empty_slot, 1, 5, false},
      {"hour 24", bad_hour, 1, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = entry_bytes(c.entry);
    EXPECT_EQ(alarm_entry_occurs_on(bytes.data(), 2026, c.month, c.day), c.occurs);
  }
}

TEST_F(AlarmWatchTest, GoesOffOnceAtItsMinuteOnEachDay) {
  put_entry(table_, 3, EntrySpec{.frequency = 1, .weekdays = 0x7F, .until_day = 7});
  const struct {
    int day, hour, minute, second;
    std::optional<int> marked;
  } steps[] = {
      {5, 9, 0, 0, {}},   // the first look
      {5, 9, 29, 59, {}},
      {5, 9, 30, 0, 3},
      {5, 9, 30, 40, {}},  // handled: not again in the same minute
      {5, 9, 31, 0, {}},
      {6, 9, 29, 0, {}},
      {6, 9, 30, 59, 3},  // the next day
      {7, 9, 45, 0, 3},   // 15 minutes late, still within the limit
      {8, 9, 30, 0, {}},  // past repeat-until
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.day << " " << s.hour << ":" << s.minute << ":" << s.second);
    EXPECT_EQ(look(at(2026, 1, s.day, s.hour, s.minute, s.second)), s.marked);
  }
}

TEST_F(AlarmWatchTest, OneAtATimeInTimeThenTableOrder) {
  put_entry(table_, 0, EntrySpec{.minute = 31});
  put_entry(table_, 1, EntrySpec{.minute = 30});
  put_entry(table_, 2, EntrySpec{.minute = 30});
  watch_alarm_table(table_.data(), at(2026, 1, 5, 9, 0));
  watch_alarm_table(table_.data(), at(2026, 1, 5, 9, 31));
  EXPECT_EQ(fired(table_), 1);
  // While the applet handles it, nothing else is written.
  set_fired(table_, -2);
  watch_alarm_table(table_.data(), at(2026, 1, 5, 9, 32));
  EXPECT_EQ(fired(table_), -2);
  set_fired(table_, -1);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 33)), 2);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 33)), 0);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 34)), std::nullopt);
}

TEST_F(AlarmWatchTest, LateOnlyWithinTheLimitAndNothingFromBeforeTheFirstLook) {
  put_entry(table_, 0, EntrySpec{.minute = 0});
  put_entry(table_, 1, EntrySpec{.hour = 10, .minute = 0});
  put_entry(table_, 2, EntrySpec{.hour = 10, .minute = 30});
  EXPECT_EQ(look(at(2026, 1, 5, 9, 10)), std::nullopt);  // 09:00 was before the watch began
  // Stopped until 11:30: 10:00 is 90 minutes late and dropped, 10:30 is 60.
  EXPECT_EQ(look(at(2026, 1, 5, 11, 30)), 2);
  EXPECT_EQ(look(at(2026, 1, 5, 11, 30)), std::nullopt);
}

TEST_F(AlarmWatchTest, RefilledOrReorderedTableBringsNothingBack) {
  const EntrySpec meeting{.minute = 30, .appointment = 4};
  put_entry(table_, 0, meeting);
  look(at(2026, 1, 5, 9, 0));
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), 0);
  // The scheduler adds an appointment before it: the meeting moves to
  // index 1 with another appointment index; the new one, at the same
  // minute, still goes off, the meeting not again.
  EntrySpec moved = meeting;
  moved.appointment = 5;
  put_entry(table_, 0, EntrySpec{.type = 3, .minute = 30, .appointment = 4});
  put_entry(table_, 1, moved);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30, 30)), 0);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30, 40)), std::nullopt);
}

TEST_F(AlarmWatchTest, EntriesAlikeButForTheIndexEachGoOffOnce) {
  put_entry(table_, 0, EntrySpec{.appointment = 0});
  put_entry(table_, 1, EntrySpec{.appointment = 1});
  look(at(2026, 1, 5, 9, 0));
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), 0);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), 1);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), std::nullopt);
  // Swapped by a refill: still both counted as done.
  put_entry(table_, 0, EntrySpec{.appointment = 1});
  put_entry(table_, 1, EntrySpec{.appointment = 0});
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30, 50)), std::nullopt);
}

TEST_F(AlarmWatchTest, ClockSetBackRepeatsNothing) {
  put_entry(table_, 0, EntrySpec{});
  look(at(2026, 1, 5, 9, 0));
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), 0);
  EXPECT_EQ(look(at(2026, 1, 5, 8, 0)), std::nullopt);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 30)), std::nullopt);
  EXPECT_EQ(look(at(2026, 1, 5, 9, 40)), std::nullopt);
}

// The kernel looks at its table while the program waits for keys, by the
// one clock of the machine.
TEST(KernelAlarmClock, KernelMarksDueEntriesWhileIdle) {
  reset_machine();
  reset_alarm_watch();
  kernel_settings().present = true;
  uint8_t* table = kernel_call(12, 0).pointer;
  ASSERT_NE(table, nullptr);
  Table spec{};
  put_entry(spec, 6, EntrySpec{.minute = 1});
  std::copy_n(spec.begin() + KERNEL_ALARM_ENTRIES, 750, table + KERNEL_ALARM_ENTRIES);
  clock_set_virtual(at(2026, 1, 5, 9, 0));
  kernel_on_idle();
  EXPECT_EQ(static_cast<int16_t>(read_le16(table + KERNEL_ALARM_FIRED_INDEX)), -1);
  clock_advance_ms(60000);
  kernel_on_idle();
  EXPECT_EQ(read_le16(table + KERNEL_ALARM_FIRED_INDEX), 6);
  reset_alarm_watch();
  reset_machine();
}

}  // namespace
