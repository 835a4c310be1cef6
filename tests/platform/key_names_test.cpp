// Key names and the BIOS words of a US PC keyboard.
#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace {

// The table is read both ways, so a word or a name may stand in it only once: a second spelling of
// one key would fail the reverse check. The high byte is the scan code and the low byte the
// character, so a (1E61h), A (1E41h), Ctrl-A (1E01h) and Alt-A (1E00h) differ only in the low
// byte.
TEST(KeyNamesTest, NamesGiveThePcWords) {
  struct Case {
    const char* name;
    uint16_t word;
  };
  const Case cases[] = {
      {"F1", 0x3B00},        {"F10", 0x4400},      {"Shift-F1", 0x5400},  {"Shift-F10", 0x5D00},
      {"Ctrl-F1", 0x5E00},   {"Ctrl-F10", 0x6700}, {"Alt-F1", 0x6800},    {"Alt-F10", 0x7100},
      {"Up", 0x4800},        {"Down", 0x5000},     {"Left", 0x4B00},      {"Right", 0x4D00},
      {"Home", 0x4700},      {"End", 0x4F00},      {"PgUp", 0x4900},      {"PgDn", 0x5100},
      {"Ins", 0x5200},       {"Del", 0x5300},      {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400},
      {"Ctrl-Home", 0x7700}, {"Ctrl-End", 0x7500}, {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},
      {"Alt-A", 0x1E00},     {"Alt-Z", 0x2C00},    {"Alt-M", 0x3200},     {"Alt-1", 0x7800},
      {"Alt-9", 0x8000},     {"Alt-0", 0x8100},    {"Ctrl-A", 0x1E01},    {"Ctrl-C", 0x2E03},
      {"Ctrl-Z", 0x2C1A},    {"Enter", 0x1C0D},    {"Ctrl-Enter", 0x1C0A}, {"Esc", 0x011B},
      {"Backspace", 0x0E08}, {"Tab", 0x0F09},      {"Shift-Tab", 0x0F00}, {"Space", 0x3920},
      {"Grey*", 0x372A},     {"Grey-", 0x4A2D},    {"Grey+", 0x4E2B},     {"Grey/", 0xE02F},
      {"a", 0x1E61},         {"A", 0x1E41},        {"1", 0x0231},         {"!", 0x0221},
      {"-", 0x0C2D},         {"*", 0x092A},        {"/", 0x352F},         {"~", 0x297E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_word_for_name(c.name), c.word);
    EXPECT_EQ(key_name_for_word(c.word), c.name);
  }
}

TEST(KeyNamesTest, UnknownNamesAndWords) {
  // Names must match in case and be complete: "Enter" is known but "enter" is not, and a bare
  // "Ctrl-" names no key.
  for (const char* bad : {"", "F11", "Ctrl-", "Alt-!", "enter", "Hyper-X"})
    EXPECT_FALSE(key_word_for_name(bad).has_value()) << bad;
  EXPECT_EQ(key_name_for_word(0x0000), "0000h");
  EXPECT_EQ(key_name_for_word(0x8500), "8500h");
  // With no scan code the character alone gives the name, so this word does not survive a round
  // trip: "A" leads back to 1E41h.
  EXPECT_EQ(key_name_for_word(0x0041), "A") << "a character from the keypad";
}

TEST(KeyNamesTest, CharactersTypedOnTheirOwnKeys) {
  EXPECT_EQ(key_word_for_char('\r'), 0x1C0D);
  EXPECT_EQ(key_word_for_char('\t'), 0x0F09);
  EXPECT_EQ(key_word_for_char('\b'), 0x0E08);
  // A line feed is the word of Ctrl-Enter, not of Enter, which is the carriage return.
  EXPECT_EQ(key_word_for_char('\n'), 0x1C0A);
  EXPECT_EQ(key_word_for_char(27), 0x011B);
  EXPECT_EQ(key_word_for_char(3), 0x2E03);
  EXPECT_EQ(key_word_for_char(0x81), 0x0081);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int ch = 1; ch < 256; ++ch) EXPECT_EQ(key_word_for_char(static_cast<uint8_t>(ch)) & 0xFF, ch);
}

}  // namespace
