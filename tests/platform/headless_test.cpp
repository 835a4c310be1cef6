// The headless back end: script steps handed over when the program waits
// for a key, the end of the script, the other kinds of step, tones, console
// text and the screen read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/interrupts.h"
#include "platform/kernel.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "platform/ports.h"
#include "platform/task_switcher.h"

namespace {

// Runs small programs on the headless back end and checks what reached them from a script of keys,
// clicks and other events. A step is handed over when the program seems to wait, so the number and
// place of its keyboard polls decide what it gets. The programs are lambdas without captures and
// leave their findings in variables at file scope, which the test compares after the run. SetUp
// empties the shared lists, and TearDown removes the back end.
std::vector<uint16_t> got;  // what the test programs read
std::vector<std::string> arguments;

// The key reader of the toolkit in miniature: poll until a key waits.
uint16_t wait_key() {
  // The empty loop is the point: repeated polls with no work between them are what the back end
  // takes for waiting.
  while (!bios_key_available()) {
  }
  return bios_read_key();
}

void flush() {
  while (bios_key_available()) bios_read_key();
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    got.clear();
    arguments.clear();
  }
  void TearDown() override { headless::uninstall(); }
};

TEST_F(HeadlessTest, StepsArriveWhenTheProgramWaitsAndAFlushLosesNone) {
  headless::install(headless::Script().keys("a F1").text("xy").key("Esc"));
  const headless::RunResult result = headless::run([](int, char**) {
    flush();  // finds nothing: the script is not typed ahead
    // A key word has the scan code in its high byte and the character in its low byte: a is
    // 0x1E61, and F1, which has no character, is 0x3B00.
    got.push_back(wait_key());
    flush();
    // A blocking read counts as waiting at once and gets F1 without any poll before it.
    got.push_back(bios_read_key());
    for (int i = 0; i < 5; ++i) bios_key_available();  // one step, then the key waits
    flush();
    got.push_back(wait_key());
    got.push_back(wait_key());
    dos_terminate(7);
  });
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_FALSE(result.script_ended);
  // The busy polls typed 'x' and the flush that found it waiting discarded
  // it, as it would on a PC; nothing else was typed ahead.
  EXPECT_EQ(got, (std::vector<uint16_t>{0x1E61, 0x3B00, 0x1579, 0x011B}));
}

TEST_F(HeadlessTest, ChecksBetweenWorkSeeNoKey) {
  headless::install(headless::Script().key("Esc"));
  headless::run([](int, char**) {
    for (int step = 0; step < 50; ++step) {
      // The write to video memory between polls marks the program as working, so fifty polls bring
      // no key.
      poke_byte(SEG_VIDEO_COLOUR, static_cast<uint16_t>(step * 2), static_cast<uint8_t>('A' + step % 26));
      // 0xFFFF would show in the result if a key came too early.
      if (bios_key_available()) got.push_back(0xFFFF);
    }
    got.push_back(wait_key());
  });
  EXPECT_EQ(got, (std::vector<uint16_t>{0x011B}));
}

TEST_F(HeadlessTest, UsedUpScriptEndsTheRun) {
  headless::install(headless::Script().key("Enter"));
  const headless::RunResult result = headless::run([](int, char**) {
    // The loop has no exit of its own; the run ends because the script has no key left for the
    // second wait.
    for (;;) got.push_back(wait_key());
  });
  EXPECT_TRUE(result.script_ended);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x1C0D}));
  EXPECT_GE(headless::idle_polls(), 2);

  headless::install(headless::Script());
  // A blocking read with an empty script must end the run as well, instead of hanging.
  EXPECT_TRUE(headless::run([](int, char**) { bios_read_key(); }).script_ended);
}

TEST_F(HeadlessTest, ArgumentsFollowTheProgramName) {
  headless::install(headless::Script());
  headless::run(
      [](int argc, char** argv) {
        for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
        // As in C, a null pointer follows the last argument.
        EXPECT_EQ(argv[argc], nullptr);
      },
      {"-clipboard", "x"});
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[1], "-clipboard");
  EXPECT_EQ(arguments[2], "x");
}

uint16_t clicks_seen = 0;
void on_click(uint16_t events, uint16_t, int16_t x, int16_t y) {
  // Packs a click into one word, with pixels divided by 8 to give cells. Row 3, column 7 with
  // event 0x04 gives 0x4000 | 3 << 7 | 7. Event 0x10 shifts out of the 16 bits, so the second
  // click leaves just its cell.
  got.push_back(static_cast<uint16_t>(events << 12 | (y / 8) << 7 | x / 8));
  ++clicks_seen;
}

TEST_F(HeadlessTest, ClicksAdvancesAndCtrlBreak) {
  // Ninety seconds after 23:59:00 is 00:00:30 on the next day, so the date has to roll over too.
  headless::install(headless::Script().click(3, 7).advance_seconds(90).click(1, 2, 1).ctrl_break().key("q"),
                    "2026-03-01 23:59:00");
  headless::run([](int, char**) {
    // The mask 0x14 selects the release of the left button (0x04) and of the right one (0x10), so
    // a click calls the handler once.
    mouse_set_event_handler(0x14, on_click);
    got.push_back(wait_key());  // the clicks reach the handler on the way
    // The first wait returned 0x0000, which Ctrl-Break leaves in the buffer; this one gets q.
    got.push_back(wait_key());
  });
  EXPECT_EQ(got, (std::vector<uint16_t>{0x4000 | 3 << 7 | 7, 0x0000 | static_cast<uint16_t>(0x10 << 12 | 1 << 7 | 2),
                                        0x0000, 0x1071}));
  const DosDate date = dos_get_date();
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 2);
  EXPECT_EQ(dos_get_time().minute, 0);
  EXPECT_EQ(dos_get_time().second, 30);
}

int suspends = 0;
void count_suspend(Registers& regs) {
  if (regs.ax == SWITCHER_QUERY_SUSPEND) {
    ++suspends;
    // Zero in AX answers the query without objecting to the suspension.
    regs.ax = 0;
  }
}
SwitcherCallbackInfo callout{nullptr, count_suspend, 0, nullptr};
void int2f(Registers& regs) {
  // Building the chain is how the back end finds count_suspend: it receives the address of
  // callout.
  if (regs.ax == SWITCHER_BUILD_CHAIN) regs.pointer = &callout;
}

TEST_F(HeadlessTest, TerminateAsksToSuspendThenEndsAsSigtermWould) {
  // SetUp does not clear this counter.
  suspends = 0;
  headless::install(headless::Script().suspend().terminate().key("x"));
  const headless::RunResult result = headless::run([](int, char**) {
    set_vector(INT_MULTIPLEX, int2f);
    for (;;) got.push_back(wait_key());
  });
  EXPECT_TRUE(result.exited);
  // 143 is 128 plus 15, the number of SIGTERM.
  EXPECT_EQ(result.exit_code, 143);
  // One query comes from the suspend step and one from the terminate step, which asks before it
  // ends the program.
  EXPECT_EQ(suspends, 2);
  EXPECT_TRUE(got.empty());
}

TEST_F(HeadlessTest, TonesStdoutAndScreenReadBack) {
  headless::install(headless::Script());
  headless::run([](int, char**) {
    // The division gives 2982, sent low byte first; the timer then runs at about 400.1 Hz,
    // reported as 400.
    const uint16_t divisor = 1193180 / 400;
    port_out(0x43, 0xB6);
    port_out(0x42, divisor & 0xFF);
    port_out(0x42, divisor >> 8);
    // Bits 0 and 1 of port 0x61 start the timer channel and connect the speaker; clearing them
    // below ends the tone.
    port_out(0x61, port_in(0x61) | 3);
    uint8_t last = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
    for (int changes = 0; changes < 3;) {
      const uint8_t now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
      if (now != last) ++changes;
      last = now;
    }
    port_out(0x61, port_in(0x61) & ~3);
    dos_write_stdout("Hello\r\n");
    // The last cell of the screen, at offset 3998. The low byte 0x21 is '!' and the high byte 0x4F
    // its attribute.
    poke_word(SEG_VIDEO_COLOUR, (24 * 80 + 79) * 2, 0x4F21);
  });
  ASSERT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(headless::tones()[0].frequency, 400u);
  EXPECT_EQ(headless::tones()[0].ticks, 2u);
  EXPECT_EQ(headless::stdout_text(), "Hello\r\n");
  EXPECT_EQ(headless::screen_rows(), 25);
  EXPECT_EQ(headless::screen_columns(), 80);
  EXPECT_EQ(headless::screen_line(0), "Hello" + std::string(75, ' '));
  EXPECT_TRUE(headless::screen_contains("ello"));
  EXPECT_FALSE(headless::screen_contains("Hello!"));
  EXPECT_EQ(headless::screen_char(24, 79), '!');
  EXPECT_EQ(headless::screen_attr(24, 79), 0x4F);
  EXPECT_EQ(headless::screen_lines().size(), 25u);
}

TEST_F(HeadlessTest, ReadBackFollowsTheGeometryAndAdapter) {
  headless::install(headless::Script());
  // The 8-line font fits 50 rows where the 16-line one fits 25.
  bios_load_rom_font(0x12, 0);
  EXPECT_EQ(headless::screen_rows(), 50);
  set_machine_adapter(MachineAdapter::MONO);
  // The monochrome adapter has its own video segment, and the read-back must follow the switch.
  poke_byte(SEG_VIDEO_MONO, 0, 'm');
  EXPECT_EQ(headless::screen_char(0, 0), 'm');
  // Row 25 existed with the 50 rows above; after the switch it is off the screen and reads as 0.
  EXPECT_EQ(headless::screen_char(25, 0), 0) << "outside the screen";
}

TEST_F(HeadlessTest, InstallStartsAFreshMachineAtTheGivenTime) {
  headless::install(headless::Script());
  poke_byte(SEG_VIDEO_COLOUR, 0, 'x');
  // A character on the screen and an unread key are left behind on purpose; the second install
  // must remove both.
  keyboard_buffer_push(0x1E61);
  headless::install(headless::Script(), "2030-06-15 12:00:00");
  EXPECT_EQ(keyboard_buffer_count(), 0);
  EXPECT_NE(headless::screen_char(0, 0), 'x');
  EXPECT_TRUE(clock_is_virtual());
  EXPECT_EQ(dos_get_date().year, 2030);
  EXPECT_EQ(dos_get_time().hour, 12);
  // A wrong key name is refused while the script is being built, before anything is installed or
  // run.
  EXPECT_THROW(headless::Script().key("NoSuchKey"), std::invalid_argument);
}

}  // namespace
