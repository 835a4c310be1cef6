// The scheduler's records, kept in memory with the fields of the
// appointment file: appointments, to-do items and the Memo Pad's index,
// and the 12-byte header that heads the scheduler's files. Each record has
// a fixed little-endian byte image in the files; write_* and read_* turn a
// record into its image and back, field by field.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MAX_APPOINTMENTS = 250;
constexpr int MAX_TODO_ITEMS = 80;
constexpr int MAX_MEMOS = 100;
constexpr int DESCRIPTION_SIZE = 31;  // 30 characters and the NUL
constexpr int WEEKDAY_FLAGS_SIZE = 7;
constexpr int RECORD_RESERVED_SIZE = 50;

// Appointment.alarm_type
constexpr int16_t ALARM_TYPE_OFF = 0;
constexpr int16_t ALARM_TYPE_PROGRAM = 1;
constexpr int16_t ALARM_TYPE_SOUND = 2;
constexpr int16_t ALARM_TYPE_MESSAGE = 3;
// Appointment.frequency
constexpr int16_t FREQUENCY_ONCE = 0;
constexpr int16_t FREQUENCY_DAILY = 1;
constexpr int16_t FREQUENCY_WEEKLY = 2;
constexpr int16_t FREQUENCY_MONTHLY = 3;
// TodoItem.status and priority
constexpr int16_t TODO_PENDING = 0;
constexpr int16_t TODO_DONE = 1;
constexpr int16_t PRIORITY_LOW = 0;
constexpr int16_t PRIORITY_MEDIUM = 1;
constexpr int16_t PRIORITY_HIGH = 2;

constexpr int16_t NO_NOTE = -1;

// Stored dates and times are seconds since 1 January 1970 on the PC's
// clock, read as unsigned so that they reach beyond 2038 (to 2106).
struct Appointment {
  int16_t alarm_type = 0;      // ALARM_TYPE_*
  int16_t ask_before_run = 0;  // Program alarm: 1 ask before starting the program
  char weekdays[WEEKDAY_FLAGS_SIZE] = {};  // 'Y' / 'N' per weekday, Sunday first
  char description[DESCRIPTION_SIZE] = {};
  int16_t note_number = NO_NOTE;
  int16_t frequency = 0;       // FREQUENCY_*
  uint16_t program_id = 0;     // 0: none
  uint32_t repeat_until = 0;   // until when a repeating appointment occurs
  uint32_t start = 0;          // date and start time
  uint32_t stop = 0;           // same date, stop time
  uint8_t reserved[RECORD_RESERVED_SIZE] = {};  // carried along unchanged
};

struct TodoItem {
  int16_t status = 0;  // TODO_PENDING, TODO_DONE
  char description[DESCRIPTION_SIZE] = {};
  uint32_t due_date = 0;   // at 00:00
  int16_t note_number = NO_NOTE;
  int16_t priority = 0;    // PRIORITY_*
  uint32_t warn_date = 0;  // "Warn by date" at 00:00
  uint8_t reserved[RECORD_RESERVED_SIZE] = {};
};

struct MemoIndexEntry {
  uint32_t date = 0;               // the Memo Pad page's date at 00:00
  int16_t note_number = NO_NOTE;   // the note file holding the page's text
};

// Heads the appointment file and the scheduler's settings file.
struct SchedulerFileHeader {
  uint32_t magic = 0;
  uint32_t total_size = 0;
  uint32_t checksum = 0;
};

// Byte images.
constexpr std::size_t APPOINTMENT_SIZE = 110;
constexpr std::size_t AP_ALARM_TYPE = 0;
constexpr std::size_t AP_ASK_BEFORE_RUN = 2;
constexpr std::size_t AP_WEEKDAYS = 4;
constexpr std::size_t AP_DESCRIPTION = 11;
constexpr std::size_t AP_NOTE_NUMBER = 42;
constexpr std::size_t AP_FREQUENCY = 44;
constexpr std::size_t AP_PROGRAM_ID = 46;
constexpr std::size_t AP_REPEAT_UNTIL = 48;
constexpr std::size_t AP_START = 52;
constexpr std::size_t AP_STOP = 56;
constexpr std::size_t AP_RESERVED = 60;

constexpr std::size_t TODO_ITEM_SIZE = 95;  // packed: several fields at odd offsets
constexpr std::size_t TD_STATUS = 0;
constexpr std::size_t TD_DESCRIPTION = 2;
constexpr std::size_t TD_DUE_DATE = 33;
constexpr std::size_t TD_NOTE_NUMBER = 37;
constexpr std::size_t TD_PRIORITY = 39;
constexpr std::size_t TD_WARN_DATE = 41;
constexpr std::size_t TD_RESERVED = 45;

constexpr std::size_t MEMO_INDEX_ENTRY_SIZE = 6;
constexpr std::size_t MI_DATE = 0;
constexpr std::size_t MI_NOTE_NUMBER = 4;

constexpr std::size_t SCHEDULER_FILE_HEADER_SIZE = 12;
constexpr std::size_t HDR_MAGIC = 0;
constexpr std::size_t HDR_TOTAL_SIZE = 4;
constexpr std::size_t HDR_CHECKSUM = 8;

// out / in hold the record's size in bytes.
void write_appointment(uint8_t* out, const Appointment& record);
Appointment read_appointment(const uint8_t* in);
void write_todo_item(uint8_t* out, const TodoItem& record);
TodoItem read_todo_item(const uint8_t* in);
void write_memo_index_entry(uint8_t* out, const MemoIndexEntry& record);
MemoIndexEntry read_memo_index_entry(const uint8_t* in);
void write_scheduler_file_header(uint8_t* out, const SchedulerFileHeader& header);
SchedulerFileHeader read_scheduler_file_header(const uint8_t* in);

// Records whose every byte is 0 (note number 0 included), as the tables
// hold them after a zero-filled allocation.
Appointment zero_appointment();
TodoItem zero_todo_item();
MemoIndexEntry zero_memo_index_entry();
