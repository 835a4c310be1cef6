// The headless back end. The script waits until the program waits for a
// key: a blocking read, or a poll of the empty buffer right after another
// (the busy wait of a key reader), which is where the keyboard lets the back
// end block. Each such wait hands over the next step, so a program that
// flushes its keyboard (polls once, finds nothing) loses nothing of the
// script, and a check for a key between two steps of work sees none. When
// the script is used up, the next wait ends the run with ScriptEnded.
//
// A Terminate step stands for SIGTERM, handled as the terminal back end
// does: the task switcher asks the program to suspend (so it saves its
// data), and the program then ends through dos_terminate with exit code 143
// (128 + the signal's number). A Capture step captures the screen as the
// terminal back end does for F12; the program runs on (its idle hook picks
// up the suspension the capture asked for) before the next step.
#include "platform/headless.h"

#include <stdexcept>

#include "platform/backend.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/kernel.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "platform/screen_capture.h"
#include "platform/task_switcher.h"

namespace headless {

namespace {

constexpr uint8_t TERMINATE_EXIT_CODE = 143;

class HeadlessBackend final : public Backend {
 public:
  std::vector<Step> steps;
  size_t next = 0;
  std::vector<ToneRecord> tones;
  uint32_t sounding = 0;

  void flush_screen() override {}

  void pump_input(int timeout_ms) override {
    if (timeout_ms == 0) return;
    if (next == steps.size()) throw ScriptEnded{};
    const Step step = steps[next++];
    apply(step);
  }

  void tone(uint32_t frequency, uint32_t ticks) override {
    if (frequency != 0) {
      sounding = frequency;
    } else if (sounding != 0) {
      tones.push_back(ToneRecord{sounding, ticks});
      sounding = 0;
    }
  }

  void suspend() override {}
  void release_terminal() override {}
  void reclaim_terminal() override {}
  void shut_down() override {}
  bool interactive() const override { return false; }

 private:
  static void apply(const Step& step) {
    switch (step.kind) {
      case Step::Kind::Key: keyboard_key_typed(step.word); break;
      case Step::Kind::Click: mouse_driver_click(step.row, step.column, step.button); break;
      case Step::Kind::Advance: clock_advance_ms(step.ms); break;
      case Step::Kind::Suspend: switcher_query_suspend(); break;
      case Step::Kind::Alarm: kernel_fire_alarm(step.value); break;
      case Step::Kind::CtrlBreak: keyboard_ctrl_break(); break;
      case Step::Kind::Capture: capture_applet_screen(); break;
      case Step::Kind::Terminate:
        switcher_query_end();
        dos_terminate(TERMINATE_EXIT_CODE);
    }
  }
};

HeadlessBackend* installed = nullptr;

HeadlessBackend& backend() {
  if (!installed) throw std::logic_error("headless back end not installed");
  return *installed;
}

Step key_step(uint16_t word) {
  Step step;
  step.kind = Step::Kind::Key;
  step.word = word;
  return step;
}

}  // namespace

Script& Script::key(std::string_view name) {
  const std::optional<uint16_t> word = key_word_for_name(name);
  if (!word) throw std::invalid_argument("unknown key name: " + std::string(name));
  steps_.push_back(key_step(*word));
  return *this;
}

Script& Script::keys(std::string_view names) {
  size_t at = 0;
  while (at < names.size()) {
    if (names[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = names.find(' ', at);
    if (end == std::string_view::npos) end = names.size();
    key(names.substr(at, end - at));
    at = end;
  }
  return *this;
}

Script& Script::text(std::string_view chars) {
  for (const char ch : chars) steps_.push_back(key_step(key_word_for_char(static_cast<uint8_t>(ch))));
  return *this;
}

Script& Script::word(uint16_t bios_word) {
  steps_.push_back(key_step(bios_word));
  return *this;
}

Script& Script::click(int row, int column, int button) {
  Step step;
  step.kind = Step::Kind::Click;
  step.row = row;
  step.column = column;
  step.button = button;
  steps_.push_back(step);
  return *this;
}

Script& Script::advance_ms(int64_t ms) {
  Step step;
  step.kind = Step::Kind::Advance;
  step.ms = ms;
  steps_.push_back(step);
  return *this;
}

Script& Script::suspend() {
  Step step;
  step.kind = Step::Kind::Suspend;
  steps_.push_back(step);
  return *this;
}

Script& Script::alarm(int entry) {
  Step step;
  step.kind = Step::Kind::Alarm;
  step.value = entry;
  steps_.push_back(step);
  return *this;
}

Script& Script::ctrl_break() {
  Step step;
  step.kind = Step::Kind::CtrlBreak;
  steps_.push_back(step);
  return *this;
}

Script& Script::capture() {
  Step step;
  step.kind = Step::Kind::Capture;
  steps_.push_back(step);
  return *this;
}

Script& Script::terminate() {
  Step step;
  step.kind = Step::Kind::Terminate;
  steps_.push_back(step);
  return *this;
}

void install(const Script& script, std::string_view start_time) {
  uninstall();
  reset_machine();
  const std::optional<int64_t> start = parse_clock_time(std::string(start_time).c_str());
  if (!start) throw std::invalid_argument("bad start time: " + std::string(start_time));
  clock_set_virtual(*start);
  installed = new HeadlessBackend;
  installed->steps = script.steps();
  set_active_backend(installed);
}

void uninstall() {
  if (!installed) return;
  set_active_backend(nullptr);
  delete installed;
  installed = nullptr;
  clock_use_real();
}

RunResult run(ProgramEntry entry, std::vector<std::string> args) {
  backend();
  // argv[0] is the program's name, as DOS gives it; args follow it.
  std::vector<std::string> words;
  words.push_back("C:\\PROGRAM.EXE");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  RunResult result;
  try {
    entry(static_cast<int>(words.size()), argv.data());
  } catch (const ProgramExit& exit) {
    result.exited = true;
    result.exit_code = exit.code;
  } catch (const ScriptEnded&) {
    result.script_ended = true;
  }
  return result;
}

int screen_rows() { return video_rows(); }

int screen_columns() { return video_columns(); }

namespace {

uint16_t cell(int row, int column) {
  if (row < 0 || column < 0 || row >= screen_rows() || column >= screen_columns()) return 0;
  return peek_word(video_active_segment(), static_cast<uint16_t>((row * screen_columns() + column) * 2));
}

}  // namespace

std::string screen_line(int row) {
  std::string line;
  for (int column = 0; column < screen_columns(); ++column)
    line.push_back(static_cast<char>(cell(row, column) & 0xFF));
  return line;
}

std::vector<std::string> screen_lines() {
  std::vector<std::string> lines;
  for (int row = 0; row < screen_rows(); ++row) lines.push_back(screen_line(row));
  return lines;
}

uint8_t screen_attr(int row, int column) { return static_cast<uint8_t>(cell(row, column) >> 8); }

uint8_t screen_char(int row, int column) { return static_cast<uint8_t>(cell(row, column)); }

bool screen_contains(std::string_view text) {
  for (int row = 0; row < screen_rows(); ++row)
    if (screen_line(row).find(text) != std::string::npos) return true;
  return false;
}

const std::string& stdout_text() { return dos_stdout_log(); }

const std::vector<ToneRecord>& tones() {
  static const std::vector<ToneRecord> none;
  return installed ? installed->tones : none;
}

int idle_polls() { return keyboard_empty_polls(); }

}  // namespace headless
