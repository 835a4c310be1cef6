// The resident kernel, as the applets reach it: the kernel call (INT 12h
// with AX = CX = FFFEh), its data block and its alarm table. This is an
// in-process stand-in that builds both as byte images from a kernel
// directory (see kernel_directory.h). Without a kernel directory the call
// answers as a bare BIOS does: the memory size, 640.
#pragma once
#include <cstdint>
#include <string>

struct KernelReply {
  uint16_t ax = 0;
  uint16_t dx = 0;
  uint8_t* pointer = nullptr;  // DX:AX as a far pointer (calls 1 and 12)
};

// function in BX, argument in DX; text is ES:DI for call 15.
KernelReply kernel_call(uint16_t function, uint16_t argument, const char* text = nullptr);

constexpr uint32_t KERNEL_BLOCK_SIZE = 0x1500;       // covers every documented field
constexpr uint32_t KERNEL_ALARM_TABLE_SIZE = 755;

// What the stand-in answers. Tests set these; the defaults come from the
// environment (PVX_KERNEL_DIR) at the first call after reset_kernel().
struct KernelSettings {
  bool present = true;           // false: answers as a bare BIOS (640)
  uint16_t presence_answer = 1;  // AX of call 0 when present
  uint16_t version = 200;        // AX of call 6
  uint8_t kind = 0;              // kind byte of the block
  bool give_alarm_table = true;  // call 12 answers with a table
  uint16_t switch_answer = 1;    // AX of call 18
  int switch_busy_polls = 0;     // polls of the switch-busy word before it reads 0
};

KernelSettings& kernel_settings();
// Drops the block, the alarm table and the settings; the next call rebuilds
// them from the environment.
void reset_kernel();

// Inspection for tests and the stand-in's own bookkeeping.
uint8_t* kernel_block();          // null until built
uint8_t* kernel_alarm_table();    // null until built
int kernel_return_count();        // calls 3 made
int kernel_switch_count();        // calls 18 accepted
uint16_t kernel_last_switch_target();
const std::string& kernel_returned_text();  // last text of call 15
// Idle polls (kernel_on_idle) during which an accepted switch was still in
// progress, i.e. the switch-busy word still read nonzero.
int kernel_busy_wait_count();

// The kernel's own key (KERNEL_KEY_WORD): under pvx the applet is put aside
// as for call 3 and pvx shows its screen; true then. False (the key means
// nothing) without pvx.
constexpr uint16_t KERNEL_KEY_WORD = 0x8500;  // F11 as the enhanced keyboard reports it
bool kernel_key_pressed();

// Called by the keyboard stand-in while the program waits for a key: the
// stand-in kernel marks due alarms in the alarm table here.
void kernel_on_idle();
// What this task holds (the file it works on), for the kernel's list of
// tasks; under pvx it is shown beside the task's name. Null or empty: nothing.
void kernel_describe_task(const char* text);
// The terminal back end, as the program ends: the text it leaves on the
// normal screen (a fatal message), which pvx shows on its own screen when
// the task ended unexpectedly.
void kernel_note_exit_text(const std::string& text);

// Called by the keyboard stand-in at every key poll and read: text pvx
// returned to this task (call 15 of a task it called) goes into the BIOS
// buffer as far as it has room, ahead of the keys typed at the terminal.
void kernel_type_returned_text();
// Tests and scripts: mark alarm entry `index` as due (fired index := index).
void kernel_fire_alarm(int index);
