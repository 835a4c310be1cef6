#include "runtime/kernel_services.h"

#include "platform/kernel.h"
#include "runtime/common_boxes.h"
#include "runtime/kernel_block.h"

KernelLink kernel_link;

void reset_kernel_link() { kernel_link = KernelLink{}; }

void check_kernel(const KernelCheck& applet) {
  if (kernel_call(KERNEL_FN_PRESENT, 0).ax > KERNEL_PRESENT_MAX) {
    applet.exit(applet.no_kernel_message, applet.no_kernel_code);
    return;
  }
  if (kernel_call(KERNEL_FN_VERSION, 0).ax != KERNEL_VERSION) {
    applet.exit(applet.wrong_version_message, 255);
    return;
  }
  kernel_link.block = kernel_call(KERNEL_FN_GET_BLOCK, 0).pointer;
  if (kernel_link.block == nullptr) {
    // A kernel that hands out no data block cannot be worked with.
    applet.exit(applet.no_kernel_message, applet.no_kernel_code);
    return;
  }
  kernel_link.alarm_table = nullptr;
  if (applet.wants_alarm_table) {
    uint8_t kind = kb_kind(kernel_link.block);
    if (kind == 0 || kind == 1) kernel_link.alarm_table = kernel_call(KERNEL_FN_GET_ALARMS, 0).pointer;
  }
}

int16_t find_return_task() {
  uint8_t* block = kernel_link.block;
  kernel_link.own_task = kb_task_record(block, block != nullptr ? kb_current_task(block) : -1);
  uint8_t* own = kernel_link.own_task;
  if (own == nullptr) return 0;
  uint32_t caller = tr_caller_id(own);
  // Caller id 0 means "started from the kernel's menu"; an empty slot also
  // has task id 0 and must not be taken for the caller.
  if (caller != 0) {
    int count = kb_task_count(block);
    if (count > TASK_SLOT_COUNT) count = TASK_SLOT_COUNT;
    for (int slot = 1; slot < count; ++slot) {
      if (tr_task_id(kb_task_record(block, slot)) == caller) return static_cast<int16_t>(slot);
    }
  }
  tr_set_caller_id(own, 0);
  return 0;
}

bool has_calling_task() { return kernel_link.own_task != nullptr && tr_caller_id(kernel_link.own_task) != 0; }

namespace {
void show_switch_error(const char* message) { show_error_box("%s", message); }
}  // namespace

void switch_task(void (*redraw_key_bar)()) { switch_task_as(TaskSwitchVersion{show_switch_error, redraw_key_bar}); }

void switch_task_as(const TaskSwitchVersion& version) {
  int16_t slot = find_return_task();
  if (slot == 0) {
    kernel_call(KERNEL_FN_RETURN, 0);
  } else if (kernel_call(KERNEL_FN_SWITCH_TASK, static_cast<uint16_t>(slot - 1)).ax == KERNEL_SWITCH_ACCEPTED) {
    // The kernel finishes the switch in its own time (on a PC from its timer
    // interrupt); each poll gives the stand-in its turn.
    while (kb_switch_busy(kernel_link.block) != 0) kernel_on_idle();
  } else if (version.show_error != nullptr) {
    version.show_error(SWITCH_FAILED_MESSAGE);
  }
  find_return_task();
  if (version.after_switch != nullptr) version.after_switch();
}
