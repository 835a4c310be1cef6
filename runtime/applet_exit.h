// The end every applet's exit routine comes to: the task-switch vector the
// applet hooked given back, the mouse stopped, the cursor as DOS left it,
// then either the screen cleared (no message), or the fatal banner with the
// message on standard output (a non-empty message), and the program ends
// with the code. An empty message ends without touching the screen.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"

struct AppletEnd {
  bool* task_switch_hooked;             // cleared once the vector is back
  InterruptHandler old_task_switch_vector;
  bool clear_screen_without_message;    // the editor leaves its last screen
};

[[noreturn]] void end_applet(const AppletEnd& end, const char* message, int16_t code);
