// The back end that shows the PC's screen and supplies its keys: the
// terminal back end (ncursesw) for real use, or the headless back end for
// tests. The stand-ins call into the active back end at these points only.
#pragma once
#include <cstdint>

struct RgbPicture;

class Backend {
 public:
  virtual ~Backend() = default;
  // The program waits for a key (or polls while busy): bring the terminal
  // up to date with video memory, the cursor and the mouse pointer.
  virtual void flush_screen() = 0;
  // Move waiting input (key words, mouse events) into the BIOS buffer and
  // the mouse driver. timeout_ms 0: never block; otherwise block up to that
  // long for input.
  virtual void pump_input(int timeout_ms) = 0;
  // An audible tone started or stopped (frequency 0 = stopped).
  virtual void tone(uint32_t frequency, uint32_t ticks) = 0;
  // The program hands the terminal to someone else (kernel return, task
  // switch, child program) and gets it back when this returns.
  virtual void suspend() = 0;
  virtual void release_terminal() = 0;   // before a child program
  virtual void reclaim_terminal() = 0;   // after it: repaint everything
  // Programs end: restore the terminal, leaving the last screen's text.
  virtual void shut_down() = 0;
  // The back end answers interactively (job control is possible).
  virtual bool interactive() const = 0;
  // The PCX kit shows a picture in place of the text screen (null: the text
  // screen comes back).
  virtual void show_picture(const RgbPicture* picture) { (void)picture; }
};

Backend& active_backend();
void set_active_backend(Backend* backend);  // null: a do-nothing back end
