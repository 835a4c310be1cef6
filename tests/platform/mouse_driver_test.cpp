// The mouse driver: reset answers, ranges and position, the pointer's
// visibility count, and button events reaching the handler from the key poll.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/interrupts.h"
#include "platform/mouse_driver.h"
#include "platform/program.h"

namespace {

// The defaulted comparison lets a test compare whole lists of events, their order included.
struct Event {
  uint16_t events, buttons;
  int16_t x, y;
  bool operator==(const Event&) const = default;
};
// The handler is a plain function and can carry no state of its own, so the events land here. The
// list outlives each test, which is why SetUp empties it.
std::vector<Event> seen;
void record(uint16_t events, uint16_t buttons, int16_t x, int16_t y) { seen.push_back({events, buttons, x, y}); }

class MouseDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    seen.clear();
  }
  void TearDown() override { reset_machine(); }
};

TEST_F(MouseDriverTest, PresentByDefaultAndAbsentWhenRemoved) {
  EXPECT_TRUE(mouse_driver_installed());
  uint16_t buttons = 0;
  EXPECT_EQ(mouse_software_reset(buttons), 0xFFFF);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(mouse_reset(buttons), 0xFFFF);
  mouse_driver_set_installed(false);
  EXPECT_FALSE(mouse_driver_installed());
  EXPECT_EQ(get_vector(INT_MOUSE), nullptr);
  // 7 is a value that no successful reset here leaves behind, so finding it again at the end shows
  // that both failed resets leave the argument alone.
  buttons = 7;
  EXPECT_EQ(mouse_reset(buttons), 0);
  EXPECT_EQ(mouse_software_reset(buttons), 0x21);
  EXPECT_EQ(buttons, 7);
}

TEST_F(MouseDriverTest, PositionStaysInsideTheRanges) {
  mouse_set_x_range(0, 79 * 8);
  mouse_set_y_range(49 * 8, 0);  // given the wrong way round
  // Positions count 8 units to a cell. 1000 is cut to 79 * 8 = 632 and 49 * 8 = 392, which divide
  // back to column 79 and row 49.
  mouse_set_position(1000, 1000);
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
  mouse_get_state(buttons, x, y);
  EXPECT_EQ(x, 632);
  EXPECT_EQ(y, 392);
  int row = 0, column = 0;
  mouse_pointer_cell(row, column);
  EXPECT_EQ(row, 49);
  EXPECT_EQ(column, 79);
}

// Hiding nests but showing does not: the second show is lost, so a single hide is enough, while
// the two hides after it need two shows.
TEST_F(MouseDriverTest, PointerShowsOnlyWhenShownAsOftenAsHidden) {
  EXPECT_FALSE(mouse_pointer_visible());
  mouse_show();
  EXPECT_TRUE(mouse_pointer_visible());
  mouse_show();  // the count never rises above shown
  mouse_hide();
  EXPECT_FALSE(mouse_pointer_visible());
  mouse_hide();
  mouse_show();
  EXPECT_FALSE(mouse_pointer_visible());
  mouse_show();
  EXPECT_TRUE(mouse_pointer_visible());
}

TEST_F(MouseDriverTest, ClicksReachTheHandlerFromTheKeyPollOnly) {
  // The mask 14h is 04h + 10h, the releases of buttons 0 and 1, so the presses of both clicks are
  // filtered out.
  mouse_set_event_handler(0x14, record);  // releases only
  mouse_driver_click(3, 10, 0);
  mouse_driver_click(4, 2, 1);
  EXPECT_TRUE(seen.empty()) << "never outside the key poll";
  // No key is waiting, but the poll itself delivers the queued events. A click takes row, then
  // column: row 3, column 10 arrives as x = 80, y = 24.
  EXPECT_FALSE(bios_key_available());
  EXPECT_EQ(seen, (std::vector<Event>{{0x04, 0, 80, 24}, {0x10, 0, 16, 32}}));
  seen.clear();
  mouse_set_event_handler(0x1E, record);
  mouse_driver_click(0, 0, 0);
  // Called only to deliver. With the wider mask one click gives two events: the press with button
  // bit 1 still set, then the release with none.
  bios_key_available();
  EXPECT_EQ(seen, (std::vector<Event>{{0x02, 1, 0, 0}, {0x04, 0, 0, 0}}));
}

TEST_F(MouseDriverTest, SavedStateComesBack) {
  mouse_set_position(40, 48);
  mouse_set_event_handler(0x14, record);
  std::vector<uint8_t> buffer(mouse_state_size());
  mouse_save_state(buffer.data());
  uint16_t buttons = 0;
  mouse_software_reset(buttons);
  mouse_driver_click(1, 1, 0);
  bios_key_available();
  EXPECT_TRUE(seen.empty()) << "the reset removed the handler";
  mouse_restore_state(buffer.data());
  int16_t x = 0, y = 0;
  mouse_get_state(buttons, x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 48);
  mouse_driver_click(1, 1, 0);
  bios_key_available();
  // Exactly one event also shows that the click made while no handler was set is not delivered
  // late.
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
