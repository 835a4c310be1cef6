// Brackets for direct screen work: every routine that touches video memory
// runs its whole access inside one VideoAccess (the before-write hook, the
// CGA snow guard, the work, the snow guard off, the after-write hook);
// routines that go through the BIOS (clear, scroll) use BiosAccess, which
// runs only the two hooks.
#pragma once
#include <cstdint>

#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"

// Byte offset of a screen cell in video memory; wraps at 16 bits, so a
// stray row or column stays inside the segment.
inline uint16_t screen_cell_offset(int row, int column) {
  return static_cast<uint16_t>((row * (tk.last_col + 1) + column) * 2);
}

class VideoAccess {
 public:
  VideoAccess() {
    tk.hooks.before_write();
    begin_video_access();
  }
  ~VideoAccess() {
    end_video_access();
    tk.hooks.after_write();
  }
  VideoAccess(const VideoAccess&) = delete;
  VideoAccess& operator=(const VideoAccess&) = delete;
};

class BiosAccess {
 public:
  BiosAccess() { tk.hooks.before_write(); }
  ~BiosAccess() { tk.hooks.after_write(); }
  BiosAccess(const BiosAccess&) = delete;
  BiosAccess& operator=(const BiosAccess&) = delete;
};
