// The DOS task-switcher notification protocol (INT 2Fh function 4Bh), as
// the stand-in kernel drives it. Programs link a SwitcherCallbackInfo into
// the chain that the build-chain call (AX = 4B01h) returns in `pointer`;
// before suspending a program the switcher calls every notification entry
// with AX = 1 (query suspend), and AX = 0 back means "may suspend".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/interrupts.h"

struct SwitcherCallbackInfo {
  SwitcherCallbackInfo* next = nullptr;       // the record the older handlers returned
  void (*notification_entry)(Registers&) = nullptr;
  uint32_t reserved = 0;
  void* api_info = nullptr;                   // null: no API offered
};

constexpr uint16_t SWITCHER_BUILD_CHAIN = 0x4B01;
constexpr uint16_t SWITCHER_QUERY_SUSPEND = 1;

// Builds the chain through INT 2Fh and sends query suspend to every record.
// Returns true when every client allowed the suspension. Called only at safe
// points (between keys): before a kernel return or task switch, on a
// scripted suspend, and on SIGTERM/SIGHUP before the program ends.
bool switcher_query_suspend();
// The same query sent once before the program ends because it was told to
// (a hang-up, SIGTERM, the kernel ending its tasks); while it runs,
// switcher_ending() is true, so a client can keep what it cannot ask about.
bool switcher_query_end();
bool switcher_ending();
// A client that could not keep its data at such an end (its save failed)
// says so here instead of in a box nobody is left to answer: the text (a
// line of code page 437 bytes) goes to the host's standard error once the
// program has given the terminal back (run_program), and the program's
// exit status is not 0 (it ends with 128 + the signal).
void switcher_tell_end_failure(const char* text);
// What clients told since the last reset, in order.
const std::vector<std::string>& switcher_end_failures();
// Forgets them (reset_machine).
void reset_task_switcher();
