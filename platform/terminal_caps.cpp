// Terminal capabilities from the terminfo database, through ncurses'
// terminfo library.
#include "platform/terminal_caps.h"

#include <unistd.h>

// ncurses last: its macros (lines, columns, ...) would clash with names above.
#include <curses.h>
#include <term.h>

namespace {

// Padding ("$<5>", "$<2*/>") is a delay for hardware terminals; a
// terminal emulator needs none, and written raw it would show as text.
std::string without_padding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      // An unterminated "$<" is no padding: the scan stops at the terminating null, and the '$' is
      // copied like other text.
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        // Leaves p on the '>', which the loop's own ++p then steps over: "A$<5>B" becomes "AB".
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a capability the entry lacks and -1 for a name that is not a string
  // capability. Both become an empty string, so callers need only test empty().
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return without_padding(value);
}

bool flag_capability(const char* name) { return tigetflag(name) > 0; }

}  // namespace

bool load_terminal_caps(const char* term, TerminalCaps& caps) {
  int error = 0;
  // With an error pointer passed, setupterm returns a failure instead of printing a message and
  // exiting. A null term makes it read TERM. On failure here caps is left untouched.
  if (setupterm(term, STDOUT_FILENO, &error) != OK || cur_term == nullptr) return false;
  caps = TerminalCaps{};
  caps.cup = string_capability("cup");
  caps.home = string_capability("home");
  caps.cr = string_capability("cr");
  caps.hpa = string_capability("hpa");
  caps.vpa = string_capability("vpa");
  caps.cuf1 = string_capability("cuf1");
  caps.cub1 = string_capability("cub1");
  caps.cud1 = string_capability("cud1");
  caps.cuu1 = string_capability("cuu1");
  caps.cuf = string_capability("cuf");
  caps.cub = string_capability("cub");
  caps.cud = string_capability("cud");
  caps.cuu = string_capability("cuu");
  caps.clear = string_capability("clear");
  caps.el = string_capability("el");
  caps.ech = string_capability("ech");
  caps.rep = string_capability("rep");
  caps.sgr0 = string_capability("sgr0");
  caps.bold = string_capability("bold");
  caps.blink = string_capability("blink");
  caps.rev = string_capability("rev");
  caps.smul = string_capability("smul");
  caps.setaf = string_capability("setaf");
  caps.setab = string_capability("setab");
  caps.civis = string_capability("civis");
  caps.cnorm = string_capability("cnorm");
  caps.smcup = string_capability("smcup");
  caps.rmcup = string_capability("rmcup");
  caps.smkx = string_capability("smkx");
  caps.rmkx = string_capability("rmkx");
  caps.bel = string_capability("bel");
  caps.auto_margins = flag_capability("am");
  caps.late_wrap = flag_capability("xenl");
  caps.back_colour_erase = flag_capability("bce");
  caps.move_in_attributes = flag_capability("msgr");
  caps.mouse = !string_capability("kmous").empty();
  const int colours = tigetnum("colors");
  // Colour needs both setters and sgr0 to reset them; otherwise depth keeps its default. A missing
  // "colors" is negative and fails every test below. The largest threshold reached wins, so 88
  // colours give Sixteen.
  if (!caps.setaf.empty() && !caps.setab.empty() && !caps.sgr0.empty()) {
    if (colours >= 256) {
      caps.depth = ColourDepth::Palette256;
    } else if (colours >= 16) {
      caps.depth = ColourDepth::Sixteen;
    } else if (colours >= 8) {
      caps.depth = ColourDepth::Eight;
    }
  }
  // Everything is copied out: the entry is not needed any more.
  del_curterm(cur_term);
  // Cursor addressing is the one capability required; caps has been filled in even when this
  // returns false.
  return !caps.cup.empty();
}

std::string expand_capability(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  // For cup, p1 is the row and p2 the column, both from 0. The result lies in a buffer the library
  // reuses, so it is copied before returning.
  const char* text = tiparm(capability.c_str(), p1, p2);
  return text == nullptr ? std::string() : without_padding(text);
}
