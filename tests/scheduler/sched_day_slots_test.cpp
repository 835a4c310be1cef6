// The day list: the empty time grid of the settings with the day's
// appointments in their slots or on lines of their own.
#include <gtest/gtest.h>

#include <vector>

#include "sched_day_fixture.h"

namespace {

class SchedDaySlots : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_scheduler_state();
    reset_scheduler_config();
    reset_kernel_link();  // no alarm table: the refill does nothing
    table_.assign(MAX_APPOINTMENTS, zero_appointment());
    sched.appointments = table_.data();
  }
  void TearDown() override { reset_scheduler_state(); }

  void add(const Appointment& a) { table_[static_cast<std::size_t>(sched.appointment_count++)] = a; }

  // "hh:mm=index" per line, index -1 for an empty slot.
  std::vector<std::pair<int, int>> build(int month = 1, int day = 5, int year = 2026) {
    count_ = build_day_slots(static_cast<int16_t>(month), static_cast<int16_t>(day), static_cast<int16_t>(year),
                             slots_);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < count_; ++i) out.emplace_back(slots_[i].minutes, slots_[i].appointment);
    EXPECT_EQ(slots_[count_].minutes, -1);
    EXPECT_EQ(slots_[count_].appointment, -1);
    return out;
  }

  std::vector<Appointment> table_;
  DaySlot slots_[DAY_SLOT_ENTRIES];
  int16_t count_ = 0;
};

TEST_F(SchedDaySlots, EmptyDayIsTheGridOfTheSettings) {
  auto lines = build();
  ASSERT_EQ(lines.size(), 55u);  // 08:00 to 17:00 every 10 minutes
  EXPECT_EQ(lines.front(), std::make_pair(480, -1));
  EXPECT_EQ(lines.back(), std::make_pair(1020, -1));
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].first - lines[i - 1].first, 10);

  sched_config.resolution = 30;
  sched_config.display_start = 9 * 60;
  sched_config.display_end = 10 * 60 + 15;  // the last step stops short of the end
  EXPECT_EQ(build(), (std::vector<std::pair<int, int>>{{540, -1}, {570, -1}, {600, -1}}));
}

TEST_F(SchedDaySlots, AppointmentsFillTheirSlotOrGetALineOfTheirOwn) {
  add(make_appointment("in slot", 2026, 1, 5, 8, 20));
  add(make_appointment("second at 8:20", 2026, 1, 5, 8, 20));
  add(make_appointment("off grid", 2026, 1, 5, 8, 25));
  add(make_appointment("early", 2026, 1, 5, 7, 0));
  add(make_appointment("midnight", 2026, 1, 5, 0, 0));
  add(make_appointment("late", 2026, 1, 5, 22, 0));
  add(make_appointment("other day", 2026, 1, 6, 8, 30));
  auto lines = build();
  ASSERT_EQ(lines.size(), 55u + 5u);
  EXPECT_EQ(lines[0], std::make_pair(0, 4));
  EXPECT_EQ(lines[1], std::make_pair(420, 3));
  EXPECT_EQ(lines[2], std::make_pair(480, -1));
  // 08:20 holds the first, the second shares its minute on a line after or
  // before it (ties have no set order), then 08:25, then the 08:30 slot.
  EXPECT_EQ(lines[4].first, 500);
  EXPECT_EQ(lines[5].first, 500);
  EXPECT_EQ(lines[4].second + lines[5].second, 0 + 1);
  EXPECT_EQ(lines[6], std::make_pair(505, 2));
  EXPECT_EQ(lines[7], std::make_pair(510, -1));  // the other day's appointment is not listed
  EXPECT_EQ(lines.back(), std::make_pair(1320, 5));
}

TEST_F(SchedDaySlots, EachFrequencyOnTheDaysItOccurs) {
  // Monday 5 January 2026.
  add(make_appointment("once", 2026, 1, 5, 9, 0));
  Appointment daily = make_appointment("daily", 2025, 12, 1, 10, 0, FREQUENCY_DAILY, 60);
  for (char& flag : daily.weekdays) flag = 'Y';
  add(daily);
  add(make_appointment("weekly", 2025, 12, 29, 11, 0, FREQUENCY_WEEKLY, 60));  // a Monday
  add(make_appointment("monthly", 2025, 12, 5, 12, 0, FREQUENCY_MONTHLY, 90));
  Appointment ended = make_appointment("daily ended", 2025, 12, 1, 13, 0, FREQUENCY_DAILY, 10);
  for (char& flag : ended.weekdays) flag = 'Y';
  add(ended);
  add(make_appointment("weekly tuesday", 2025, 12, 30, 14, 0, FREQUENCY_WEEKLY, 60));
  sched_config.resolution = 0;

  EXPECT_EQ(build(1, 5, 2026), (std::vector<std::pair<int, int>>{{540, 0}, {600, 1}, {660, 2}, {720, 3}}));
  EXPECT_EQ(build(1, 6, 2026), (std::vector<std::pair<int, int>>{{600, 1}, {840, 5}}));
  EXPECT_EQ(build(1, 12, 2026), (std::vector<std::pair<int, int>>{{600, 1}, {660, 2}}));
}

TEST_F(SchedDaySlots, AppointmentsOnlyListsJustTheDaysAppointments) {
  sched_config.resolution = 0;
  EXPECT_TRUE(build().empty());
  add(make_appointment("lunch", 2026, 1, 5, 12, 0));
  EXPECT_EQ(build(), (std::vector<std::pair<int, int>>{{720, 0}}));
}

TEST_F(SchedDaySlots, AFullDayStopsAt299Lines) {
  // 1-minute steps over a whole day would give 1440 lines.
  sched_config.resolution = 1;
  sched_config.display_start = 0;
  sched_config.display_end = 1439;
  add(make_appointment("past the end", 2026, 1, 5, 23, 0));
  auto lines = build();
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(DAY_SLOT_LINES));
  EXPECT_EQ(lines.back().first, 298);
}

}  // namespace
