// Tab stops: up to 16 explicit stops (0-based columns 0-511, -1 for an
// empty slot, kept sorted with the empty slots last); beyond the last stop
// the tab width gives evenly spaced stops. The " Set Tab Stops " dialog
// edits the explicit stops on a 512-column ruler.
#pragma once
#include <cstdint>

#include "editor/editor_config.h"

constexpr int16_t LAST_TAB_COLUMN = 511;
constexpr int TAB_RULER_COLUMNS = 512;
constexpr int TAB_RULER_SIZE = TAB_RULER_COLUMNS + 1;
constexpr int16_t TAB_VIEW_COLUMNS = 74;

// Sorts ascending, empty slots last; returns how many stops are set.
int16_t sort_tab_stops(TabStops& stops);
// Tab at a column: a stop there is removed, otherwise one is set in the
// first empty slot (unless 16 are set). 1 when the stops changed.
int16_t toggle_tab_stop(TabStops& stops, int16_t column);
// Del (-1) and Ins (+1) at a column: a stop at exactly the column is
// removed and the stops beyond it move by delta; a stop pushed past the
// last column falls off the line. 1 when anything changed (the stops are
// then sorted).
int16_t shift_tab_stops(TabStops& stops, int16_t column, int16_t delta);
// The 512-column ruler image: 194 everywhere, 218 at column 0, 191 at 511,
// 30 at each stop; the terminator at 512.
void build_tab_ruler(char* image, const TabStops& stops);

// The dialog (command 603).
void tab_stop_dialog();
// The dialog's Del/Ins adjustment of the editor's stops; returns the
// number of stops when something changed, else 0.
int16_t adjust_tab_stops(int16_t view_start, int16_t column, int16_t delta);
// Removes a stop equal to removed (-1: none), sorts the editor's stops and
// lists them in the dialog; returns how many are set.
int16_t list_tab_stops(int16_t removed);
// The ruler image drawn on the dialog's row 3 from view_start.
void show_tab_ruler(const char* image, int16_t view_start);
