/*
 * Keeps the session's tasks by slot and decides which slot owns the terminal next. A new task
 * takes the first free slot, a fresh id and the caller id passed in. When the running task gives
 * up control, hand_over moves current and sets or clears calling, which caller_for_new_task reads
 * when the next applet starts. Callers are kept as ids, not slots, because a freed slot is reused
 * while next_id only grows.
 */
#include "pvx/task_table.h"

#include <sys/wait.h>

#include <cctype>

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
    // pid stays 0 and notices -1 here; slot_of_process finds the task only once its pid is filled
    // in.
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
  // Read before the slot is wiped, since the loop needs it to find the tasks this one called. A
  // free slot gives 0, which means "no caller" and must match nothing.
  const uint32_t id = table.slots[static_cast<std::size_t>(slot)].id;
  table.slots[static_cast<std::size_t>(slot)] = PvxTask{};
  for (PvxTask& t : table.slots)
    if (id != 0 && t.caller == id) t.caller = 0;
  if (table.current == slot) table.current = 0;
  if (table.calling == slot) table.calling = 0;
}

bool slot_in_use(const TaskTable& table, int slot) {
  return slot >= 1 && slot < KERNEL_TASK_SLOTS && table.slots[static_cast<std::size_t>(slot)].id != 0;
}

int task_count(const TaskTable& table) {
  // Gaps count too: with only slots 1 and 4 in use this gives 5, while running_task_count gives 2.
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
  // Free slots have id 0, so without this test "no caller" would find the first free slot.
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

void pass_returned_text(TaskTable& table, int slot, const std::string& text) {
  if (text.empty() || slot < 1 || slot >= KERNEL_TASK_SLOTS) return;
  const int caller = slot_of_task(table, table.slots[static_cast<std::size_t>(slot)].caller);
  // Drops the text both for -1 (no caller) and for 0, the kernel's screen, which takes no keys.
  if (caller < 1) return;
  table.slots[static_cast<std::size_t>(caller)].pending_keys += text;
}

void hand_over(TaskTable& table, TaskHandOver how, int target) {
  const int slot = table.current;
  // Cleared for each hand-over, so that only the kernel key leaves a caller for the next applet
  // started.
  table.calling = 0;
  switch (how) {
    case TaskHandOver::Returned:
      table.current = 0;
      break;
    case TaskHandOver::Called:
      table.calling = slot_in_use(table, slot) ? slot : 0;
      table.current = 0;
      break;
    case TaskHandOver::Switch:
      table.current = target != slot && slot_in_use(table, target) ? target : 0;
      break;
    case TaskHandOver::Ended: {
      // Looked up before remove_task wipes the caller id. If slot 2 was called from slot 1, slot 1
      // runs next.
      const int caller =
          slot_in_use(table, slot) ? slot_of_task(table, table.slots[static_cast<std::size_t>(slot)].caller) : -1;
      remove_task(table, slot);
      table.current = caller > 0 ? caller : 0;
      break;
    }
    case TaskHandOver::Failed:
      remove_task(table, slot);
      table.current = 0;
      break;
  }
}

uint32_t caller_for_new_task(const TaskTable& table) {
  return slot_in_use(table, table.calling) ? table.slots[static_cast<std::size_t>(table.calling)].id : 0;
}

bool resume_task(TaskTable& table, int slot) {
  if (!slot_in_use(table, slot)) return false;
  table.current = slot;
  table.calling = 0;
  return true;
}

std::string task_title(const std::string& name) {
  std::string title = name;
  if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
}

std::string ended_task_report(int slot, const std::string& name, int wait_status, const std::string& exit_text) {
  const std::string task = "Task " + std::to_string(slot) + " " + task_title(name);
  if (WIFSIGNALED(wait_status))
    return task + " ended unexpectedly (signal " + std::to_string(WTERMSIG(wait_status)) + ").";
  const int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 127;
  if (code == 0) return "";
  // The last line with something on it, without its blanks at either end.
  std::string last;
  std::size_t end = exit_text.size();
  // Walks back line by line: for "Working\nDisk full\n\n" the two empty pieces at the end are
  // passed over and "Disk full" is quoted.
  while (end > 0 && last.empty()) {
    const std::size_t start = exit_text.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = exit_text.substr(from, end - from);
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) last = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    end = from == 0 ? 0 : from - 1;
  }
  return task + " ended with code " + std::to_string(code) + (last.empty() ? "." : ": " + last);
}
