// The text-editor widget: its key list, settings and help box, the edit
// and show entries (the editing itself is the shared engine's), text files
// and the key-list operations.
#include "toolkit/text_editor.h"

#include "toolkit/dialogs.h"
#include "toolkit/edit_engine.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The nodes are static, so the list can be relinked from them at any time without allocating.
// Nodes that owners add with push_binding live outside this array.
std::array<KeyBinding, EDITOR_DEFAULT_KEY_COUNT> default_nodes{};

// The profile is built anew for each session, so changed tab widths, offsets and colours take
// effect the next time the widget starts. It gets the address of editor_keys, not the list itself,
// so a new head pointer is seen as well.
EditorProfile widget_profile() {
  EditorProfile profile;
  profile.keys = &editor_keys;
  profile.colours = tk.colour_sets[COLOUR_SET_D];
  profile.tab_width = editor_tab_width;
  profile.status_offset = editor_status_offset;
  profile.help = [](EditBuffer*) { show_editor_help(); };
  return profile;
}

}  // namespace

KeyBinding* editor_keys = link_default_keys(default_nodes, KEY_ALT_H);
int16_t editor_tab_width = 8;
int16_t editor_status_offset = 19;

// Some literals are split after \x04 because a hex escape swallows every hex digit that follows:
// "\x04A" would be the single code 0x4A. S and J are not hex digits, so those lines need no split.
const std::array<const char*, 11> editor_help_lines = {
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
    nullptr,
};

KeyCode run_text_editor(EditBuffer* buffer) { return run_edit_session(buffer, widget_profile()); }

void show_editor_text(EditBuffer* buffer) { show_edit_text(buffer, widget_profile()); }

void init_text_editor() {
  // Setting the head again drops the nodes owners have pushed from the list without freeing them.
  editor_keys = link_default_keys(default_nodes, KEY_ALT_H);
  // Id 0 is the screen window. Its colours are copied, so a later change to that window does not
  // reach set D until this runs again.
  const Window* screen = find_window(0);
  if (screen != nullptr)
    tk.colour_sets[COLOUR_SET_D] = ColourSet{screen->normal, screen->reverse, screen->bright, screen->border};
  editor_tab_width = 8;
}

void show_editor_help() {
  const int16_t id = show_text_box(-1, -1, 0, editor_help_lines.data(), " Help ");
  // The key is read here and thrown away, so the one that closes the box is not taken as an
  // editing key.
  get_key();
  close_text_box(id);
}

int16_t load_text_file(const char* path, EditBuffer* buffer) {
  return load_edit_file(path, buffer, TEXT_FILE_DEFAULT_CAPACITY);
}

int16_t save_text_file(const char* path, EditBuffer* buffer) { return save_edit_file(path, buffer); }

void free_edit_buffer(EditBuffer* buffer) { free_edit_text(buffer); }

// --- Key lists ----------------------------------------------------------------

KeyBinding* find_binding(KeyBinding* const* head, KeyCode key) {
  if (head == nullptr) return nullptr;
  // The first match wins, so a pushed node overrides an older one for the same key.
  for (KeyBinding* node = *head; node != nullptr; node = node->next)
    if (node->key == key) return node;
  return nullptr;
}

int16_t get_binding_command(KeyBinding* const* head, KeyCode key) {
  const KeyBinding* node = find_binding(head, key);
  // EC_NONE comes back both for an unbound key and for a node bound to EC_NONE, so pushing such a
  // node masks a default binding.
  return node != nullptr ? node->command : static_cast<int16_t>(EC_NONE);
}

// The list keeps the node itself, which must outlive its stay there. It must not be linked
// already: pushing the current head again would make it point to itself, and a search for a
// missing key would never end.
void push_binding(KeyBinding** head, KeyBinding* node) {
  if (head == nullptr || node == nullptr) return;
  node->next = *head;
  *head = node;
}

KeyBinding* unlink_binding(KeyBinding** head, KeyCode key) {
  if (head == nullptr) return nullptr;
  // Walking the links instead of the nodes lets the head pointer be changed in the same way as any
  // next field.
  for (KeyBinding** link = head; *link != nullptr; link = &(*link)->next) {
    KeyBinding* node = *link;
    if (node->key == key) {
      *link = node->next;
      // The node goes back to the caller detached and can be pushed again. An older binding for
      // the same key, if there is one, takes effect from now on.
      node->next = nullptr;
      return node;
    }
  }
  return nullptr;
}
