// The speaker, the Ctrl-Break trap, far copies and the DOS helpers.
#include <cstring>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/pc_memory.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "screen_test_fixture.h"
#include "toolkit/keyboard.h"

namespace {

// Drives the speaker, the break trap, the far copies and the DOS helpers on the simulated machine.
// Results are read where the hardware or DOS would hold them: the log of tones, the speaker port,
// the timer ticks, the interrupt vectors and memory. The tests of the trap depend on order, since
// trap_break() stores the vectors it finds and termination puts them back.
class ScreenServicesTest : public ToolkitMachineTest {
 protected:
  void SetUp() override {
    ToolkitMachineTest::SetUp();
    init_screen();
  }
};

// What the timer makes of the divisor for a frequency.
uint32_t heard(uint32_t asked) { return 1193180 / (1193180 / asked); }

struct ToneCase {
  uint16_t asked;
  // When set, the frequency asked for no longer matters: 400 and 5 both give 32000.
  uint16_t quiet;
  uint32_t played;  // the frequency the divisor was computed for
};

TEST_F(ScreenServicesTest, SpeakerDivisorsClampAndQuiet) {
  const ToneCase cases[] = {
      {5, 0, 20},         {20, 0, 20},         {400, 0, 400},     {1000, 0, 1000},
      {32000, 0, 32000},  {40000, 0, 32000},   {0, 0, 20},        {400, 1, 32000},
      {5, 1, 32000},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked << " Hz quiet " << c.quiet);
    tk.quiet = c.quiet;
    size_t before = headless::tones().size();
    play_tone(c.asked, 2);
    ASSERT_EQ(headless::tones().size(), before + 1);
    // The whole-number divisor shifts the pitch, so the log is compared with heard(): 1193180 /
    // 32000 = 37, and 1193180 / 37 = 32248 Hz.
    EXPECT_EQ(headless::tones().back().frequency, heard(c.played));
    EXPECT_EQ(headless::tones().back().ticks, 2u);
  }
}

TEST_F(ScreenServicesTest, StartAndStopSoundDriveTheSpeakerGate) {
  start_sound(440);
  // Bits 0 and 1 of port 61h are the timer gate and the speaker data line; sound needs both.
  EXPECT_EQ(port_in(0x61) & 0x03, 0x03);
  stop_sound();
  EXPECT_EQ(port_in(0x61) & 0x03, 0x00);
  ASSERT_FALSE(headless::tones().empty());
  EXPECT_EQ(headless::tones().back().frequency, heard(440));
}

TEST_F(ScreenServicesTest, PlayToneLastsItsTicksAfterATickEdge) {
  uint32_t start = bios_timer_ticks();
  play_tone(32000, 5);  // the toolkit's pause
  uint32_t end = bios_timer_ticks();
  // Waiting for a tick edge comes on top of the 5 ticks, hence a range up to 7 instead of an exact
  // count.
  EXPECT_GE(end - start, 5u);
  EXPECT_LE(end - start, 7u);
  EXPECT_EQ(headless::tones().back().ticks, 5u);
}

TEST_F(ScreenServicesTest, CtrlCAndCtrlBreakUnderTrapBreakOnlySetTheFlag) {
  // Volatile because the interrupt handler writes it through the pointer given to trap_break(),
  // outside the normal flow of the test.
  volatile int16_t flag = 0;
  trap_break(&flag);
  Registers regs;
  EXPECT_TRUE(raise_interrupt(INT_CTRL_C, regs));
  EXPECT_EQ(flag, 1);
  flag = 0;
  EXPECT_TRUE(raise_interrupt(INT_CTRL_BREAK, regs));
  EXPECT_EQ(flag, 1);

  // From the keyboard, in the middle of reading keys: the program goes on.
  start(headless::Script{}.key("a").ctrl_break().key("b"));
  init_screen();
  flag = 0;
  trap_break(&flag);
  // The break pressed between the two keys must not turn up as a key or swallow one.
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), 'b');
  EXPECT_EQ(flag, 1);
}

int earlier_terminate_calls = 0;
void earlier_terminate(Registers&) { ++earlier_terminate_calls; }
// Does nothing; only its address matters, to recognise the vector afterwards.
void earlier_break(Registers&) {}

TEST_F(ScreenServicesTest, TerminationPutsTheBreakVectorBack) {
  set_vector(INT_CTRL_BREAK, earlier_break);
  set_vector(INT_TERMINATE, earlier_terminate);
  earlier_terminate_calls = 0;
  volatile int16_t flag = 0;
  trap_break(&flag);
  // If this call stored the vector again, it would take the trap itself for the earlier handler,
  // and termination would not bring earlier_break back.
  trap_break(&flag);  // a second call changes nothing but the flag word
  EXPECT_NE(get_vector(INT_CTRL_BREAK), earlier_break);

  EXPECT_THROW(dos_terminate(3), ProgramExit);
  EXPECT_EQ(get_vector(INT_CTRL_BREAK), earlier_break);
  EXPECT_EQ(get_vector(INT_TERMINATE), earlier_terminate);
  // The earlier terminate handler still gets its turn, and only once in spite of the two
  // trap_break() calls.
  EXPECT_EQ(earlier_terminate_calls, 1);
  EXPECT_EQ(flag, 0);
}

TEST_F(ScreenServicesTest, CopyFarCopiesWordsThenTheOddByte) {
  for (int i = 0; i < 9; ++i) poke_byte(SEG_VIDEO_COLOUR, static_cast<uint16_t>(100 + i), static_cast<uint8_t>(0xA0 + i));
  // The byte just behind the target, 200 + 9 = 209. It would be overwritten if the odd ninth byte
  // were copied as a full word.
  poke_byte(SEG_VIDEO_COLOUR, 209, 0x55);
  copy_far(SEG_VIDEO_COLOUR, 100, SEG_VIDEO_COLOUR, 200, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, static_cast<uint16_t>(200 + i)), 0xA0 + i);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 209), 0x55);

  // Wraps inside the segment.
  copy_far(SEG_VIDEO_COLOUR, 100, SEG_VIDEO_COLOUR, 0xFFFF, 3);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 0xFFFF), 0xA0);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 0x0000), 0xA1);
  EXPECT_EQ(peek_byte(SEG_VIDEO_COLOUR, 0x0001), 0xA2);
}

TEST_F(ScreenServicesTest, CopyFarBackwardMovesOverlappingBlocksUp) {
  char text[] = "abcdef__";
  // The pointers name the last byte of each block. Moving 'f' from 5 to 7 first and 'a' from 0 to
  // 2 last reads each letter before it is overwritten; starting at the front would destroy 'c'
  // before it was copied.
  copy_far_backward(reinterpret_cast<uint8_t*>(text + 7), reinterpret_cast<const uint8_t*>(text + 5), 6);
  EXPECT_STREQ(text, "ababcdef");
}

TEST_F(ScreenServicesTest, CurrentDirectoryAndDta) {
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  char expected[64] = {};
  if (dos_get_current_directory(0, expected)) {
    EXPECT_EQ(get_current_directory(0, buffer), buffer);
    EXPECT_STREQ(buffer, expected);
  }
  // A drive DOS refuses leaves the buffer alone.
  std::memset(buffer, 'x', sizeof buffer);
  char refused[64];
  // The check runs only if DOS itself refuses drive 26. The buffer's address comes back even then,
  // so the result does not tell failure from success.
  if (!dos_get_current_directory(26, refused)) {
    EXPECT_EQ(get_current_directory(26, buffer), buffer);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(buffer[63], 'x');
  }
  EXPECT_EQ(get_dta(), dos_get_dta());
}

}  // namespace
