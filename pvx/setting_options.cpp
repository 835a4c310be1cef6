/*
 * Turns command-line words into a record of setting changes, then lays that record over
 * configuration options or over KERNEL.INI text. An option is matched by name and its value
 * checked by the number, colour class or program parser; only a value that passes reaches the
 * record, and the caller's index moves last. Applying is a separate step that checks the room for
 * programs before it alters anything. Nothing is remembered between calls, and every result is
 * written out only on success.
 */
#include "pvx/setting_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/cp437.h"
#include "pvx/colour_schemes.h"

namespace {

// Callers may pass a null error to drop the message.
void set_error(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// Strips a carriage return at the end only, which copes with CRLF lines. The result points into
// the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A whole decimal or 0x-prefixed hexadecimal number no larger than limit.
bool parse_number(std::string_view s, uint32_t limit, uint32_t& out) {
  int base = 10;
  // A bare "0x" is too short for this test, stays decimal and is refused below because parsing
  // stops at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A letter such as 'a' passes here even in base 10; from_chars then refuses it.
  if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s[0]))) return false;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // Overflow of 32 bits shows in ec, trailing characters in end: "12x" stops at the 'x'. On
  // failure out keeps its old value.
  if (ec != std::errc() || end != s.data() + s.size() || value > limit) return false;
  out = value;
  return true;
}

// The colour class change "CLASS=B,N,H,K".
bool parse_colour_class(std::string_view value, ColourClassChange& change, std::string* error) {
  std::size_t eq = value.find('=');
  if (eq == std::string_view::npos) {
    set_error(error, "--colour needs CLASS=BORDER,NORMAL,HIGHLIGHT,HOT, e.g. top-line=0x70,0x70,0x07,0x74");
    return false;
  }
  std::string_view name = value.substr(0, eq);
  int index = colour_class_index(name);
  if (index < 0) {
    set_error(error, "unknown colour class '" + std::string(name) +
                         "' (0-7, screen, error, bottom-line, row-message, top-line, dialog, question)");
    return false;
  }
  std::string_view rest = value.substr(eq + 1);
  ColourClassChange parsed;
  parsed.colour_class = index;
  for (std::size_t k = 0; k < parsed.bytes.size(); ++k) {
    std::size_t comma = rest.find(',');
    bool last = k + 1 == parsed.bytes.size();
    // Only the fourth item may lack a comma after it. "1,2,3" fails at k = 2, where no comma is
    // left, and "1,2,3,4,5" at k = 3, where one still is.
    if (last != (comma == std::string_view::npos)) {
      set_error(error, "--colour needs four attribute bytes: border, normal, highlight, hot");
      return false;
    }
    std::string_view item = trim(rest.substr(0, comma));
    uint32_t byte = 0;
    if (!parse_number(item, 0xFF, byte)) {
      set_error(error, "bad attribute byte '" + std::string(item) + "' (0-255, or 0x00-0xFF)");
      return false;
    }
    parsed.bytes[k] = static_cast<uint8_t>(byte);
    if (!last) rest = rest.substr(comma + 1);
  }
  // Assigned only once all four bytes have passed, so a failure leaves the caller's change alone.
  change = parsed;
  return true;
}

// The program "NAME=COMMAND LINE": the name in code page 437, cut to the
// room of the definition; the command line as given.
bool parse_program(std::string_view value, KernelProgram& program, std::string* error) {
  // The first '=' splits, so the command line may itself contain more of them.
  std::size_t eq = value.find('=');
  if (eq == std::string_view::npos) {
    set_error(error, "--program needs \"NAME=COMMAND LINE\"");
    return false;
  }
  std::string name;
  // Converted before the cut below: with one byte per character, the cut cannot split a character
  // and the room is counted in screen characters.
  if (!utf8_to_cp437(trim(value.substr(0, eq)), name)) {
    set_error(error, "the program name '" + std::string(value.substr(0, eq)) +
                         "' has a character the screen cannot show");
    return false;
  }
  std::string_view command_line = trim(value.substr(eq + 1));
  if (name.empty()) {
    set_error(error, "--program needs a name before '='");
    return false;
  }
  if (command_line.empty()) {
    set_error(error, "--program needs a command line after '='");
    return false;
  }
  // Unlike the name, the command line is refused rather than cut, since a shortened one would run
  // something else.
  if (command_line.size() > PROGRAM_COMMAND_LINE_ROOM) {
    set_error(error, "the command line of '" + std::string(value.substr(0, eq)) + "' is longer than " +
                         std::to_string(PROGRAM_COMMAND_LINE_ROOM) + " bytes");
    return false;
  }
  if (name.size() > PROGRAM_NAME_ROOM) name.resize(PROGRAM_NAME_ROOM);
  program = KernelProgram{name, std::string(command_line), 0};
  return true;
}

}  // namespace

// Tests whether a value was given, not what it is: sound off or date format 0 still counts as a
// change.
bool changes_kernel_config(const SettingChanges& c) {
  return c.date_format || c.time_format || c.screen_rows || c.sound || c.colour_scheme || !c.colour_classes.empty() ||
         !c.programs.empty();
}

bool has_setting_changes(const SettingChanges& c) { return c.user_number || changes_kernel_config(c); }

// Needs i to be a valid index into args. A repeated single-valued option replaces the earlier
// value, while colour classes and programs add up.
SettingOption parse_setting_option(const std::vector<std::string>& args, std::size_t& i, SettingChanges& changes,
                                   std::string* error) {
  static constexpr std::string_view NAMES[] = {"--user",  "--date-format", "--time-format", "--rows",
                                               "--sound", "--colours",     "--colour",      "--program"};
  std::string_view arg = args[i];
  std::string_view name;
  std::string value;
  std::size_t next = i + 1;
  for (std::string_view n : NAMES) {
    if (arg == n) {
      if (next >= args.size()) {
        set_error(error, std::string(n) + " needs a value");
        return SettingOption::bad;
      }
      name = n;
      // The next argument is taken as it stands, even when it begins with "--". Only next advances
      // here, so i still marks the option if the value proves bad.
      value = args[next++];
      break;
    }
    // The '=' must follow the name directly, which keeps "--colours=X" from matching "--colour":
    // the character there is 's'.
    if (arg.size() > n.size() && arg.starts_with(n) && arg[n.size()] == '=') {
      name = n;
      value = std::string(arg.substr(n.size() + 1));
      break;
    }
  }
  if (name.empty()) return SettingOption::not_a_setting;

  auto bad = [&](const std::string& allowed) {
    set_error(error, "bad value '" + value + "' for " + std::string(name) + " (" + allowed + ")");
    return SettingOption::bad;
  };
  uint32_t n = 0;
  if (name == "--user") {
    if (!parse_number(value, MAX_USER_NUMBER, n)) return bad("0-255");
    changes.user_number = static_cast<uint16_t>(n);
  } else if (name == "--date-format") {
    if (!parse_number(value, 3, n)) return bad("0-3");
    changes.date_format = static_cast<uint8_t>(n);
  } else if (name == "--time-format") {
    if (!parse_number(value, 4, n)) return bad("0-4");
    changes.time_format = static_cast<uint8_t>(n);
  } else if (name == "--rows") {
    // The limit of 0xFF comes first, so the narrowing cast below loses nothing.
    if (!parse_number(value, 0xFF, n) || (n != 25 && n != 43 && n != 50)) return bad("25, 43 or 50");
    changes.screen_rows = static_cast<uint8_t>(n);
  } else if (name == "--sound") {
    if (value != "on" && value != "off") return bad("on or off");
    changes.sound = value == "on";
  } else if (name == "--colours") {
    std::optional<std::array<uint8_t, 32>> scheme = named_colour_scheme(value);
    if (!scheme) return bad(COLOUR_SCHEME_NAMES);
    changes.colour_scheme = scheme;
  } else if (name == "--colour") {
    ColourClassChange change;
    // The parser has already set a more exact message, which bad() would overwrite.
    if (!parse_colour_class(value, change, error)) return SettingOption::bad;
    changes.colour_classes.push_back(change);
  } else {
    // Reached for --program alone; a name added to NAMES needs its own branch above, or its value
    // would be read as a program.
    KernelProgram program;
    if (!parse_program(value, program, error)) return SettingOption::bad;
    changes.programs.push_back(program);
  }
  i = next;
  return SettingOption::taken;
}

bool apply_setting_changes(const SettingChanges& c, KernelConfigOptions& options, std::string* error) {
  // Checked before the first assignment, so that a refusal leaves options untouched.
  if (options.programs.size() + c.programs.size() > MAX_PROGRAMS) {
    set_error(error, "the program list holds " + std::to_string(options.programs.size()) + " programs; " +
                         std::to_string(MAX_PROGRAMS) + " programs at most");
    return false;
  }
  if (c.date_format) options.date_format = *c.date_format;
  if (c.time_format) options.time_format = *c.time_format;
  if (c.screen_rows) options.screen_rows = *c.screen_rows;
  if (c.sound) options.sound = *c.sound;
  if (c.colour_scheme) options.colour_scheme = c.colour_scheme;
  if (!c.colour_classes.empty()) {
    // Class changes build on the scheme just given, else the one already in options, else the
    // default, so classes not named keep their colours.
    std::array<uint8_t, 32> colours = options.colour_scheme.value_or(default_colour_scheme());
    for (const ColourClassChange& change : c.colour_classes) {
      // Each class owns four consecutive bytes of the 32: class 2 fills bytes 8 to 11. The mask
      // keeps the index within 0-7, and a later change to the same class wins.
      std::copy(change.bytes.begin(), change.bytes.end(),
                colours.begin() + static_cast<std::ptrdiff_t>(4 * (change.colour_class & 7)));
    }
    options.colour_scheme = colours;
  }
  // New programs get the next free ids when the file is built.
  options.programs.insert(options.programs.end(), c.programs.begin(), c.programs.end());
  return true;
}

// Rebuilds the text line by line. A matching line is replaced whole: with user number 7, "  User =
// 3" becomes "user = 7", losing its indent.
std::string set_kernel_ini_user(std::string_view text, uint16_t user_number) {
  const std::string line_text = "user = " + std::to_string(user_number);
  std::string out;
  bool found = false;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Remembers whether the line had a newline, so an unterminated last line stays that way.
    std::string_view ending = eol == std::string_view::npos ? std::string_view{} : std::string_view("\n");
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    std::string_view body = trim(line);
    std::size_t eq = body.find('=');
    bool is_user = false;
    if (!body.empty() && body[0] != ';' && body[0] != '#' && eq != std::string_view::npos) {
      std::string name(trim(body.substr(0, eq)));
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      is_user = name == "user";
    }
    if (is_user) {
      out += line_text;
      // Only body was trimmed; line still holds the carriage return of a CRLF ending.
      if (!line.empty() && line.back() == '\r') out += '\r';
      found = true;
    } else {
      out += line;
    }
    out += ending;
  }
  if (!found) {
    // Without this the added line would run on from an unterminated last line.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += line_text + "\n";
  }
  return out;
}

bool utf8_to_cp437(std::string_view text, std::string& out) {
  std::string result;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t c = 0;
    std::size_t length = 0;
    // The lead byte gives the length and the top bits of the character; a stray continuation byte
    // matches no case and is refused.
    if (byte < 0x80) {
      c = byte;
      length = 1;
    } else if ((byte & 0xE0) == 0xC0) {
      c = byte & 0x1F;
      length = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      c = byte & 0x0F;
      length = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      c = byte & 0x07;
      length = 4;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto more = static_cast<unsigned char>(text[i + k]);
      if ((more & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
      c = (c << 6) | (more & 0x3F);
    }
    // Smallest character for each length, indexed by length: C1 81 decodes to 0x41, below 0x80,
    // and is refused.
    static constexpr char32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < SHORTEST[length]) return false;  // an over-long form
    i += length;
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      result.push_back(static_cast<char>(c));
      continue;
    }
    int cp = unicode_to_cp437(c);
    if (cp < 0) return false;
    result.push_back(static_cast<char>(cp));
  }
  out = result;
  return true;
}
