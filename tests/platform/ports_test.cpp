// Ports: the CGA status cycle ends retrace waits, the mode register counts
// blanking, and the timer and speaker gate make tone reports.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "platform/ports.h"
#include "platform/program.h"

namespace {

// Keeps each tone call as a (frequency, ticks) pair in arrival order, so a test can check the
// whole sequence and not just the last call.
class ToneBackend : public Backend {
 public:
  std::vector<std::pair<uint32_t, uint32_t>> reports;
  void flush_screen() override {}
  void pump_input(int) override {}
  void tone(uint32_t frequency, uint32_t ticks) override { reports.emplace_back(frequency, ticks); }
  void suspend() override {}
  void release_terminal() override {}
  void reclaim_terminal() override {}
  void shut_down() override {}
  bool interactive() const override { return false; }
};

class PortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    set_active_backend(&backend);
    // A fixed virtual time keeps the tick counts from depending on the speed of the host.
    clock_set_virtual(*parse_clock_time("2026-01-05 09:00:00"));
  }
  void TearDown() override {
    // The backend is a member of this fixture, so its pointer is withdrawn before the fixture is
    // destroyed.
    set_active_backend(nullptr);
    reset_machine();
  }
  static void start(uint16_t frequency) {
    // The division truncates, and the result must fit 16 bits: 20 Hz gives 59659, but anything
    // below 19 Hz would overflow and 0 would divide by zero.
    const uint16_t divisor = static_cast<uint16_t>(1193180 / frequency);
    // 0xB6 sets timer channel 2 to square wave, loaded low byte first, so the two writes to 0x42
    // must keep this order.
    port_out(0x43, 0xB6);
    port_out(0x42, static_cast<uint8_t>(divisor));
    port_out(0x42, static_cast<uint8_t>(divisor >> 8));
    // Bit 0 gates the timer and bit 1 passes it to the speaker; the other bits of the port are
    // written back as read.
    port_out(0x61, port_in(0x61) | 0x03);
  }
  static void stop() { port_out(0x61, port_in(0x61) & ~0x03); }
  // The screen layer's tone: start, wait for an edge and `ticks` more, stop.
  static void play(uint16_t frequency, int ticks) {
    start(frequency);
    uint8_t last = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
    uint8_t now;
    // Starting on a tick edge makes the count below cover whole ticks. Only the low byte is read,
    // which is enough because the test is for a change, not for a larger value.
    while ((now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS)) == last) {
    }
    last = now;
    for (int changes = 0; changes < ticks;) {
      now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
      if (now != last) {
        last = now;
        ++changes;
      }
    }
    stop();
  }
  ToneBackend backend;
};

TEST_F(PortsTest, SnowGuardWaitsEnd) {
  for (int round = 0; round < 50; ++round) {
    int reads = 0;
    for (;;) {
      while ((port_in(0x3DA) & 0x08) && ++reads < 1000) {
      }
      // Six reads in a row must have bit 0 set; one clear read starts the whole wait again. The
      // limit on reads turns a status that never cycles into a failure instead of a hang.
      int in_a_row = 0;
      while (in_a_row < 6 && (port_in(0x3DA) & 0x01)) ++in_a_row;
      ++reads;
      if (in_a_row == 6) break;
      ASSERT_LT(++reads, 1000);
    }
    // And the other classic wait: for the start of a vertical retrace.
    int waits = 0;
    while (!(port_in(0x3DA) & 0x08)) ASSERT_LT(++waits, 1000);
  }
}

TEST_F(PortsTest, ModeRegisterRecordsBlanking) {
  EXPECT_TRUE(cga_display_enabled());
  // 0x21 and 0x29 differ only in bit 3, the video enable bit. Three writes turn it off, but only
  // two of them find it on, hence the count of 2.
  port_out(0x3D8, 0x21);
  EXPECT_FALSE(cga_display_enabled());
  port_out(0x3D8, 0x21);  // still off: not a second blanking
  port_out(0x3D8, 0x29);
  EXPECT_TRUE(cga_display_enabled());
  port_out(0x3D8, 0x21);
  port_out(0x3D8, 0x29);
  EXPECT_EQ(cga_blank_count(), 2u);
}

TEST_F(PortsTest, GateOpenAndCloseReportFrequencyAndTicks) {
  struct Case {
    uint16_t frequency;
    int ticks;
    uint32_t reported;
  };
  // The reported frequency comes back from the truncated divisor: 32000 gives 1193180 / 32000 =
  // 37, and 1193180 / 37 = 32248.
  const Case cases[] = {{400, 1, 400}, {45, 1, 45}, {1000, 5, 1000}, {20, 2, 20}, {32000, 3, 32248}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    backend.reports.clear();
    play(c.frequency, c.ticks);
    ASSERT_EQ(backend.reports.size(), 2u);
    // Opening the gate reports the frequency with 0 ticks; closing it reports frequency 0 with the
    // ticks the tone lasted.
    EXPECT_EQ(backend.reports[0], std::make_pair(c.reported, 0u));
    EXPECT_EQ(backend.reports[1], std::make_pair(0u, static_cast<uint32_t>(c.ticks)));
  }
}

TEST_F(PortsTest, OnlyTheFullGateSounds) {
  start(400);
  // Drops the report made by start, so the one expected below is the end of the tone. The later
  // writes go from silent to silent and add nothing.
  backend.reports.clear();
  port_out(0x61, 0x01);  // speaker data off: silent
  port_out(0x61, 0x01);
  port_out(0x61, 0x00);
  ASSERT_EQ(backend.reports.size(), 1u);
  EXPECT_EQ(backend.reports[0].first, 0u);
}

TEST_F(PortsTest, NewDivisorWhileSoundingStartsANewTone) {
  start(400);
  // The gate is still open here, so the old tone has to be closed by a report of 0 before 800 is
  // reported.
  start(800);
  stop();
  ASSERT_EQ(backend.reports.size(), 4u);
  EXPECT_EQ(backend.reports[0].first, 400u);
  EXPECT_EQ(backend.reports[1].first, 0u);
  EXPECT_EQ(backend.reports[2].first, 800u);
  EXPECT_EQ(backend.reports[3].first, 0u);
}

}  // namespace
