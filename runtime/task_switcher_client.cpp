// The DOS task-switcher client. On the stand-in the switcher calls the
// notification entry between keys, on the program's own stack, so the
// entry needs no stack of its own: it keeps the caller's registers as they
// came and gives back only AX.
#include "runtime/task_switcher_client.h"

#include "platform/kernel.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"

InterruptHandler task_switch_chain_slot = nullptr;
SwitcherCallbackInfo switcher_callback_info{};
SwitcherClient switcher_client{};

void no_switcher_save() {}

namespace {

// The name of a DOS path without its drive and folders.
const char* file_name_part(const char* path) {
  if (path == nullptr) return nullptr;
  const char* name = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

void reset_switcher_client() {
  task_switch_chain_slot = nullptr;
  switcher_callback_info = SwitcherCallbackInfo{};
  switcher_client = SwitcherClient{};
}

void install_task_switcher_hook(InterruptHandler* old_vector) {
  const InterruptHandler current = get_vector(INT_MULTIPLEX);
  if (current != &handle_int2f) task_switch_chain_slot = current;
  if (old_vector != nullptr) *old_vector = task_switch_chain_slot;
  set_vector(INT_MULTIPLEX, &handle_int2f);
}

void remove_task_switcher_hook(InterruptHandler old_vector) { set_vector(INT_MULTIPLEX, old_vector); }

bool task_switcher_hook_in_place() { return get_vector(INT_MULTIPLEX) == &handle_int2f; }

void handle_int2f(Registers& regs) {
  if (regs.ax != SWITCHER_BUILD_CHAIN) {
    // The older handler answers and returns to the caller itself.
    if (task_switch_chain_slot != nullptr) task_switch_chain_slot(regs);
    return;
  }
  if (task_switch_chain_slot != nullptr) task_switch_chain_slot(regs);
  add_switcher_callout(regs);
}

void add_switcher_callout(Registers& regs) {
  if (regs.ax != SWITCHER_BUILD_CHAIN) return;  // an older handler took the call over
  switcher_callback_info.next = static_cast<SwitcherCallbackInfo*>(regs.pointer);
  switcher_callback_info.notification_entry = &handle_switcher_notification;
  switcher_callback_info.reserved = 0;
  switcher_callback_info.api_info = nullptr;
  regs.pointer = &switcher_callback_info;
}

void handle_switcher_notification(Registers& regs) {
  if (regs.ax != SWITCHER_QUERY_SUSPEND) {
    regs.ax = 0;
    return;
  }
  const Registers saved = regs;
  const int16_t result = handle_query_suspend(static_cast<int16_t>(regs.ax));
  // One increment of the word: the idle hook reads and clears it.
  if (result == 0) {
    if (idle.suspend_count == 0) idle.had_return_task = has_calling_task();
    idle.suspend_count = static_cast<int16_t>(idle.suspend_count + 1);
  }
  regs = saved;
  regs.ax = static_cast<uint16_t>(result);
}

int16_t handle_query_suspend(int16_t code) {
  // Whatever the save meets, the suspension is allowed.
  if (code != SWITCHER_QUERY_SUSPEND) return 0;
  if (switcher_client.save_data != nullptr) switcher_client.save_data();
  if (switcher_client.held_file != nullptr) kernel_describe_task(file_name_part(switcher_client.held_file()));
  return 0;
}
