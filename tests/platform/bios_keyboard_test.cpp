// The BIOS keyboard: the 15-word buffer, Ctrl-C and Ctrl-Break, and the way
// polls reach the back end (a busy wait blocks for a tick, occasional
// checks never block).
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/backend.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

class PumpBackend : public Backend {
 public:
  std::vector<int> pumps;  // the timeout of every pump
  int flushes = 0;
  std::deque<uint16_t> typed;  // handed over one per blocking pump (0: none that time)
  void flush_screen() override { ++flushes; }
  void pump_input(int timeout_ms) override {
    pumps.push_back(timeout_ms);
    if (timeout_ms > 0 && !typed.empty()) {
      if (typed.front() != 0) keyboard_key_typed(typed.front());
      typed.pop_front();
    }
  }
  void tone(uint32_t, uint32_t) override {}
  void suspend() override {}
  void release_terminal() override {}
  void reclaim_terminal() override {}
  void shut_down() override {}
  bool interactive() const override { return false; }
};

int ctrl_c_calls = 0;
int ctrl_break_calls = 0;
void count_ctrl_c(Registers&) { ++ctrl_c_calls; }
void count_ctrl_break(Registers&) { ++ctrl_break_calls; }

class BiosKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    set_active_backend(&backend);
    ctrl_c_calls = ctrl_break_calls = 0;
  }
  void TearDown() override {
    set_active_backend(nullptr);
    reset_machine();
  }
  PumpBackend backend;
};

TEST_F(BiosKeyboardTest, BufferHoldsFifteenWordsInOrder) {
  for (int i = 0; i < KEYBOARD_BUFFER_WORDS; ++i) EXPECT_TRUE(keyboard_buffer_push(static_cast<uint16_t>(0x1E61 + i)));
  EXPECT_FALSE(keyboard_buffer_push(0x2C7A)) << "the sixteenth key is lost";
  EXPECT_EQ(keyboard_buffer_count(), 15);
  EXPECT_TRUE(bios_key_available());
  for (int i = 0; i < KEYBOARD_BUFFER_WORDS; ++i) EXPECT_EQ(bios_read_key(), 0x1E61 + i);
  EXPECT_EQ(keyboard_buffer_count(), 0);
  // The ring goes round: after emptying it, it holds 15 again.
  for (int i = 0; i < KEYBOARD_BUFFER_WORDS; ++i) EXPECT_TRUE(keyboard_buffer_push(1));
  EXPECT_FALSE(keyboard_buffer_push(1));
  keyboard_buffer_clear();
  EXPECT_EQ(keyboard_buffer_count(), 0);
}

TEST_F(BiosKeyboardTest, CtrlCRaisesItsInterruptAndIsStillQueued) {
  EXPECT_TRUE(keyboard_key_typed(0x2E03));  // no handler: just queued
  set_vector(INT_CTRL_C, count_ctrl_c);
  EXPECT_TRUE(keyboard_key_typed(0x2E03));
  EXPECT_TRUE(keyboard_key_typed(0x2E63));  // a plain 'c' is not Ctrl-C
  EXPECT_EQ(ctrl_c_calls, 1);
  EXPECT_EQ(bios_read_key(), 0x2E03);
  EXPECT_EQ(bios_read_key(), 0x2E03);
  EXPECT_EQ(bios_read_key(), 0x2E63);
}

TEST_F(BiosKeyboardTest, CtrlBreakEmptiesTheBufferAndQueuesZero) {
  set_vector(INT_CTRL_BREAK, count_ctrl_break);
  keyboard_key_typed(0x1E61);
  keyboard_ctrl_break();
  EXPECT_EQ(ctrl_break_calls, 1);
  EXPECT_EQ(keyboard_buffer_count(), 1);
  EXPECT_EQ(bios_read_key(), 0x0000);
  EXPECT_TRUE(peek_byte(SEG_BIOS_DATA, 0x71) & 0x80);
}

TEST_F(BiosKeyboardTest, BusyPollsBlockOccasionalChecksDoNot) {
  EXPECT_FALSE(bios_key_available());
  EXPECT_FALSE(bios_key_available());
  EXPECT_FALSE(bios_key_available());
  note_machine_activity();  // work between two checks
  EXPECT_FALSE(bios_key_available());
  EXPECT_EQ(backend.pumps, (std::vector<int>{0, 55, 55, 0}));
  EXPECT_EQ(backend.flushes, 4);
  EXPECT_EQ(keyboard_empty_polls(), 4);
  // A poll that finds a key asks nothing of the back end.
  keyboard_buffer_push(0x1C0D);
  EXPECT_TRUE(bios_key_available());
  EXPECT_EQ(backend.pumps.size(), 4u);
}

TEST_F(BiosKeyboardTest, IdleLoopChoresStillCountAsWaiting) {
  // What a key reader's idle pass does: rewrite the clock text unchanged,
  // hide and show the pointer around it, park the cursor and bring it back.
  auto chores = [] {
    mouse_hide();
    poke_word(SEG_VIDEO_COLOUR, 140, peek_word(SEG_VIDEO_COLOUR, 140));
    mouse_show();
    bios_set_cursor_position(25, 0);
    bios_set_cursor_position(3, 4);
  };
  bios_key_available();
  chores();
  bios_key_available();
  poke_word(SEG_VIDEO_COLOUR, 140, 0x1E31);  // the clock text changed: work
  bios_key_available();
  EXPECT_EQ(backend.pumps, (std::vector<int>{0, 55, 0}));
}

TEST_F(BiosKeyboardTest, LongRunOfChecksBlocksNowAndThen) {
  int blocked = 0;
  for (int i = 0; i < 3000; ++i) {
    note_machine_activity();
    bios_key_available();
    blocked += backend.pumps.back() > 0;
  }
  EXPECT_EQ(blocked, 3);
}

TEST_F(BiosKeyboardTest, ReadKeyWaitsForTheBackEnd) {
  backend.typed = {0x011B};
  EXPECT_EQ(bios_read_key(), 0x011B);
  EXPECT_EQ(backend.pumps, (std::vector<int>{55}));
}

TEST_F(BiosKeyboardTest, AQuietWaitSleepsUntilTheClocksNextSecond) {
  // The clock stands at 09:00:00.250: the next second is 750 ms away.
  constexpr int64_t START = (9 * 3600) * 1000LL + 250;
  constexpr int SECOND = 750;
  const auto polls = [](int n) {
    for (int i = 0; i < n; ++i) bios_key_available();
  };
  struct Case {
    const char* name;
    void (*run)(void (*polls)(int));
    std::vector<int> pumps;
  };
  const Case cases[] = {
      {"three one-tick waits, then until the second changes",
       [](void (*p)(int)) { p(6); }, {0, 55, 55, 55, SECOND, SECOND}},
      {"the clock redrawn at the new second does not wake it up",
       [](void (*p)(int)) {
         p(5);
         poke_word(SEG_VIDEO_COLOUR, 140, 0x1E31);
         p(2);
       },
       {0, 55, 55, 55, SECOND, 0, SECOND}},
      {"a tick read between polls is timing: one tick at a time",
       [](void (*p)(int)) {
         for (int i = 0; i < 6; ++i) {
           bios_timer_ticks();
           p(1);
         }
       },
       {0, 55, 55, 55, 55, 55}},
      {"a key ends the idle wait",
       [](void (*p)(int)) {
         p(5);
         keyboard_buffer_push(0x1C0D);
         p(1);
         bios_read_key();
         p(3);
       },
       {0, 55, 55, 55, SECOND, 0, 55, 55}},
      {"a working loop keeps its one-tick waits",
       [](void (*p)(int)) {
         for (int i = 0; i < 2000; ++i) {
           note_machine_activity();
           p(1);
         }
       },
       std::vector<int>(2000, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_machine();
    clock_set_virtual(START);
    backend.pumps.clear();
    c.run(polls);
    std::vector<int> expected = c.pumps;
    if (expected.size() == 2000) expected[999] = expected[1999] = 55;  // the long run's waits
    EXPECT_EQ(backend.pumps, expected);
  }
  // A blocking read waits the same way.
  reset_machine();
  clock_set_virtual(START);
  backend.pumps.clear();
  backend.typed = {0, 0, 0, 0, 0x011B};
  EXPECT_EQ(bios_read_key(), 0x011B);
  EXPECT_EQ(backend.pumps, (std::vector<int>{55, 55, 55, SECOND, SECOND}));
}

TEST_F(BiosKeyboardTest, ShiftStateIsTheBiosDataByte) {
  poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, 0x20);  // Num Lock
  EXPECT_EQ(bios_shift_state(), 0x20);
}

}  // namespace
