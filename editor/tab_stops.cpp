// Tab stops: the stop list rules and the " Set Tab Stops " dialog.
#include "editor/tab_stops.h"

#include <algorithm>
#include <cstring>

int16_t sort_tab_stops(TabStops& stops) {
  // Empty slots hold -1, which a plain comparison would put first. Testing a before b also makes
  // two empty slots compare as equal, as std::sort requires.
  std::sort(stops.begin(), stops.end(), [](int16_t a, int16_t b) {
    if (a == NO_TAB_STOP) return false;
    if (b == NO_TAB_STOP) return true;
    return a < b;
  });
  return static_cast<int16_t>(std::count_if(stops.begin(), stops.end(), [](int16_t s) { return s != NO_TAB_STOP; }));
}

int16_t toggle_tab_stop(TabStops& stops, int16_t column) {
  if (column < 0 || column > LAST_TAB_COLUMN) return 0;
  for (int16_t& stop : stops) {
    if (stop == column) {
      stop = NO_TAB_STOP;
      sort_tab_stops(stops);
      return 1;
    }
  }
  for (int16_t& stop : stops) {
    if (stop == NO_TAB_STOP) {
      stop = column;
      sort_tab_stops(stops);
      return 1;
    }
  }
  return 0;
}

// Stops 8, 16 and 24 with column 16 and delta -1: 8 stays, 16 is removed and 24 becomes 23. The
// loop ends at the first empty slot, so the list must come in sorted.
int16_t shift_tab_stops(TabStops& stops, int16_t column, int16_t delta) {
  int16_t changed = 0;
  for (int16_t& stop : stops) {
    if (stop == NO_TAB_STOP) break;
    if (stop == column) {
      stop = NO_TAB_STOP;
      changed = 1;
    } else if (stop > column && delta != 0) {
      const int moved = stop + delta;
      stop = moved > LAST_TAB_COLUMN || moved < 0 ? NO_TAB_STOP : static_cast<int16_t>(moved);
      changed = 1;
    }
  }
  if (changed != 0) sort_tab_stops(stops);
  return changed;
}

// image must hold TAB_RULER_SIZE (513) bytes. The stops are drawn after the two corners, so a stop
// at column 0 or 511 replaces the corner.
void build_tab_ruler(char* image, const TabStops& stops) {
  std::memset(image, '\xc2', TAB_RULER_COLUMNS);
  image[0] = '\xda';
  image[LAST_TAB_COLUMN] = '\xbf';
  for (int16_t stop : stops) {
    if (stop >= 0 && stop <= LAST_TAB_COLUMN) image[stop] = '\x1e';
  }
  image[TAB_RULER_COLUMNS] = '\0';
}
