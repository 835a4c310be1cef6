// The editor's program-wide state.
#include "editor/editor_state.h"

#include "editor/dropdown_menu.h"

// Holds the one editor state and puts it, with the drop-down state, back to load-time values.
EditorState ed;

void reset_editor_state() {
  ed = EditorState{};
  ed.config = default_editor_config();
  // A fresh state has a null current_line; pointing it at the sentinel makes document_empty()
  // true.
  ed.current_line = &ed.sentinel;
  ed.markers.fill(1);
}

void reset_editor() {
  reset_editor_state();
  reset_dropdown_state();
}
