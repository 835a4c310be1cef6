// pvx's task table: slots and task ids, caller ids, a task that ends while
// others run, a full table, and the table as the applets read it from the
// KernelBlock (find_return_task); text returned by a task goes to its caller.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "pvx/task_table.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"

namespace {

// The block image with the table written into it, as the task in the
// current slot sees it: the slot find_return_task answers.
int return_slot_seen_by_current(const TaskTable& table) {
  static std::array<uint8_t, KERNEL_BLOCK_SIZE> block;
  fill_kernel_block(block.data(), default_kernel_ini(), 0);
  write_kernel_task_table(block.data(), task_table_image(table));
  reset_kernel_link();
  kernel_link.block = block.data();
  const int slot = find_return_task();
  reset_kernel_link();
  return slot;
}

}  // namespace

TEST(TaskTable, SlotsIdsAndCallersAsTheAppletsSeeThem) {
  TaskTable table = new_task_table();
  EXPECT_EQ(task_count(table), 1);  // the kernel's screen alone
  const int scheduler = add_task(table, "scheduler", 0);
  const int editor = add_task(table, "editor", 0);
  const int calculator = add_task(table, "calculator", table.slots[editor].id);
  EXPECT_EQ(scheduler, 1);
  EXPECT_EQ(editor, 2);
  EXPECT_EQ(calculator, 3);
  EXPECT_EQ(task_count(table), 4);
  EXPECT_EQ(table.slots[0].id, KERNEL_SCREEN_TASK_ID);
  EXPECT_NE(table.slots[scheduler].id, table.slots[editor].id);

  // The calculator, current, finds the editor; the editor has no caller.
  table.current = calculator;
  EXPECT_EQ(return_slot_seen_by_current(table), editor);
  table.current = editor;
  EXPECT_EQ(return_slot_seen_by_current(table), 0);

  const KernelIni image = task_table_image(table);
  EXPECT_EQ(image.task_count, 4);
  EXPECT_EQ(image.current_task, editor);
  EXPECT_EQ(image.tasks[calculator].caller_id, table.slots[editor].id);
}

TEST(TaskTable, ATaskThatEndsWhileOthersRun) {
  TaskTable table = new_task_table();
  const int scheduler = add_task(table, "scheduler", 0);
  const int editor = add_task(table, "editor", 0);
  const uint32_t editor_id = table.slots[editor].id;
  const int calculator = add_task(table, "calculator", editor_id);
  table.current = editor;

  // The editor ends: its slot is free, the calculator has no caller any more,
  // the others keep their slots and the count still covers the calculator.
  remove_task(table, editor);
  EXPECT_EQ(table.slots[editor].id, 0u);
  EXPECT_EQ(table.slots[calculator].caller, 0u);
  EXPECT_EQ(table.current, 0);
  EXPECT_EQ(task_count(table), 4);
  EXPECT_EQ(running_task_count(table), 2);
  EXPECT_EQ(slot_of_task(table, editor_id), -1);

  // A new task takes the free slot under a new id: nobody takes it for the
  // editor that ended.
  const int grabber = add_task(table, "grabber", 0);
  EXPECT_EQ(grabber, editor);
  EXPECT_NE(table.slots[grabber].id, editor_id);

  // The last slot ends: the count shrinks to the highest slot in use.
  remove_task(table, calculator);
  EXPECT_EQ(task_count(table), 3);
  EXPECT_EQ(table.slots[scheduler].name, "scheduler");
}

TEST(TaskTable, TwentyTasksFillTheTable) {
  TaskTable table = new_task_table();
  for (int i = 1; i < KERNEL_TASK_SLOTS; ++i) EXPECT_EQ(add_task(table, "editor", 0), i);
  EXPECT_EQ(task_count(table), KERNEL_TASK_SLOTS);
  EXPECT_EQ(add_task(table, "editor", 0), -1);
  EXPECT_EQ(running_task_count(table), KERNEL_TASK_SLOTS - 1);
  // The table in the block: 21 slots, the last found as a caller too.
  table.slots[1].caller = table.slots[KERNEL_TASK_SLOTS - 1].id;
  table.current = 1;
  EXPECT_EQ(return_slot_seen_by_current(table), KERNEL_TASK_SLOTS - 1);
}

TEST(TaskTable, ReturnedTextGoesToTheCaller) {
  TaskTable table = new_task_table();
  const int editor = add_task(table, "editor", 0);
  const int calculator = add_task(table, "calculator", table.slots[editor].id);
  const int lone = add_task(table, "calculator", 0);
  const std::string seventeen = "-1.2345678901E+12";
  ASSERT_EQ(seventeen.size(), 17u);
  pass_returned_text(table, calculator, seventeen);
  EXPECT_EQ(table.slots[editor].pending_keys, seventeen);
  pass_returned_text(table, lone, "99");  // no caller: the text goes nowhere
  EXPECT_EQ(table.slots[editor].pending_keys, seventeen);
  EXPECT_TRUE(table.slots[lone].pending_keys.empty());
}

// Which slots a task switch may go to, read from the block alone.
TEST(TaskTable, SwitchTargetsInTheBlock) {
  TaskTable table = new_task_table();
  add_task(table, "scheduler", 0);
  add_task(table, "editor", 0);
  add_task(table, "calculator", 0);
  remove_task(table, 2);
  table.current = 3;
  std::array<uint8_t, KERNEL_BLOCK_SIZE> block{};
  fill_kernel_block(block.data(), default_kernel_ini(), 0);
  write_kernel_task_table(block.data(), task_table_image(table));
  const struct {
    int slot;
    bool ok;
    const char* why;
  } cases[] = {
      {1, true, "a running task"},     {2, false, "a free slot"},   {3, false, "the current task"},
      {0, false, "the kernel's slot"}, {4, false, "past the count"}, {-1, false, "below the table"},
      {KERNEL_TASK_SLOTS, false, "past the table"},
  };
  for (const auto& c : cases) EXPECT_EQ(kernel_block_switch_target_ok(block.data(), c.slot), c.ok) << c.why;
}
