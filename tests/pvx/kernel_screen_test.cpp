// The kernel's screen: its items in order and their keys, what the keys of
// one read choose (several keys arrive in one read when typed fast or
// pasted), and its lines at any terminal size: within the width, a long
// list scrolled with marks, the news under it, an ended task's last screen
// in the list's place until a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pvx/kernel_screen.h"

namespace {

// Terminal cells of a UTF-8 line (every character here takes one).
int cells(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool has_line(const std::vector<KernelScreenLine>& lines, const std::string& text) {
  for (const KernelScreenLine& l : lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::pair<int, std::string>> tasks_in_slots(int first, int last) {
  std::vector<std::pair<int, std::string>> tasks;
  for (int slot = first; slot <= last; ++slot)
    tasks.emplace_back(slot, "Editor  LETTER" + std::to_string(slot) + ".TXT");
  return tasks;
}

}  // namespace

TEST(KernelScreen, ItemsInOrder) {
  const auto items = kernel_screen_items({"Marker", "Backup"}, {{1, "Scheduler"}, {12, "Editor"}});
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].name, "scheduler");
  EXPECT_EQ(items[2].name, "editor");
  EXPECT_EQ(items[2].argument, "");
  // The editor on the kernel's clipboard, as `pvx editor -clipboard`.
  EXPECT_EQ(items[3].name, "editor");
  EXPECT_EQ(items[3].argument, "-clipboard");
  EXPECT_EQ(items[3].key, 'B');
  EXPECT_EQ(items[4].key, 'G');
  EXPECT_EQ(items[5].kind, KernelScreenItem::Kind::Program);
  EXPECT_EQ(items[6].value, 1);
  EXPECT_EQ(items[7].label, "Task 1  Scheduler");
  EXPECT_EQ(items[8].value, 12);
  EXPECT_EQ(items[9].kind, KernelScreenItem::Kind::Quit);
}

// Every slot up to 9 has its number as its key; the slots past it are
// reached with Up, Down and Enter.
TEST(KernelScreen, TaskKeys) {
  const auto items = kernel_screen_items({}, tasks_in_slots(1, 20));
  const struct {
    int slot;
    char key;
  } cases[] = {{1, '1'}, {2, '2'}, {8, '8'}, {9, '9'}, {10, 0}, {11, 0}, {20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const KernelScreenItem* found = nullptr;
    for (const KernelScreenItem& item : items)
      if (item.kind == KernelScreenItem::Kind::Task && item.value == c.slot) found = &item;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->key, c.key);
    if (c.key != 0) {
      int selected = 0;
      const int chosen = kernel_screen_key(items, std::string(1, c.key), &selected);
      ASSERT_GE(chosen, 0);
      EXPECT_EQ(items[static_cast<std::size_t>(chosen)].value, c.slot);
    }
  }
}

TEST(KernelScreen, KeysOfOneRead) {
  const auto items = kernel_screen_items({"Marker"}, {{1, "Scheduler"}});  // 8 items
  const struct {
    const char* name;
    std::string bytes;
    int start;
    int chosen, selected;
  } cases[] = {
      {"Enter takes the selected item", "\r", 2, 2, 2},
      {"four Downs and Enter in one read", "\x1b[B\x1b[B\x1b[B\x1b[B\r", 0, 4, 4},
      {"application-mode arrows", "\x1bOB\x1bOA\x1bOB", 0, -1, 1},
      {"Up from the top wraps to Quit", "\x1b[A", 0, -1, 7},
      {"an item's key, either case", "c", 0, 1, 0},
      {"the clipboard", "b", 0, 3, 0},
      {"the task's slot", "1", 0, 6, 0},
      {"Quit", "Q", 3, 7, 3},
      {"keys that mean nothing", "x\x1b[24~", 3, -1, 3},
      {"the first choosing key wins", "eq", 0, 2, 0},
  };
  for (const auto& c : cases) {
    int selected = c.start;
    EXPECT_EQ(kernel_screen_key(items, c.bytes, &selected), c.chosen) << c.name;
    EXPECT_EQ(selected, c.selected) << c.name;
  }
}

// At any size every line stays inside the terminal, short of its last
// column, and the screen has no more lines than the terminal rows; the
// selected item and the hint are always shown.
TEST(KernelScreen, LinesFitTheTerminal) {
  const std::string long_program(70, 'P');
  KernelScreenNews news;
  news.messages = {"Task 2 Scheduler ended with code 255: Unable to load PVX Pro configuration file."};
  const struct {
    int rows, columns, tasks, selected;
  } cases[] = {
      {25, 80, 2, 0}, {12, 50, 2, 0}, {12, 50, 20, 25}, {12, 50, 20, 14}, {8, 30, 20, 10},
      {5, 20, 5, 3},  {50, 132, 20, 20}, {3, 10, 1, 0}, {24, 80, 20, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << ", " << c.tasks << " tasks, item " << c.selected);
    const auto items = kernel_screen_items({long_program}, tasks_in_slots(1, c.tasks));
    const int selected = std::min(c.selected, static_cast<int>(items.size()) - 1);
    const auto lines = kernel_screen_lines(items, selected, news, false, c.rows, c.columns);
    EXPECT_LE(static_cast<int>(lines.size()), c.rows);
    int shown_selected = 0;
    for (const KernelScreenLine& line : lines) {
      EXPECT_LT(cells(line.text), c.columns) << line.text;
      shown_selected += line.style == KernelScreenLine::Style::Selected;
    }
    if (c.rows >= 5) {
      EXPECT_EQ(shown_selected, 1);
      EXPECT_NE(lines.back().text.find("Up, Down"), std::string::npos);
    }
  }
}

// A list taller than its room keeps the selected item in view and marks
// how many items are hidden above and below it.
TEST(KernelScreen, ALongListScrollsWithMarks) {
  const auto items = kernel_screen_items({}, tasks_in_slots(1, 20));  // 26 items, 30 list lines
  const struct {
    const char* name;
    int selected;
    bool above, below;
  } cases[] = {
      {"at the top", 0, false, true},
      {"in the middle", 14, true, true},
      {"Quit at the end", 25, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = kernel_screen_lines(items, c.selected, {}, false, 12, 50);
    EXPECT_EQ(has_line(lines, "\u2191"), c.above);
    EXPECT_EQ(has_line(lines, "\u2193"), c.below);
    bool seen = false;
    for (const KernelScreenLine& line : lines)
      if (line.style == KernelScreenLine::Style::Selected) {
        seen = true;
        EXPECT_NE(line.text.find(items[static_cast<std::size_t>(c.selected)].label.substr(0, 20)), std::string::npos);
      }
    EXPECT_TRUE(seen);
  }
  // Everything fits on a tall terminal: no marks.
  const auto tall = kernel_screen_lines(items, 14, {}, false, 50, 80);
  EXPECT_FALSE(has_line(tall, "\u2191") || has_line(tall, "\u2193"));
  EXPECT_TRUE(has_line(tall, "Task 20  Editor  LETTER20.TXT"));
}

// What an ended task left stands in the list's place (its last lines when
// it is long), the report line under it, until a key.
TEST(KernelScreen, AnEndedTasksScreenUntilAKey) {
  const auto items = kernel_screen_items({}, tasks_in_slots(1, 1));
  KernelScreenNews news;
  news.messages = {"Task 2 Scheduler ended with code 255: Unable to load PVX Pro configuration file."};
  for (int i = 0; i < 30; ++i) news.notice += "banner line " + std::to_string(i) + "\n";
  news.notice += "Unable to load PVX Pro configuration file.\n";
  const auto shown = kernel_screen_lines(items, 0, news, true, 25, 80);
  EXPECT_LE(shown.size(), 25u);
  EXPECT_TRUE(has_line(shown, " Unable to load PVX Pro configuration file."));
  EXPECT_TRUE(has_line(shown, "banner line 29"));
  EXPECT_FALSE(has_line(shown, "banner line 0\n") || has_line(shown, "Running tasks"));
  EXPECT_TRUE(has_line(shown, "Task 2 Scheduler ended with code 255"));
  EXPECT_TRUE(has_line(shown, "Press a key"));

  const auto after = kernel_screen_lines(items, 0, news, false, 25, 80);
  EXPECT_TRUE(has_line(after, "Running tasks"));
  EXPECT_FALSE(has_line(after, "banner line"));
  EXPECT_TRUE(has_line(after, "Task 2 Scheduler ended with code 255"));
}
