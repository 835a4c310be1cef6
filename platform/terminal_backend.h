// The terminal back end: shows the PC's text screen on a Linux terminal
// and turns the terminal's input into BIOS key words and mouse driver
// events.
//
// Rendering keeps the last frame drawn. A flush reads the video damage the
// stand-in PC recorded, compares only the damaged cells with that frame and
// writes only the cells that changed (everything after a mode change, a
// resize or a return from another program). Code page 437 bytes become
// their Unicode glyphs, attributes the 16 PC colours (the VGA palette on
// 256-colour terminals, the 16 ANSI colours, or 8 colours with bold for the
// bright foregrounds), attribute bit 7 blinks where the terminal can blink
// and brightens the background elsewhere. The BIOS cursor is the terminal
// cursor (hidden when parked below the last row or switched off by its
// shape); the mouse pointer is a reversed cell drawn over the frame. The
// frame writer keeps what the terminal shows and its state between frames
// and sends the fewest bytes its terminfo entry allows; the terminal's
// defaults come back only on the way out, on a suspension and before
// another program runs. While keys are still waiting (a paste, a held key)
// the screen is flushed a few dozen times a second at most.
//
// Input comes from standard input through poll(2), so a waiting program
// uses no CPU; an escape sequence left incomplete for ESCDELAY milliseconds
// (default 50) is resolved as a lone Esc. The back end owns the process's
// signal handling while it runs (see install_terminal_signals).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal_input.h"
#include "platform/terminal_render.h"

// ---- The back end ------------------------------------------------------------

class TerminalBackend final : public Backend {
 public:
  // Screen: standard output is a terminal; the screen is drawn there and
  // keys come from standard input. Stream: standard output is not a
  // terminal; nothing is drawn, keys are read from standard input as bytes
  // (LF is Enter), and at the end the last screen's text is written to
  // standard output. In both, the end of input ends the program as a
  // hang-up does.
  enum class Mode : uint8_t { Screen, Stream };
  explicit TerminalBackend(Mode mode);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Takes over the terminal; false when it cannot be used (the caller then
  // falls back to Stream).
  bool start();
  // The mouse reports reach the program.
  bool has_mouse() const { return mouse_; }

  void flush_screen() override;
  void pump_input(int timeout_ms) override;
  void tone(uint32_t frequency, uint32_t ticks) override;
  void suspend() override;
  void release_terminal() override;
  void reclaim_terminal() override;
  void shut_down() override;
  bool interactive() const override;
  void show_picture(const RgbPicture* picture) override;

 private:
  struct Terminal;
  void enter_program_mode();
  void leave_program_mode();
  void drop_terminal();
  bool in_foreground() const;
  void handle_signals();
  void end_program();
  bool read_input();
  void deliver_backlog();
  void capture_screen_now();
  void draw_picture();
  bool input_waiting() const;

  static constexpr int64_t BURST_FLUSH_INTERVAL_MS = 40;
  static constexpr int64_t BACKGROUND_LOOK_MS = 250;

  Mode mode_;
  std::unique_ptr<Terminal> terminal_;
  TerminalInputDecoder decoder_;
  std::vector<TerminalEvent> backlog_;  // decoded, not yet taken by the BIOS buffer
  bool mouse_ = false;
  bool started_ = false;
  bool in_program_mode_ = false;  // the program owns the terminal
  bool released_ = false;         // handed to a child program or suspended
  bool modes_in_doubt_ = false;   // stopped or in the background since the modes were set
  bool input_ended_ = false;
  bool ending_ = false;           // the program was told to end
  int end_code_ = 0;
  int64_t ending_since_ms_ = 0;
  int64_t pending_since_ms_ = 0;  // an escape sequence began
  int64_t last_bell_ms_ = -1000;
  int64_t last_flush_ms_ = -1000;
  int escape_delay_ms_ = 50;
  bool job_control_ = false;
  bool captured_ = false;  // a capture was taken: let the applet run on
  const RgbPicture* picture_ = nullptr;  // shown in place of the text screen
};

// Process signals while a back end runs: SIGTERM, SIGHUP and SIGINT ask the
// program to end at its next key poll (a second one ends it at once);
// SIGWINCH and SIGCONT repaint (the tty modes set again, once the program
// has the terminal); SIGTSTP from outside restores the terminal before
// stopping; fatal signals restore the terminal and then take their usual
// course. SIGPIPE keeps its disposition. Installed by run_program before
// the back end starts.
void install_terminal_signals();
void remove_terminal_signals();
// The signal number that asked the program to end, or 0. A task of pvx
// whose pvx is gone (its notice pipe has no reader, seen at an end signal,
// at the parent-death signal SIGCONT, at a key poll or at the start) is
// asked to end as at a hang-up: it saves first, and writes nothing more to
// the terminal, which the shell has taken back.
int terminal_end_signal();
