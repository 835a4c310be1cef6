// The records' byte images, field by field, little-endian.
#include "scheduler/appointment_records.h"

#include <cstring>

#include "platform/little_endian.h"

namespace {

// Converts the scheduler's records to and from their byte images, placing each field at the offset
// its AP_, TD_, MI_ or HDR_ constant gives. Every write function is mirrored by a read function,
// so a field that is added or moved must change in both. Going field by field keeps the images
// independent of struct padding. No function checks lengths or contents, so callers must supply a
// full-sized buffer. The zero functions run the same readers over zeroed images.
uint16_t word_of(int16_t value) { return static_cast<uint16_t>(value); }
// The cast brings negative values back: bytes FF FF read as 65535 and become -1, which is NO_NOTE.
int16_t signed_word(const uint8_t* in) { return static_cast<int16_t>(read_le16(in)); }

}  // namespace

// The fields leave no gaps, so every byte of the image is written: the last one starts at 60 and
// its 50 bytes end at 110, APPOINTMENT_SIZE.
void write_appointment(uint8_t* out, const Appointment& record) {
  write_le16(out + AP_ALARM_TYPE, word_of(record.alarm_type));
  write_le16(out + AP_ASK_BEFORE_RUN, word_of(record.ask_before_run));
  std::memcpy(out + AP_WEEKDAYS, record.weekdays, WEEKDAY_FLAGS_SIZE);
  std::memcpy(out + AP_DESCRIPTION, record.description, DESCRIPTION_SIZE);
  write_le16(out + AP_NOTE_NUMBER, word_of(record.note_number));
  write_le16(out + AP_FREQUENCY, word_of(record.frequency));
  write_le16(out + AP_PROGRAM_ID, record.program_id);
  write_le32(out + AP_REPEAT_UNTIL, record.repeat_until);
  write_le32(out + AP_START, record.start);
  write_le32(out + AP_STOP, record.stop);
  std::memcpy(out + AP_RESERVED, record.reserved, RECORD_RESERVED_SIZE);
}

Appointment read_appointment(const uint8_t* in) {
  Appointment record;
  record.alarm_type = signed_word(in + AP_ALARM_TYPE);
  record.ask_before_run = signed_word(in + AP_ASK_BEFORE_RUN);
  std::memcpy(record.weekdays, in + AP_WEEKDAYS, WEEKDAY_FLAGS_SIZE);
  // All 31 bytes are copied, including those after the NUL, so reading and writing back reproduces
  // the image.
  std::memcpy(record.description, in + AP_DESCRIPTION, DESCRIPTION_SIZE);
  record.note_number = signed_word(in + AP_NOTE_NUMBER);
  record.frequency = signed_word(in + AP_FREQUENCY);
  record.program_id = read_le16(in + AP_PROGRAM_ID);
  record.repeat_until = read_le32(in + AP_REPEAT_UNTIL);
  record.start = read_le32(in + AP_START);
  record.stop = read_le32(in + AP_STOP);
  std::memcpy(record.reserved, in + AP_RESERVED, RECORD_RESERVED_SIZE);
  return record;
}

// The 31-byte description starts at 2, which puts the due date at the odd offset 33; a struct with
// ordinary alignment could not be laid over this image.
void write_todo_item(uint8_t* out, const TodoItem& record) {
  write_le16(out + TD_STATUS, word_of(record.status));
  std::memcpy(out + TD_DESCRIPTION, record.description, DESCRIPTION_SIZE);
  write_le32(out + TD_DUE_DATE, record.due_date);
  write_le16(out + TD_NOTE_NUMBER, word_of(record.note_number));
  write_le16(out + TD_PRIORITY, word_of(record.priority));
  write_le32(out + TD_WARN_DATE, record.warn_date);
  std::memcpy(out + TD_RESERVED, record.reserved, RECORD_RESERVED_SIZE);
}

TodoItem read_todo_item(const uint8_t* in) {
  TodoItem record;
  record.status = signed_word(in + TD_STATUS);
  std::memcpy(record.description, in + TD_DESCRIPTION, DESCRIPTION_SIZE);
  record.due_date = read_le32(in + TD_DUE_DATE);
  record.note_number = signed_word(in + TD_NOTE_NUMBER);
  record.priority = signed_word(in + TD_PRIORITY);
  record.warn_date = read_le32(in + TD_WARN_DATE);
  std::memcpy(record.reserved, in + TD_RESERVED, RECORD_RESERVED_SIZE);
  return record;
}

void write_memo_index_entry(uint8_t* out, const MemoIndexEntry& record) {
  write_le32(out + MI_DATE, record.date);
  write_le16(out + MI_NOTE_NUMBER, word_of(record.note_number));
}

MemoIndexEntry read_memo_index_entry(const uint8_t* in) {
  MemoIndexEntry record;
  record.date = read_le32(in + MI_DATE);
  record.note_number = signed_word(in + MI_NOTE_NUMBER);
  return record;
}

// Size and checksum are stored as passed; computing them is left to the caller.
void write_scheduler_file_header(uint8_t* out, const SchedulerFileHeader& header) {
  write_le32(out + HDR_MAGIC, header.magic);
  write_le32(out + HDR_TOTAL_SIZE, header.total_size);
  write_le32(out + HDR_CHECKSUM, header.checksum);
}

// The values come back unchecked, so comparing the magic, size and checksum is also the caller's
// part.
SchedulerFileHeader read_scheduler_file_header(const uint8_t* in) {
  return SchedulerFileHeader{read_le32(in + HDR_MAGIC), read_le32(in + HDR_TOTAL_SIZE),
                             read_le32(in + HDR_CHECKSUM)};
}

// Not the same as Appointment{}, whose note_number starts as NO_NOTE; decoding zeros replaces that
// default with 0.
Appointment zero_appointment() {
  static const uint8_t zeros[APPOINTMENT_SIZE] = {};
  return read_appointment(zeros);
}

TodoItem zero_todo_item() {
  static const uint8_t zeros[TODO_ITEM_SIZE] = {};
  return read_todo_item(zeros);
}

MemoIndexEntry zero_memo_index_entry() {
  static const uint8_t zeros[MEMO_INDEX_ENTRY_SIZE] = {};
  return read_memo_index_entry(zeros);
}
