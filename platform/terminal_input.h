// Terminal input to PC keys: turns the bytes a terminal sends (characters,
// UTF-8, escape sequences of xterm, tmux, rxvt and the Linux console, SGR
// and X10 mouse reports) into the BIOS key words (scan << 8 | character)
// that INT 16h AH=00h would give for the same key on a PC, and into mouse
// button events in text cells.
//
// The decoder is pure: it sees only bytes and, when an escape sequence is
// left incomplete, the news that no more bytes came within the escape delay
// (timeout()), which tells a lone Esc (or Alt-O, Alt-[) from the start of a
// sequence. Keys the PC's AH=00h service has no word for (F11, Ctrl-Up,
// Alt with a cursor key, Alt with most punctuation ...) give nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TerminalEvent {
  // Refused: a typed character the PC's character set has no byte for (the
  // euro sign): no key, but the typist is to be told.
  enum class Kind : uint8_t { Key, MousePress, MouseRelease, Refused };
  Kind kind = Kind::Key;
  uint16_t word = 0;          // Key: the BIOS key word
  int row = 0, column = 0;    // Mouse: the text cell, from 0
  int button = 0;             // Mouse: 0 left, 1 right (the driver's numbering)

  bool operator==(const TerminalEvent&) const = default;
};

struct TerminalInputOptions {
  // LF (Ctrl-J) is Ctrl-Enter (1C0Ah). Only a terminal in raw mode tells LF
  // from the Enter key's CR; for piped input LF is the line end: Enter.
  bool lf_is_ctrl_enter = true;
  // The Linux console and rxvt send Shift-F1..Shift-F10 as the strings of
  // F11..F20 (CSI 23~ .. CSI 34~). Elsewhere those are F11, F12 and the
  // rarely present F13..F20, which the PC's AH=00h service does not report.
  bool shifted_function_keys_as_f11_f20 = false;
};

class TerminalInputDecoder {
 public:
  explicit TerminalInputDecoder(TerminalInputOptions options = {});

  // Bytes from the terminal; complete keys and mouse events are appended.
  void feed(uint8_t byte, std::vector<TerminalEvent>& out);
  void feed(std::string_view bytes, std::vector<TerminalEvent>& out);
  // No more bytes came within the escape delay: an incomplete sequence is
  // resolved (ESC alone is Esc, ESC O is Alt-O) or dropped.
  void timeout(std::vector<TerminalEvent>& out);
  // An incomplete sequence waits for more bytes or the timeout.
  bool pending() const { return !buffer_.empty(); }
  void reset();

 private:
  enum class Parse { Incomplete, Done };
  Parse parse(std::vector<TerminalEvent>& out);
  Parse parse_escape(std::vector<TerminalEvent>& out);
  Parse parse_csi(std::vector<TerminalEvent>& out);
  Parse parse_ss3(std::vector<TerminalEvent>& out);
  Parse parse_utf8(std::vector<TerminalEvent>& out);
  void key(uint16_t word, std::vector<TerminalEvent>& out);
  void mouse(bool press, int button_code, int column, int row, std::vector<TerminalEvent>& out);

  TerminalInputOptions options_;
  std::string buffer_;  // bytes of the sequence being read
  int x10_button_ = -1; // the button of the last X10 press (its release does not say)
};

// The BIOS key word of a typed byte (ASCII and control characters), as the
// PC's keyboard gives it; 0 for bytes 80h and up.
uint16_t bios_word_for_byte(uint8_t byte, bool lf_is_ctrl_enter = true);
// The word of Alt with the key that types byte (letters, digits, '-', '=',
// space), or 0 when the PC's AH=00h service has none.
uint16_t bios_word_for_alt(uint8_t byte);
