/*
 * Keeps the task switcher's slots, with the kernel's screen fixed in slot 0 and tasks in the slots
 * after it. An id of 0 marks a free slot. Callers are remembered by id rather than by slot, so a
 * link does not pass to whichever task reuses the slot.
 */
#include "pvx/task_table.h"

TaskTable new_task_table() {
  TaskTable table;
  table.slots[0].id = KERNEL_SCREEN_TASK_ID;
  table.slots[0].name = "Pivora Professional";
  return table;
}

int add_task(TaskTable& table, const std::string& name, uint32_t caller) {
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    PvxTask& t = table.slots[static_cast<std::size_t>(slot)];
    if (t.id != 0) continue;
    // Clears what an earlier task left in the slot before the new id is set.
    t = PvxTask{};
    t.id = table.next_id++;
    t.caller = caller;
    t.name = name;
    return slot;
  }
  return -1;
}

void remove_task(TaskTable& table, int slot) {
  if (slot < 1 || slot >= KERNEL_TASK_SLOTS) return;
  // Read before the slot is cleared, because the loop below needs it to unlink the tasks this one
  // called.
  const uint32_t id = table.slots[static_cast<std::size_t>(slot)].id;
  table.slots[static_cast<std::size_t>(slot)] = PvxTask{};
  for (PvxTask& t : table.slots)
    if (id != 0 && t.caller == id) t.caller = 0;
  if (table.current == slot) table.current = 0;
}

// Highest used slot plus one, not the number of tasks: slots 1 and 3 in use give 4, and gaps
// count.
int task_count(const TaskTable& table) {
  int count = 1;
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot)
    if (table.slots[static_cast<std::size_t>(slot)].id != 0) count = slot + 1;
  return count;
}

int running_task_count(const TaskTable& table) {
  int n = 0;
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) n += table.slots[static_cast<std::size_t>(slot)].id != 0;
  return n;
}

int slot_of_task(const TaskTable& table, uint32_t id) {
  // Free slots carry id 0, so searching for it would find one of them.
  if (id == 0) return -1;
  for (int slot = 0; slot < KERNEL_TASK_SLOTS; ++slot)
    if (table.slots[static_cast<std::size_t>(slot)].id == id) return slot;
  return -1;
}

int slot_of_process(const TaskTable& table, pid_t pid) {
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    const PvxTask& t = table.slots[static_cast<std::size_t>(slot)];
    if (t.id != 0 && t.pid == pid) return slot;
  }
  return -1;
}

KernelIni task_table_image(const TaskTable& table) {
  KernelIni ini;
  ini.task_count = static_cast<uint8_t>(task_count(table));
  ini.current_task = static_cast<uint8_t>(table.current);
  for (int slot = 0; slot < KERNEL_TASK_SLOTS; ++slot) {
    const PvxTask& t = table.slots[static_cast<std::size_t>(slot)];
    ini.tasks[static_cast<std::size_t>(slot)] = KernelTaskEntry{t.id, t.caller};
  }
  return ini;
}

// Appended to keys still waiting, so earlier text is kept. Nothing is passed when the caller has
// ended or is the kernel's screen.
void pass_returned_text(TaskTable& table, int slot, const std::string& text) {
  if (text.empty() || slot < 1 || slot >= KERNEL_TASK_SLOTS) return;
  const int caller = slot_of_task(table, table.slots[static_cast<std::size_t>(slot)].caller);
  if (caller < 1) return;
  table.slots[static_cast<std::size_t>(caller)].pending_keys += text;
}
