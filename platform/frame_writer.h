// The frame writer: turns the cells a frame changed into the fewest bytes
// for one terminal. It keeps what the terminal shows and what state it is
// in between frames (cursor position and visibility, the current colours
// and attributes), so a frame sends a colour or attribute change only where
// the next cell differs, moves the cursor by the shortest sequence the
// terminal offers (relative moves, carriage return, line feed, column or
// row address, absolute address, or writing the unchanged cells over),
// erases runs of blanks where erasing keeps the background, and repeats a
// character where the terminal can. Nothing is reset at the end of a frame.
// Pure: the terminal's abilities come in a TerminalCaps record, and the
// bytes are handed out by take_output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_caps.h"
#include "platform/terminal_render.h"

class FrameWriter final : public TerminalSink {
 public:
  explicit FrameWriter(const TerminalCaps& caps) : caps_(caps) {}

  // The terminal's size; what it shows becomes unknown.
  void set_size(int rows, int columns);
  // The terminal's state is unknown (another program had it, or it was
  // written to directly): contents, cursor, colours and attributes.
  void forget();

  void clear() override;
  void put_cell(int row, int column, uint8_t ch, uint8_t attr, bool monochrome, bool pointer) override;
  void show_notice(std::string_view text) override;
  void place_cursor(bool visible, int row, int column) override;
  void present() override;

  // The bytes for the terminal since the last call.
  std::string take_output();

 private:
  struct Cell {
    uint16_t ch = UNKNOWN;  // CP437 byte, or UNKNOWN
    CellStyle style;
    bool operator==(const Cell&) const = default;
  };
  static constexpr uint16_t UNKNOWN = 0x100;

  Cell& shown(int row, int column) { return shown_[static_cast<std::size_t>(row * columns_ + column)]; }
  Cell& wanted(int row, int column) { return wanted_[static_cast<std::size_t>(row * columns_ + column)]; }
  void write_clear();
  void write_row(int row, int first, int last);
  void set_pen(const CellStyle& style);
  void set_pen_for(const Cell& cell);
  void move_to(int row, int column);
  void put_glyph(int row, int column, const Cell& cell);
  void advance_cursor(int end);
  bool rewrite_is_safe(int row, int from, int to) const;
  std::string rewrite(int row, int from, int to) const;

  TerminalCaps caps_;
  int rows_ = 0, columns_ = 0;
  std::vector<Cell> shown_, wanted_;
  std::vector<int> dirty_first_, dirty_last_;  // per row: columns put since the last present
  bool clear_pending_ = false;
  // The terminal's state; -1 / false: unknown. A cursor column of columns_
  // is the end of a line, waiting to wrap.
  int cursor_row_ = -1, cursor_column_ = -1;
  int cursor_on_ = -1;
  bool pen_known_ = false;
  CellStyle pen_;
  // The cursor the frame wants.
  bool want_visible_ = false;
  int want_row_ = 0, want_column_ = 0;
  std::string out_;
};
