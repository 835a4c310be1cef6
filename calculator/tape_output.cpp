// The tape's output: written to a text file (appended to or replacing an
// existing one), printed on the standard printer stream, or shown in a
// list viewer.
#include <cstdio>
#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "calculator/tape.h"
#include "platform/dos_files.h"
#include "platform/printer_ports.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_menus.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

const char* const WRITE_TITLE = "Write Tape to Which File? ";
// Shown for a failed line or a failed close alike, whatever the cause DOS reports.
const char* const DISK_FULL_TEXT = "Disk full! Unable to write all tape to file.";
const char* const PRINT_FAILED_TEXT = "Unable to print all of tape!";

// A directory does not count as an existing file, so such a name skips the append question and
// goes straight to the open.
bool file_exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK && (attributes & DOS_ATTR_DIRECTORY) == 0;
}

void show_open_failure(const char* name) {
  char text[ERROR_TEXT_SIZE];
  std::snprintf(text, sizeof text, "Unable to open/create '%s'!", name);
  show_error_box_calculator(text);
}

// The status box while the tape is written; closed also when an error
// box follows.
class StatusBox {
 public:
  // Without a ready screen no box is opened and id_ stays 0, which tells the destructor that there
  // is nothing to close.
  explicit StatusBox(const char* text) {
    if (!calc.screen_ready) return;
    uint8_t attr = 0x07;
    get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
    id_ = open_status_box(-1, -1, attr, "%s", text);
  }
  ~StatusBox() {
    if (id_ > 0) close_status_box(id_);
  }
  // A copy would close the same box a second time.
  StatusBox(const StatusBox&) = delete;
  StatusBox& operator=(const StatusBox&) = delete;

 private:
  int16_t id_ = 0;
};

}  // namespace

// The caller owns the returned stream and must close it. Null means either that the user backed
// out, which shows nothing more, or that the open failed, which has already been reported here.
DosFile* open_tape_file(const char* name) {
  const char* mode = "w+t";
  if (file_exists(name)) {
    // The quotes and the fixed words add 9 characters, so the extra 16 bytes hold them with any
    // name that fits its own buffer.
    char first[FILE_NAME_BUFFER_SIZE + 16];
    std::snprintf(first, sizeof first, "'%s' exits!", name);
    const char* const lines[] = {first, "", "Select action:", nullptr};
    const char* const buttons[] = {"Append", "Overwrite", "Cancel", nullptr};
    int16_t choice = run_action_prompt_calculator(-1, -1, lines, buttons, 1, " Printing Tape to File ");
    // Overwrite (2) keeps the mode that empties the file; Cancel (3) or any other value leaves
    // before the file is touched.
    if (choice == 1)
      mode = "a+t";
    else if (choice != 2)
      return nullptr;
  }
  DosFile* stream = dos_fopen(name, mode);
  if (stream == nullptr) show_open_failure(name);
  return stream;
}

void write_tape_file() {
  char name[FILE_NAME_BUFFER_SIZE] = {};
  if (ask_file_name(name, WRITE_TITLE)) write_tape_to(name);
}

void write_tape_to(const char* name) {
  DosFile* file = open_tape_file(name);
  if (file == nullptr) return;
  bool written = true;
  {
    StatusBox box("Writing tape to file...");
    // The loop ends at the first line that fails, but the file is still closed below.
    for (int i = 0; i < tape.count && written; ++i) {
      const char* line = tape.lines[static_cast<std::size_t>(i)].get();
      // A slot without text gives an empty line, so later lines keep their place.
      if (dos_fprintf(file, "%s\n", line != nullptr ? line : "") < 0) written = false;
    }
    // Buffered lines that the disk does not take fail at the close.
    if (dos_fclose(file) != 0) written = false;
  }
  // This stands outside the block above so that the status box is gone before the error box opens.
  if (!written) show_error_box_calculator(DISK_FULL_TEXT);
}

void print_tape() {
  const char* const lines[] = {"Please make sure printer is on and ready!", "", "Select action:", nullptr};
  const char* const buttons[] = {"Print", "Cancel", nullptr};
  if (run_action_prompt_calculator(-1, -1, lines, buttons, 1, " Printing Tape ") != 1) return;
  bool printed = true;
  {
    StatusBox box("Printing tape... Please wait...");
    for (int i = 0; i < tape.count && printed; ++i) {
      const char* line = tape.lines[static_cast<std::size_t>(i)].get();
      char text[TAPE_LINE_SIZE + 2];
      // The printer stream is a text stream: each line ends in CR LF.
      int n = std::snprintf(text, sizeof text, "%s\r\n", line != nullptr ? line : "");
      // snprintf reports the length it wanted, not what it stored. With a 50-byte buffer and a
      // result of 60, 49 is sent; a negative result sends nothing.
      uint16_t length = static_cast<uint16_t>(n < 0 ? 0 : n >= static_cast<int>(sizeof text) ? sizeof text - 1 : n);
      uint16_t done = 0;
      // DOS can report success and still take fewer bytes, so the count is compared as well.
      if (dos_write(DOS_STDPRN, text, length, done) != DOS_OK || done != length) printed = false;
    }
    // The printout is one job for the printer port (PRN is LPT1); a print
    // program that fails at its end has not printed the tape either.
    if (!end_printer_port_output(0)) printed = false;
  }
  if (!printed) show_error_box_calculator(PRINT_FAILED_TEXT);
}

void show_tape_history() {
  if (tape.count == 0) return;
  // The list borrows the tape's own strings. The spare last entry stays null and ends the list
  // even when the tape is full.
  const char* items[TAPE_MAX_LINES + 1] = {};
  for (int i = 0; i < tape.count; ++i) {
    const char* line = tape.lines[static_cast<std::size_t>(i)].get();
    items[i] = line != nullptr ? line : "";
  }
  int16_t hint = show_scroll_hint_calculator();
  // Queued before the list opens, so that the list finds it as its first key and goes to the
  // newest lines.
  push_key(KEY_END);
  int16_t visible = tape.count;
  // Six screen rows are kept free: with last_row 24 at most 19 lines show, so a tape of 30 has to
  // scroll.
  int16_t most = static_cast<int16_t>(tk.last_row + 1 - 6);
  if (visible > most) visible = most;
  show_list_box(-1, 25, items, " Tape History ", visible);
  if (hint > 0) close_window(hint);
}

void choose_tape_output() {
  if (tape.count == 0) {
    show_error_box_calculator("No lines in tape!");
    return;
  }
  static const char* const items[] = {"File", "Printer", "Screen", nullptr};
  static const KeyCode exit_keys[] = {KEY_ESC, 0};
  int16_t hint = show_pick_hint_calculator();
  int16_t choice = run_popup_menu(-1, -1, items, 1, exit_keys, " Print Tape ");
  if (hint > 0) close_window(hint);
  if (choice == 1)
    write_tape_file();
  else if (choice == 2)
    print_tape();
  else if (choice == 3)
    show_tape_history();
  // Cleared after every menu choice, and also when the menu is left without one; the empty tape
  // returns earlier and leaves it alone.
  calc.pending_error = 0;
}
