// The headless back end: a key script handed to the BIOS buffer on demand,
// the virtual clock, recorded tones and a read-back of the screen. Used by
// tests to run a program's entry in-process.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "platform/program.h"

namespace headless {

struct Step {
  enum class Kind {
    Key,        // word: a BIOS key word
    Click,      // row, column, button (0 left, 1 right): press and release
    Advance,    // ms: move the virtual clock
    Suspend,    // the task switcher asks the program to suspend
    Alarm,      // value: the kernel marks alarm entry `value` as due
    CtrlBreak,  // the Ctrl-Break key
    Terminate,  // SIGTERM: the program is asked to end
    Capture,    // the kernel's capture key (F12): the screen is captured
  };
  Kind kind = Kind::Key;
  uint16_t word = 0;
  int row = 0, column = 0, button = 0;
  int64_t ms = 0;
  int value = 0;
};

// Builder for scripts. Key names: "Enter", "Esc", "Tab", "Shift-Tab",
// "Backspace", "F1".."F10" with "Shift-", "Ctrl-", "Alt-" prefixes, the
// cursor keys "Up" "Down" "Left" "Right" "Home" "End" "PgUp" "PgDn" "Ins"
// "Del" with "Ctrl-", "Alt-A".."Alt-Z", "Alt-0".."Alt-9", "Ctrl-A".."Ctrl-Z",
// "Ctrl-Enter", the grey keys "Grey*" "Grey-" "Grey+" "Grey/", and a single
// printable character for itself.
class Script {
 public:
  Script& key(std::string_view name);       // one named key
  Script& keys(std::string_view names);     // names separated by blanks
  Script& text(std::string_view chars);     // each character typed
  Script& word(uint16_t bios_word);
  Script& click(int row, int column, int button = 0);
  Script& advance_ms(int64_t ms);
  Script& advance_seconds(int64_t seconds) { return advance_ms(seconds * 1000); }
  Script& suspend();
  Script& alarm(int entry);
  Script& ctrl_break();
  Script& terminate();
  Script& capture();
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// Thrown when the program asks for a key and the script is used up.
struct ScriptEnded {};

// Installs the headless back end with the script on a freshly reset machine
// (reset_machine) and the virtual clock at the given time
// ("YYYY-MM-DD HH:MM:SS"). Stays active until uninstall().
void install(const Script& script, std::string_view start_time = "2026-01-05 09:00:00");
void uninstall();

struct RunResult {
  bool exited = false;      // the program ended through dos_terminate
  uint8_t exit_code = 0;
  bool script_ended = false;  // the program was still asking for keys
};
// Runs entry(argc, argv) on the installed back end until it ends or the
// script is used up.
RunResult run(ProgramEntry entry, std::vector<std::string> args = {});

// Screen read-back from video memory in the current text mode.
int screen_rows();
int screen_columns();
std::string screen_line(int row);            // CP437 bytes, trailing blanks kept
std::vector<std::string> screen_lines();
uint8_t screen_attr(int row, int column);
uint8_t screen_char(int row, int column);
bool screen_contains(std::string_view text);  // anywhere on the screen
// Text written to standard output (dos_write_stdout), in order.
const std::string& stdout_text();
// Tones played so far (frequency, ticks).
const std::vector<ToneRecord>& tones();
// How many times the program asked for a key on an empty buffer.
int idle_polls();

}  // namespace headless
