// The editing engine behind the two text editors of the toolkit: the
// text-editor widget (text_editor.h) and the memo pad editor
// (memo_pad_editor.h). Both edit an EditBuffer in the current window with
// the same laid-out line format and the same commands; a profile carries
// what each editor keeps of its own (key list, colours, tab width, status
// position, help) and selects the memo pad's variations. Only the two
// editors call these routines.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/text_editor.h"
#include "toolkit/toolkit_state.h"

struct EditorProfile {
  KeyBinding* const* keys = nullptr;
  ColourSet colours{};  // normal: the text; border: the line/column display
  int16_t tab_width = 8;
  int16_t status_offset = 19;
  // The memo pad editor's variant: line width held to the window width ..
  // 1000, at most L - 1 characters per laid-out line, the "End of Data"
  // line, separate line and column displays, the key callback around the
  // key read, lines added under the cursor, no-wrap typing and the whole
  // line deciding what is blank.
  bool memo_pad = false;
  const char* end_of_data = nullptr;
  void (*help)(EditBuffer* buffer) = nullptr;
};

// The edit loop; the key that ran EC_EXIT, or 0 when the buffer has no text
// or no line fits in it (the text is then left alone).
KeyCode run_edit_session(EditBuffer* buffer, const EditorProfile& profile);
// Lays out, draws and joins back, reading no key.
void show_edit_text(EditBuffer* buffer, const EditorProfile& profile);

// Links the 34 default nodes of a key list (the widget's order and
// commands, with help_key for EC_HELP) and returns the list's head.
KeyBinding* link_default_keys(std::array<KeyBinding, EDITOR_DEFAULT_KEY_COUNT>& nodes, KeyCode help_key);

// Whole text files into and out of an EditBuffer; a capacity of 0 asks for
// default_capacity bytes. Results as load_text_file / save_text_file.
int16_t load_edit_file(const char* path, EditBuffer* buffer, uint16_t default_capacity);
int16_t save_edit_file(const char* path, EditBuffer* buffer);
// Frees the buffer's text (when it has one) and forgets it.
void free_edit_text(EditBuffer* buffer);
