// The stand-in kernel's alarm clock: it compares the alarm table that the
// scheduler fills (KernelAlarmTable, 755 bytes) with the clock and, when an
// entry is due, writes that entry's index into the table's fired index. The
// scheduler notices the index from its idle hook, handles the alarm and sets
// the index back to -1.
//
// Timing rules (the stand-in's own; the applets rely only on the fired
// index):
// - An entry with alarm type 0 is an empty slot and never goes off.
// - An entry occurs on day D when D lies between its start date and its
//   repeat-until date (both included) and, by frequency: Once - D is the
//   start date; Daily and Weekly - the bit of D's weekday is set in the
//   weekday mask (bit 0 Sunday .. bit 6 Saturday); Monthly - D's day of the
//   month is the start's (a start on the 31st skips shorter months); any
//   other frequency - never. An entry with an impossible date or time
//   (month outside 1-12, hour above 23, minute above 59) never occurs.
// - It is due at its hour:minute on each day it occurs, in the clock's local
//   time, to the minute. Times are the DOS clock's (platform/clock.h).
// - One entry at a time: the fired index is written only while it reads -1
//   (nothing due), so an alarm goes off only after the applet has finished
//   with the one before. Waiting ones go off in time order, and at the same
//   minute in table order.
// - An occurrence that could not go off at its minute (the applet was
//   handling another alarm, stopped, or busy without waiting for keys) goes
//   off late, up to ALARM_LATE_MINUTES after its minute; older ones are
//   dropped without a word.
// - The first look at a table starts at the minute of that look: what was
//   due before is not brought up. From then on the watch only moves forward:
//   when the clock is set back, nothing goes off until it has passed the
//   minute the watch had reached.
// - No occurrence goes off twice. The watch remembers the occurrences it
//   marked by their minute and the entry's bytes except the appointment
//   index, with a count for entries that are alike in every other byte, so a
//   table that the scheduler refills (or reorders, when appointments are
//   added before it) does not bring a marked occurrence back.
#pragma once
#include <cstdint>

constexpr int ALARM_LATE_MINUTES = 60;

// The table's layout, as shared with the scheduler.
constexpr int KERNEL_ALARM_SLOTS = 50;
constexpr int KERNEL_ALARM_ENTRY_SIZE = 15;
constexpr int KERNEL_ALARM_ENTRIES = 2;        // offset of entry 0
constexpr int KERNEL_ALARM_FIRED_INDEX = 752;  // int16: -1 nothing due, 0..49 due, -2 being handled

// Entry fields (offsets in an entry).
constexpr int KAE_TYPE = 0;
constexpr int KAE_FREQUENCY = 1;
constexpr int KAE_WEEKDAYS = 2;
constexpr int KAE_START_DAY = 3;
constexpr int KAE_START_MONTH = 4;
constexpr int KAE_START_YEAR = 5;  // word
constexpr int KAE_UNTIL_DAY = 7;
constexpr int KAE_UNTIL_MONTH = 8;
constexpr int KAE_UNTIL_YEAR = 9;  // word
constexpr int KAE_HOUR = 11;
constexpr int KAE_MINUTE = 12;
constexpr int KAE_APPOINTMENT = 13;  // word

// Whether the 15-byte entry occurs on that date (by the rules above).
bool alarm_entry_occurs_on(const uint8_t* entry, int year, int month, int day);

// One look at the table at the time now_ms (milliseconds since 1970 in the
// clock's local time): marks at most one due entry. The kernel calls it
// while the applet waits for a key. A null table does nothing.
void watch_alarm_table(uint8_t* table, int64_t now_ms);

// Forgets where the watch stands and what it marked (a fresh kernel).
void reset_alarm_watch();
