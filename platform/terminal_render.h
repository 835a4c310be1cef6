// Rendering the PC's text screen into a terminal: attribute bytes as
// terminal styles, and the frame diff that writes only the cells that
// changed since the last frame. Pure logic: the terminal itself sits behind
// TerminalSink (the frame writer for real use, a recorder in tests).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_video.h"
#include "platform/pc_memory.h"

// ---- Attributes as terminal styles ------------------------------------------

enum class ColourDepth : uint8_t { None, Eight, Sixteen, Palette256 };

// How one attribute byte shows: PC colours 0-15 (for Eight, 0-7 with bold
// standing for the bright foreground) and the terminal's text modes.
struct CellStyle {
  uint8_t foreground = 7, background = 0;
  bool bold = false, blink = false, reverse = false, underline = false;
  bool operator==(const CellStyle&) const = default;
};

// monochrome: the attribute belongs to the monochrome adapter (mode 7),
// whose bytes mean normal, bright, underlined, reversed or invisible text.
CellStyle cell_style(uint8_t attr, ColourDepth depth, bool monochrome, bool can_blink);

// The terminal colour number of PC colour 0-15 at the given depth.
int terminal_colour(uint8_t pc_colour, ColourDepth depth);

// ---- Rendering ---------------------------------------------------------------

// Where frames go: the frame writer for real use, a recorder in tests.
class TerminalSink {
 public:
  virtual ~TerminalSink() = default;
  virtual void clear() = 0;  // blank the whole terminal (a full repaint follows)
  virtual void put_cell(int row, int column, uint8_t ch, uint8_t attr, bool monochrome,
                        bool pointer) = 0;
  virtual void show_notice(std::string_view text) = 0;  // the only thing on the terminal
  virtual void place_cursor(bool visible, int row, int column) = 0;
  virtual void present() = 0;  // send what was drawn since the last present
};

// The PC's screen at one flush.
struct ScreenSnapshot {
  const uint8_t* video = nullptr;  // the 64 KiB segment: char, attr pairs from offset 0
  int rows = 25, columns = 80;
  bool monochrome = false;
  const RowDamage* damage = nullptr;  // MAX_TEXT_ROWS entries
  BiosCursor cursor{};
  bool pointer_visible = false;
  int pointer_row = 0, pointer_column = 0;
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalSink& sink) : sink_(sink) {}
  // The terminal's contents are lost: the next frame repaints everything.
  void invalidate() { full_ = true; }
  // Brings the terminal (term_rows x term_columns) up to date; returns true
  // when anything was sent.
  bool render(const ScreenSnapshot& screen, int term_rows, int term_columns);

 private:
  bool cursor_visible(const ScreenSnapshot& screen) const;

  TerminalSink& sink_;
  std::vector<uint16_t> shown_;  // attr << 8 | char, as on the terminal (pointer aside)
  int rows_ = 0, columns_ = 0;
  bool monochrome_ = false;
  bool full_ = true;
  std::string notice_;  // the notice on the terminal, or empty
  int pointer_row_ = -1, pointer_column_ = -1;  // the overlay as drawn
  bool cursor_shown_ = false;
  int cursor_row_ = -1, cursor_column_ = -1;
};

// The text of the screen for the normal screen after the program ends: the
// rows from the first to the last non-blank one, trailing blanks cut, as
// UTF-8 lines ending in '\n'.
std::string screen_text_for_exit(const uint8_t* video, int rows, int columns);

