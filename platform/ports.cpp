// The I/O ports the toolkit touches. The CGA status port cycles through
// display, horizontal-retrace and vertical-retrace phases on every read, so
// loops that wait for a retrace always end. The interval timer's channel 2
// and the speaker gate make tones: when the gate opens the active back end
// hears the frequency, when it closes it hears the length in ticks.
#include "platform/ports.h"

#include "platform/backend.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t PORT_TIMER_2 = 0x42;
constexpr uint16_t PORT_TIMER_CONTROL = 0x43;
constexpr uint16_t PORT_SPEAKER = 0x61;
constexpr uint16_t PORT_CGA_MODE = 0x3D8;
constexpr uint16_t PORT_CGA_STATUS = 0x3DA;
constexpr uint8_t SPEAKER_ON = 0x03;   // timer 2 gate and speaker data
constexpr uint8_t CGA_VIDEO_ON = 0x08;
constexpr uint32_t TIMER_HZ = 1193180;

struct PortState {
  uint32_t status_reads = 0;
  uint8_t cga_mode = 0x29;          // 80x25 text, blink, video on
  uint32_t blank_count = 0;
  uint8_t speaker = 0;
  uint8_t timer2_access = 3;        // 1 low byte, 2 high byte, 3 low then high
  bool timer2_high_next = false;
  uint16_t timer2_latch = 0;
  uint32_t divisor = 65536;
  bool tone_on = false;
  uint32_t tone_frequency = 0;
  int64_t tone_start_tick = 0;
  int interrupt_nesting = 0;
};

PortState ports;

uint32_t frequency_of(uint32_t divisor) { return TIMER_HZ / (divisor ? divisor : 65536); }

void start_tone() {
  ports.tone_on = true;
  ports.tone_frequency = frequency_of(ports.divisor);
  ports.tone_start_tick = clock_absolute_ticks();
  active_backend().tone(ports.tone_frequency, 0);
}

// The length counts the ticks after the first tick edge: a tone of n ticks
// waits for an edge and then for n more, as the toolkit's play_tone does.
void stop_tone() {
  ports.tone_on = false;
  const int64_t edges = clock_absolute_ticks() - ports.tone_start_tick;
  const auto ticks = static_cast<uint32_t>(edges > 1 ? edges - 1 : 0);
  active_backend().tone(0, ticks);
}

void set_divisor(uint32_t divisor) {
  ports.divisor = divisor ? divisor : 65536;
  if (ports.tone_on && frequency_of(ports.divisor) != ports.tone_frequency) {
    stop_tone();
    start_tone();
  }
}

void write_timer2(uint8_t value) {
  switch (ports.timer2_access) {
    case 1:
      set_divisor(value);
      break;
    case 2:
      set_divisor(static_cast<uint32_t>(value) << 8);
      break;
    default:
      if (!ports.timer2_high_next) {
        ports.timer2_latch = value;
        ports.timer2_high_next = true;
      } else {
        ports.timer2_high_next = false;
        set_divisor(ports.timer2_latch | static_cast<uint32_t>(value) << 8);
      }
      break;
  }
}

}  // namespace

void reset_ports_state() { ports = PortState{}; }

uint8_t port_in(uint16_t port) {
  switch (port) {
    case PORT_CGA_STATUS: {
      // 16 reads per frame: 8 of display, 8 of retrace (bit 0), the last
      // two of them in vertical retrace (bit 3).
      const uint32_t phase = ports.status_reads++ % 16;
      uint8_t status = 0;
      if (phase >= 8) status |= 0x01;
      if (phase >= 14) status |= 0x08;
      return status;
    }
    case PORT_CGA_MODE:
      return ports.cga_mode;
    case PORT_SPEAKER:
      return ports.speaker;
    default:
      return 0xFF;
  }
}

void port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case PORT_CGA_MODE:
      if ((ports.cga_mode & CGA_VIDEO_ON) && !(value & CGA_VIDEO_ON)) ++ports.blank_count;
      ports.cga_mode = value;
      break;
    case PORT_TIMER_CONTROL:
      if ((value >> 6) == 2) {
        const uint8_t access = (value >> 4) & 3;
        if (access != 0) {  // 0 latches the count: nothing to do here
          ports.timer2_access = access;
          ports.timer2_high_next = false;
        }
      }
      break;
    case PORT_TIMER_2:
      write_timer2(value);
      break;
    case PORT_SPEAKER: {
      const bool was_on = (ports.speaker & SPEAKER_ON) == SPEAKER_ON;
      const bool now_on = (value & SPEAKER_ON) == SPEAKER_ON;
      ports.speaker = value;
      if (was_on != now_on) {
        note_machine_activity();
        if (now_on)
          start_tone();
        else
          stop_tone();
      }
      break;
    }
    default:
      break;
  }
}

void disable_interrupts() { ++ports.interrupt_nesting; }

void enable_interrupts() {
  if (ports.interrupt_nesting > 0) --ports.interrupt_nesting;
}

bool cga_display_enabled() { return (ports.cga_mode & CGA_VIDEO_ON) != 0; }

uint32_t cga_blank_count() { return ports.blank_count; }

// Video mode sets program the CGA mode register as the BIOS would.
void cga_set_mode_register(uint8_t value) { ports.cga_mode = value; }
