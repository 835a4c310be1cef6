// check_kernel, find_return_task and switch_task against the stand-in kernel.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "platform/bios_keyboard.h"
#include "platform/headless.h"
#include "platform/interrupts.h"
#include "platform/kernel.h"
#include "platform/task_switcher.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "support/fresh_program.h"

namespace {

// Thrown in place of ending the process, so a test can compare the message and code that
// check_kernel passed to the applet's exit routine.
struct ExitCalled {
  std::string message;
  int16_t code;
};

// It must not return, so it leaves by throwing, which unwinds through check_kernel to the
// fixture's check. A null message becomes an empty string because building a std::string from null
// is undefined.
[[noreturn]] void throwing_exit(const char* message, int16_t code) {
  throw ExitCalled{message != nullptr ? message : "", code};
}

const KernelCheck SCHEDULER_LIKE{"Must be run from within PVX kernel!", 255,
                                 "Wrong version of Pivora Professional!", true, &throwing_exit};
// The exit code 0 here goes with a missing kernel. It does not apply to a wrong version, which
// still ends with 255, as the version 201 row below expects.
const KernelCheck CALCULATOR_LIKE{"Must be run from within PVX Pro kernel!", 0,
                                  "Wrong version of Pivora Professional!", false, &throwing_exit};

class KernelServices : public ::testing::Test {
 protected:
  void SetUp() override { use_kernel_directory(dir_.path()); }
  // Runs before dir_ is destroyed, so the kernel is not left pointing at a directory that has been
  // removed.
  void TearDown() override { use_kernel_directory(""); }

  // Runs check_kernel; the exit routine's message and code, or none.
  std::optional<ExitCalled> check(const KernelCheck& applet) {
    // A plain return from check_kernel means that the link was made, and the caller sees it as an
    // empty optional. Exceptions of other types pass through.
    try {
      check_kernel(applet);
    } catch (const ExitCalled& e) {
      return e;
    }
    return std::nullopt;
  }

  TempKernelDir dir_;
};

TEST_F(KernelServices, CheckKernelOutcomes) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    void (*settings)(KernelSettings&);
    const KernelCheck* applet;
    const char* message;  // null: the link is made
    int16_t code;
  };
  // Presence answers 3 and 4 lie on the two sides of the limit: 3 links, 4 counts as no kernel.
  // Versions 199 and 201 show that a version is refused both below and above the accepted one.
  const Case cases[] = {
      {"absent, scheduler", [](KernelSettings& s) { s.present = false; }, &SCHEDULER_LIKE,
       "Must be run from within PVX kernel!", 255},
      {"absent, calculator", [](KernelSettings& s) { s.present = false; }, &CALCULATOR_LIKE,
       "Must be run from within PVX Pro kernel!", 0},
      {"presence answer 4", [](KernelSettings& s) { s.presence_answer = 4; }, &SCHEDULER_LIKE,
       "Must be run from within PVX kernel!", 255},
      {"presence answer 3", [](KernelSettings& s) { s.presence_answer = 3; }, &SCHEDULER_LIKE, nullptr, 0},
      {"version 199", [](KernelSettings& s) { s.version = 199; }, &SCHEDULER_LIKE,
       "Wrong version of Pivora Professional!", 255},
      {"version 201, calculator", [](KernelSettings& s) { s.version = 201; }, &CALCULATOR_LIKE,
       "Wrong version of Pivora Professional!", 255},
      {"all well", [](KernelSettings&) {}, &SCHEDULER_LIKE, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarted for each row so that neither the settings nor the link of the row before carry
    // over. The settings are changed after this call, since it starts the kernel afresh.
    use_kernel_directory(dir_.path());
    c.settings(kernel_settings());
    auto result = check(*c.applet);
    if (c.message == nullptr) {
      EXPECT_FALSE(result.has_value());
      EXPECT_NE(kernel_link.block, nullptr);
      EXPECT_EQ(kernel_link.block, kernel_block());
    } else {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->message, c.message);
      EXPECT_EQ(result->code, c.code);
      // After a failed check the link stays null, so no block is left for code that tests the
      // pointer.
      EXPECT_EQ(kernel_link.block, nullptr);
    }
  }
}

TEST_F(KernelServices, WithoutKernelDirectoryTheBiosAnswers) {
  use_kernel_directory("");
  EXPECT_EQ(kernel_call(KERNEL_FN_PRESENT, 0).ax, 640);
  EXPECT_EQ(kernel_call(KERNEL_FN_VERSION, 0).ax, 640);
  EXPECT_EQ(kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer, nullptr);
  auto result = check(SCHEDULER_LIKE);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->code, 255);

  // Naming a directory is not enough: one that does not exist gives the same answer as no
  // directory at all.
  use_kernel_directory(dir_.path() + "/missing");
  EXPECT_EQ(kernel_call(KERNEL_FN_PRESENT, 0).ax, 640);
}

TEST_F(KernelServices, AlarmTableOnlyForKindZeroOrOne) {
  struct Case {
    uint8_t kind;
    bool kernel_gives;
    const KernelCheck* applet;
    bool expect_table;
  };
  // Three conditions must hold together: kind 0 or 1, a kernel that gives the table, and an applet
  // whose check asks for it. The last four rows break one condition at a time.
  const Case cases[] = {
      {0, true, &SCHEDULER_LIKE, true},   {1, true, &SCHEDULER_LIKE, true},
      {2, true, &SCHEDULER_LIKE, false},  {255, true, &SCHEDULER_LIKE, false},
      {0, false, &SCHEDULER_LIKE, false}, {0, true, &CALCULATOR_LIKE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " gives " << c.kernel_gives);
    use_kernel_directory(dir_.path());
    kernel_settings().kind = c.kind;
    kernel_settings().give_alarm_table = c.kernel_gives;
    // Going without the alarm table is not an error: the check succeeds in these rows too, and
    // just the pointer stays null.
    ASSERT_FALSE(check(*c.applet).has_value());
    EXPECT_EQ(kb_kind(kernel_link.block), c.kind);
    if (c.expect_table) {
      ASSERT_NE(kernel_link.alarm_table, nullptr);
      EXPECT_EQ(read_le16(kernel_link.alarm_table + 752), 0xFFFF);  // nothing due
      EXPECT_EQ(read_le16(kernel_link.alarm_table), 0);
    } else {
      EXPECT_EQ(kernel_link.alarm_table, nullptr);
    }
    // Call 12 is made only when asked for: the kernel built no table otherwise.
    EXPECT_EQ(kernel_alarm_table() != nullptr, c.expect_table);
  }
}

// A task table for find_return_task: (task id, caller id) per slot.
struct TaskTable {
  const char* name;
  uint8_t count;
  uint8_t current;
  std::vector<std::pair<uint32_t, uint32_t>> slots;
  // What find_return_task returns; 0 means that there is no task to go back to, which is why slot
  // 0 can never be a target.
  int16_t expected_slot;
  // The caller id left in the current slot's record. It turns to 0 when the search fails, so a
  // stale id such as 99 in "caller absent" is wiped.
  uint32_t expected_caller_after;
};

// Writes straight into the linked block, so check_kernel must have succeeded first.
void load_table(const TaskTable& t) {
  uint8_t* block = kernel_link.block;
  // The whole table is cleared because the default kernel already holds tasks, and a leftover id
  // could match a caller by accident.
  for (int s = 0; s < TASK_SLOT_COUNT; ++s) {
    uint8_t* r = kb_task_record(block, s);
    write_le32(r + TR_TASK_ID, 0);
    write_le32(r + TR_CALLER_ID, 0);
  }
  for (size_t s = 0; s < t.slots.size(); ++s) {
    uint8_t* r = kb_task_record(block, static_cast<int>(s));
    write_le32(r + TR_TASK_ID, t.slots[s].first);
    write_le32(r + TR_CALLER_ID, t.slots[s].second);
  }
  // The count comes from the row and not from the number of slots listed, so a row can hide a
  // filled slot (count 2, caller in slot 2) or claim far more than the table holds (255).
  block[KB_TASK_COUNT] = t.count;
  block[KB_CURRENT_TASK] = t.current;
}

// SwitchTask picks rows by index, so new rows belong at the end. In the first row, slot 1 is
// current and its caller is 30; slot 2 has id 30, so the answer is 2. In the third row the caller
// is 0 and the empty slot 2 also has id 0, which must not count as a match.
const TaskTable TASK_TABLES[] = {
    {"caller present", 3, 1, {{1, 0}, {20, 30}, {30, 0}}, 2, 30},
    {"caller absent", 3, 1, {{1, 0}, {20, 99}, {30, 0}}, 0, 0},
    {"started from the menu, empty slot has id 0", 3, 1, {{1, 0}, {20, 0}, {0, 0}}, 0, 0},
    {"caller only beyond the task count", 2, 1, {{1, 0}, {20, 30}, {30, 0}}, 0, 0},
    {"caller in slot 0 is never a target", 3, 1, {{30, 0}, {20, 30}, {40, 0}}, 0, 0},
    {"own slot 2, caller in slot 1", 3, 2, {{1, 0}, {20, 0}, {30, 20}}, 1, 20},
    {"first of two matching slots", 4, 1, {{1, 0}, {20, 30}, {30, 0}, {30, 0}}, 2, 30},
    {"task count beyond the table", 255, 1, {{1, 0}, {20, 50}, {30, 0}}, 0, 0},
};

TEST_F(KernelServices, FindReturnTask) {
  for (const TaskTable& t : TASK_TABLES) {
    SCOPED_TRACE(t.name);
    use_kernel_directory(dir_.path());
    ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());
    load_table(t);
    EXPECT_EQ(find_return_task(), t.expected_slot);
    uint8_t* own = kb_task_record(kernel_link.block, t.current);
    EXPECT_EQ(kernel_link.own_task, own);
    EXPECT_EQ(tr_caller_id(own), t.expected_caller_after);
    // has_calling_task reads the outcome of the search, so it is asked after find_return_task has
    // kept or cleared the caller id.
    EXPECT_EQ(has_calling_task(), t.expected_caller_after != 0);
  }
}

TEST_F(KernelServices, FindReturnTaskWithCurrentSlotOutsideTheTable) {
  ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());
  // Slots run from 0 to 20, so 21 is the first index without a record. The search must then give
  // up with a null own_task, and has_calling_task must cope with that null.
  kernel_link.block[KB_CURRENT_TASK] = 21;
  EXPECT_EQ(find_return_task(), 0);
  EXPECT_EQ(kernel_link.own_task, nullptr);
  EXPECT_FALSE(has_calling_task());
}

int key_bar_redraws = 0;
void count_redraw() { ++key_bar_redraws; }

TEST_F(KernelServices, SwitchTask) {
  struct Case {
    const char* name;
    int table;  // index into TASK_TABLES
    // Just 1 accepts the switch. Both 0 and 2 are used below to show that other answers count as a
    // refusal.
    uint16_t switch_answer;
    int busy_polls;
    int returns, switches;
    // Counted from 0, one less than the slot that find_return_task gives: slot 2 is target 1 and
    // slot 1 is target 0.
    uint16_t target;
    // Waiting follows an accepted switch: 3 busy polls give 3 waits, but the refused row with 3
    // busy polls gives none.
    int busy_waits;
  };
  const Case cases[] = {
      {"to the caller", 0, 1, 0, 0, 1, 1, 0},
      {"to the caller, kernel busy for 3 polls", 0, 1, 3, 0, 1, 1, 3},
      {"own slot 2 to slot 1", 5, 1, 0, 0, 1, 0, 0},
      {"no caller: back to the kernel", 1, 1, 0, 1, 0, 0, 0},
      {"from the menu with an empty slot", 2, 1, 0, 1, 0, 0, 0},
      {"refused", 0, 0, 0, 0, 0, 0, 0},
      {"refused with another answer", 5, 2, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key for the error box of a refused switch.
    fresh_program(headless::Script{}.key("Enter"));
    kernel_settings().switch_answer = c.switch_answer;
    kernel_settings().switch_busy_polls = c.busy_polls;
    ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());
    load_table(TASK_TABLES[c.table]);
    key_bar_redraws = 0;

    switch_task(&count_redraw);

    // These are the numbers of one row, not running totals, so the counters have to start from
    // zero for each row.
    EXPECT_EQ(kernel_return_count(), c.returns);
    EXPECT_EQ(kernel_switch_count(), c.switches);
    // Target 0 is a real slot, so it cannot stand for "no switch" and is compared just when a
    // switch took place.
    if (c.switches > 0) {
      EXPECT_EQ(kernel_last_switch_target(), c.target);
    }
    EXPECT_EQ(kernel_busy_wait_count(), c.busy_waits);
    EXPECT_EQ(kb_switch_busy(kernel_link.block), 0);
    // The box took the key only when the switch was refused.
    EXPECT_EQ(keyboard_buffer_count() == 0 && headless::idle_polls() > 0, c.switch_answer != 1);
    // The redraw callback runs once whether control came back from a switch, from the kernel or
    // from a refusal.
    EXPECT_EQ(key_bar_redraws, 1);
    EXPECT_EQ(kernel_link.own_task, kb_task_record(kernel_link.block, TASK_TABLES[c.table].current));
    headless::uninstall();
  }
}

TEST_F(KernelServices, RefusedSwitchIsToldInTheErrorBox) {
  // No keys are scripted, so the box cannot be closed and is still on the screen when the
  // exception arrives.
  fresh_program(headless::Script{});
  init_screen();
  kernel_settings().switch_answer = 0;
  ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());
  load_table(TASK_TABLES[0]);
  // The script ends while the box waits for its key.
  EXPECT_THROW(switch_task(nullptr), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Unable to switch! Please try again!"));
  EXPECT_TRUE(headless::screen_contains(" Error "));
  // A refused switch must not fall back to handing control to the kernel.
  EXPECT_EQ(kernel_switch_count(), 0);
  EXPECT_EQ(kernel_return_count(), 0);
  headless::uninstall();
}

// A client of the task switcher, linked into the chain by its INT 2Fh hook.
int queries = 0;
// Has static storage because the chain keeps a pointer to it after client_int2f has returned.
SwitcherCallbackInfo client_record;
// Answering 0 raises no objection to the suspension, so the hand-over can go on. Other
// notifications get the same answer but are not counted.
void client_notification(Registers& r) {
  if (r.ax == SWITCHER_QUERY_SUSPEND) ++queries;
  r.ax = 0;
}
// Puts the record at the head of the chain: the pointer passed in becomes its next link, and its
// own address is handed back. Other multiplex calls leave the registers untouched.
void client_int2f(Registers& r) {
  if (r.ax == SWITCHER_BUILD_CHAIN) {
    client_record.next = static_cast<SwitcherCallbackInfo*>(r.pointer);
    client_record.notification_entry = &client_notification;
    r.pointer = &client_record;
  }
}

TEST_F(KernelServices, ClientsAreAskedBeforeEveryHandOver) {
  fresh_program(headless::Script{}.key("Enter"));  // closes the refusal's box
  set_vector(INT_MULTIPLEX, &client_int2f);
  queries = 0;
  ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());

  load_table(TASK_TABLES[1]);  // no caller: call 3
  switch_task(nullptr);
  EXPECT_EQ(queries, 1);
  load_table(TASK_TABLES[0]);  // caller: call 18
  switch_task(nullptr);
  EXPECT_EQ(queries, 2);
  kernel_settings().switch_answer = 0;  // refused: no hand-over, no question
  // The table need not be loaded again: a caller that was found keeps its id 30 in the current
  // slot, so the same switch is tried once more.
  switch_task(nullptr);
  EXPECT_EQ(queries, 2);
  headless::uninstall();
}

TEST_F(KernelServices, ReturnedTextIsKeptInTheKernelDirectory) {
  kernel_call(KERNEL_FN_RETURN_TEXT, 0, "3.14159");
  EXPECT_EQ(kernel_returned_text(), "3.14159");
  std::ifstream in(std::filesystem::path(dir_.path()) / "RETURNED.TXT", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "3.14159");
}

TEST_F(KernelServices, FiredAlarmIsWrittenIntoTheTable) {
  ASSERT_FALSE(check(SCHEDULER_LIKE).has_value());
  ASSERT_NE(kernel_link.alarm_table, nullptr);
  // The pointer taken at the check must stay valid, as the alarm number replaces the 0xFFFF in
  // that same table.
  kernel_fire_alarm(7);
  EXPECT_EQ(read_le16(kernel_link.alarm_table + 752), 7);
  kernel_on_idle();  // nothing else becomes due
  EXPECT_EQ(read_le16(kernel_link.alarm_table + 752), 7);
}

}  // namespace
