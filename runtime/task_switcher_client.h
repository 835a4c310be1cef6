// The applet as a client of the DOS task switcher (INT 2Fh function 4Bh):
// when the switcher builds its notification chain the applet links its
// SwitcherCallbackInfo into it; when the switcher asks whether the applet
// may be suspended, the applet saves its data, always allows it and counts
// the suspension (idle.suspend_count), so that its idle hook refreshes what
// depends on the task table once it runs again. With the first suspension
// counted it notes whether it had a task to return to, which tells the idle
// hook whether its bars need drawing again.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "platform/task_switcher.h"

// The hook module's chain slot: the INT 2Fh vector that was in place when
// the hook went in, which every call the applet does not answer goes on to.
extern InterruptHandler task_switch_chain_slot;
// The record the applet links into the switcher's chain.
extern SwitcherCallbackInfo switcher_callback_info;

// The applet's own part of a query suspend: saves what must be on disk
// before the applet is suspended (the scheduler its appointment file when it
// has changed, the calculator its state file, the grabber its image
// database; the editor nothing).
void no_switcher_save();
struct SwitcherClient {
  void (*save_data)() = no_switcher_save;
  // The file the applet works on (null: none), which the kernel lists
  // beside the task while it waits.
  const char* (*held_file)() = nullptr;
};
extern SwitcherClient switcher_client;
// Chain slot, record and save routine back to their values at load.
void reset_switcher_client();

// Hooking, at start-up before the kernel link: *old_vector and the chain
// slot := the current INT 2Fh vector, then INT 2Fh := handle_int2f. When
// the hook is in place already the chain slot is kept (the applet never
// chains to itself).
void install_task_switcher_hook(InterruptHandler* old_vector);
// Unhooking: INT 2Fh := the vector saved when hooking.
void remove_task_switcher_hook(InterruptHandler old_vector);
// True while INT 2Fh leads to handle_int2f.
bool task_switcher_hook_in_place();

// The INT 2Fh entry. Every call but the build-chain call (AX = 4B01h) goes
// to the older handler, which answers it. The build-chain call goes to the
// older handler first, then add_switcher_callout links the applet's record
// into what it returned.
void handle_int2f(Registers& regs);
// When AX is still 4B01h as the older handlers left it: the record's next
// := the chain they returned (in `pointer`), its entry :=
// handle_switcher_notification, and `pointer` := the record. Otherwise, and
// for every other register, nothing changes.
void add_switcher_callout(Registers& regs);
// The notification entry the switcher calls with the code in AX. Query
// suspend (1): handle_query_suspend(1), a result of 0 raises the suspend
// count, the registers come back as they were and AX := the result. Every
// other code: AX := 0 and nothing else is touched.
void handle_switcher_notification(Registers& regs);
// Code 1 makes the applet save its data and tell the kernel the file it
// holds. Always 0: suspension allowed.
int16_t handle_query_suspend(int16_t code);
