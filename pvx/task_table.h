// pvx's table of the tasks it runs, the way the KernelBlock shows it: slot
// 0 is the kernel's own screen (task id 1), slots 1-20 hold the applets.
// Each task has an id of its own, never given twice in a session, and the
// id of the task it was called from (0: started from the kernel's screen).
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/kernel_directory.h"

constexpr uint32_t KERNEL_SCREEN_TASK_ID = 1;

struct PvxTask {
  uint32_t id = 0;      // 0: the slot is free
  uint32_t caller = 0;  // the calling task's id, 0 when none
  pid_t pid = 0;
  std::string name;          // the applet, as the kernel's screen lists it
  std::string pending_keys;  // text returned to it, typed when it runs again
  int notices = -1;          // the read end of its notice pipe
};

struct TaskTable {
  std::array<PvxTask, KERNEL_TASK_SLOTS> slots{};
  int current = 0;        // the slot that owns the terminal; 0: the kernel's screen
  uint32_t next_id = 2;
};

TaskTable new_task_table();
// Puts a task in the first free slot 1-20: its slot, or -1 when all are taken.
int add_task(TaskTable& table, const std::string& name, uint32_t caller);
// Frees the slot; tasks it had called are left without a caller.
void remove_task(TaskTable& table, int slot);
// 1 + the highest slot in use (at least 1: the kernel's screen).
int task_count(const TaskTable& table);
int running_task_count(const TaskTable& table);
// The slot of the task with this id or process id, or -1.
int slot_of_task(const TaskTable& table, uint32_t id);
int slot_of_process(const TaskTable& table, pid_t pid);
// The table as the KernelBlock holds it (task count, current task, ids).
KernelIni task_table_image(const TaskTable& table);
// Text returned by the task in slot (call 15) goes to its caller's keys.
void pass_returned_text(TaskTable& table, int slot, const std::string& text);
