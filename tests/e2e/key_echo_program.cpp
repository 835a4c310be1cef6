// key_echo: a test program on the real terminal back end. It shows every
// BIOS key word it reads (with the key's name and its KeyCode) and every
// mouse click, on the screen and, when KEY_ECHO_LOG names a file, one line
// each in that file. Ctrl-X ends it with exit code 3.
//
// KEY_ECHO_QUIET=1: each key changes one cell only (the key counter's last
// digit at the top right), for measuring what a one-cell change costs.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/key_names.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "platform/program.h"
#include "platform/task_switcher.h"
#include "toolkit/keyboard.h"

// Hooks the multiplex interrupt, opens the log, draws the screen and then loops on bios_read_key()
// until Ctrl-X. Keys, mouse releases and task switcher notifications all end in report(), which
// shares log_file and next_line between them. Ctrl-R runs the program named by KEY_ECHO_CHILD and
// Ctrl-Z suspends, each reporting a line once control is back.
extern char** environ;

namespace {

constexpr uint16_t CTRL_X = 0x2D18;
constexpr uint16_t CTRL_Z = 0x2C1A;
constexpr uint16_t CTRL_R = 0x1312;
constexpr int FIRST_LINE = 2;
constexpr int LAST_LINE = 22;

std::FILE* log_file = nullptr;
int next_line = FIRST_LINE;
unsigned key_count = 0;

void put_text(int row, int column, const std::string& text, uint8_t attr) {
  const uint16_t segment = video_active_segment();
  const int columns = video_columns();
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns; ++i) {
    // A cell is one word, the attribute in the high byte and the character in the low one: row 2,
    // column 3 of 80 columns lies at (2 * 80 + 3) * 2 = 326. The cast to uint8_t keeps a character
    // such as 0xC4 from spreading its sign into the attribute.
    poke_word(segment, static_cast<uint16_t>((row * columns + column + static_cast<int>(i)) * 2),
              static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i])));
  }
}

void clear_row(int row, uint8_t attr) { put_text(row, 0, std::string(static_cast<std::size_t>(video_columns()), ' '), attr); }

void report(const std::string& line) {
  if (log_file != nullptr) {
    std::fprintf(log_file, "%s\n", line.c_str());
    // Flushed at once, so that whoever follows the log sees each line while the program still
    // runs.
    std::fflush(log_file);
  }
  if (std::getenv("KEY_ECHO_QUIET") != nullptr) return;
  clear_row(next_line, 0x07);
  put_text(next_line, 0, line, 0x07);
  // After row 22 the lines start again at row 2, and the row cleared next holds the oldest line.
  next_line = next_line == LAST_LINE ? FIRST_LINE : next_line + 1;
  clear_row(next_line, 0x07);
  put_text(next_line, 0, "_", 0x0F);
}

void on_mouse(uint16_t events, uint16_t, int16_t x, int16_t y) {
  char line[64];
  // The mouse driver counts 8 units to a cell, so x 16, y 40 is reported as row 5, column 2.
  std::snprintf(line, sizeof line, "CLICK %s %d %d", (events & 0x10) ? "RIGHT" : "LEFT", y / 8, x / 8);
  report(line);
}

SwitcherCallbackInfo switcher_record;
InterruptHandler old_multiplex = nullptr;

void on_switcher_notification(Registers& regs) {
  if (regs.ax == SWITCHER_QUERY_SUSPEND) report("SAVED");
  regs.ax = 0;
}

void on_multiplex(Registers& regs) {
  // The older handler runs first, so the chain it built arrives in regs.pointer and becomes next
  // of this record, which then heads the chain. The record is static because the caller keeps
  // using it after the return.
  if (old_multiplex != nullptr) old_multiplex(regs);
  if (regs.ax != SWITCHER_BUILD_CHAIN) return;
  switcher_record.next = static_cast<SwitcherCallbackInfo*>(regs.pointer);
  switcher_record.notification_entry = on_switcher_notification;
  regs.pointer = &switcher_record;
}

void run_child() {
  const char* path = std::getenv("KEY_ECHO_CHILD");
  if (path == nullptr) return;
  // The child needs the terminal to itself until waitpid() returns. If the spawn fails, the wait
  // is skipped and the terminal is still taken back.
  active_backend().release_terminal();
  char* args[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, path, nullptr, nullptr, args, environ) == 0) waitpid(pid, &status, 0);
  active_backend().reclaim_terminal();
  report("CHILD DONE");
}

void key_echo_main(int, char**) {
  old_multiplex = get_vector(INT_MULTIPLEX);
  set_vector(INT_MULTIPLEX, on_multiplex);
  if (const char* path = std::getenv("KEY_ECHO_LOG")) log_file = std::fopen(path, "a");
  for (int row = 0; row < video_rows(); ++row) clear_row(row, 0x07);
  put_text(0, 0, " key_echo: type keys, click, Ctrl-X ends ", 0x1F);
  put_text(video_rows() - 1, 0, "\xc4\xc4 ready \xc4\xc4", 0x0E);
  bios_set_cursor_position(static_cast<uint8_t>(video_rows()), 0);  // hidden
  uint16_t buttons = 0;
  if (mouse_reset(buttons) == 0xFFFF) {
    mouse_set_event_handler(0x14, on_mouse);  // left and right releases
    mouse_show();
  }
  for (;;) {
    const uint16_t word = bios_read_key();
    ++key_count;
    char counter[16];
    std::snprintf(counter, sizeof counter, "%6u", key_count);
    put_text(0, video_columns() - 6, counter, 0x1F);
    char line[80];
    std::snprintf(line, sizeof line, "KEY %04X %s %d", word, key_name_for_word(word).c_str(),
                  static_cast<int>(decode_bios_key(word)));
    // Reported before the key is acted on, so the log has the KEY line ahead of CHILD DONE,
    // RESUMED or BYE.
    report(line);
    if (word == CTRL_R) run_child();
    if (word == CTRL_Z) {
      active_backend().suspend();
      report("RESUMED");
    }
    if (word == CTRL_X) {
      report("BYE");
      if (log_file != nullptr) std::fclose(log_file);
      dos_terminate(3);
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return run_program(&key_echo_main, argc, argv); }
