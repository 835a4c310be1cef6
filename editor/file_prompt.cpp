// The file prompt: the file selector with its "[New File]" entry, and the
// name typed there made a full path.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/text_files.h"
#include "runtime/common_boxes.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/file_paths.h"
#include "toolkit/file_selector.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Looks at the part after the last backslash, ignoring case. Only eight characters are compared,
// so the entry is recognised whole, as in C:\TEXT\[New File], or cut to eight characters.
bool is_new_file_entry(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash != nullptr ? slash + 1 : path;
  const char* entry = "[NEW FIL";
  for (int i = 0; i < 8; ++i) {
    if (name[i] == 0) return false;
    if (upcase_char(static_cast<unsigned char>(name[i])) != entry[i]) return false;
  }
  return true;
}

// The cast to unsigned char keeps characters from 128 up from reaching upcase_char as negative
// numbers.
void upcase(char* text) {
  for (; *text != 0; ++text) *text = static_cast<char>(upcase_char(static_cast<unsigned char>(*text)));
}

}  // namespace

int16_t file_prompt(char* buffer, const char* title) {
  for (;;) {
    push_window(static_cast<int16_t>(tk.current_window_id));
    push_zones();
    int16_t hint = show_tab_field_hint_editor();
    std::array<char, SELECTOR_SPEC_SIZE> spec{};
    std::snprintf(spec.data(), spec.size(), "%s", buffer);
    if (spec[0] == 0) {
      std::array<char, SELECTOR_SPEC_SIZE> directory{};
      get_current_dir(get_current_drive_editor(), directory.data());
      join_path(directory.data(), "*.*", spec.data());
    }
    const char* chosen =
        select_file(4, -1, static_cast<int16_t>(tk.last_row - 7), FS_DRIVE_KINDS | FS_NEW_FILE, spec.data(), title);
    if (hint > 0) close_window(hint);
    pop_window();
    pop_zones();
    if (chosen == nullptr) return 0;
    if (!is_new_file_entry(chosen)) {
      if (std::strlen(chosen) < FILE_PROMPT_SIZE) {
        std::snprintf(buffer, FILE_PROMPT_SIZE, "%s", chosen);
        return 1;
      }
      report_name_too_long();
      continue;
    }
    buffer[0] = 0;
    if (!ask_text(-1, -1, "Enter filename:", buffer, 65, title) || buffer[0] == 0) return 0;
    const int16_t typed = normalise_new_name(buffer);
    if (typed == 0) return 1;
    if (typed < 0) {
      report_name_too_long();
      buffer[0] = 0;
    }
  }
}

void report_name_too_long() {
  show_error_box_editor("File name too long: at most %d characters.", static_cast<int>(FILE_PROMPT_SIZE - 1));
}

int16_t normalise_new_name(char* name) {
  const bool typed_wildcard = std::strpbrk(name, "*?") != nullptr;
  upcase(name);
  char drive[FILESPEC_DRIVE_SIZE] = {}, dir[FILESPEC_DIR_SIZE] = {}, file[FILESPEC_NAME_SIZE] = {},
       ext[FILESPEC_EXT_SIZE] = {};
  parse_filespec(name, drive, dir, file, ext);
  std::array<char, FILESPEC_MAX + 8> typed{};
  std::snprintf(typed.data(), typed.size(), "%s%s", drive[0] != 0 ? drive : "", dir);
  if (drive[0] == 0) std::snprintf(typed.data(), typed.size(), "%c:%s", get_current_drive_editor(), dir);
  std::array<char, FILESPEC_MAX + 8> full{};
  if (make_full_path(typed.data(), full.data()) != 0) std::snprintf(full.data(), full.size(), "%s", typed.data());
  std::size_t length = std::strlen(full.data());
  bool root = length > 0 && full[length - 1] == '\\';
  std::array<char, FILESPEC_MAX + 24> result{};
  std::snprintf(result.data(), result.size(), "%s%s%s%s", full.data(), root ? "" : "\\", file, ext);
  upcase(result.data());
  // A path is never cut: one that does not fit is refused.
  const std::size_t n = std::strlen(result.data());
  if (n >= FILE_PROMPT_SIZE) return -1;
  std::memcpy(name, result.data(), n);
  name[n] = 0;
  if (std::strpbrk(name, "*?") == nullptr) return 0;
  if (typed_wildcard) return 1;
  // The split added the wildcard: no extension was typed.
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) *dot = 0;
  return 0;
}
