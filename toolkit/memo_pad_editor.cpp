// The memo pad editor: its key list, colours, settings and help box on the
// shared editing engine.
#include "toolkit/memo_pad_editor.h"

#include "toolkit/dialogs.h"
#include "toolkit/edit_engine.h"
#include "toolkit/keyboard.h"
#include "toolkit/windows.h"

namespace {

// Supplies the memo pad's own keys, colours, tab width and help box to the shared editing engine,
// which does the editing and the file work. Each edit or display call builds a new profile from
// the settings below, so a changed setting counts from the next call on. These nodes stand ahead
// of memo_keys because its initialiser links them, and variables of one source file are
// initialised in the order of their definitions.
std::array<KeyBinding, EDITOR_DEFAULT_KEY_COUNT> memo_default_nodes{};

EditorProfile memo_profile() {
  EditorProfile profile;
  // The address of the list head is passed, not the node it points to at this moment.
  profile.keys = &memo_keys;
  profile.colours = memo_colours;
  profile.tab_width = memo_tab_width;
  profile.status_offset = memo_status_offset;
  profile.memo_pad = true;
  profile.end_of_data = end_of_data_text;
  profile.help = show_memo_help;
  return profile;
}

}  // namespace

KeyBinding* memo_keys = link_default_keys(memo_default_nodes, KEY_F1);
ColourSet memo_colours{0x07, 0x70, 0x0F, 0x07};
int16_t memo_tab_width = 8;
int16_t memo_status_offset = 19;
const char* end_of_data_text = "\x04\x04\x04 End of Data \x04\x04\x04";
uint16_t memo_default_capacity = 60000;

// Some strings are split after \x04 because a following A, D, E or F would be read as a further
// hex digit of the escape; S, J and P need no split.
const std::array<const char*, 12> memo_help_lines = {
    "Cursor Down   \x19         Screen Up       PgUp",
    "Cursor Up     \x18         Screen Down     PgDn",
    "Cursor Left   \x1b         First Line      Ctrl\x04PgUp",
    "Cursor Right  \x1a         Last Line       Ctrl\x04PgDn",
    "Word Left     Ctrl\x04\x1b    Add Line        Alt\x04" "A",
    "Word Right    Ctrl\x04\x1a    Delete Line     Alt\x04" "D",
    "Column 1      Home      Split Line      Alt\x04S",
    "End of Line   End       Join Line       Alt\x04J",
    "Insert Toggle Ins       Reformat Para   Alt\x04" "F",
    "Delete Char   Del       Delete to EOL   Ctrl\x04" "End",
    "Shift Left    F5        Shift Right     F6",
    nullptr,
};

KeyCode run_memo_editor(EditBuffer* buffer) { return run_edit_session(buffer, memo_profile()); }

void show_memo_text(EditBuffer* buffer) { show_edit_text(buffer, memo_profile()); }

// Relinks the default nodes, so a binding pushed onto memo_keys earlier is no longer in the list.
void init_memo_editor() {
  memo_keys = link_default_keys(memo_default_nodes, KEY_F1);
  const Window* screen = find_window(0);
  if (screen != nullptr) memo_colours = ColourSet{screen->normal, screen->reverse, screen->bright, screen->border};
  memo_tab_width = 8;
}

void show_memo_help(EditBuffer* buffer) {
  // Ten lines, or eleven when the text is wider than the window.
  std::array<const char*, 12> lines = memo_help_lines;
  const bool shifting = buffer != nullptr && tk.win_width < buffer->line_width;
  // Index 10 is the Shift line; a null there ends the list after ten lines. Only the local copy is
  // changed.
  if (!shifting) lines[10] = nullptr;
  const int16_t id = show_text_box(-1, -1, 0, lines.data(), " Help ");
  // Holds the box open until a key comes; that key is dropped.
  get_key();
  close_text_box(id);
}

int16_t load_memo_file(const char* path, EditBuffer* buffer) {
  return load_edit_file(path, buffer, memo_default_capacity);
}

int16_t save_memo_file(const char* path, EditBuffer* buffer) { return save_edit_file(path, buffer); }

void free_memo_buffer(EditBuffer* buffer) { free_edit_text(buffer); }
