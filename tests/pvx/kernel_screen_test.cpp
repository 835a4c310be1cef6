// The kernel's screen: its items in order, and what the keys of one read
// choose (several keys arrive in one read when typed fast or pasted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pvx/kernel_screen.h"

TEST(KernelScreen, ItemsInOrder) {
  const auto items = kernel_screen_items({"Marker", "Backup"}, {{1, "Scheduler"}, {12, "Editor"}});
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].name, "scheduler");
  EXPECT_EQ(items[3].key, 'G');
  EXPECT_EQ(items[4].kind, KernelScreenItem::Kind::Program);
  EXPECT_EQ(items[5].value, 1);
  EXPECT_EQ(items[6].key, '1');
  EXPECT_EQ(items[7].value, 12);
  EXPECT_EQ(items[7].key, 0);  // slots past 9: Up, Down and Enter only
  EXPECT_EQ(items[8].kind, KernelScreenItem::Kind::Quit);
}

TEST(KernelScreen, KeysOfOneRead) {
  const auto items = kernel_screen_items({"Marker"}, {{1, "Scheduler"}});  // 7 items
  const struct {
    const char* name;
    std::string bytes;
    int start;
    int chosen, selected;
  } cases[] = {
      {"Enter takes the selected item", "\r", 2, 2, 2},
      {"four Downs and Enter in one read", "\x1b[B\x1b[B\x1b[B\x1b[B\r", 0, 4, 4},
      {"application-mode arrows", "\x1bOB\x1bOA\x1bOB", 0, -1, 1},
      {"Up from the top wraps to Quit", "\x1b[A", 0, -1, 6},
      {"an item's key, either case", "c", 0, 1, 0},
      {"the task's slot", "1", 0, 5, 0},
      {"Quit", "Q", 3, 6, 3},
      {"keys that mean nothing", "x\x1b[24~", 3, -1, 3},
      {"the first choosing key wins", "eq", 0, 2, 0},
  };
  for (const auto& c : cases) {
    int selected = c.start;
    EXPECT_EQ(kernel_screen_key(items, c.bytes, &selected), c.chosen) << c.name;
    EXPECT_EQ(selected, c.selected) << c.name;
  }
}
