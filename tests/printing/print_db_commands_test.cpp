// The control-sequence interpreter: the bytes each sequence sends for a
// parameter, the pause prompt, and sequences named by string id.
#include <gtest/gtest.h>

#include "platform/bios_keyboard.h"
#include "printing/command_language.h"
#include "tests/printing/print_db_fixture.h"

namespace {

class PrintDbCommands : public PrintDbFixture {
 protected:
  // The bytes that reach a file device for the sequence.
  std::string sent(const std::string& sequence, uint16_t parameter) {
    drv.device = DeviceRecord{};
    drv.device.output_type = OUTPUT_FILE;
    drv.device_file_name = "D:\\SEQ.OUT";
    run_job([&] {
      open_output_device();
      send_sequence(sequence.c_str(), parameter);
      close_output_device();
    });
    return get("SEQ.OUT");
  }
};

TEST_F(PrintDbCommands, SequencesSendTheirBytesForTheParameter) {
  struct Case {
    std::string sequence;
    uint16_t parameter;
    std::string bytes;
  };
  const Case cases[] = {
      {"\x1b&l\x89P", 66, "\x1b&l66P"},
      {"\x1b&l\x89P", 5, "\x1b&l05P"},
      {"\x1b&l\x89P", 12345, "\x1b&l12345P"},
      {"\x1b&l\x89P", 100, "\x1b&l100P"},
      {"\x98\x01\x80", 9, "\x0a"},
      {"\x99\x02\x80", 9, "\x07"},
      {"\x9a\x03\x9b\x02\x9c", 5, "07.50"},
      {"\x9a\x03\x9b\x02\x9c", 4, "06"},
      {"\x97" "A", 0, "\xc1"},
      {"\x97\x90", 0, std::string(1, '\x80')},
      {std::string("\x90", 1), 0, std::string(1, '\0')},
      {"\x97\x93" "A", 0, "A"},  // only the byte right after 151 is affected
      {"\x8f", 300, "\x2c\x01"},
      {"\x8e", 300, "\x41\x42\x4c"},
      {"\x8d", 0x2C, "\x42\x4c"},
      {"\x81\x82\x83\x84\x85", 5, "\x06\x04" "564"},
      {"\x8a\x8b\x8c\x91", 1, "AB@P"},
      {"\x86|\x87|\x88", 7, "07|007|0007"},
      {"\x86", 123, "23"},
      {"\x94\x95\x96", 0, "\x1b[\x1bP\x1b\\"},
      {"\x93\x97\x93\x97", 3, ""},
      {"\x9d\xff" "x", 3, "x"},
      {"\x9a\x0a\x80", 3, "\x1e"},  // multiplier
      {"\x98\x97" "A", 0, "\xc1"},   // a consumed operand of 151 counts as the byte before
  };
  for (const Case& c : cases) EXPECT_EQ(sent(c.sequence, c.parameter), c.bytes) << testing::PrintToString(c.sequence);
}

TEST_F(PrintDbCommands, DivisorZeroAndOutOfRangeDecimalsSendOnlyDigits) {
  EXPECT_EQ(sent("\x9b\x01\x9b", 7), "");                 // operand missing: the sequence ends
  EXPECT_EQ(sent(std::string("\x9a\x02\x9b") + '\0', 7), "");
  // A divisor of 0 cannot be written (the NUL ends the sequence), but an
  // offset that makes v negative or a product above 99999 can.
  EXPECT_EQ(sent("\x99\x09\x89", 2), "00");
  EXPECT_EQ(sent("\x9a\xff\x89", 60000), "99999");
  EXPECT_EQ(sent("\x99\x09\x87", 2), "000");
}

TEST_F(PrintDbCommands, PauseShowsItsPromptAndWaitsForAKey) {
  record_hooks();
  keyboard_buffer_push(0x1C0D);
  EXPECT_EQ(sent("A\x92Load paper\x01" "B", 0), "A\x01" "B");
  ASSERT_EQ(hooks_seen.shown.size(), 2u);
  EXPECT_EQ(hooks_seen.shown[0].text, "Load paper - Any key to cont.");
  EXPECT_EQ(hooks_seen.shown[1].text, "");
  EXPECT_EQ(keyboard_buffer_count(), 0);

  hooks_seen = HookRecorder{};
  keyboard_buffer_push(0x1C0D);
  EXPECT_EQ(sent("\x92\x80", 65), "A");
  ASSERT_FALSE(hooks_seen.shown.empty());
  EXPECT_EQ(hooks_seen.shown[0].text, "PAUSE - Any key to cont.");

  hooks_seen = HookRecorder{};
  keyboard_buffer_push(0x1C0D);
  EXPECT_EQ(sent("\x92" + std::string(40, 'x') + "\x01", 0), "\x01");
  ASSERT_FALSE(hooks_seen.shown.empty());
  EXPECT_EQ(hooks_seen.shown[0].text, std::string(29, 'x') + " - Any key to cont.");
}

TEST_F(PrintDbCommands, SequencesByIdComeFromTheStringPools) {
  ASSERT_EQ(open_fixture(1), 0);
  drv.device.output_type = OUTPUT_FILE;
  drv.device_file_name = "D:\\SEQ.OUT";
  run_job([&] {
    open_output_device();
    send_sequence_by_id(JET_RESET_ID, 42);
    send_sequence_by_id(8192 + 2, 42);  // not the start of a text: nothing
    send_sequence_by_id(JET_INIT_ID, 0);
    close_output_device();
  });
  EXPECT_EQ(get("SEQ.OUT"), "\x1b&l42P\x1b" "E");
}

}  // namespace
