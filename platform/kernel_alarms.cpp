// The stand-in kernel's alarm clock (rules in kernel_alarms.h).
#include "platform/kernel_alarms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/little_endian.h"

namespace {

constexpr int64_t MS_PER_MINUTE = 60000;
constexpr int64_t MINUTES_PER_DAY = 1440;
constexpr uint16_t FIRED_NONE = 0xFFFF;  // -1

enum Frequency : uint8_t { ONCE = 0, DAILY = 1, WEEKLY = 2, MONTHLY = 3 };

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1 January 1970 of a Gregorian date, and back.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Civil{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Year, month and day as one comparable number.
int64_t date_key(int year, int month, int day) { return (static_cast<int64_t>(year) * 100 + month) * 100 + day; }

// The entry's bytes that name its occurrences: all but the appointment index.
using OccurrenceKey = std::array<uint8_t, KAE_APPOINTMENT>;

OccurrenceKey key_of(const uint8_t* entry) {
  OccurrenceKey key{};
  std::memcpy(key.data(), entry, key.size());
  return key;
}

struct Marked {
  int64_t minute;
  OccurrenceKey key;
  int count;  // entries alike in every byte but the index, marked at this minute
};

struct AlarmWatch {
  bool started = false;
  int64_t next_minute = 0;  // occurrences before it are done with
  std::vector<Marked> marked;
};

AlarmWatch watch;

const uint8_t* entry_at(const uint8_t* table, int index) {
  return table + KERNEL_ALARM_ENTRIES + KERNEL_ALARM_ENTRY_SIZE * index;
}

int marked_count(int64_t minute, const OccurrenceKey& key) {
  for (const Marked& m : watch.marked)
    if (m.minute == minute && m.key == key) return m.count;
  return 0;
}

void note_marked(int64_t minute, const OccurrenceKey& key) {
  for (Marked& m : watch.marked)
    if (m.minute == minute && m.key == key) {
      ++m.count;
      return;
    }
  watch.marked.push_back(Marked{minute, key, 1});
}

// The minute of the entry's occurrence on day `day` (days since 1970), if any.
std::optional<int64_t> occurrence_minute(const uint8_t* entry, int64_t day) {
  const Civil d = civil_from_days(day);
  if (!alarm_entry_occurs_on(entry, d.year, d.month, d.day)) return std::nullopt;
  return day * MINUTES_PER_DAY + entry[KAE_HOUR] * 60 + entry[KAE_MINUTE];
}

struct Candidate {
  int64_t minute;
  int index;
};

// The earliest unmarked occurrence in [low, high] (table order at the same minute).
std::optional<Candidate> first_due(const uint8_t* table, int64_t low, int64_t high) {
  std::optional<Candidate> best;
  for (int64_t day = floor_div(low, MINUTES_PER_DAY); day <= floor_div(high, MINUTES_PER_DAY); ++day) {
    for (int i = 0; i < KERNEL_ALARM_SLOTS; ++i) {
      const uint8_t* entry = entry_at(table, i);
      const std::optional<int64_t> minute = occurrence_minute(entry, day);
      if (!minute || *minute < low || *minute > high) continue;
      if (best && best->minute <= *minute) continue;  // same minute: the lower index was seen first
      // Entries alike in all but the index share the marks of their minute:
      // this one is marked when as many of them as stand before it, and it,
      // have been.
      const OccurrenceKey key = key_of(entry);
      int rank = 0;
      for (int j = 0; j < i; ++j)
        if (key_of(entry_at(table, j)) == key) ++rank;
      if (marked_count(*minute, key) > rank) continue;
      best = Candidate{*minute, i};
    }
  }
  return best;
}

}  // namespace

bool alarm_entry_occurs_on(const uint8_t* entry, int year, int month, int day) {
  if (entry[KAE_TYPE] == 0) return false;
  if (entry[KAE_HOUR] > 23 || entry[KAE_MINUTE] > 59) return false;
  const int start_month = entry[KAE_START_MONTH], until_month = entry[KAE_UNTIL_MONTH];
  if (start_month < 1 || start_month > 12 || until_month < 1 || until_month > 12) return false;
  const int start_day = entry[KAE_START_DAY];
  const int64_t start = date_key(read_le16(entry + KAE_START_YEAR), start_month, start_day);
  const int64_t until = date_key(read_le16(entry + KAE_UNTIL_YEAR), until_month, entry[KAE_UNTIL_DAY]);
  const int64_t today = date_key(year, month, day);
  if (today < start || today > until) return false;
  const int weekday = static_cast<int>((days_from_civil(year, month, day) % 7 + 7 + 4) % 7);  // 1970-01-01: Thursday
  switch (entry[KAE_FREQUENCY]) {
    case ONCE: return today == start;
    case DAILY:
    case WEEKLY: return (entry[KAE_WEEKDAYS] >> weekday & 1) != 0;
    case MONTHLY: return day == start_day;
    default: return false;
  }
}

void watch_alarm_table(uint8_t* table, int64_t now_ms) {
  if (table == nullptr) return;
  const int64_t now = floor_div(now_ms, MS_PER_MINUTE);
  if (!watch.started) {
    watch.started = true;
    watch.next_minute = now;
  }
  if (read_le16(table + KERNEL_ALARM_FIRED_INDEX) != FIRED_NONE) return;  // one at a time
  const int64_t low = std::max(watch.next_minute, now - ALARM_LATE_MINUTES);
  if (low > now) return;  // the clock was set back: wait until it has caught up
  const std::optional<Candidate> due = first_due(table, low, now);
  // Everything before the marked occurrence (or, with none, before this
  // minute) is done with; the current minute stays open for entries the
  // applet adds to the table while it lasts.
  watch.next_minute = due ? due->minute : now;
  std::erase_if(watch.marked, [](const Marked& m) { return m.minute < watch.next_minute; });
  if (!due) return;
  note_marked(due->minute, key_of(entry_at(table, due->index)));
  write_le16(table + KERNEL_ALARM_FIRED_INDEX, static_cast<uint16_t>(due->index));
}

void reset_alarm_watch() { watch = AlarmWatch{}; }
