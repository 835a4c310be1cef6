// The progress bar the editor and the grabber show during long work.
#include <algorithm>
#include <array>

#include "editor/editor_versions.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Draws a text bar with a percentage for item done, counted from 0, and draws nothing without a
// positive total and width.
void draw_progress_bar(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total) {
  if (total <= 0 || width <= 0) return;
  constexpr int16_t BAR_MAX = 200;
  width = std::min(width, BAR_MAX);
  const int64_t step = static_cast<int64_t>(done) + 1;
  const int64_t percent = std::min<int64_t>(step * 100 / total, 100);
  // Item 49 of 100 at width 20 gives 10, plus one below; the last item fills the bar exactly.
  int64_t filled = step * width / total;
  if (step != total) filled += 1;
  filled = std::clamp<int64_t>(filled, 0, width);
  std::array<char, BAR_MAX + 1> bar{};
  for (int16_t i = 0; i < width; ++i) bar[static_cast<std::size_t>(i)] = static_cast<char>(i < filled ? 176 : 177);
  print_at(row, column, tk.attr_normal, "%s %4d%%", bar.data(), static_cast<int>(percent));
}
