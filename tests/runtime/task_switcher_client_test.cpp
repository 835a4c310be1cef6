// The applet's side of the DOS task-switcher protocol: linking into the
// notification chain, answering notifications, and the suspend count that
// the idle hook turns into one refresh.
#include <vector>

#include "platform/task_switcher.h"
#include "runtime/task_switcher_client.h"
#include "screen_setup_fixture.h"

namespace {

// An older INT 2Fh handler: links a record of its own into a build-chain
// call, or takes the call over (AX changed) when told to; records the calls.
struct OlderHandler {
  SwitcherCallbackInfo record{};
  bool take_over = false;
  std::vector<uint16_t> calls;
};
// An interrupt handler is a plain function with no object behind it, so what it records lives in
// this global. SetUp() gives each test a fresh one.
OlderHandler older;
void older_int2f(Registers& regs) {
  older.calls.push_back(regs.ax);
  if (regs.ax == SWITCHER_BUILD_CHAIN) {
    // The old front of the chain is saved before the pointer is overwritten; in the other order
    // the record would point to itself.
    older.record.next = static_cast<SwitcherCallbackInfo*>(regs.pointer);
    regs.pointer = &older.record;
    if (older.take_over) regs.ax = 0x1234;
  } else if (regs.ax == 0x1600) {
    regs.ax = 0x0003;  // answers some other multiplex query
  }
}

// The two counters belong to this file, not to the runtime, so begin() does not reset them; only
// SetUp() does.
int saves = 0;
void count_save() { ++saves; }
int refreshes = 0;
void count_refresh() { ++refreshes; }

class TaskSwitcherClient : public RuntimeScreenTest {
 protected:
  void SetUp() override {
    RuntimeScreenTest::SetUp();
    older = OlderHandler{};
    saves = 0;
    refreshes = 0;
    // The base SetUp() calls the base class's own begin(), not the one below that hides it, so the
    // counting routines have to be linked here as well.
    link_client();
  }
  // A fresh program's runtime has no save routine: give it the counting one.
  void begin(const headless::Script& script, MachineAdapter adapter = MachineAdapter::VGA) {
    RuntimeScreenTest::begin(script, adapter);
    // Linking comes after the restart, which puts the runtime's globals back and would drop
    // routines linked earlier.
    link_client();
  }
  static void link_client() {
    switcher_client.save_data = count_save;
    idle.actions.refresh_after_suspend = count_refresh;
  }
  void TearDown() override {
    // The base class's release() frees windows, zones and hot keys but does not touch the client,
    // so its state is cleared here.
    reset_switcher_client();
    RuntimeScreenTest::TearDown();
  }
};

TEST_F(TaskSwitcherClient, HookingChainsToTheOlderHandlerAndUnhookingPutsItBack) {
  set_vector(INT_MULTIPLEX, older_int2f);
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);
  EXPECT_EQ(saved, &older_int2f);
  EXPECT_EQ(task_switch_chain_slot, &older_int2f);
  EXPECT_EQ(get_vector(INT_MULTIPLEX), &handle_int2f);
  EXPECT_TRUE(task_switcher_hook_in_place());

  // Hooking again must not make the hook its own older handler.
  InterruptHandler again = nullptr;
  // The vector now holds the applet's own handler. Storing that as the older one would make the
  // handler call itself without end, so the second install must report the same older handler as
  // the first.
  install_task_switcher_hook(&again);
  EXPECT_EQ(again, &older_int2f);
  Registers regs;
  regs.ax = SWITCHER_BUILD_CHAIN;
  raise_interrupt(INT_MULTIPLEX, regs);
  // One interrupt reaches the older handler exactly once, although the hook was installed twice.
  EXPECT_EQ(older.calls.size(), 1u);

  remove_task_switcher_hook(saved);
  EXPECT_EQ(get_vector(INT_MULTIPLEX), &older_int2f);
  EXPECT_FALSE(task_switcher_hook_in_place());
}

TEST_F(TaskSwitcherClient, BuildChainLinksTheRecordInFrontOfWhatTheOlderHandlersBuilt) {
  set_vector(INT_MULTIPLEX, older_int2f);
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);

  Registers regs;
  regs.ax = SWITCHER_BUILD_CHAIN;
  regs.bx = 0x1111;
  regs.cx = 0x2222;
  regs.pointer = nullptr;
  raise_interrupt(INT_MULTIPLEX, regs);
  EXPECT_EQ(older.calls, std::vector<uint16_t>{SWITCHER_BUILD_CHAIN});
  EXPECT_EQ(regs.ax, SWITCHER_BUILD_CHAIN);
  EXPECT_EQ(regs.pointer, &switcher_callback_info);
  // The older handler is called first and links its record; the applet then puts its own in front.
  // Walking from the returned pointer gives the applet's record, then the older one, then null.
  EXPECT_EQ(switcher_callback_info.next, &older.record);
  EXPECT_EQ(switcher_callback_info.notification_entry, &handle_switcher_notification);
  EXPECT_EQ(switcher_callback_info.reserved, 0u);
  EXPECT_EQ(switcher_callback_info.api_info, nullptr);
  // BX and CX were given marker values to show that they come back unchanged.
  EXPECT_EQ(regs.bx, 0x1111);
  EXPECT_EQ(regs.cx, 0x2222);

  // Without an older handler the applet's record ends the chain.
  reset_switcher_client();
  // With the client reset and the vector empty, this install finds no handler to chain to.
  set_vector(INT_MULTIPLEX, nullptr);
  install_task_switcher_hook(&saved);
  Registers alone;
  alone.ax = SWITCHER_BUILD_CHAIN;
  raise_interrupt(INT_MULTIPLEX, alone);
  EXPECT_EQ(alone.pointer, &switcher_callback_info);
  EXPECT_EQ(switcher_callback_info.next, nullptr);
}

TEST_F(TaskSwitcherClient, ABuildChainAnsweredWithAxChangedLeavesTheChainAsTheOlderHandlerBuiltIt) {
  set_vector(INT_MULTIPLEX, older_int2f);
  older.take_over = true;
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);

  Registers regs;
  regs.ax = SWITCHER_BUILD_CHAIN;
  // The older handler links its record and then changes AX. The applet adds its own record only if
  // AX still holds the build-chain code when the older handler returns.
  raise_interrupt(INT_MULTIPLEX, regs);
  EXPECT_EQ(regs.ax, 0x1234);
  EXPECT_EQ(regs.pointer, &older.record);
  EXPECT_EQ(older.record.next, nullptr);
  EXPECT_EQ(switcher_callback_info.notification_entry, nullptr);  // never linked
}

TEST_F(TaskSwitcherClient, OtherMultiplexCallsAreTheOlderHandlersAlone) {
  set_vector(INT_MULTIPLEX, older_int2f);
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);
  Registers regs;
  regs.ax = 0x1600;
  raise_interrupt(INT_MULTIPLEX, regs);
  // The call is passed on once and the older handler's answer in AX comes back as it was; the
  // applet's record is not even filled in.
  EXPECT_EQ(older.calls, std::vector<uint16_t>{0x1600});
  EXPECT_EQ(regs.ax, 0x0003);
  EXPECT_EQ(regs.pointer, nullptr);
  EXPECT_EQ(switcher_callback_info.notification_entry, nullptr);
}

TEST_F(TaskSwitcherClient, QuerySuspendSavesCountsAndAllows) {
  Registers regs;
  regs.ax = SWITCHER_QUERY_SUSPEND;
  regs.bx = 0xB0B0;
  regs.di = 0xD1D1;
  regs.flags = 0x0246;
  regs.pointer = &older;
  // Only AX may change, and 0 in it allows the suspension. The other registers carry markers so
  // that a stray write would show.
  handle_switcher_notification(regs);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(regs.bx, 0xB0B0);
  EXPECT_EQ(regs.di, 0xD1D1);
  EXPECT_EQ(regs.flags, 0x0246);
  EXPECT_EQ(regs.pointer, &older);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(idle.suspend_count, 1);

  // Without a save routine of the applet's own the answer is the same.
  switcher_client = SwitcherClient{};
  // The new client has no save routine. The request is still allowed, and the count stays at 1
  // because nothing was called.
  EXPECT_EQ(handle_query_suspend(1), 0);
  EXPECT_EQ(saves, 1);
}

TEST_F(TaskSwitcherClient, EveryOtherNotificationReturnsZeroAndTouchesNothing) {
  // The list leaves out the query-suspend code, the one notification that saves and counts.
  for (uint16_t code : {0x0000, 0x0002, 0x0003, 0x0004, 0x0005, 0x4B01, 0xFFFF}) {
    Registers regs;
    regs.ax = code;
    regs.bx = 0x0102;
    regs.cx = 0x0304;
    regs.flags = 0x0001;
    regs.pointer = &older;
    handle_switcher_notification(regs);
    EXPECT_EQ(regs.ax, 0) << code;
    EXPECT_EQ(regs.bx, 0x0102) << code;
    EXPECT_EQ(regs.cx, 0x0304) << code;
    EXPECT_EQ(regs.flags, 0x0001) << code;
    EXPECT_EQ(regs.pointer, &older) << code;
  }
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(idle.suspend_count, 0);
}

TEST_F(TaskSwitcherClient, TwoSuspensionsBeforeTheNextKeyCauseOneRefresh) {
  set_vector(INT_MULTIPLEX, older_int2f);
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);
  EXPECT_TRUE(switcher_query_suspend());
  EXPECT_TRUE(switcher_query_suspend());
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(idle.suspend_count, 2);

  // The first pass finds a count of 2, refreshes once and sets the count to 0, so the second pass
  // has nothing to do.
  run_idle_hook();
  run_idle_hook();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(idle.suspend_count, 0);
}

TEST_F(TaskSwitcherClient, AScriptedSuspendReachesTheApplicationsSaveRoutine) {
  begin(headless::Script().suspend().key("x"));
  InterruptHandler saved = nullptr;
  install_task_switcher_hook(&saved);
  install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
  // Set again after install_idle_hook(), so that the counting routine is in place whatever the
  // install put there.
  idle.actions.refresh_after_suspend = count_refresh;
  EXPECT_EQ(get_key(), 'x');
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(refreshes, 1);

  // Out of the chain (as while the help viewer runs) nothing is saved.
  begin(headless::Script().suspend().key("y"));
  install_task_switcher_hook(&saved);
  remove_task_switcher_hook(saved);
  install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
  EXPECT_EQ(get_key(), 'y');
  // The count still holds the 1 from the first half, so an unchanged value means that this
  // suspension saved nothing.
  EXPECT_EQ(saves, 1);
}

}  // namespace
