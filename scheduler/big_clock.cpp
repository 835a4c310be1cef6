// The big clock: DOS time drawn as glyph rows relative to the calendar
// pane's window record.
#include "scheduler/big_clock.h"

#include <cstdio>

#include "platform/clock.h"
#include "scheduler/main_screen.h"
#include "scheduler/views.h"
#include "toolkit/screen.h"

namespace {

// Rows of each glyph: 219 full block, 223 upper half block, 7 the dot.
constexpr const char* GLYPHS[11][3] = {
    {"\xdb\xdf\xdf\xdb", "\xdb  \xdb", "\xdf\xdf\xdf\xdf"},          // 0
    {"  \xdb ", "  \xdb ", "  \xdf "},                               // 1
    {"\xdf\xdf\xdf\xdb", "\xdb\xdf\xdf\xdf", "\xdf\xdf\xdf\xdf"},    // 2
    {"\xdf\xdf\xdf\xdb", "\xdf\xdf\xdf\xdb", "\xdf\xdf\xdf\xdf"},    // 3
    {"\xdb  \xdb", "\xdf\xdf\xdf\xdb", "   \xdf"},                   // 4
    {"\xdb\xdf\xdf\xdf", "\xdf\xdf\xdf\xdb", "\xdf\xdf\xdf\xdf"},    // 5
    {"\xdb\xdf\xdf\xdf", "\xdb\xdf\xdf\xdb", "\xdf\xdf\xdf\xdf"},    // 6
    {"\xdb\xdf\xdf\xdb", "   \xdb", "   \xdf"},                      // 7
    {"\xdb\xdf\xdf\xdb", "\xdb\xdf\xdf\xdb", "\xdf\xdf\xdf\xdf"},    // 8
    {"\xdb\xdf\xdf\xdb", "\xdf\xdf\xdf\xdb", "\xdf\xdf\xdf\xdf"},    // 9
    {"  \x07", "", "  \x07"},                                        // :
};

constexpr int CLOCK_TEXT_SIZE = 8;  // "hh:mm" and room to spare

}  // namespace

// The result points into the static GLYPHS table, so it stays valid and must not be freed. Digits
// index it directly and the colon is entry 10.
const char* const* big_clock_glyph(char ch) {
  if (ch >= '0' && ch <= '9') return GLYPHS[ch - '0'];
  if (ch == ':') return GLYPHS[10];
  return nullptr;
}

void draw_big_clock() {
  const Window* w = main_panes.calendar_window;
  if (w == nullptr) return;
  const DosTime now = dos_get_time();
  // Converts to 12-hour form: 15 becomes 3 with PM, while 12 stays 12 with PM.
  int hour = now.hour;
  const char* suffix = "AM";
  if (hour >= 12) {
    suffix = "PM";
    if (hour > 12) hour -= 12;
  }
  char text[CLOCK_TEXT_SIZE];
  // The remainders hold each number to two digits, so the text stays at five characters.
  std::snprintf(text, sizeof text, "%02d:%02d", hour % 100, now.minute % 100);
  const int top = w->top, left = w->left;
  // Each character takes four cells and a gap: the five start at left + 4, 9, 14, 19 and 24, and
  // the last ends at 27, clear of the seconds at 29. Nothing is erased first. Every digit row is
  // four cells wide and so covers the digit before it; the colon's rows are shorter, but it always
  // stands in the same place.
  for (int k = 0; text[k] != '\0'; ++k) {
    const char* const* glyph = big_clock_glyph(text[k]);
    if (glyph == nullptr) continue;
    for (int row = 0; row < 3; ++row)
      put_string(static_cast<int16_t>(top + 1 + row), static_cast<int16_t>(left + 4 + 5 * k), w->normal, glyph[row]);
  }
  char seconds[4];
  std::snprintf(seconds, sizeof seconds, "%02d", now.second % 100);
  // The seconds sit level with the bottom glyph row and the suffix with the top one.
  put_string(static_cast<int16_t>(top + 3), static_cast<int16_t>(left + 29), w->normal, seconds);
  put_string(static_cast<int16_t>(top + 1), static_cast<int16_t>(left + 29), w->normal, suffix);
}
