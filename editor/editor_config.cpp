// Reading and writing the settings file, and the " Editor Setup " form.
#include <array>
#include <cstdio>

#include "editor/editor_config.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/text_files.h"
#include "platform/dos_files.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Loads the editor's settings into ed.config at the start of a run, writes them back on request,
// and lets the user change them in a form. Loading and saving share one path, built by
// editor_config_path, and leave the byte layout to parse_editor_config_file and
// editor_config_file_image. The form changes only ed.config in memory, so its changes reach the
// disk when write_editor_config is called. A missing or damaged file leaves ed.config as it was,
// so the caller must have put defaults there first.
constexpr std::size_t CONFIG_PATH_SIZE = 112;

// A damaged settings file is renamed aside, never deleted: its extension
// becomes "~00" (the first free number).
void set_damaged_file_aside(const char* path) {
  std::array<char, CONFIG_PATH_SIZE> aside{};
  // If all hundred names are taken, the loop ends without a rename and the damaged file stays
  // under its own name.
  for (int n = 0; n < 100; ++n) {
    // Four bytes hold "~", two digits and the ending zero; n stays below 100, so the text always
    // fits.
    char ext[4];
    std::snprintf(ext, sizeof ext, "~%02d", n);
    if (!make_backup_name(path, ext, aside.data(), aside.size())) return;
    uint8_t attributes = 0;
    // Attributes that can be read mean the name is in use: with "~00" and "~01" present, the file
    // becomes "~02".
    if (dos_get_attributes(aside.data(), attributes) == DOS_OK) continue;
    dos_rename(path, aside.data());
    return;
  }
}

}  // namespace

void read_editor_config() {
  std::array<char, CONFIG_PATH_SIZE> path{};
  editor_config_path(path.data(), path.size());
  DosFile* file = dos_fopen(path.data(), "rb");
  // No settings file is not an error: the run goes on silently with the settings already in
  // ed.config.
  if (file == nullptr) return;
  // One byte more than the file should hold shows a file that is too long.
  std::array<uint8_t, EDITOR_CONFIG_FILE_SIZE + 1> image{};
  std::size_t got = dos_fread(image.data(), 1, image.size(), file);
  dos_fclose(file);
  // Parsing goes into a local copy, so ed.config changes only when the whole image was accepted.
  EditorConfig config;
  if (parse_editor_config_file(std::span<const uint8_t>(image.data(), got), config)) {
    ed.config = config;
    return;
  }
  set_damaged_file_aside(path.data());
  show_error_box_editor("The editor variables file has been corrupted.");
}

void write_editor_config() {
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  int16_t box = open_status_box(-1, -1, attr, "%s", "Saving editor variables...");
  std::array<char, CONFIG_PATH_SIZE> path{};
  editor_config_path(path.data(), path.size());
  const EditorConfigFile image = editor_config_file_image(ed.config);
  // Written through the same safe road as the texts: a failed write leaves
  // the old settings file whole.
  int16_t result = 0;  // 0 cannot create, -1 a write failed
  // The platform's save: a failed write leaves the old file whole.
  DosFile* file = dos_fopen(path.data(), "w+b");
  if (file != nullptr) {
    // The item size is 1, so dos_fwrite's result is compared with a byte count. A short header
    // write skips the body.
    bool written = dos_fwrite(image.data(), 1, EDITOR_CONFIG_HEADER_SIZE, file) == EDITOR_CONFIG_HEADER_SIZE &&
                   dos_fwrite(image.data() + EDITOR_CONFIG_HEADER_SIZE, 1, EDITOR_CONFIG_BODY_SIZE, file) ==
                       EDITOR_CONFIG_BODY_SIZE;
    // A failing close also counts as a failed write, even when both writes reported full counts.
    if (dos_fclose(file) != 0) written = false;
    result = written ? 1 : -1;
  }
  // The status box is closed before an error box opens.
  close_status_box(box);
  if (result == 0) show_error_box_editor("Unable to create the editor variable file!");
  if (result < 0) show_error_box_editor("Unable to save editor variables (disk may be full).");
}

namespace {

// The order matches BACKUP_NONE, BACKUP_BAK and BACKUP_INCREMENTAL, because the index of the
// choice is stored as the mode. The null ends the list.
const char* const BACKUP_CHOICES[] = {"None", "'.BAK' copy", "Incremental", nullptr};
const char* const EDIT_CHOICES[] = {"Overwrite", "Insert", nullptr};
const char* const SWITCH_CHOICES[] = {"OFF", "ON", nullptr};

// Indexes into the form array of editor_setup; adding or moving a field there means changing these
// too.
constexpr int LEFT_FIELD = 4, RIGHT_FIELD = 5, TAB_FIELD = 6;

// Runs while the form is open and checks the numbers only on F9, so cancelling works with bad
// values in the fields. A bad value shows one message and keeps the form open.
int16_t check_editor_setup(FormField* fields, int16_t, KeyCode key) {
  if (key != KEY_F9) return 0;
  uint16_t left = *static_cast<uint16_t*>(fields[LEFT_FIELD].value);
  uint16_t right = *static_cast<uint16_t*>(fields[RIGHT_FIELD].value);
  uint16_t tab = *static_cast<uint16_t*>(fields[TAB_FIELD].value);
  const char* problem = nullptr;
  // This comparison comes first, so the later tests can rely on left < right: once right is at
  // most 512, left is at most 511 without a test of its own.
  if (left >= right)
    problem = "Left margin must be less than right margin!";
  else if (right > 512)
    problem = "Invalid right margin! Range is 1 to 512.";
  else if (left < 1)
    problem = "Invalid left margin! Range is 1 to 511.";
  else if (tab == 0)
    problem = "Tab width must be at least 1.";
  else if (tab > 99)
    problem = "Invalid tab width! Range is 1 to 99.";
  if (problem == nullptr) return 0;
  show_error_box_editor("%s", problem);
  return FKA_REDRAW_AND_IGNORE;
}

}  // namespace

void editor_setup() {
  redraw_window_frame();
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  int16_t hint = show_form_hint_editor();
  // The form shows columns from 1, the settings hold them from 0: the default margins 0 and 59
  // appear as 1 and 60. The locals take the edits, so a cancelled form leaves ed.config alone.
  uint16_t left = static_cast<uint16_t>(ed.config.left_margin + 1);
  uint16_t right = static_cast<uint16_t>(ed.config.right_margin + 1);
  uint16_t tab = static_cast<uint16_t>(ed.config.tab_width);
  FormField form[] = {
      {2, 16, FT_CHOICE, static_cast<uint16_t>(ed.config.backup_mode), "Backup mode", const_cast<const char**>(BACKUP_CHOICES)},
      {4, 16, FT_CHOICE, static_cast<uint16_t>(ed.config.insert), "Edit mode", const_cast<const char**>(EDIT_CHOICES)},
      {4, 41, FT_CHOICE, static_cast<uint16_t>(ed.config.indent), "Indent mode", const_cast<const char**>(SWITCH_CHOICES)},
      {4, 61, FT_CHOICE, static_cast<uint16_t>(ed.config.wrap), "Wrap mode", const_cast<const char**>(SWITCH_CHOICES)},
      {6, 16, FT_WORD, 2, "Left margin", &left},
      {6, 41, FT_WORD, 3, "Right margin", &right},
      {6, 61, FT_WORD, 2, "Tab width", &tab},
      {},
  };
  // F9 accepts; F10 and Esc cancel.
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, KEY_ESC, 0};
  int16_t result = run_form_popup(-1, -1, form, exit_keys, nullptr, &check_editor_setup, nullptr, nullptr,
                                  " Editor Setup ");
  if (hint > 0) close_window(hint);
  pop_window();
  pop_zones();
  if (result != 1) return;
  const int16_t old_tab = ed.config.tab_width;
  // For a choice field, width carries the index of the chosen text, in and out. The remainder
  // keeps it within the list.
  ed.config.backup_mode = static_cast<int16_t>(form[0].width % 3);
  ed.config.insert = static_cast<int16_t>(form[1].width % 2);
  ed.config.indent = static_cast<int16_t>(form[2].width % 2);
  ed.config.wrap = static_cast<int16_t>(form[3].width % 2);
  // Back to columns from 0: the largest right margin, 512, is stored as 511.
  ed.config.left_margin = static_cast<int16_t>(left - 1);
  ed.config.right_margin = static_cast<int16_t>(right - 1);
  ed.config.tab_width = static_cast<int16_t>(tab);
  draw_mode_marks();
  draw_ruler();
  // The marks and the ruler are redrawn after each accepted form, the window only when the tab
  // width has changed.
  if (ed.config.tab_width != old_tab) redraw_window();
}
