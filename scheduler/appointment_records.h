// The scheduler's records, kept in memory with the fields of the
// appointment file: appointments, to-do items and the Memo Pad's index.
#pragma once
#include <cstdint>

constexpr int MAX_APPOINTMENTS = 250;
constexpr int MAX_TODO_ITEMS = 80;
constexpr int MAX_MEMOS = 100;
constexpr int DESCRIPTION_SIZE = 31;  // 30 characters and the NUL

struct Appointment {
  int16_t alarm_type = 0;      // 0 Off, 1 Program, 2 Sound only, 3 Message
  int16_t ask_before_run = 0;  // Program alarm: 1 ask before starting the program
  char weekdays[7] = {};       // 'Y' / 'N' per weekday, Sunday first
  char description[DESCRIPTION_SIZE] = {};
  int16_t note_number = -1;    // -1: no note
  int16_t frequency = 0;       // 0 Once, 1 Daily, 2 Weekly, 3 Monthly
  uint16_t program_id = 0;     // 0: none
  uint32_t repeat_until = 0;   // seconds since 1970
  uint32_t start = 0;
  uint32_t stop = 0;
  uint8_t reserved[50] = {};
};

struct TodoItem {
  int16_t status = 0;  // 0 Pending, 1 Done!
  char description[DESCRIPTION_SIZE] = {};
  uint32_t due_date = 0;
  int16_t note_number = -1;
  int16_t priority = 0;  // 0 Low, 1 Medium, 2 High
  uint32_t warn_date = 0;
  uint8_t reserved[50] = {};
};

struct MemoIndexEntry {
  uint32_t date = 0;         // the Memo Pad page's date at 00:00
  int16_t note_number = -1;  // -1: none
};
