// The table of key names and the words a US PC keyboard's BIOS gives.
#include "platform/key_names.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

struct NamedKey {
  std::string name;
  uint16_t word;
};

// Scan codes of the keys that type the characters 32 to 126.
constexpr std::array<uint8_t, 95> printable_scan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

uint16_t make_word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

uint8_t letter_scan(char letter) { return printable_scan[static_cast<uint8_t>(letter) - 32]; }

std::vector<NamedKey> build_table() {
  std::vector<NamedKey> keys = {
      {"Enter", 0x1C0D},     {"Ctrl-Enter", 0x1C0A}, {"Esc", 0x011B},       {"Tab", 0x0F09},
      {"Shift-Tab", 0x0F00}, {"Backspace", 0x0E08},  {"Space", 0x3920},     {"Grey*", 0x372A},
      {"Grey-", 0x4A2D},     {"Grey+", 0x4E2B},      {"Grey/", 0xE02F},
      {"Home", 0x4700},      {"Up", 0x4800},         {"PgUp", 0x4900},      {"Left", 0x4B00},
      {"Right", 0x4D00},     {"End", 0x4F00},        {"Down", 0x5000},      {"PgDn", 0x5100},
      {"Ins", 0x5200},       {"Del", 0x5300},
      {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-End", 0x7500},  {"Ctrl-PgDn", 0x7600},
      {"Ctrl-Home", 0x7700}, {"Ctrl-PgUp", 0x8400},  {"Ctrl-Up", 0x8D00},   {"Ctrl-Down", 0x9100},
      {"Ctrl-Ins", 0x9200},  {"Ctrl-Del", 0x9300},
  };
  for (int n = 1; n <= 10; ++n) {
    const std::string f = "F" + std::to_string(n);
    keys.push_back({f, make_word(static_cast<uint8_t>(0x3B + n - 1), 0)});
    keys.push_back({"Shift-" + f, make_word(static_cast<uint8_t>(0x54 + n - 1), 0)});
    keys.push_back({"Ctrl-" + f, make_word(static_cast<uint8_t>(0x5E + n - 1), 0)});
    keys.push_back({"Alt-" + f, make_word(static_cast<uint8_t>(0x68 + n - 1), 0)});
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const uint8_t scan = letter_scan(letter);
    keys.push_back({std::string("Alt-") + letter, make_word(scan, 0)});
    keys.push_back({std::string("Ctrl-") + letter, make_word(scan, static_cast<uint8_t>(letter - 'A' + 1))});
  }
  // Alt with the top-row digits: 1 to 9 give 78h to 80h, 0 gives 81h.
  for (char digit = '0'; digit <= '9'; ++digit) {
    const auto scan = static_cast<uint8_t>(digit == '0' ? 0x81 : 0x78 + (digit - '1'));
    keys.push_back({std::string("Alt-") + digit, make_word(scan, 0)});
  }
  return keys;
}

const std::vector<NamedKey>& table() {
  static const std::vector<NamedKey> keys = build_table();
  return keys;
}

}  // namespace

uint16_t key_word_for_char(uint8_t ch) {
  switch (ch) {
    case 8: return 0x0E08;
    case 9: return 0x0F09;
    case 10: return 0x1C0A;
    case 13: return 0x1C0D;
    case 27: return 0x011B;
    case 127: return 0x0E7F;
    default: break;
  }
  if (ch >= 1 && ch <= 26) return make_word(letter_scan(static_cast<char>('A' + ch - 1)), ch);
  if (ch >= 32 && ch <= 126) return make_word(printable_scan[ch - 32], ch);
  return ch;
}

std::optional<uint16_t> key_word_for_name(std::string_view name) {
  if (name.size() == 1) {
    const auto ch = static_cast<uint8_t>(name[0]);
    if (ch >= 32 && ch <= 126) return key_word_for_char(ch);
    return std::nullopt;
  }
  for (const NamedKey& key : table())
    if (key.name == name) return key.word;
  return std::nullopt;
}

std::string key_name_for_word(uint16_t word) {
  for (const NamedKey& key : table())
    if (key.word == word) return key.name;
  const auto ch = static_cast<uint8_t>(word);
  if (ch >= 32 && ch <= 126) return std::string(1, static_cast<char>(ch));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04Xh", word);
  return hex;
}
