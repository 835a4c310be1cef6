// The appointment file's byte image: every field at its offset, the three
// table sums, the checks of the reader, and the sort of the appointments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/little_endian.h"
#include "platform/memory.h"
#include "scheduler/appointment_file.h"
#include "scheduler/scheduler_state.h"

namespace {

class SchedFilesImage : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_scheduler_state();
    sched.appointments = static_cast<Appointment*>(far_calloc(MAX_APPOINTMENTS, sizeof(Appointment)));
    sched.memo_index = static_cast<MemoIndexEntry*>(far_calloc(MAX_MEMOS, sizeof(MemoIndexEntry)));
    sched.todo_items = static_cast<TodoItem*>(far_calloc(MAX_TODO_ITEMS, sizeof(TodoItem)));
  }
  void TearDown() override {
    far_free(sched.appointments);
    far_free(sched.memo_index);
    far_free(sched.todo_items);
    reset_scheduler_state();
  }

  // A small file: two appointments, one memo, one to-do item, and one
  // appointment past the count that must be carried along too.
  static void fill_fixture() {
    Appointment& a = sched.appointments[0];
    a.alarm_type = ALARM_TYPE_PROGRAM;
    a.ask_before_run = 1;
    std::memcpy(a.weekdays, "NYNNYNN", 7);
    std::strcpy(a.description, "Dentist");
    a.note_number = 0x0102;
    a.frequency = FREQUENCY_WEEKLY;
    a.program_id = 0x0304;
    a.repeat_until = 0x11223344;
    a.start = 0x55667788;
    a.stop = 0x99AABBCC;
    a.reserved[0] = 0xEE;
    a.reserved[49] = 0xDD;
    sched.appointments[1].note_number = NO_NOTE;
    sched.appointments[1].start = 0xF0000000;  // 2097: beyond the signed range
    sched.appointments[7].description[0] = 'Z';
    sched.appointment_count = 2;

    sched.memo_index[0] = MemoIndexEntry{0xDEADBEEF, NO_NOTE};
    sched.memo_count = 1;

    TodoItem& t = sched.todo_items[0];
    t.status = TODO_DONE;
    std::strcpy(t.description, "Call Bob");
    t.due_date = 0x01020304;
    t.note_number = 7;
    t.priority = PRIORITY_HIGH;
    t.warn_date = 0x0A0B0C0D;
    t.reserved[1] = 0x5A;
    sched.todo_count = 1;
  }

  static std::vector<uint8_t> image() {
    std::vector<uint8_t> bytes(APPOINTMENT_FILE_SIZE, 0xCC);
    build_appointment_file_image(bytes);
    return bytes;
  }

  static uint16_t byte_sum(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t count) {
    uint16_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + bytes[offset + i]);
    return sum;
  }
  static uint32_t expected_checksum(const std::vector<uint8_t>& bytes) {
    return uint32_t{byte_sum(bytes, 14, 27500)} + byte_sum(bytes, 27516, 600) + byte_sum(bytes, 28118, 7600);
  }
  static void fix_checksum(std::vector<uint8_t>& bytes) { write_le32(&bytes[8], expected_checksum(bytes)); }

  static std::vector<uint8_t> bytes_at(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t count) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
  }
};

using Bytes = std::vector<uint8_t>;

TEST_F(SchedFilesImage, GoldenBytesOfASmallFile) {
  fill_fixture();
  const Bytes file = image();
  ASSERT_EQ(file.size(), 35718u);

  // Header: magic, total size, checksum.
  EXPECT_EQ(bytes_at(file, 0, 8), (Bytes{0x91, 0x19, 0x04, 0x12, 0x86, 0x8B, 0x00, 0x00}));
  EXPECT_EQ(read_le32(&file[8]), expected_checksum(file));
  // Counts.
  EXPECT_EQ(bytes_at(file, 12, 2), (Bytes{2, 0}));
  EXPECT_EQ(bytes_at(file, 27514, 2), (Bytes{1, 0}));
  EXPECT_EQ(bytes_at(file, 28116, 2), (Bytes{1, 0}));

  // Appointment 0 at 14, field by field.
  const std::size_t a = 14;
  EXPECT_EQ(bytes_at(file, a + 0, 4), (Bytes{1, 0, 1, 0}));
  EXPECT_EQ(bytes_at(file, a + 4, 7), (Bytes{'N', 'Y', 'N', 'N', 'Y', 'N', 'N'}));
  EXPECT_EQ(bytes_at(file, a + 11, 8), (Bytes{'D', 'e', 'n', 't', 'i', 's', 't', 0}));
  EXPECT_EQ(bytes_at(file, a + 42, 6), (Bytes{0x02, 0x01, 2, 0, 0x04, 0x03}));
  EXPECT_EQ(bytes_at(file, a + 48, 12),
            (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99}));
  EXPECT_EQ(file[a + 60], 0xEE);
  EXPECT_EQ(file[a + 109], 0xDD);
  // Appointment 1: no note is FF FF; appointment 7 past the count is written too.
  EXPECT_EQ(bytes_at(file, a + 110 + 42, 2), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(bytes_at(file, a + 110 + 52, 4), (Bytes{0x00, 0x00, 0x00, 0xF0}));
  EXPECT_EQ(file[a + 7 * 110 + 11], 'Z');
  // Zero-filled records stay zero (note number 0, not FF FF).
  EXPECT_EQ(bytes_at(file, a + 2 * 110 + 42, 2), (Bytes{0, 0}));

  // Memo entry 0 at 27516.
  EXPECT_EQ(bytes_at(file, 27516, 6), (Bytes{0xEF, 0xBE, 0xAD, 0xDE, 0xFF, 0xFF}));

  // To-do item 0 at 28118, with its fields at odd offsets.
  const std::size_t t = 28118;
  EXPECT_EQ(bytes_at(file, t + 0, 2), (Bytes{1, 0}));
  EXPECT_EQ(bytes_at(file, t + 2, 9), (Bytes{'C', 'a', 'l', 'l', ' ', 'B', 'o', 'b', 0}));
  EXPECT_EQ(bytes_at(file, t + 33, 12),
            (Bytes{0x04, 0x03, 0x02, 0x01, 7, 0, 2, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(file[t + 46], 0x5A);
  EXPECT_EQ(file[t + 95], 0);  // the next item starts right after 95 bytes
}

TEST_F(SchedFilesImage, ChecksumAddsThreeSixteenBitSums) {
  // Each table's byte sum overflows 16 bits: the sums are cut to 16 bits
  // each before they are added, so the total is not the sum of all bytes.
  for (int i = 0; i < MAX_APPOINTMENTS; ++i) std::memset(sched.appointments[i].reserved, 0xFF, 50);
  for (int i = 0; i < MAX_TODO_ITEMS; ++i) std::memset(sched.todo_items[i].reserved, 0xFF, 50);
  for (int i = 0; i < MAX_MEMOS; ++i) sched.memo_index[i] = MemoIndexEntry{0xFFFFFFFF, NO_NOTE};
  const Bytes file = image();
  uint32_t all_bytes = 0;
  for (std::size_t i = 14; i < file.size(); ++i) all_bytes += file[i];
  const uint32_t stored = read_le32(&file[8]);
  EXPECT_EQ(stored, expected_checksum(file));
  EXPECT_NE(stored, all_bytes);
  EXPECT_GT(stored, 0xFFFFu);  // the three sums carry into the high word
}

TEST_F(SchedFilesImage, RoundTripKeepsEveryField) {
  fill_fixture();
  const Bytes file = image();
  clear_appointment_tables();
  EXPECT_EQ(sched.appointment_count, 0);
  EXPECT_EQ(sched.appointments[0].note_number, 0);
  ASSERT_EQ(load_appointment_file_image(file), 1);

  EXPECT_EQ(sched.appointment_count, 2);
  EXPECT_EQ(sched.memo_count, 1);
  EXPECT_EQ(sched.todo_count, 1);
  const Appointment& a = sched.appointments[0];
  EXPECT_EQ(a.alarm_type, ALARM_TYPE_PROGRAM);
  EXPECT_EQ(a.ask_before_run, 1);
  EXPECT_EQ(std::string(a.weekdays, 7), "NYNNYNN");
  EXPECT_STREQ(a.description, "Dentist");
  EXPECT_EQ(a.note_number, 0x0102);
  EXPECT_EQ(a.frequency, FREQUENCY_WEEKLY);
  EXPECT_EQ(a.program_id, 0x0304);
  EXPECT_EQ(a.repeat_until, 0x11223344u);
  EXPECT_EQ(a.start, 0x55667788u);
  EXPECT_EQ(a.stop, 0x99AABBCCu);
  EXPECT_EQ(a.reserved[0], 0xEE);
  EXPECT_EQ(a.reserved[49], 0xDD);
  EXPECT_EQ(sched.appointments[1].note_number, NO_NOTE);
  EXPECT_EQ(sched.appointments[1].start, 0xF0000000u);
  EXPECT_EQ(sched.appointments[7].description[0], 'Z');
  EXPECT_EQ(sched.memo_index[0].date, 0xDEADBEEFu);
  EXPECT_EQ(sched.memo_index[0].note_number, NO_NOTE);
  const TodoItem& t = sched.todo_items[0];
  EXPECT_EQ(t.status, TODO_DONE);
  EXPECT_STREQ(t.description, "Call Bob");
  EXPECT_EQ(t.due_date, 0x01020304u);
  EXPECT_EQ(t.note_number, 7);
  EXPECT_EQ(t.priority, PRIORITY_HIGH);
  EXPECT_EQ(t.warn_date, 0x0A0B0C0Du);
  EXPECT_EQ(t.reserved[1], 0x5A);
  // And the whole image comes out the same again.
  EXPECT_EQ(image(), file);
}

TEST_F(SchedFilesImage, ReaderRefusesBadSumsMagicCountsAndShortImages) {
  fill_fixture();
  const Bytes good = image();
  struct Case {
    const char* what;
    std::size_t offset;  // byte changed (checksum left as it was)
  };
  for (Case c : {Case{"appointment table", 14 + 200 * 110 + 5}, Case{"memo table", 27516 + 599},
                 Case{"to-do table", 28118 + 40 * 95 + 60}, Case{"magic", 3}}) {
    Bytes bad = good;
    bad[c.offset] ^= 0x01;
    sched.appointment_count = 9;
    EXPECT_EQ(load_appointment_file_image(bad), 0) << c.what;
    EXPECT_EQ(sched.appointment_count, 9) << c.what << ": the tables are left alone";
  }

  struct CountCase {
    std::size_t offset;
    uint16_t count;
    int16_t loaded;
  };
  for (CountCase c : {CountCase{12, 250, 1}, CountCase{12, 251, 0}, CountCase{12, 300, 0}, CountCase{12, 0xFFFF, 0},
                      CountCase{27514, 100, 1}, CountCase{27514, 101, 0}, CountCase{28116, 80, 1},
                      CountCase{28116, 81, 0}}) {
    Bytes changed = good;
    write_le16(&changed[c.offset], c.count);  // counts are not in the checksum
    EXPECT_EQ(load_appointment_file_image(changed), c.loaded) << "count " << c.count << " at " << c.offset;
  }

  // The stored total size is not looked at.
  Bytes resized = good;
  write_le32(&resized[4], 12345);
  EXPECT_EQ(load_appointment_file_image(resized), 1);

  const Bytes cut(good.begin(), good.end() - 1);
  EXPECT_EQ(load_appointment_file_image(cut), 0);
}

TEST_F(SchedFilesImage, SortByStartAsUnsignedSecondsOnlyUsedEntries) {
  const uint32_t starts[] = {0xF0000000, 600, 0x80000000, 0, 601};
  for (int i = 0; i < 5; ++i) sched.appointments[i].start = starts[i];
  sched.appointments[4].description[0] = 'X';
  sched.appointment_count = 4;  // entry 4 is not in use
  sort_appointments();
  EXPECT_EQ(sched.appointments[0].start, 0u);
  EXPECT_EQ(sched.appointments[1].start, 600u);
  EXPECT_EQ(sched.appointments[2].start, 0x80000000u);
  EXPECT_EQ(sched.appointments[3].start, 0xF0000000u);
  EXPECT_EQ(sched.appointments[4].start, 601u);
  EXPECT_EQ(sched.appointments[4].description[0], 'X');
}

}  // namespace
