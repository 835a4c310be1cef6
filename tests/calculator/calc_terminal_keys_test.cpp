// The keys the calculator is worked with, as the terminal decoder delivers
// them from the sequences of xterm, tmux and the Linux console: Shift-,
// Ctrl- and Alt-F1..F10, the Alt letters of the menu bar, the Ctrl letters
// of the business registers and the grey + and - of the keypad, each as the
// BIOS word (and so the key code) the calculator's key loop expects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_input.h"
#include "toolkit/key_codes.h"

namespace {

// The xterm sequence of Fn with an xterm modifier parameter (2 Shift,
// 3 Alt, 5 Ctrl).
std::string xterm_function_key(int n, int modifier) {
  static const char* const final_of_f1_f4 = "PQRS";
  static const int code_of_f5_f10[] = {15, 17, 18, 19, 20, 21};
  if (n <= 4) return "\x1b[1;" + std::to_string(modifier) + final_of_f1_f4[n - 1];
  return "\x1b[" + std::to_string(code_of_f5_f10[n - 5]) + ";" + std::to_string(modifier) + "~";
}

std::vector<uint16_t> decode(const std::string& bytes, bool linux_console) {
  TerminalInputOptions options;
  options.shifted_function_keys_as_f11_f20 = linux_console;
  TerminalInputDecoder decoder(options);
  std::vector<TerminalEvent> events;
  decoder.feed(bytes, events);
  if (decoder.pending()) decoder.timeout(events);
  std::vector<uint16_t> words;
  for (const TerminalEvent& e : events)
    if (e.kind == TerminalEvent::Kind::Key) words.push_back(e.word);
  return words;
}

struct Case {
  std::string what;
  std::string bytes;
  uint16_t word;
  bool linux_console = false;
};

TEST(CalcTerminalKeys, EveryCalculatorKeyArrivesAsItsBiosWord) {
  std::vector<Case> cases;
  for (int n = 1; n <= 10; ++n) {
    const auto f = static_cast<uint16_t>(n - 1);
    // xterm, and tmux, which passes on the same modifier sequences.
    cases.push_back({"Shift-F" + std::to_string(n), xterm_function_key(n, 2), static_cast<uint16_t>((0x54 + f) << 8)});
    cases.push_back({"Alt-F" + std::to_string(n), xterm_function_key(n, 3), static_cast<uint16_t>((0x68 + f) << 8)});
    cases.push_back({"Ctrl-F" + std::to_string(n), xterm_function_key(n, 5), static_cast<uint16_t>((0x5E + f) << 8)});
  }
  // The Linux console sends Shift-F1..F10 as F11..F20 (its Ctrl- and
  // Alt-function keys are the console's own and never reach a program).
  const int console_codes[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int n = 1; n <= 10; ++n)
    cases.push_back({"console Shift-F" + std::to_string(n), "\x1b[" + std::to_string(console_codes[n - 1]) + "~",
                     static_cast<uint16_t>((0x54 + n - 1) << 8), true});
  // Alt letters as an Esc prefix, and as a meta-modified report.
  cases.push_back({"Alt-C", "\x1b" "c", 0x2E00});
  cases.push_back({"Alt-F", "\x1b" "f", 0x2100});
  cases.push_back({"Alt-O", "\x1b" "O", 0x1800});
  cases.push_back({"Alt-R", "\x1b" "r", 0x1300});
  cases.push_back({"Alt-R reported", "\x1b[114;3u", 0x1300});
  // Ctrl letters of the business registers.
  cases.push_back({"Ctrl-N", "\x0e", 0x310E});
  cases.push_back({"Ctrl-P", "\x10", 0x1910});
  cases.push_back({"Ctrl-F", "\x06", 0x2106});
  cases.push_back({"Ctrl-T", "\x14", 0x1414});
  cases.push_back({"Ctrl-I (Tab)", "\x09", 0x0F09});
  // The grey keys of the keypad in application mode, and in numeric mode.
  cases.push_back({"grey +", "\x1bOk", 0x4E2B});
  cases.push_back({"grey -", "\x1bOm", 0x4A2D});
  cases.push_back({"+ typed", "+", 0x0D2B});
  cases.push_back({"- typed", "-", 0x0C2D});
  for (const Case& c : cases) {
    const std::vector<uint16_t> words = decode(c.bytes, c.linux_console);
    ASSERT_EQ(words.size(), 1u) << c.what;
    EXPECT_EQ(words[0], c.word) << c.what << std::hex << " got " << words[0];
  }
}

// The key codes the calculator's tables use for those words.
TEST(CalcTerminalKeys, FunctionKeyCodesMatchTheirScanCodes) {
  EXPECT_EQ(key_shift_f(1), -0x54);
  EXPECT_EQ(key_shift_f(10), -0x5D);
  EXPECT_EQ(key_ctrl_f(1), -0x5E);
  EXPECT_EQ(key_ctrl_f(10), -0x67);
  EXPECT_EQ(key_alt_f(1), -0x68);
  EXPECT_EQ(key_alt_f(10), -0x71);
  EXPECT_EQ(KEY_ALT_R, -0x13);
}

}  // namespace
