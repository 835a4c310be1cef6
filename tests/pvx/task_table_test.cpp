// pvx's task table: slots and task ids, caller ids, a task that ends while
// others run, a full table, and the table as the applets read it from the
// KernelBlock (find_return_task); text returned by a task goes to its caller;
// who calls whom after any sequence of hand-overs; the line that tells of a
// task that ended unexpectedly.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <cctype>
#include <random>
#include <sstream>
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

namespace {

// One step of a session as the table sees it: from the kernel's screen
// S, C, E, G start that applet and 1-9 resume a slot; the task in front
// gives control back with F11 (the kernel key), F9 (back to its caller,
// else to the kernel, as switch_task does), X (Return X: its text, then
// F9), swN (call 18 to slot N, whatever it holds), end (code 0) or crash.
void step(TaskTable& table, const std::string& what) {
  const int current = table.current;
  const int caller = current > 0 ? slot_of_task(table, table.slots[static_cast<std::size_t>(current)].caller) : -1;
  if (current == 0) {
    if (what.size() == 1 && std::isdigit(static_cast<unsigned char>(what[0]))) {
      resume_task(table, what[0] - '0');
      return;
    }
    const char* names[] = {"scheduler", "calculator", "editor", "grabber"};
    for (const char* name : names)
      if (what.size() == 1 && std::toupper(static_cast<unsigned char>(name[0])) == what[0]) {
        const int slot = add_task(table, name, caller_for_new_task(table));
        if (slot > 0) resume_task(table, slot);
        return;
      }
    return;  // a key the screen does not take
  }
  if (what == "F11") {
    hand_over(table, TaskHandOver::Called);
  } else if (what == "F9" || what == "X") {
    if (what == "X") pass_returned_text(table, current, "12");
    if (caller > 0)
      hand_over(table, TaskHandOver::Switch, caller);
    else
      hand_over(table, TaskHandOver::Returned);
  } else if (what.starts_with("sw")) {
    hand_over(table, TaskHandOver::Switch, std::stoi(what.substr(2)));
  } else if (what == "end") {
    hand_over(table, TaskHandOver::Ended);
  } else if (what == "crash") {
    hand_over(table, TaskHandOver::Failed);
  }
}

// "slot:caller" for every task, "-" for none: "1:- 2:1".
std::string callers(const TaskTable& table) {
  std::string out;
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    if (!slot_in_use(table, slot)) continue;
    const int caller = slot_of_task(table, table.slots[static_cast<std::size_t>(slot)].caller);
    if (!out.empty()) out += ' ';
    out += std::to_string(slot) + ":" + (caller > 0 ? std::to_string(caller) : "-");
  }
  return out;
}

// The tasks on the chain of callers from slot up, counted to a bound that
// a loop would reach.
int caller_chain_length(const TaskTable& table, int slot) {
  int length = 0;
  for (int at = slot; slot_in_use(table, at) && length < KERNEL_TASK_SLOTS; ++length)
    at = slot_of_task(table, table.slots[static_cast<std::size_t>(at)].caller);
  return length;
}

// No chain of callers comes back to where it started, every caller is an
// older task, and what runs is a task of the table or the screen.
void expect_sound(const TaskTable& table, const std::string& after) {
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    if (!slot_in_use(table, slot)) continue;
    const PvxTask& t = table.slots[static_cast<std::size_t>(slot)];
    EXPECT_LT(caller_chain_length(table, slot), KERNEL_TASK_SLOTS) << after;
    if (t.caller != 0) {
      EXPECT_LT(t.caller, t.id) << "slot " << slot << " after " << after;
    }
    EXPECT_NE(slot_of_task(table, t.caller), slot) << after;
  }
  EXPECT_TRUE(table.current == 0 || slot_in_use(table, table.current)) << after;
}

}  // namespace

TEST(TaskTable, CallersFollowTheKernelKeyAlone) {
  const struct {
    const char* name;
    const char* steps;
    int current;
    const char* callers;
  } cases[] = {
      {"an applet started after F11 is called", "E F11 C", 2, "1:- 2:1"},
      {"Return X goes back; the caller keeps no caller", "E F11 C X", 1, "1:- 2:1"},
      {"resuming a task after F11 does not make it called", "E F11 C F11 1", 1, "1:- 2:1"},
      {"so its F9 goes to the kernel, not to the task that showed it", "E F11 C F11 1 F9", 0, "1:- 2:1"},
      {"the called task's F9 still goes back", "E F11 C F11 1 F11 2 F9", 1, "1:- 2:1"},
      {"no two tasks call each other", "E F11 C F11 1 F11 2 F11 1 F11 2", 2, "1:- 2:1"},
      {"started from the screen after F9: no caller", "E F9 C", 2, "1:- 2:-"},
      {"a chain of three", "E F11 C F11 S", 3, "1:- 2:1 3:2"},
      {"two editors", "E F11 E F11 1 F11 2", 2, "1:- 2:1"},
      {"the grabber returns to its caller by ending", "S F11 G end", 1, "1:-"},
      {"a crashed task brings the screen, not its caller", "S F11 G crash", 0, "1:-"},
      {"a caller that ends leaves its task without one", "E F11 C F11 1 end 2 F9", 0, "2:-"},
      {"a switch to an empty slot shows the screen", "E F11 C sw5", 0, "1:- 2:1"},
      {"a switch to the task itself shows the screen", "E F11 C sw2", 0, "1:- 2:1"},
      {"a switch to the kernel's slot shows the screen", "E F11 C sw0", 0, "1:- 2:1"},
      {"a number of a free slot brings nothing", "E F11 C F11 1 crash 1", 0, "2:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskTable table = new_task_table();
    std::string done;
    std::istringstream words(c.steps);
    for (std::string word; words >> word;) {
      step(table, word);
      done += word + " ";
      expect_sound(table, done);
    }
    EXPECT_EQ(table.current, c.current);
    EXPECT_EQ(callers(table), c.callers);
  }
}

// Any sequence of the steps keeps the table sound: a long seeded walk.
TEST(TaskTable, NoSequenceMakesCallersLoop) {
  const char* moves[] = {"S", "C", "E", "G", "1", "2", "3", "4", "F11", "F11", "F9", "X", "sw1", "sw2", "sw3",
                         "end", "crash"};
  std::mt19937 random(26);
  TaskTable table = new_task_table();
  std::string recent;
  for (int i = 0; i < 20000; ++i) {
    const std::string move = moves[random() % std::size(moves)];
    step(table, move);
    recent = (recent.size() > 200 ? recent.substr(recent.size() - 200) : recent) + move + " ";
    expect_sound(table, recent);
    if (HasFailure()) break;
  }
}

// The line for a task that ended: its signal, or its code with the last
// line it left on the screen; nothing for code 0.
TEST(TaskTable, AnEndedTaskIsToldInOneLine) {
  const std::string banner = "\u2554\u2550\u2557\n   Pivora Professional Version 2.00\n\n"
                             " Unable to load PVX Pro configuration file.  \n\n";
  const struct {
    const char* name;
    int status;  // as waitpid gives it
    std::string exit_text;
    const char* line;
  } cases[] = {
      {"a crash", SIGSEGV, "", "Task 2 Editor ended unexpectedly (signal 11)."},
      {"killed", SIGKILL, "ignored", "Task 2 Editor ended unexpectedly (signal 9)."},
      {"a fatal message", 255 << 8, banner,
       "Task 2 Editor ended with code 255: Unable to load PVX Pro configuration file."},
      {"a code and nothing on the screen", 1 << 8, "", "Task 2 Editor ended with code 1."},
      {"a code and blank lines", 3 << 8, "\n  \n\n", "Task 2 Editor ended with code 3."},
      {"a last line without a line end", 4 << 8, "first\nlast", "Task 2 Editor ended with code 4: last"},
      {"code 0", 0, banner, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ended_task_report(2, "editor", c.status, c.exit_text), c.line) << c.name;
}
