// Terminal input decoder: escape sequences, UTF-8 and mouse reports to BIOS
// key words and mouse events.
#include "platform/terminal_input.h"

#include <array>

#include "platform/cp437.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr std::size_t LONGEST_SEQUENCE = 64;  // longer is garbage and dropped

// Modifier bits as xterm encodes them (parameter - 1).
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_META = 8;  // treated as Alt

// The scan code of the key that types each ASCII character on a US
// keyboard (0 where no key does).
constexpr std::array<uint8_t, 128> make_scan_table() {
  std::array<uint8_t, 128> scan{};
  struct Row {
    const char* plain;
    const char* shifted;
    uint8_t first_scan;
  };
  const Row rows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const Row& row : rows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      scan[static_cast<uint8_t>(row.plain[i])] = static_cast<uint8_t>(row.first_scan + i);
      scan[static_cast<uint8_t>(row.shifted[i])] = static_cast<uint8_t>(row.first_scan + i);
    }
  }
  scan[' '] = 0x39;
  return scan;
}
constexpr std::array<uint8_t, 128> SCAN_OF_ASCII = make_scan_table();

uint16_t make_word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

uint8_t letter_scan(uint8_t letter) {  // letter: 'a'..'z'
  return SCAN_OF_ASCII[letter];
}

bool is_letter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
uint8_t lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// F1..F10 with the PC's precedence: Alt over Ctrl over Shift.
uint16_t function_key_word(int n, int mods) {
  if (n < 1 || n > 10) return 0;
  uint8_t base = 0x3B;
  if (mods & (MOD_ALT | MOD_META)) {
    base = 0x68;
  } else if (mods & MOD_CTRL) {
    base = 0x5E;
  } else if (mods & MOD_SHIFT) {
    base = 0x54;
  }
  return make_word(static_cast<uint8_t>(base + n - 1), 0);
}

enum class Nav : uint8_t { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del };

// Cursor and editing keys. Shift leaves them as they are (the grey keys);
// Ctrl gives the six words the AH=00h service has; Alt gives none.
uint16_t nav_word(Nav key, int mods) {
  struct Words {
    uint8_t plain, ctrl;
  };
  static constexpr Words WORDS[] = {
      {0x48, 0},    {0x50, 0},    {0x4D, 0x74}, {0x4B, 0x73}, {0x47, 0x77},
      {0x4F, 0x75}, {0x49, 0x84}, {0x51, 0x76}, {0x52, 0},    {0x53, 0},
  };
  const Words& w = WORDS[static_cast<int>(key)];
  if (mods & (MOD_ALT | MOD_META)) return 0;
  if (mods & MOD_CTRL) return w.ctrl ? make_word(w.ctrl, 0) : 0;
  return make_word(w.plain, 0);
}

// A character with modifiers, as modifyOtherKeys (CSI 27;m;c~) and the
// CSI c;m u form report it.
uint16_t modified_character_word(uint32_t c, int mods, bool lf_is_ctrl_enter) {
  if (c >= 0x80) {
    if (mods & (MOD_ALT | MOD_META | MOD_CTRL)) return 0;
    const int byte = unicode_to_cp437(static_cast<char32_t>(c));
    return byte < 0 ? 0 : make_word(0, static_cast<uint8_t>(byte));
  }
  const uint8_t ch = static_cast<uint8_t>(c);
  if (mods & (MOD_ALT | MOD_META)) return bios_word_for_alt(ch);
  if (mods & MOD_CTRL) {
    if (is_letter(ch)) return make_word(letter_scan(lower(ch)), static_cast<uint8_t>(lower(ch) - 'a' + 1));
    switch (ch) {
      case 0x0D: return 0x1C0A;  // Ctrl-Enter
      case 0x08:
      case 0x7F: return 0x0E7F;  // Ctrl-Backspace
      case '@':
      case '2':
      case ' ': return 0x0300;
      case '[': return 0x011B;
      case '\\': return 0x2B1C;
      case ']': return 0x1B1D;
      case '^':
      case '6': return 0x071E;
      case '_':
      case '-': return 0x0C1F;
      default: return 0;
    }
  }
  if (ch == 0x09 && (mods & MOD_SHIFT)) return 0x0F00;
  return bios_word_for_byte(ch, lf_is_ctrl_enter);
}

struct Csi {
  char prefix = 0;  // '<', '=', '>', '?' or 0
  int params[8] = {};
  int count = 0;  // parameters given
  char final = 0;
  int param(int i, int fallback) const { return i < count && params[i] > 0 ? params[i] : fallback; }
};

// Splits "CSI [prefix] params final" (buffer from the CSI's first byte after
// '[' up to and including the final byte).
Csi split_csi(std::string_view body) {
  Csi csi;
  std::size_t i = 0;
  if (i < body.size() && (body[i] == '<' || body[i] == '=' || body[i] == '>' || body[i] == '?')) {
    csi.prefix = body[i++];
  }
  bool in_sub = false;
  bool any = false;
  for (; i + 1 < body.size(); ++i) {
    const char c = body[i];
    if (c >= '0' && c <= '9') {
      if (!in_sub && csi.count < 8) {
        int& p = csi.params[csi.count];
        if (p < 100000) p = p * 10 + (c - '0');
      }
      any = true;
    } else if (c == ';') {
      if (csi.count < 8) ++csi.count;
      in_sub = false;
      any = false;
    } else if (c == ':') {
      in_sub = true;  // sub-parameters: only the first part is read
    }
  }
  if (any || csi.count > 0) {
    if (csi.count < 8) ++csi.count;
  }
  csi.final = body.empty() ? 0 : body.back();
  return csi;
}

// Length of a UTF-8 sequence from its first byte, 0 for a byte that cannot
// start one.
int utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

uint16_t bios_word_for_byte(uint8_t c, bool lf_is_ctrl_enter) {
  switch (c) {
    case 0x00: return 0x0300;  // Ctrl-@ (Ctrl-2)
    case 0x08:
    case 0x7F: return 0x0E08;  // Backspace
    case 0x09: return 0x0F09;  // Tab
    case 0x0A: return lf_is_ctrl_enter ? 0x1C0A : 0x1C0D;
    case 0x0D: return 0x1C0D;  // Enter
    case 0x1B: return 0x011B;  // Esc
    case 0x1C: return 0x2B1C;  // Ctrl-Backslash
    case 0x1D: return 0x1B1D;  // Ctrl-]
    case 0x1E: return 0x071E;  // Ctrl-^ (Ctrl-6)
    case 0x1F: return 0x0C1F;  // Ctrl-_ (Ctrl-minus)
    default: break;
  }
  if (c >= 0x01 && c <= 0x1A) return make_word(letter_scan(static_cast<uint8_t>('a' + c - 1)), c);
  if (c < 0x80) return make_word(SCAN_OF_ASCII[c], c);
  return 0;
}

uint16_t bios_word_for_alt(uint8_t c) {
  if (is_letter(c)) return make_word(letter_scan(lower(c)), 0);
  if (c >= '1' && c <= '9') return make_word(static_cast<uint8_t>(0x78 + (c - '1')), 0);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  if (c == ' ') return 0x3920;
  // Alt with Ctrl and a letter: Alt wins, as on the PC.
  if (c >= 0x01 && c <= 0x1A && c != 0x08 && c != 0x09 && c != 0x0A && c != 0x0D) {
    return make_word(letter_scan(static_cast<uint8_t>('a' + c - 1)), 0);
  }
  return 0;
}

TerminalInputDecoder::TerminalInputDecoder(TerminalInputOptions options) : options_(options) {}

void TerminalInputDecoder::reset() {
  buffer_.clear();
  x10_button_ = -1;
}

void TerminalInputDecoder::feed(std::string_view bytes, std::vector<TerminalEvent>& out) {
  for (char c : bytes) feed(static_cast<uint8_t>(c), out);
}

void TerminalInputDecoder::feed(uint8_t byte, std::vector<TerminalEvent>& out) {
  buffer_.push_back(static_cast<char>(byte));
  while (!buffer_.empty() && parse(out) == Parse::Done) {
  }
  if (buffer_.size() > LONGEST_SEQUENCE) buffer_.clear();
}

void TerminalInputDecoder::timeout(std::vector<TerminalEvent>& out) {
  if (buffer_ == "\x1b") {
    key(0x011B, out);
  } else if (buffer_ == "\x1bO") {
    key(bios_word_for_alt('O'), out);
  }
  // Anything else left incomplete (ESC [, part of a sequence or of a UTF-8
  // character) has no key.
  buffer_.clear();
}

void TerminalInputDecoder::key(uint16_t word, std::vector<TerminalEvent>& out) {
  if (word != 0) out.push_back(TerminalEvent{TerminalEvent::Kind::Key, word, 0, 0, 0});
}

void TerminalInputDecoder::mouse(bool press, int code, int column, int row,
                                 std::vector<TerminalEvent>& out) {
  if (code & (32 | 64 | 128)) return;  // motion, wheel, extra buttons
  int button;
  switch (code & 3) {
    case 0: button = 0; break;
    case 2: button = 1; break;
    default: return;  // middle button
  }
  TerminalEvent e;
  e.kind = press ? TerminalEvent::Kind::MousePress : TerminalEvent::Kind::MouseRelease;
  e.row = row > 0 ? row - 1 : 0;
  e.column = column > 0 ? column - 1 : 0;
  e.button = button;
  out.push_back(e);
}

TerminalInputDecoder::Parse TerminalInputDecoder::parse(std::vector<TerminalEvent>& out) {
  const uint8_t c = static_cast<uint8_t>(buffer_[0]);
  if (c == ESC) return parse_escape(out);
  if (c >= 0x80) return parse_utf8(out);
  key(bios_word_for_byte(c, options_.lf_is_ctrl_enter), out);
  buffer_.erase(0, 1);
  return Parse::Done;
}

TerminalInputDecoder::Parse TerminalInputDecoder::parse_utf8(std::vector<TerminalEvent>& out) {
  const int length = utf8_length(static_cast<uint8_t>(buffer_[0]));
  if (length == 0) {
    buffer_.erase(0, 1);  // a stray continuation byte or an invalid lead
    return Parse::Done;
  }
  uint32_t code = static_cast<uint8_t>(buffer_[0]) & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (static_cast<int>(buffer_.size()) <= i) return Parse::Incomplete;
    const uint8_t b = static_cast<uint8_t>(buffer_[i]);
    if ((b & 0xC0) != 0x80) {
      buffer_.erase(0, i);  // broken character: drop it, read b afresh
      return Parse::Done;
    }
    code = code << 6 | (b & 0x3F);
  }
  buffer_.erase(0, length);
  const int byte = unicode_to_cp437(static_cast<char32_t>(code));
  if (byte >= 0)
    key(make_word(0, static_cast<uint8_t>(byte)), out);
  else
    out.push_back(TerminalEvent{TerminalEvent::Kind::Refused, 0, 0, 0, 0});
  return Parse::Done;
}

TerminalInputDecoder::Parse TerminalInputDecoder::parse_escape(std::vector<TerminalEvent>& out) {
  if (buffer_.size() < 2) return Parse::Incomplete;
  const uint8_t b = static_cast<uint8_t>(buffer_[1]);
  if (b == '[') return parse_csi(out);
  if (b == 'O') return parse_ss3(out);
  if (b == ESC) {  // Esc, then whatever the second ESC starts
    key(0x011B, out);
    buffer_.erase(0, 1);
    return Parse::Done;
  }
  if (b >= 0x80) {
    // Alt with a non-ASCII character: no such key on the PC.
    const int length = utf8_length(b);
    if (length == 0) {
      buffer_.erase(0, 2);
      return Parse::Done;
    }
    if (static_cast<int>(buffer_.size()) < 1 + length) return Parse::Incomplete;
    buffer_.erase(0, 1 + length);
    return Parse::Done;
  }
  if (b == 0x09) {
    key(0x0F00, out);  // the Linux console's Shift-Tab
  } else {
    key(bios_word_for_alt(b), out);
  }
  buffer_.erase(0, 2);
  return Parse::Done;
}

TerminalInputDecoder::Parse TerminalInputDecoder::parse_ss3(std::vector<TerminalEvent>& out) {
  // ESC O [digits] final
  std::size_t i = 2;
  int mods_param = 0;
  while (i < buffer_.size() && buffer_[i] >= '0' && buffer_[i] <= '9') {
    if (mods_param < 1000) mods_param = mods_param * 10 + (buffer_[i] - '0');
    ++i;
  }
  if (i >= buffer_.size()) return Parse::Incomplete;
  const uint8_t final = static_cast<uint8_t>(buffer_[i]);
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence: Alt-O typed just before another key.
    key(bios_word_for_alt('O'), out);
    buffer_.erase(0, 2);
    return Parse::Done;
  }
  buffer_.erase(0, i + 1);
  const int mods = mods_param > 1 ? mods_param - 1 : 0;
  switch (final) {
    case 'A': key(nav_word(Nav::Up, mods), out); break;
    case 'B': key(nav_word(Nav::Down, mods), out); break;
    case 'C': key(nav_word(Nav::Right, mods), out); break;
    case 'D': key(nav_word(Nav::Left, mods), out); break;
    case 'H': key(nav_word(Nav::Home, mods), out); break;
    case 'F': key(nav_word(Nav::End, mods), out); break;
    case 'P': case 'Q': case 'R': case 'S': key(function_key_word(final - 'P' + 1, mods), out); break;
    // rxvt: Ctrl with the arrows.
    case 'c': key(nav_word(Nav::Right, MOD_CTRL), out); break;
    case 'd': key(nav_word(Nav::Left, MOD_CTRL), out); break;
    // The application keypad.
    case 'j': key(0x372A, out); break;  // grey *
    case 'k': key(0x4E2B, out); break;  // grey +
    case 'm': key(0x4A2D, out); break;  // grey -
    case 'o': key(0xE02F, out); break;  // grey /
    case 'M': key(0x1C0D, out); break;  // keypad Enter
    case 'X': key(0x0D3D, out); break;  // keypad =
    case 'n': key(0x532E, out); break;  // keypad .
    case 'p': key(0x5230, out); break;
    case 'q': key(0x4F31, out); break;
    case 'r': key(0x5032, out); break;
    case 's': key(0x5133, out); break;
    case 't': key(0x4B34, out); break;
    case 'u': key(0x4C35, out); break;
    case 'v': key(0x4D36, out); break;
    case 'w': key(0x4737, out); break;
    case 'x': key(0x4838, out); break;
    case 'y': key(0x4939, out); break;
    default: break;
  }
  return Parse::Done;
}

TerminalInputDecoder::Parse TerminalInputDecoder::parse_csi(std::vector<TerminalEvent>& out) {
  if (buffer_.size() < 3) return Parse::Incomplete;
  const uint8_t first = static_cast<uint8_t>(buffer_[2]);
  if (first == '[') {  // Linux console: F1..F5 as CSI [ A .. CSI [ E
    if (buffer_.size() < 4) return Parse::Incomplete;
    const char f = buffer_[3];
    if (f >= 'A' && f <= 'E') key(function_key_word(f - 'A' + 1, 0), out);
    buffer_.erase(0, 4);
    return Parse::Done;
  }
  if (first == 'M') {  // X10 mouse report: CSI M button column row, each + 32
    if (buffer_.size() < 6) return Parse::Incomplete;
    const int code = static_cast<uint8_t>(buffer_[3]) - 32;
    const int column = static_cast<uint8_t>(buffer_[4]) - 32;
    const int row = static_cast<uint8_t>(buffer_[5]) - 32;
    buffer_.erase(0, 6);
    if (code < 0 || (code & (32 | 64))) return Parse::Done;
    if ((code & 3) == 3) {
      if (x10_button_ >= 0) mouse(false, x10_button_, column, row, out);
      x10_button_ = -1;
    } else {
      x10_button_ = code & 3;
      mouse(true, code, column, row, out);
    }
    return Parse::Done;
  }
  // Parameter bytes, intermediate bytes, one final byte.
  std::size_t i = 2;
  bool digits_only = true;
  for (; i < buffer_.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(buffer_[i]);
    if (c >= 0x40 && c <= 0x7E) break;
    if (c == '$' && digits_only && i > 2) break;  // rxvt's Shift suffix
    if (c < 0x20 || c > 0x7E) {
      // Broken sequence: drop it and read this byte afresh.
      buffer_.erase(0, i);
      return Parse::Done;
    }
    if (!((c >= '0' && c <= '9') || c == ';')) digits_only = false;
  }
  if (i >= buffer_.size()) return Parse::Incomplete;
  const Csi csi = split_csi(std::string_view(buffer_).substr(2, i - 1));
  buffer_.erase(0, i + 1);

  if (csi.prefix == '<') {
    if ((csi.final == 'M' || csi.final == 'm') && csi.count >= 3) {
      mouse(csi.final == 'M', csi.params[0], csi.params[1], csi.params[2], out);
    }
    return Parse::Done;
  }
  if (csi.prefix != 0) return Parse::Done;

  int mods = csi.param(1, 1) - 1;
  switch (csi.final) {
    case '~': case '^': case '$': case '@': {
      if (csi.final == '^') mods |= MOD_CTRL;
      if (csi.final == '$') mods |= MOD_SHIFT;
      if (csi.final == '@') mods |= MOD_CTRL | MOD_SHIFT;
      const int code = csi.param(0, 0);
      switch (code) {
        case 1: case 7: key(nav_word(Nav::Home, mods), out); break;
        case 2: key(nav_word(Nav::Ins, mods), out); break;
        case 3: key(nav_word(Nav::Del, mods), out); break;
        case 4: case 8: key(nav_word(Nav::End, mods), out); break;
        case 5: key(nav_word(Nav::PgUp, mods), out); break;
        case 6: key(nav_word(Nav::PgDn, mods), out); break;
        case 11: case 12: case 13: case 14: case 15:
          key(function_key_word(code - 10, mods), out);
          break;
        case 17: case 18: case 19: case 20: case 21:
          key(function_key_word(code - 11, mods), out);
          break;
        case 27:  // modifyOtherKeys: CSI 27 ; mods ; character ~
          if (csi.final == '~' && csi.count >= 3) {
            key(modified_character_word(static_cast<uint32_t>(csi.params[2]), mods,
                                        options_.lf_is_ctrl_enter),
                out);
          }
          break;
        case 23:  // F11 and F12: no word of AH=00h; the enhanced keyboard's
        case 24:  // 8500h and 8600h, the kernel's own key and its capture key
          if (!options_.shifted_function_keys_as_f11_f20) {
            key(code == 23 ? 0x8500 : 0x8600, out);
            break;
          }
          [[fallthrough]];
        default:
          if (options_.shifted_function_keys_as_f11_f20) {
            // F11..F20 strings: 23 24 25 26 28 29 31 32 33 34.
            static constexpr int CODES[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
            for (int n = 0; n < 10; ++n) {
              if (CODES[n] == code) key(function_key_word(n + 1, mods | MOD_SHIFT), out);
            }
          }
          break;
      }
      break;
    }
    case 'A': key(nav_word(Nav::Up, mods), out); break;
    case 'B': key(nav_word(Nav::Down, mods), out); break;
    case 'C': key(nav_word(Nav::Right, mods), out); break;
    case 'D': key(nav_word(Nav::Left, mods), out); break;
    case 'H': key(nav_word(Nav::Home, mods), out); break;
    case 'F': key(nav_word(Nav::End, mods), out); break;
    case 'P': case 'Q': case 'R': case 'S':
      key(function_key_word(csi.final - 'P' + 1, mods), out);
      break;
    case 'Z': key(0x0F00, out); break;  // Shift-Tab
    // rxvt: Shift with the arrows.
    case 'a': key(nav_word(Nav::Up, 0), out); break;
    case 'b': key(nav_word(Nav::Down, 0), out); break;
    case 'c': key(nav_word(Nav::Right, 0), out); break;
    case 'd': key(nav_word(Nav::Left, 0), out); break;
    case 'u':  // CSI character ; mods u
      key(modified_character_word(static_cast<uint32_t>(csi.param(0, 0)), mods,
                                  options_.lf_is_ctrl_enter),
          out);
      break;
    default: break;  // keypad 5, focus reports, answers to queries ...
  }
  return Parse::Done;
}
