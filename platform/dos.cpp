// DOS services besides files: version, disk transfer address, console
// output, termination and the environment.
#include "platform/dos.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/bios_video.h"
#include "platform/interrupts.h"
#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "platform/program.h"

namespace {

constexpr int DEFAULT_DTA_BYTES = 128;  // the program segment prefix's tail at 80h
constexpr int TAB_WIDTH = 8;

struct DosState {
  std::array<uint8_t, DEFAULT_DTA_BYTES> default_dta{};
  void* dta = nullptr;
  std::string stdout_log;
  bool terminating = false;
};

DosState dos;

void new_line(int& row, int column) {
  if (row + 1 < video_rows()) {
    ++row;
    return;
  }
  // The new line takes the attribute of the cell under the cursor.
  const int columns = video_columns();
  const uint16_t offset = static_cast<uint16_t>((row * columns + column) * 2 + 1);
  const uint8_t attr = peek_byte(video_active_segment(), offset);
  bios_scroll_up(1, attr, 0, 0, static_cast<uint8_t>(video_rows() - 1),
                 static_cast<uint8_t>(columns - 1));
}

// One character as the BIOS teletype writes it: the character only (the
// attribute stays), the cursor moves on, lines wrap and the screen scrolls.
void teletype(uint8_t ch, int& row, int& column) {
  const int columns = video_columns();
  switch (ch) {
    case '\r': column = 0; return;
    case '\n': new_line(row, column); return;
    case '\b': if (column > 0) --column; return;
    case '\a': return;
    default: break;
  }
  const auto offset = static_cast<uint16_t>((row * columns + column) * 2);
  poke_byte(video_active_segment(), offset, ch);
  if (++column >= columns) {
    column = 0;
    new_line(row, column);
  }
}

}  // namespace

void reset_dos_state() {
  dos = DosState{};
  dos.dta = dos.default_dta.data();
}

DosVersion dos_get_version() { return DosVersion{5, 0}; }

void* dos_get_dta() { return dos.dta ? dos.dta : dos.default_dta.data(); }

void dos_set_dta(void* dta) { dos.dta = dta; }

void dos_write_stdout(const char* text) {
  if (!text || !*text) return;
  note_machine_activity();
  dos.stdout_log += text;
  const BiosCursor cursor = bios_read_cursor();
  int row = std::min<int>(cursor.row, video_rows() - 1);
  int column = std::min<int>(cursor.column, video_columns() - 1);
  for (const char* p = text; *p; ++p) {
    const auto ch = static_cast<uint8_t>(*p);
    if (ch == '\t') {
      do teletype(' ', row, column);
      while (column % TAB_WIDTH != 0);
    } else {
      teletype(ch, row, column);
    }
  }
  bios_set_cursor_position(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void dos_terminate(uint8_t code) {
  note_machine_activity();
  // The terminate handler runs once, even when it ends the program itself.
  if (!dos.terminating) {
    dos.terminating = true;
    Registers regs;
    regs.ax = static_cast<uint16_t>(0x4C00 | code);
    raise_interrupt(INT_TERMINATE, regs);
  }
  dos.terminating = false;
  throw ProgramExit{code};
}

const char* dos_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

const std::string& dos_stdout_log() { return dos.stdout_log; }
