// Alarms through the kernel's alarm table (KernelAlarmTable): 755 bytes in
// the kernel's memory that the scheduler fills from its appointments and
// the kernel watches. A null table pointer (the kernel gave none) makes
// every routine here do nothing.
#pragma once
#include <cstdint>

constexpr int ALARM_SLOT_COUNT = 50;
constexpr int ALARM_ENTRY_SIZE = 15;
constexpr int ALARM_TABLE_SIZE = 755;
constexpr int ALARM_TABLE_ENTRIES = 2;       // offset of entry 0
constexpr int ALARM_TABLE_FIRED_INDEX = 752;  // int16
constexpr int16_t ALARM_NONE = -1;
constexpr int16_t ALARM_HANDLING = -2;

// Zeroes all 755 bytes, then fired index := ALARM_NONE.
void clear_alarm_table();
// The fired index of the table (ALARM_NONE without a table).
int16_t alarm_fired_index();
