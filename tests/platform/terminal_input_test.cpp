// The terminal input decoder against the byte sequences real terminals
// send: xterm, tmux, the Linux console and rxvt.
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

using Kind = TerminalEvent::Kind;

// One row of the key table: the bytes a terminal sends and the key words they must decode to. The
// two flags carry defaults, so a row names them only when it departs from xterm on a raw tty; they
// are positional, so setting raw_tty means writing linux_console first.
struct KeyCase {
  const char* what;
  std::string bytes;
  // Scan code in the high byte, character in the low one: "a" is 0x1E61, scan code 0x1E and
  // character 0x61. An empty list means the bytes must produce no key at all.
  std::vector<uint16_t> words;
  bool linux_console = false;  // Shift-Fn as F11..F20
  bool raw_tty = true;         // LF is Ctrl-Enter
};

// Runs the bytes through a fresh decoder, so no state leaks from one case to the next. With
// bytewise set, each byte is a separate feed, which forces the decoder to keep a half-read
// sequence between calls; otherwise the whole string goes in at once.
std::vector<TerminalEvent> decode(const std::string& bytes, TerminalInputOptions options, bool bytewise) {
  TerminalInputDecoder decoder(options);
  std::vector<TerminalEvent> events;
  if (bytewise) {
    for (char c : bytes) decoder.feed(static_cast<uint8_t>(c), events);
  } else {
    decoder.feed(bytes, events);
  }
  // The terminal sends nothing more: the escape delay passes.
  if (decoder.pending()) decoder.timeout(events);
  // After the timeout nothing may be held back. The check is EXPECT because gtest's ASSERT macros
  // return without a value and cannot be used in a function that returns one.
  EXPECT_FALSE(decoder.pending());
  return events;
}

// Reduces events to their words for comparison with the table. An event of another kind fails the
// test here, but its word is still appended, so the list keeps one entry per event.
std::vector<uint16_t> words_of(const std::vector<TerminalEvent>& events) {
  std::vector<uint16_t> words;
  for (const TerminalEvent& e : events) {
    EXPECT_EQ(e.kind, Kind::Key);
    words.push_back(e.word);
  }
  return words;
}

// Comparing as text makes a failure print words such as "1E61 2C5A " instead of decimal numbers.
// Four digits, a space and the terminating NUL take 6 of the buffer's 8 bytes.
std::string hex(const std::vector<uint16_t>& words) {
  std::string text;
  char buffer[8];
  for (uint16_t w : words) {
    std::snprintf(buffer, sizeof buffer, "%04X ", w);
    text += buffer;
  }
  return text;
}

// A hex escape swallows every hex digit that follows it, so literals are split where the next
// character is one: "\x1b" "A" is Esc and A, while "\x1bA" would be a single oversized escape.
// Input containing a NUL needs the std::string constructor with a length, or it would end at the
// NUL. The trailing booleans are linux_console, then raw_tty.
const std::vector<KeyCase>& key_cases() {
  static const std::vector<KeyCase> cases = {
      // Characters and control keys.
      {"letters", "aZ", {0x1E61, 0x2C5A}},
      {"digits and shifted digits", "1!0)", {0x0231, 0x0221, 0x0B30, 0x0B29}},
      {"punctuation", " -=[;'`\\,./", {0x3920, 0x0C2D, 0x0D3D, 0x1A5B, 0x273B, 0x2827, 0x2960, 0x2B5C, 0x332C, 0x342E, 0x352F}},
      {"Enter is CR", "\r", {0x1C0D}},
      {"LF is Ctrl-Enter in raw mode", "\n", {0x1C0A}},
      {"LF is Enter from a pipe", "\n", {0x1C0D}, false, false},
      {"Tab", "\t", {0x0F09}},
      {"Backspace as DEL and as BS", "\x7f\x08", {0x0E08, 0x0E08}},
      {"Ctrl-C, Ctrl-A, Ctrl-Z", "\x03\x01\x1a", {0x2E03, 0x1E01, 0x2C1A}},
      {"Ctrl-@ and Ctrl-backslash", std::string("\x00\x1c", 2), {0x0300, 0x2B1C}},
      {"Esc alone after the delay", "\x1b", {0x011B}},
      {"two Esc", "\x1b\x1b", {0x011B, 0x011B}},
      // Alt as an Esc prefix.
      {"Alt-letters", "\x1bx\x1b" "A\x1bq", {0x2D00, 0x1E00, 0x1000}},
      {"Alt-digits", "\x1b" "1\x1b" "9\x1b" "0", {0x7800, 0x8000, 0x8100}},
      {"Alt minus and equals", "\x1b-\x1b=", {0x8200, 0x8300}},
      {"Alt-O alone is not SS3", "\x1bO", {0x1800}},
      {"Alt-O followed by Enter", "\x1bO\r", {0x1800, 0x1C0D}},
      {"Alt-[ has no word", "\x1b[", {}},
      {"Alt with punctuation has no word", "\x1b;", {}},
      // xterm function keys.
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"Shift, Ctrl, Alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0x5400, 0x5E00, 0x6800}},
      {"Shift, Ctrl, Alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {0x5D00, 0x6700, 0x7100}},
      {"Ctrl-F5", "\x1b[15;5~", {0x6200}},
      {"Alt wins over Ctrl, Ctrl over Shift", "\x1b[1;7Q\x1b[1;6R", {0x6900, 0x6000}},
      {"old xterm SS3 modifiers", "\x1bO2P\x1bO5S", {0x5400, 0x6100}},
      {"F11 and F12 give the words the kernel takes as its own key and its capture key", "\x1b[23~\x1b[24~",
       {0x8500, 0x8600}},
      // Cursor and editing keys, normal and application cursor mode.
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"Home End xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"Ctrl cursor keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~",
       {0x7300, 0x7400, 0x7500, 0x7600, 0x7700, 0x8400}},
      {"Shift with a cursor key is the key", "\x1b[1;2D\x1b[2;2~", {0x4B00, 0x5200}},
      {"no word: Ctrl-Up, Ctrl-Del, Alt-Left", "\x1b[1;5A\x1b[3;5~\x1b[1;3D", {}},
      {"Shift-Tab", "\x1b[Z", {0x0F00}},
      // The application keypad.
      {"grey keys", "\x1bOj\x1bOk\x1bOm\x1bOo", {0x372A, 0x4E2B, 0x4A2D, 0xE02F}},
      {"keypad Enter and digits", "\x1bOM\x1bOq\x1bOy", {0x1C0D, 0x4F31, 0x4939}},
      // Characters with modifiers as modifyOtherKeys and CSI u report them.
      {"Ctrl-Enter reported", "\x1b[27;5;13~\x1b[13;5u", {0x1C0A, 0x1C0A}},
      {"Alt-x reported", "\x1b[120;3u", {0x2D00}},
      // UTF-8 input.
      {"accented letters to CP437", "\xc3\xa9\xc3\xbc\xc3\x91", {0x0082, 0x0081, 0x00A5}},
      {"box and block glyphs", "\xe2\x94\x80\xe2\x96\x91", {0x00C4, 0x00B0}},
      {"broken UTF-8 is dropped, the next byte read", "\xc3" "a", {0x1E61}},
      // tmux (TERM=tmux-256color / screen).
      {"tmux Home End", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
      {"tmux Shift-F5, Ctrl-PgDn", "\x1b[15;2~\x1b[6;5~", {0x5800, 0x7600}},
      // The Linux console.
      {"console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}, true},
      {"console Shift-F1, F3, F10", "\x1b[23~\x1b[25~\x1b[34~", {0x5400, 0x5600, 0x5D00}, true},
      {"console Shift-Tab", "\x1b\t", {0x0F00}, true},
      // rxvt.
      {"rxvt F1 and Ctrl-F1", "\x1b[11~\x1b[11^", {0x3B00, 0x5E00}, true},
      {"rxvt Home End, Ctrl-Home", "\x1b[7~\x1b[8~\x1b[7^", {0x4700, 0x4F00, 0x7700}, true},
      {"rxvt Ctrl and Shift arrows", "\x1bOc\x1bOd\x1b[a", {0x7400, 0x7300, 0x4800}, true},
      // Streams.
      {"keys between sequences", "a\x1b[Ab", {0x1E61, 0x4800, 0x3062}},
      {"a broken sequence gives way to the next", "\x1b[1;\x1b[B", {0x5000}},
      {"unknown sequences are swallowed", "\x1b[?1;2c\x1b[I\x1b[200~x", {0x2D78}},
  };
  return cases;
}

TEST(TerminalInput, KeysFromTerminals) {
  for (const KeyCase& c : key_cases()) {
    TerminalInputOptions options;
    // The same bytes mean different keys under this option: Esc [ 2 3 ~ is 0x8500 without it and
    // 0x5400, Shift-F1, with it.
    options.shifted_function_keys_as_f11_f20 = c.linux_console;
    options.lf_is_ctrl_enter = c.raw_tty;
    // A read may cut a sequence at any point, so the words must be the same however the bytes are
    // divided.
    for (bool bytewise : {false, true}) {
      const std::vector<uint16_t> words = words_of(decode(c.bytes, options, bytewise));
      EXPECT_EQ(hex(words), hex(c.words)) << c.what << (bytewise ? " (byte by byte)" : "");
    }
  }
}

TEST(TerminalInput, IncompleteSequenceWaitsForMoreBytes) {
  TerminalInputDecoder decoder;
  std::vector<TerminalEvent> events;
  // Everything of Ctrl-Left except its final letter. The modifier has been read, but no key can be
  // reported until the D arrives.
  decoder.feed(std::string_view("\x1b[1;5"), events);
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(events.empty());
  decoder.feed('D', events);
  EXPECT_FALSE(decoder.pending());
  // Fatal, because the next line indexes the vector.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].word, 0x7300);

  // Timed out part-way: the fragment is dropped, nothing typed.
  events.clear();
  decoder.feed(std::string_view("\x1b[2"), events);
  decoder.timeout(events);
  EXPECT_TRUE(events.empty());
  // A plain x shows that the decoder is back at its starting state; had the fragment survived the
  // timeout, x would have been read as part of the sequence.
  decoder.feed('x', events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].word, 0x2D78);
}

TEST(TerminalInput, MouseReports) {
  struct MouseCase {
    const char* what;
    std::string bytes;
    std::vector<TerminalEvent> events;
  };
  // Reports count from 1 with the column first, events from 0 with the row first: 0;11;6 becomes
  // row 5, column 10. The last field is the button, 0 for left and 1 for right, although the right
  // button is 2 in the report.
  const TerminalEvent left_press{Kind::MousePress, 0, 5, 10, 0};
  const TerminalEvent left_release{Kind::MouseRelease, 0, 5, 10, 0};
  // In SGR reports a final M is a press and m a release. Ctrl adds 16 to the button code and must
  // not change the event. X10 reports instead send three raw bytes, each raised by 32, and their
  // release code 3 names no button; after a left press the release is expected as left.
  const std::vector<MouseCase> cases = {
      {"SGR left click", "\x1b[<0;11;6M\x1b[<0;11;6m", {left_press, left_release}},
      {"SGR right release at the corner", "\x1b[<2;1;1m", {{Kind::MouseRelease, 0, 0, 0, 1}}},
      {"SGR with Ctrl held", "\x1b[<16;11;6M", {left_press}},
      {"wheel, motion and middle button are not clicks", "\x1b[<64;5;5M\x1b[<32;5;5M\x1b[<1;5;5M", {}},
      {"X10 press and release",
       std::string("\x1b[M") + char(32 + 0) + char(32 + 11) + char(32 + 6) + "\x1b[M" + char(32 + 3) +
           char(32 + 11) + char(32 + 6),
       {left_press, left_release}},
      {"a key after a report", "\x1b[<0;11;6mq", {left_release, {Kind::Key, 0x1071, 0, 0, 0}}},
  };
  for (const MouseCase& c : cases) {
    // Byte by byte matters for X10 above all: the three bytes after Esc [ M are data and must be
    // collected across feeds, not read as typed characters.
    for (bool bytewise : {false, true}) {
      EXPECT_EQ(decode(c.bytes, {}, bytewise), c.events) << c.what;
    }
  }
}

TEST(TerminalInput, ACharacterWithoutACp437ByteIsRefusedNotDropped) {
  const TerminalEvent refused{Kind::Refused, 0, 0, 0, 0};
  const TerminalEvent a{Kind::Key, 0x1E61, 0, 0, 0};
  // Both characters are three bytes long, yet each must give exactly one Refused event, also when
  // its bytes arrive separately.
  for (bool bytewise : {false, true}) {
    // The euro sign and a CJK character between two letters: each is told,
    // neither becomes a key, the letters come through.
    EXPECT_EQ(decode("a\xe2\x82\xac\xe4\xb8\xad" "a", {}, bytewise), (std::vector<TerminalEvent>{a, refused, refused, a}));
  }
}

TEST(TerminalInput, WordsForBytesAndAlt) {
  // Every printable ASCII character has a scan code and keeps its byte.
  for (int c = 0x20; c < 0x7F; ++c) {
    const uint16_t w = bios_word_for_byte(static_cast<uint8_t>(c));
    // For "a" the word is 0x1E61, whose low byte is 0x61 again. The loop stops before 0x7F, which
    // the decoder reads as Backspace.
    EXPECT_EQ(w & 0xFF, c);
    EXPECT_NE(w >> 8, 0) << c;
  }
  // Alt with every letter gives the letter key's scan code and no character.
  for (char c = 'a'; c <= 'z'; ++c) {
    // Masking off the character leaves the scan code: 0x1E61 for "a" becomes 0x1E00, the word for
    // Alt-A.
    EXPECT_EQ(bios_word_for_alt(static_cast<uint8_t>(c)), bios_word_for_byte(static_cast<uint8_t>(c)) & 0xFF00);
    // Subtracting 32 gives the capital, 0x61 to 0x41, and both cases must share one Alt word.
    EXPECT_EQ(bios_word_for_alt(static_cast<uint8_t>(c - 32)), bios_word_for_alt(static_cast<uint8_t>(c)));
  }
}

TEST(Cp437, GlyphsAndTheWayBack) {
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
  EXPECT_EQ(cp437_to_unicode('A'), U'A');
  EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437_to_unicode(0xE1), U'\u00DF');
  // The round trip holds only if no two bytes of the upper half share a glyph. The counter is an
  // int because a uint8_t would wrap from 0xFF to 0 and the loop would not end.
  for (int b = 0x80; b <= 0xFF; ++b) {
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
  }
  // The way back does not cover ASCII, so -1 does not by itself mean that a character cannot be
  // typed.
  EXPECT_EQ(unicode_to_cp437(U'A'), -1);
  EXPECT_EQ(unicode_to_cp437(U'\u263A'), -1);  // control glyphs are not typed characters
  // Room for the longest UTF-8 sequence but no terminating NUL, hence the explicit lengths below.
  char utf8[4];
  // Fatal, since with a shorter result the next line would read bytes that were never written.
  ASSERT_EQ(cp437_to_utf8(0xC4, utf8), 3u);
  EXPECT_EQ(std::string(utf8, 3), "\xe2\x94\x80");
  ASSERT_EQ(cp437_to_utf8(0x82, utf8), 2u);
  EXPECT_EQ(std::string(utf8, 2), "\xc3\xa9");
}

}  // namespace
