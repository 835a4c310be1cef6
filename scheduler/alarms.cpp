#include "scheduler/alarms.h"

#include <cstring>

#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"

void clear_alarm_table() {
  uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return;
  std::memset(table, 0, ALARM_TABLE_SIZE);
  write_le16(table + ALARM_TABLE_FIRED_INDEX, static_cast<uint16_t>(ALARM_NONE));
}

int16_t alarm_fired_index() {
  const uint8_t* table = kernel_link.alarm_table;
  if (table == nullptr) return ALARM_NONE;
  return static_cast<int16_t>(read_le16(table + ALARM_TABLE_FIRED_INDEX));
}
