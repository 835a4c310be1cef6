// The mouse driver stand-in. Button events from the back end wait in a small
// queue until the program next polls the keyboard; then the installed
// handler gets them, one call per event, in the program's own flow.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t EVENT_LEFT_PRESSED = 0x02;
constexpr uint16_t EVENT_LEFT_RELEASED = 0x04;
constexpr uint16_t EVENT_RIGHT_PRESSED = 0x08;
constexpr uint16_t EVENT_RIGHT_RELEASED = 0x10;
constexpr int PIXELS_PER_CELL = 8;
constexpr int EVENT_QUEUE_SIZE = 64;

// A snapshot from queueing time, so the handler sees the buttons and position of that moment even
// if the pointer has moved since.
struct MouseEvent {
  uint16_t events, buttons;
  int16_t x, y;
};

// Everything AX=0016h saves and AX=0017h gives back.
struct DriverState {
  int16_t x = 320, y = 96;
  int16_t x_low = 0, x_high = 639, y_low = 0, y_high = 199;
  uint16_t buttons = 0;
  int visibility = -1;  // shown while 0; show raises it up to 0, hide lowers it
  uint16_t pointer_type = 0, screen_mask = 0x77FF, cursor_mask = 0x7700;
  uint16_t event_mask = 0;
  MouseEventHandler handler = nullptr;
};

struct MouseState {
  bool installed = true;
  DriverState driver;
  std::array<MouseEvent, EVENT_QUEUE_SIZE> queue{};
  int queued = 0;
  bool delivering = false;
};

MouseState mouse;

// INT 33h through the vector, for programs that look at it.
void mouse_interrupt(Registers& regs) {
  switch (regs.ax) {
    case 0x0000: regs.ax = mouse_reset(regs.bx); break;
    case 0x0001: mouse_show(); break;
    case 0x0002: mouse_hide(); break;
    case 0x0003: {
      int16_t x = 0, y = 0;
      mouse_get_state(regs.bx, x, y);
      regs.cx = static_cast<uint16_t>(x);
      regs.dx = static_cast<uint16_t>(y);
      break;
    }
    case 0x0021: regs.ax = mouse_software_reset(regs.bx); break;
    default: break;
  }
}

// std::clamp needs low <= high, which the range setters ensure by sorting their arguments. With
// the default range, row 30 gives y = 240, which becomes 199, so the pointer rests in row 24.
void clamp_position() {
  DriverState& d = mouse.driver;
  d.x = std::clamp(d.x, d.x_low, d.x_high);
  d.y = std::clamp(d.y, d.y_low, d.y_high);
}

void reset_driver() {
  mouse.driver = DriverState{};
  mouse.queued = 0;
}

// A full queue drops the new event. A click adds two events and 64 is even, so its press and
// release are kept or lost together.
void queue_event(uint16_t events) {
  if (mouse.queued == EVENT_QUEUE_SIZE) return;
  mouse.queue[mouse.queued++] = MouseEvent{events, mouse.driver.buttons, mouse.driver.x, mouse.driver.y};
}

}  // namespace

void reset_mouse_state() {
  mouse = MouseState{};
  // The assignment above leaves the interrupt vector alone; this call points it at mouse_interrupt
  // again.
  mouse_driver_set_installed(true);
}

// Asks the vector, while the calls below test mouse.installed; mouse_driver_set_installed changes
// both together.
bool mouse_driver_installed() { return get_vector(INT_MOUSE) != nullptr; }

void mouse_driver_set_installed(bool installed) {
  mouse.installed = installed;
  reset_driver();
  set_vector(INT_MOUSE, installed ? &mouse_interrupt : nullptr);
}

uint16_t mouse_reset(uint16_t& buttons) {
  if (!mouse.installed) return 0;
  reset_driver();
  buttons = 2;
  return 0xFFFF;
}

uint16_t mouse_software_reset(uint16_t& buttons) {
  // 0x21 is the function number itself, so AX comes back unchanged when no driver answers.
  if (!mouse.installed) return 0x21;
  reset_driver();
  buttons = 2;
  return 0xFFFF;
}

// Hiding and showing the pointer around screen writes is no work of its
// own: a key reader's idle loop does it on every pass.
void mouse_show() {
  // Stops at 0, so extra shows are not stored up, but hides are: after show, hide, hide the
  // counter is -2 and two shows are needed.
  if (mouse.installed && mouse.driver.visibility < 0) ++mouse.driver.visibility;
}

void mouse_hide() {
  if (mouse.installed) --mouse.driver.visibility;
}

void mouse_get_state(uint16_t& buttons, int16_t& x, int16_t& y) {
  buttons = mouse.driver.buttons;
  x = mouse.driver.x;
  y = mouse.driver.y;
}

void mouse_set_position(int16_t x, int16_t y) {
  if (!mouse.installed) return;
  mouse.driver.x = x;
  mouse.driver.y = y;
  clamp_position();
}

void mouse_set_x_range(int16_t low, int16_t high) {
  if (!mouse.installed) return;
  // The ends may come in either order, and the pointer moves inside at once: with x = 320, the
  // arguments 600 and 400 put x at 400.
  mouse.driver.x_low = std::min(low, high);
  mouse.driver.x_high = std::max(low, high);
  clamp_position();
}

void mouse_set_y_range(int16_t low, int16_t high) {
  if (!mouse.installed) return;
  mouse.driver.y_low = std::min(low, high);
  mouse.driver.y_high = std::max(low, high);
  clamp_position();
}

void mouse_set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t cursor_mask) {
  if (!mouse.installed) return;
  mouse.driver.pointer_type = type;
  mouse.driver.screen_mask = screen_mask;
  mouse.driver.cursor_mask = cursor_mask;
}

void mouse_set_event_handler(uint16_t mask, MouseEventHandler handler) {
  if (!mouse.installed) return;
  mouse.driver.event_mask = mask;
  mouse.driver.handler = handler;
}

uint16_t mouse_state_size() { return sizeof(DriverState); }

void mouse_save_state(void* buffer) {
  // The buffer needs mouse_state_size() bytes. The handler and its mask are saved too, so a
  // program can install its own and later bring the old one back.
  if (buffer) std::memcpy(buffer, &mouse.driver, sizeof(DriverState));
}

void mouse_restore_state(const void* buffer) {
  if (buffer) std::memcpy(&mouse.driver, buffer, sizeof(DriverState));
}

void mouse_driver_click(int row, int column, int button) {
  if (!mouse.installed) return;
  mouse.driver.x = static_cast<int16_t>(column * PIXELS_PER_CELL);
  mouse.driver.y = static_cast<int16_t>(row * PIXELS_PER_CELL);
  clamp_position();
  const bool right = button == 1;
  const uint16_t bit = right ? 0x02 : 0x01;
  mouse.driver.buttons |= bit;
  queue_event(right ? EVENT_RIGHT_PRESSED : EVENT_LEFT_PRESSED);
  // Cleared between the two calls because queue_event copies the current buttons: a left click
  // queues 1 with the press and 0 with the release.
  mouse.driver.buttons &= static_cast<uint16_t>(~bit);
  queue_event(right ? EVENT_RIGHT_RELEASED : EVENT_LEFT_RELEASED);
}

void mouse_driver_deliver_events() {
  // If a handler causes another delivery, the flag makes that inner call return at once, so the
  // handler is not re-entered.
  if (mouse.delivering || mouse.queued == 0) return;
  mouse.delivering = true;
  int next = 0;
  // The count is read again on each pass: events queued by a handler go out in this same call, and
  // a driver reset inside a handler sets it to 0 and ends the loop.
  while (next < mouse.queued) {
    const MouseEvent event = mouse.queue[next++];
    // The mask in force now decides, not the one at queueing time; unwanted events are dropped.
    const uint16_t wanted = event.events & mouse.driver.event_mask;
    if (wanted && mouse.driver.handler) {
      note_machine_activity();
      mouse.driver.handler(wanted, event.buttons, event.x, event.y);
    }
  }
  mouse.queued = 0;
  mouse.delivering = false;
}

bool mouse_pointer_visible() { return mouse.installed && mouse.driver.visibility == 0; }

void mouse_pointer_cell(int& row, int& column) {
  row = mouse.driver.y / PIXELS_PER_CELL;
  column = mouse.driver.x / PIXELS_PER_CELL;
}
