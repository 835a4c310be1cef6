// Text files: loading, inserting, writing the text or the block, saving
// with the backup rule, and the directory view.
#include "editor/text_files.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "editor/blocks.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "platform/dos_files.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/path_utils.h"
#include "toolkit/dialogs.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Moves text between disk files and the line list that hangs from ed.sentinel. Reading runs
// through read_line and load_text, for a new document as well as for a file inserted into the
// present one. Writing runs through write_range, which settles the name, the read-only question
// and the span of lines before write_lines_safely puts them on disk; keep_unsaved_text goes
// straight to that last step. Edits to the current line wait in a line buffer, so store_line has
// to run before the list is written or added to, and load_line after ed.current_line is set anew.
constexpr int STATUS_EVERY_LINES = 50;
constexpr std::size_t DISPLAY_PATH_SIZE = FILE_NAME_SIZE + 16;

const char* name_part(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

bool file_exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

// Reads one line of at most LOADED_LINE_MAX characters into out: 1 with a
// line end read, 2 without one (the line was cut or the file ended), 0 at
// the end. A NUL byte, which a line cannot hold, is read as a blank.
int read_line(DosFile* file, char* out) {
  // out needs LOADED_LINE_MAX + 1 bytes. The length is tested before the next byte is read, so a
  // line of exactly LOADED_LINE_MAX characters returns 2 with its line end still in the file; the
  // next call then returns 1 with an empty line, which load_text drops.
  int n = 0;
  for (;;) {
    if (n == LOADED_LINE_MAX) {
      out[n] = 0;
      return 2;
    }
    int c = dos_fgetc(file);
    if (c < 0) {
      out[n] = 0;
      return n > 0 ? 2 : 0;
    }
    if (c == '\n') {
      out[n] = 0;
      return 1;
    }
    out[n++] = c == 0 ? ' ' : static_cast<char>(c);
  }
}

// The path shown in messages: at most 45 columns.
void display_path(const char* path, char* out) {
  // The shortened path comes back padded to the full width; the blanks are stripped so that a
  // closing quote in a message stands right after the name.
  shorten_path_padded(path, out, 45, ALIGN_LEFT);
  strip_trailing_blanks(out);
}

// Handed to write_range by save_file as before_replace. The old file is renamed, not copied, so
// afterwards its former name is free for the new text. A backup name that does not fit its buffer
// means no backup.
void make_backup() {
  const char* path = ed.file_name.data();
  std::array<char, BACKUP_NAME_SIZE> backup{};
  if (ed.config.backup_mode == BACKUP_BAK) {
    if (!make_backup_name(path, "BAK", backup.data(), backup.size())) return;
    // A DOS rename does not replace an existing file, so the previous backup has to go first.
    dos_delete(backup.data());
    dos_rename(path, backup.data());
  } else if (ed.config.backup_mode == BACKUP_INCREMENTAL) {
    if (!make_backup_name(path, "BAK", backup.data(), backup.size())) return;
    if (!file_exists(backup.data())) {
      dos_rename(path, backup.data());
      return;
    }
    // The first backup gets BAK, later ones the lowest free number: with NOTES.BAK and NOTES.000
    // present, NOTES.TXT becomes NOTES.001. Stopping at 999 keeps the number within the three
    // digits that digits can hold. With every number taken, nothing is renamed.
    for (int n = 0; n <= 999; ++n) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%03d", n);
      if (!make_backup_name(path, digits, backup.data(), backup.size())) return;
      if (!file_exists(backup.data())) {
        dos_rename(path, backup.data());
        return;
      }
    }
  }
}

// The read-only question; 1 go on with path (possibly a new one), 0 cancel.
int16_t check_read_only(char* path, const char* title) {
  for (;;) {
    int16_t attributes = get_file_attributes(path);
    // -1 means no attributes could be had, as for a file that does not exist yet, so there is
    // nothing to ask about.
    if (attributes == -1 || (attributes & DOS_ATTR_READ_ONLY) == 0) return 1;
    char shown[DISPLAY_PATH_SIZE];
    display_path(path, shown);
    char file_line[DISPLAY_PATH_SIZE + 8];
    std::snprintf(file_line, sizeof file_line, "File: %s", shown);
    const char* lines[] = {file_line,
                           "",
                           "The above file is set to  READ ONLY  and is protected from",
                           "being written to.  If you desire to keep the original file",
                           "in tact but still save the current file in memory,  select",
                           "the New filename option below and write the in memory file",
                           "to a different filename.",
                           "",
                           "Please select desired action from choices below:",
                           nullptr};
    const char* buttons[] = {"New filename", "Write over file", "Cancel write to file", nullptr};
    int16_t choice = run_action_prompt_editor(lines, buttons, 3, " Warning! ");
    if (choice == 1) {
      // The prompt starts empty, and its answer goes round the loop again, since the new name may
      // belong to a read-only file too.
      path[0] = 0;
      if (!file_prompt(path, title)) return 0;
      continue;
    }
    if (choice == 2) {
      // Writable again; the old file stays until the new one is complete.
      file_attributes(path, 1, DOS_ATTR_ARCHIVE);
      return 1;
    }
    return 0;
  }
}

int16_t write_range(char* path, int16_t block_flag, void (*before_replace)()) {
  // The line being edited may differ from its node in the list; without this its latest changes
  // would be left out of the file.
  store_line();
  const char* title = block_flag ? "Write Block" : "Write File";
  // The prompt fills path in place, so the checks, the write and the messages below all use the
  // name the user settled on.
  if (path[0] == 0 && !file_prompt(path, title)) return 0;
  if (!check_read_only(path, title)) return 0;
  LineNode* first = ed.sentinel.next;
  // A null last means through the end of the text; just a block sets it.
  LineNode* last = nullptr;
  if (block_flag) {
    if (!ed.block_marked) return 0;
    find_line(static_cast<uint16_t>(ed.block_start), &first);
    find_line(static_cast<uint16_t>(ed.block_end), &last);
  }
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  int16_t box = open_status_box(-1, -1, attr, "Writing to '%s'", path);
  // The sentinel is the list's head and no line of text, so it is passed on as null, meaning no
  // lines.
  int16_t result = write_lines_safely(path, first == &ed.sentinel ? nullptr : first, last, before_replace);
  close_status_box(box);
  char shown[DISPLAY_PATH_SIZE];
  display_path(path, shown);
  if (result == 0) {
    show_error_box_editor("Unable to create '%.40s'.", shown);
    return 0;
  }
  if (result < 0) {
    show_error_box_editor("Disk full");
    return 0;
  }
  return 1;
}

}  // namespace

bool make_backup_name(const char* path, const char* ext, char* out, std::size_t size) {
  const char* last = name_part(path);
  const char* colon = std::strrchr(path, ':');
  // In a path such as A:NOTES.TXT the last part starts after the drive colon, there being no
  // backslash.
  if (colon != nullptr && colon + 1 > last) last = colon + 1;
  const char* dot = std::strrchr(last, '.');
  // The dot is looked for in the last part alone, so one in a directory name is not taken for an
  // extension: C:\SRC.V1\MAIN has none and becomes C:\SRC.V1\MAIN.BAK.
  std::size_t keep = dot != nullptr ? static_cast<std::size_t>(dot - path) : std::strlen(path);
  int written = std::snprintf(out, size, "%.*s.%s", static_cast<int>(keep), path, ext);
  // snprintf returns the length the whole name needs, so a result of size or more means it was
  // cut: with 80 bytes, 79 characters still fit.
  return written > 0 && static_cast<std::size_t>(written) < size;
}

int16_t load_text(const char* path, LineNode* node) {
  DosFile* file = dos_fopen(path, "rt");
  if (file == nullptr) return 0;
  std::array<char, LINE_BUFFER_SIZE + 1> line{};
  int16_t result = 1;
  bool previous_cut = false;
  for (;;) {
    int got = read_line(file, line.data());
    if (got == 0) break;
    // The line end of a line that filled a whole piece is no line of its own.
    if (previous_cut && got == 1 && line[0] == 0) {
      // Clearing the flag lets a truly empty line that follows be kept.
      previous_cut = false;
      continue;
    }
    previous_cut = got == 2;
    if (link_line_after(node, line.data()) < 0) {
      show_error_box_editor("Out of memory!");
      result = -1;
      break;
    }
    // Each line is linked after the one before it, which keeps the file's order; what followed the
    // starting node ends up after the last new line.
    node = node->next;
    if (ed.line_count % STATUS_EVERY_LINES == 0 && ed.status_window > 0) draw_status();
  }
  if (ed.status_window > 0) draw_status();
  dos_fclose(file);
  return result;
}

int16_t write_text(const char* path, int16_t block_flag) {
  std::array<char, FILE_PROMPT_SIZE> name{};
  if (path != nullptr) std::snprintf(name.data(), name.size(), "%s", path);
  // A null path leaves name empty, which makes write_range ask. No backup is requested and
  // ed.modified stays as it is, as this is no save of the document itself.
  return write_range(name.data(), block_flag, nullptr);
}

int16_t save_file() {
  redraw_window_frame();
  store_line();
  // Unchanged text counts as saved, so callers can take 0 to mean that the text is still unsaved.
  if (!ed.modified) return 1;
  std::array<char, FILE_PROMPT_SIZE> name{};
  // write_range may put another name into its argument; working on a copy leaves ed.file_name as
  // it was.
  std::snprintf(name.data(), name.size(), "%s", ed.file_name.data());
  // The backup is made only once the new text is complete on disk.
  if (write_range(name.data(), 0, &make_backup) != 1) return 0;
  ed.modified = 0;
  return 1;
}

int16_t keep_unsaved_text() {
  store_line();
  // Text without a file name has nothing to derive the SAV name from, so it is not kept.
  if (!ed.modified || ed.file_name[0] == 0) return 0;
  std::array<char, BACKUP_NAME_SIZE> keep{};
  if (!make_backup_name(ed.file_name.data(), "SAV", keep.data(), keep.size())) return 0;
  LineNode* first = ed.sentinel.next;
  return write_lines_safely(keep.data(), first == &ed.sentinel ? nullptr : first, nullptr, nullptr) == 1 ? 1 : 0;
}

int16_t load_new_file(const char* name) {
  if (ed.modified) {
    KeyCode answer = ask_yes_no(-1, -1, " Warning! ", "Save changes made to current file?", 1);
    if (answer == KEY_ESC) return 0;
    // A cancelled or failed save stops the load, so the changed text is not lost. An answer other
    // than Esc or Y goes on without saving.
    if (answer == 'Y' && !save_file()) return 0;
  }
  std::array<char, FILE_PROMPT_SIZE> chosen{};
  if (name != nullptr) std::snprintf(chosen.data(), chosen.size(), "%s", name);
  if (chosen[0] == 0 || std::strpbrk(chosen.data(), "*?") != nullptr) {
    if (!file_prompt(chosen.data(), "Load a New File")) return 0;
  }
  // Tested before free_document, so a refused name leaves the present document untouched.
  if (std::strlen(chosen.data()) >= FILE_NAME_SIZE) {
    show_error_box_editor("File name too long: at most %d characters.", static_cast<int>(FILE_NAME_SIZE - 1));
    return 0;
  }
  std::snprintf(ed.file_name.data(), ed.file_name.size(), "%s", chosen.data());
  free_document();
  draw_file_name();

  // The old nodes are gone, so each pointer into the list is reset before anything draws or loads
  // from it. load_text then starts from the sentinel, making the file's first line sentinel.next.
  ed.current_line = &ed.sentinel;
  ed.current_line_number = 1;
  ed.line_count = 0;
  ed.modified = 0;
  ed.cursor_row = ed.first_text_row;
  ed.cursor_column = 0;
  ed.horizontal_scroll = 0;
  ed.top_line = 1;
  ed.top_node = ed.bottom_node = nullptr;
  ed.markers.fill(1);
  ed.block_start = ed.block_end = -1;
  ed.block_marked = 0;

  // Only -1 is treated as trouble. A file that cannot be opened gives 0 and leaves an empty
  // document under the chosen name.
  if (load_text(ed.file_name.data(), &ed.sentinel) < 0) {
    ed.modified = 1;
    show_error_box_editor("File too big to load completely into memory.");
  }
  ed.current_line = ed.sentinel.next != nullptr ? ed.sentinel.next : &ed.sentinel;
  load_line();
  redraw_window();
  draw_ruler();
  return 1;
}

void insert_file() {
  redraw_window_frame();
  std::array<char, FILE_PROMPT_SIZE> path{};
  if (!file_prompt(path.data(), "Insert File")) return;
  if (get_file_attributes(path.data()) == -1) {
    show_error_box_editor("'%s' does not exist", name_part(path.data()));
    return;
  }
  store_line();
  // Taken before loading, since afterwards the document may no longer be empty.
  const bool was_empty = document_empty();
  // load_text links after the current line, so moving up one line first puts the file above the
  // line the cursor came from.
  move_cursor(KEY_UP);
  const auto lines_before = ed.line_count;
  int16_t result = load_text(path.data(), ed.current_line);
  if (result == 0) {
    show_error_box_editor("Unable top open file");
    return;
  }
  if (result < 0) report_out_of_memory();
  // The lines below the new ones keep their markers and block.
  if (!was_empty) shift_for_inserted_lines(ed.current_line_number + 1, ed.line_count - lines_before);
  // In a document that was empty the first new line becomes current at once; otherwise a queued
  // KEY_DOWN steps from the line above onto the first inserted one.
  if (was_empty)
    ed.current_line = ed.sentinel.next != nullptr ? ed.sentinel.next : &ed.sentinel;
  else
    push_key(KEY_DOWN);
  ed.modified = 1;
  load_line();
  redraw_window();
}

void show_directory() {
  std::array<char, FILE_PROMPT_SIZE> directory{};
  std::array<char, FILE_PROMPT_SIZE> pattern{};
  get_current_dir(get_current_drive_editor(), directory.data());
  join_path(directory.data(), "*.*", pattern.data());
  // The result is ignored: the prompt is opened on a *.* pattern for its listing, and no file is
  // loaded.
  file_prompt(pattern.data(), " Show Directory ");
}
