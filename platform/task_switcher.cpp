// The switcher side of the DOS task-switcher notification protocol, as the
// stand-in kernel drives it before it suspends a program.
#include "platform/task_switcher.h"

namespace {
// A chain longer than this is taken as corrupt (a record linked to itself).
constexpr int MAX_CHAIN_RECORDS = 64;
bool g_ending = false;
std::vector<std::string> g_end_failures;
}  // namespace

bool switcher_ending() { return g_ending; }

void switcher_tell_end_failure(const char* text) { g_end_failures.emplace_back(text != nullptr ? text : ""); }

const std::vector<std::string>& switcher_end_failures() { return g_end_failures; }

void reset_task_switcher() {
  g_ending = false;
  g_end_failures.clear();
}

bool switcher_query_end() {
  g_ending = true;
  const bool allowed = switcher_query_suspend();
  g_ending = false;
  return allowed;
}

bool switcher_query_suspend() {
  Registers chain;
  chain.ax = SWITCHER_BUILD_CHAIN;
  chain.pointer = nullptr;  // ES:BX = 0: the end of the chain
  if (!raise_interrupt(INT_MULTIPLEX, chain)) return true;

  bool allowed = true;
  auto* record = static_cast<SwitcherCallbackInfo*>(chain.pointer);
  for (int n = 0; record != nullptr && n < MAX_CHAIN_RECORDS; ++n) {
    if (record->notification_entry != nullptr) {
      Registers query;
      query.ax = SWITCHER_QUERY_SUSPEND;
      record->notification_entry(query);
      if (query.ax != 0) allowed = false;
    }
    record = record->next;
  }
  return allowed;
}
