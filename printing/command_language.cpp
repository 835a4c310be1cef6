// The control-sequence interpreter.
#include "printing/command_language.h"

#include "printing/driver_messages.h"
#include "printing/driver_system.h"
#include "printing/output_devices.h"
#include "printing/printer_database.h"

namespace {

// Turns a control sequence and its one number into printer bytes. send_sequence walks the string
// with a fresh Interpreter, whose offset, multiplier and divisor are set by operand bytes, stay in
// force to the end of the sequence and do not reach the next call. The sending helpers format the
// adjusted value and pass it on through output_byte. pause_for_operator takes over the reading
// position while it consumes a prompt, then hands it back.
struct Interpreter {
  int32_t parameter = 0;
  int16_t offset = 0;
  uint16_t multiplier = 1;
  uint16_t divisor = 1;

  // The database must never give a divisor of 0; one that does is taken as 1.
  int32_t divide_by() const { return divisor ? divisor : 1; }
  // The quotient is cut toward zero: parameter 10, offset 2, multiplier 3 and divisor 5 give 36 /
  // 5 = 7.
  int32_t value() const { return (parameter + offset) * static_cast<int32_t>(multiplier) / divide_by(); }
  int32_t hundredths() const {
    // With byte operands the largest product is (65535 + 255) * 255 * 100 = 1677645000, which
    // still fits int32_t.
    return (parameter + offset) * static_cast<int32_t>(multiplier) * 100 / divide_by() % 100;
  }
};

void send(int32_t byte) { output_byte(static_cast<uint8_t>(byte & 0xFF)); }

// Digits of v (0-9999 for the widths asked), most significant first.
void send_fixed_digits(int32_t v, int digits) {
  if (v < 0) v = 0;  // only digits ever leave here
  int32_t scale = 1;
  for (int i = 1; i < digits; ++i) scale *= 10;
  // Keeps the low digits only: with three digits asked, 1234 goes out as 234 and 7 as 007.
  v %= scale * 10;
  for (; scale > 0; scale /= 10) {
    send(0x30 + v / scale);
    v %= scale;
  }
}

// At least two digits, at most five, without leading zeros beyond two.
void send_decimal(int32_t v) {
  if (v < 0) v = 0;
  if (v > 99999) v = 99999;
  // The scale drops until it meets the first non-zero digit, but not below 10: 5 goes out as 05,
  // 123 as 123.
  int32_t scale = 10000;
  while (scale > 10 && v / scale == 0) scale /= 10;
  while (scale > 0) {
    send(v / scale + 0x30);
    v %= scale;
    scale /= 10;
  }
}

bool is_printable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7F; }

// Shows the prompt, waits for a key through the driver's key poll and closes
// the display again. Returns the position of the first byte after the prompt.
const uint8_t* pause_for_operator(const uint8_t* p) {
  char prompt[PAUSE_PROMPT_SIZE] = "PAUSE";
  if (is_printable(*p)) {
    int length = 0;
    // The closing NUL is not printable, so the loop cannot run past the sequence. Characters
    // beyond the 29th are consumed as well, or they would go to the printer as plain bytes.
    for (; is_printable(*p); ++p)
      if (length < PAUSE_PROMPT_SIZE - 1) prompt[length++] = static_cast<char>(*p);
    prompt[length] = 0;
  }
  show_driver_message(driver_message_table, DMSG_ANY_KEY, 0, prompt);
  while (!poll_driver_key()) driver_idle();
  show_driver_message(driver_message_table, DMSG_CLOSE, 0);
  return p;
}

}  // namespace

void send_sequence(const char* sequence, uint16_t parameter) {
  if (!sequence) return;
  Interpreter in;
  in.parameter = parameter;
  bool high_bit = false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(sequence);
  while (*p) {
    const uint8_t byte = *p++;
    uint8_t current = byte;  // the byte that decides the high-bit switch
    if (byte < 0x80) {
      send(high_bit ? (byte | 0x80) : byte);
    } else {
      switch (byte) {
        case SEQ_VALUE: send(in.value()); break;
        case SEQ_VALUE_PLUS_1: send(in.value() + 1); break;
        case SEQ_VALUE_MINUS_1: send(in.value() - 1); break;
        case SEQ_VALUE_PLUS_30: send(in.value() + 0x30); break;
        case SEQ_VALUE_PLUS_31: send(in.value() + 0x31); break;
        case SEQ_VALUE_PLUS_2F: send(in.value() + 0x2F); break;
        case SEQ_TWO_DIGITS: send_fixed_digits(in.value(), 2); break;
        case SEQ_THREE_DIGITS: send_fixed_digits(in.value(), 3); break;
        case SEQ_FOUR_DIGITS: send_fixed_digits(in.value(), 4); break;
        case SEQ_DECIMAL: send_decimal(in.value()); break;
        case SEQ_VALUE_PLUS_40: send(in.value() + 0x40); break;
        case SEQ_VALUE_PLUS_41: send(in.value() + 0x41); break;
        case SEQ_VALUE_PLUS_3F: send(in.value() + 0x3F); break;
        case SEQ_TWO_NIBBLES: {
          const int32_t v = in.value();
          // High nibble first: 5Ah goes out as 45h 4Ah.
          send(((v >> 4) & 0xF) + 0x40);
          send((v & 0xF) + 0x40);
          break;
        }
        case SEQ_THREE_NIBBLES: {
          const int32_t v = in.value();
          send(((v >> 8) & 0xF) + 0x40);
          send(((v >> 4) & 0xF) + 0x40);
          send((v & 0xF) + 0x40);
          break;
        }
        case SEQ_WORD: {
          const int32_t v = in.value();
          // Low byte first: 0102h goes out as 02h 01h.
          send(v & 0xFF);
          send((v >> 8) & 0xFF);
          break;
        }
        // A zero byte in the string would end the sequence, so sending one takes an opcode.
        case SEQ_ZERO: send(high_bit ? 0x80 : 0x00); break;
        case SEQ_VALUE_PLUS_4F: send(in.value() + 0x4F); break;
        case SEQ_PAUSE: p = pause_for_operator(p); break;
        case SEQ_ESC_BRACKET: send(0x1B); send(0x5B); break;
        case SEQ_ESC_P: send(0x1B); send(0x50); break;
        case SEQ_ESC_BACKSLASH: send(0x1B); send(0x5C); break;
        case SEQ_OFFSET:
        case SEQ_NEGATIVE_OFFSET:
        case SEQ_MULTIPLIER:
        case SEQ_DIVISOR: {
          if (!*p) break;  // the operand is missing: the sequence ends here
          // An operand is 1 to 255, since 0 is the terminator.
          const uint8_t operand = *p++;
          current = operand;
          if (byte == SEQ_OFFSET) in.offset = operand;
          else if (byte == SEQ_NEGATIVE_OFFSET) in.offset = static_cast<int16_t>(-operand);
          else if (byte == SEQ_MULTIPLIER) in.multiplier = operand;
          else in.divisor = operand;
          break;
        }
        case SEQ_DECIMAL_FRACTION: {
          send_decimal(in.value());
          // Parameter 5 with divisor 4 gives 500 / 4 % 100 = 25, so the whole output is 01.25. A
          // zero fraction sends no point at all.
          int32_t h = in.hundredths();
          // The remainder takes the sign of the dividend, which a negative offset can turn below
          // zero.
          if (h < 0) h = -h;
          if (h != 0) {
            send(0x2E);
            send(h / 10 + 0x30);
            send(h % 10 + 0x30);
          }
          break;
        }
        default: break;  // 93h, 97h and 9Dh-FFh send nothing
      }
    }
    // Worked out anew after every byte, so the switch lasts for one byte only: 97h 41h sends C1h.
    // Plain bytes and SEQ_ZERO heed it; the value opcodes do not.
    high_bit = current == SEQ_HIGH_BIT;
  }
}

void send_sequence_by_id(uint16_t string_id, uint16_t parameter) {
  send_sequence(find_pool_string(string_id), parameter);
}
