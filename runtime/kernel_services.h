// The link to the kernel: the kernel call's functions, the start-up check
// (presence, version, data block, alarm table), the pointers kept for the
// whole run, and giving control back with F9 (switch_task).
#pragma once
#include <cstdint>

constexpr uint16_t KERNEL_FN_PRESENT = 0;
constexpr uint16_t KERNEL_FN_GET_BLOCK = 1;
constexpr uint16_t KERNEL_FN_RETURN = 3;
constexpr uint16_t KERNEL_FN_VERSION = 6;
constexpr uint16_t KERNEL_FN_GET_ALARMS = 12;
constexpr uint16_t KERNEL_FN_RETURN_TEXT = 15;
constexpr uint16_t KERNEL_FN_SWITCH_TASK = 18;

constexpr uint16_t KERNEL_VERSION = 200;
constexpr uint16_t KERNEL_PRESENT_MAX = 3;  // call 0 answers at most this under the kernel
constexpr uint16_t KERNEL_SWITCH_ACCEPTED = 1;

// The pointers into the kernel's memory, kept for the whole run.
struct KernelLink {
  uint8_t* block = nullptr;        // the KernelBlock; null until check_kernel
  uint8_t* own_task = nullptr;     // own TaskRecord, set by find_return_task
  uint8_t* alarm_table = nullptr;  // the KernelAlarmTable; null when the kernel gives none
};
extern KernelLink kernel_link;
void reset_kernel_link();

// The applet's exit routine (message or null, exit code); it never returns.
using ExitRoutine = void (*)(const char* message, int16_t code);

// What check_kernel does when the link fails, per applet.
struct KernelCheck {
  const char* no_kernel_message;
  int16_t no_kernel_code;
  const char* wrong_version_message;  // ends with exit code 255
  bool wants_alarm_table;             // the scheduler: call 12 when the kind byte is 0 or 1
  ExitRoutine exit;
};

// Kernel calls 0, 6 and 1 (and 12 when the applet wants the alarm table);
// keeps the pointers in kernel_link. Ends the program through applet.exit
// when there is no kernel or its version is not KERNEL_VERSION.
void check_kernel(const KernelCheck& applet);

// The slot (1 .. task count - 1) of the task this applet was called from,
// or 0 when there is none (its caller id is then set to 0). Keeps the own
// TaskRecord in kernel_link.own_task.
int16_t find_return_task();
// True when the own TaskRecord names a calling task (caller id nonzero).
bool has_calling_task();

// F9: back to the calling task (kernel call 18, then a wait while the
// switch-busy word is set) or, without one, to the kernel (call 3). Then
// the return task is looked up again and redraw_key_bar (may be null)
// redraws the F9 label.
void switch_task(void (*redraw_key_bar)());
// What an applet's own F9 does differently: the box that reports a refused
// switch, and what is redrawn when the applet runs again (after the return
// task has been looked up once more; may be null).
struct TaskSwitchVersion {
  void (*show_error)(const char* message);
  void (*after_switch)();
};
void switch_task_as(const TaskSwitchVersion& version);

// Shown in the error box when the kernel refuses a switch.
constexpr const char* SWITCH_FAILED_MESSAGE = "Unable to switch! Please try again!";
