// The BIOS keyboard: a ring of 16 words holding at most 15 keys, filled by
// the back end. Polling an empty buffer is where the program waits, so that
// is where the screen is brought up to date, the stand-in kernel does its
// idle work and mouse events reach the program's handler. Every poll and
// read first lets the stand-in kernel type the text a called task returned,
// as far as the buffer has room, so that a text longer than the buffer
// arrives whole and ahead of the keys typed meanwhile.
//
// A poll with an empty buffer that follows another empty poll with nothing
// done in between (see note_machine_activity) is a busy wait for a key: the
// back end may then block for up to one timer tick. So is a long run of
// empty polls with no key read, whatever happens between them: a waiting
// loop that keeps changing the screen still waits.
//
// Idle costs nothing: once a few such waits in a row have passed with no
// key and no read of the timer tick between the polls, the back end blocks
// until the next key or mouse event or the next change of the clock's
// second, the smallest step the clock texts and alarms take. Work done
// between polls (the clock redrawn when its second changed) does not end
// that idle state; a key does, and so does a tick read, which means the
// program is timing something and gets one-tick waits again.
//
// A print job is work, not a wait: while a printer port is taking a job's
// bytes (printer_port_job_running) no poll waits, also where a step of the
// job sends nothing (a blank line is only a move of the page position).
// A job whose printer is busy, or whose program waits for its user's
// answer, waits again as any program does.
#include "platform/bios_keyboard.h"

#include <array>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/interrupts.h"
#include "platform/kernel.h"
#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "platform/printer_ports.h"

namespace {

constexpr int RING_WORDS = KEYBOARD_BUFFER_WORDS + 1;
constexpr int ONE_TICK_MS = 55;
constexpr uint16_t CTRL_C_WORD = 0x2E03;
constexpr uint16_t BDA_BREAK_FLAG = 0x71;  // bit 7: Ctrl-Break was pressed
constexpr int LONG_RUN_OF_EMPTY_POLLS = 1000;
constexpr int QUIET_WAITS_BEFORE_IDLE = 3;  // one-tick waits before the long ones

struct KeyboardState {
  std::array<uint16_t, RING_WORDS> ring{};
  int head = 0;  // next word to read
  int tail = 0;  // next free slot
  bool last_poll_empty = false;
  uint64_t activity_at_last_poll = 0;
  int empty_run = 0;  // empty polls since a key was last found
  int empty_polls = 0;
  int quiet_waits = 0;  // busy waits since the last key or tick read
  uint64_t tick_reads_at_last_poll = 0;
};

KeyboardState keyboard;

bool buffer_empty() { return keyboard.head == keyboard.tail; }

// Until just after the clock's second next changes.
int ms_to_next_second() {
  const int64_t now = clock_now_ms();
  return static_cast<int>(1000 - ((now % 1000) + 1000) % 1000);
}

// How long a busy wait blocks: one tick, or, once the program has been
// quiet for a few, until the next second.
int busy_wait_ms() {
  return ++keyboard.quiet_waits > QUIET_WAITS_BEFORE_IDLE ? ms_to_next_second() : ONE_TICK_MS;
}

// One round of waiting: show the screen, let the kernel and the back end
// work, hand mouse events to the program.
void wait_round(int timeout_ms) {
  Backend& backend = active_backend();
  backend.flush_screen();
  kernel_on_idle();
  backend.pump_input(timeout_ms);
  mouse_driver_deliver_events();
}

}  // namespace

void reset_keyboard_state() { keyboard = KeyboardState{}; }

bool keyboard_buffer_push(uint16_t word) {
  const int next = (keyboard.tail + 1) % RING_WORDS;
  if (next == keyboard.head) return false;
  keyboard.ring[keyboard.tail] = word;
  keyboard.tail = next;
  return true;
}

int keyboard_buffer_count() { return (keyboard.tail - keyboard.head + RING_WORDS) % RING_WORDS; }

void keyboard_buffer_clear() { keyboard.head = keyboard.tail = 0; }

bool keyboard_key_typed(uint16_t word) {
  if (word == CTRL_C_WORD) {
    Registers regs;
    raise_interrupt(INT_CTRL_C, regs);
  }
  return keyboard_buffer_push(word);
}

void keyboard_ctrl_break() {
  keyboard_buffer_clear();
  poke_byte(SEG_BIOS_DATA, BDA_BREAK_FLAG, peek_byte(SEG_BIOS_DATA, BDA_BREAK_FLAG) | 0x80);
  Registers regs;
  raise_interrupt(INT_CTRL_BREAK, regs);
  keyboard_buffer_push(0x0000);
}

bool bios_key_available() {
  kernel_type_returned_text();
  break_tick_streak();
  const uint64_t tick_reads = clock_tick_reads();
  if (tick_reads != keyboard.tick_reads_at_last_poll) keyboard.quiet_waits = 0;
  keyboard.tick_reads_at_last_poll = tick_reads;
  if (!buffer_empty()) {
    keyboard.last_poll_empty = false;
    keyboard.empty_run = 0;
    keyboard.quiet_waits = 0;
    return true;
  }
  const uint64_t activity = machine_activity_count();
  const bool printing = printer_port_job_running();
  const bool nothing_done = !printing && keyboard.last_poll_empty && keyboard.activity_at_last_poll == activity;
  const bool long_run = !nothing_done && !printing && ++keyboard.empty_run >= LONG_RUN_OF_EMPTY_POLLS;
  if (nothing_done || long_run || printing) keyboard.empty_run = 0;
  if (printing) keyboard.quiet_waits = 0;
  keyboard.last_poll_empty = true;
  keyboard.activity_at_last_poll = activity;
  ++keyboard.empty_polls;
  // A loop that keeps working between its polls waits one tick at a time.
  wait_round(nothing_done ? busy_wait_ms() : long_run ? ONE_TICK_MS : 0);
  if (!buffer_empty()) keyboard.quiet_waits = 0;
  return !buffer_empty();
}

uint16_t bios_read_key() {
  break_tick_streak();
  note_machine_activity();
  keyboard.last_poll_empty = false;
  keyboard.empty_run = 0;
  keyboard.quiet_waits = 0;
  kernel_type_returned_text();
  if (buffer_empty()) ++keyboard.empty_polls;
  while (buffer_empty()) wait_round(busy_wait_ms());
  keyboard.quiet_waits = 0;
  const uint16_t word = keyboard.ring[keyboard.head];
  keyboard.head = (keyboard.head + 1) % RING_WORDS;
  return word;
}

uint8_t bios_shift_state() { return peek_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE); }

int keyboard_empty_polls() { return keyboard.empty_polls; }
