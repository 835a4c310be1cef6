// The editor's program-wide state.
#include "editor/editor_state.h"

#include "editor/dropdown_menu.h"
#include "editor/find_replace.h"
#include "editor/line_store.h"

// Holds the one editor state and puts it, with the drop-down state, back to load-time values.
EditorState ed;

void reset_editor_state() {
  ed = EditorState{};
  reset_line_store();
  ed.config = default_editor_config();
  ed.current_line = &ed.sentinel;
  ed.markers.fill(1);
}

void reset_editor() {
  reset_editor_state();
  reset_dropdown_state();
  reset_search_state();
}
