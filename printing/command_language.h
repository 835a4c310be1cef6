// The printer command language: a control sequence from the printer
// database is a NUL-terminated byte string whose bytes below 80h go to the
// printer as they are and whose bytes from 80h up format the sequence's one
// number, its parameter, the way the printer expects. Every byte leaves
// through the current output device (output_byte).
#pragma once
#include <cstdint>

// Opcodes of a control sequence.
enum SequenceOpcode : uint8_t {
  SEQ_VALUE = 0x80,
  SEQ_VALUE_PLUS_1 = 0x81,
  SEQ_VALUE_MINUS_1 = 0x82,
  SEQ_VALUE_PLUS_30 = 0x83,
  SEQ_VALUE_PLUS_31 = 0x84,
  SEQ_VALUE_PLUS_2F = 0x85,
  SEQ_TWO_DIGITS = 0x86,
  SEQ_THREE_DIGITS = 0x87,
  SEQ_FOUR_DIGITS = 0x88,
  SEQ_DECIMAL = 0x89,
  SEQ_VALUE_PLUS_40 = 0x8A,
  SEQ_VALUE_PLUS_41 = 0x8B,
  SEQ_VALUE_PLUS_3F = 0x8C,
  SEQ_TWO_NIBBLES = 0x8D,
  SEQ_THREE_NIBBLES = 0x8E,
  SEQ_WORD = 0x8F,
  SEQ_ZERO = 0x90,
  SEQ_VALUE_PLUS_4F = 0x91,
  SEQ_PAUSE = 0x92,
  SEQ_NOTHING = 0x93,
  SEQ_ESC_BRACKET = 0x94,
  SEQ_ESC_P = 0x95,
  SEQ_ESC_BACKSLASH = 0x96,
  SEQ_HIGH_BIT = 0x97,
  SEQ_OFFSET = 0x98,
  SEQ_NEGATIVE_OFFSET = 0x99,
  SEQ_MULTIPLIER = 0x9A,
  SEQ_DIVISOR = 0x9B,
  SEQ_DECIMAL_FRACTION = 0x9C,
};

constexpr int PAUSE_PROMPT_SIZE = 30;  // at most 29 characters

// Interprets the sequence with the parameter and sends its bytes. A null
// sequence sends nothing.
void send_sequence(const char* sequence, uint16_t parameter);
// Looks the string id up in the database's string pools (an unknown id is
// the empty sequence) and sends it.
void send_sequence_by_id(uint16_t string_id, uint16_t parameter);
