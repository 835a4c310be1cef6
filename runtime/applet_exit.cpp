/*
 * Runs an applet's last steps in a fixed order: interrupt vector back, mouse and cursor reset,
 * screen cleared or fatal message written, then termination.
 */
#include "runtime/applet_exit.h"

#include "platform/dos.h"
#include "runtime/common_boxes.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

void end_applet(const AppletEnd& end, const char* message, int16_t code) {
  if (end.task_switch_hooked != nullptr && *end.task_switch_hooked) {
    // The vector must go back before the program ends, or it would still lead to a handler that is
    // gone.
    set_vector(INT_MULTIPLEX, end.old_task_switch_vector);
    *end.task_switch_hooked = false;
  }
  stop_mouse();
  set_cursor_mode(0);
  show_cursor();
  if (message == nullptr) {
    if (end.clear_screen_without_message) {
      select_window(0);
      set_colours(0, 0x07, 0, 0, 0);
      clear_window();
    }
  } else if (message[0] != 0) {
    draw_fatal_banner();
    dos_write_stdout(message);
    dos_write_stdout("\r\n");
  }
  dos_terminate(static_cast<uint8_t>(code & 0xFF));
}
