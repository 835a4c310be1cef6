#include "grabber/image_viewer.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "calculator/calculator_versions.h"
#include "grabber/grabber_state.h"
#include "grabber/grabber_versions.h"
#include "grabber/image_database.h"
#include "platform/dos_files.h"
#include "platform/dos_replace.h"
#include "platform/memory.h"
#include "platform/pcx_kit.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/field_editor.h"
#include "toolkit/file_selector.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr uint8_t ATTR_ARCHIVE = 0x20;
constexpr const char* EXPORT_TEXTS[5] = {"PCX files are of the format  xxxxxxxx.PCX  where",
                                         "xxxxxxx is an 8 character file name and  PCX  is",
                                         "the fixed file extension to indicate a PCX file.", "",
                                         "Enter filename:"};

bool file_exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

// The name field takes no blanks (a file name cannot hold one).
KeyCode refuse_blanks(FieldSpec*, KeyCode key) { return key == ' ' ? 0 : key; }

// Asks for a new name; true with the full target path when one was given.
bool ask_new_export_name(const char* pattern, const char* title, char* target) {
  const int16_t top = place_row(-1, 9);
  const int16_t left = place_col(-1, 54);
  const int16_t handle = open_window(top, left, static_cast<int16_t>(top + 8), static_cast<int16_t>(left + 53), title,
                                     -1, COLOUR_CLASS_DIALOG);
  // No window, no question: the caller treats this like a cancelled entry.
  if (handle < 0) return false;
  show_shadow();
  for (int i = 0; i < 5; ++i) print_at(static_cast<int16_t>(2 + i), 2, tk.attr_normal, "%s", EXPORT_TEXTS[i]);
  // The name field starts at column 18 of the window and is 8 cells wide, so the fixed extension
  // at column 26 follows it directly.
  print_at(6, 26, tk.attr_reverse, "%s", ".PCX");
  print_centred(8, tk.attr_bright, "%s", "Press \x11\xc4\xd9 to accept, Esc to cancel");
  // Eight characters and the NUL; spec.length must stay one below this size.
  char name[9] = {};
  FieldSpec spec;
  spec.length = 8;
  spec.char_class = CC_ALNUM;
  spec.flags = FS_MASKED | FS_UPPER;
  spec.buffer = name;
  spec.key_hook = &refuse_blanks;
  // The zero ends the list of keys that leave the field.
  static const KeyCode exits[] = {KEY_ESC, KEY_ENTER, KEY_F9, KEY_F10, 0};
  // The field editor works in screen cells.
  const KeyCode key = run_field_editor(static_cast<int16_t>(top + 6), static_cast<int16_t>(left + 18), tk.attr_reverse,
                                       tk.attr_reverse, 8, exits, &spec);
  close_window(handle);
  strip_trailing_blanks(name);
  while (name[0] == ' ') std::memmove(name, name + 1, std::strlen(name));
  // Only Enter and F9 accept. An empty name is refused, and so is one with a blank left inside it,
  // which the trimming above does not remove.
  if ((key != KEY_ENTER && key != KEY_F9) || name[0] == 0 || std::strchr(name, ' ') != nullptr) return false;

  char directory[SELECTOR_SPEC_SIZE];
  std::snprintf(directory, sizeof directory, "%s", pattern);
  // Cutting at the last backslash drops the file pattern and leaves the folder: "C:\PICS\*.PCX"
  // gives "C:\PICS". A pattern without a backslash gives an empty directory.
  char* cut = std::strrchr(directory, '\\');
  if (cut != nullptr)
    *cut = 0;
  else
    directory[0] = 0;
  // For a root such as "C:\*.PCX" the cut leaves "C:", which DOS takes as the current directory of
  // that drive, so the backslash is put back.
  if (std::strlen(directory) == 2 && directory[1] == ':') std::strcat(directory, "\\");
  char file[16];
  std::snprintf(file, sizeof file, "%s.PCX", name);
  join_path(directory, file, target);
  return true;
}

// The copy is made in a new file beside the target, under the first free
// name "GRAB~nnn.TMP" made exclusively: a file or a link that has the name
// already is never written, followed or removed.
uint16_t create_copy_file(const char* target, char* out, std::size_t out_size, uint16_t& handle) {
  char directory[SELECTOR_SPEC_SIZE + 16];
  std::snprintf(directory, sizeof directory, "%s", target);
  char* cut = std::strrchr(directory, '\\');
  if (cut != nullptr)
    cut[1] = 0;
  else
    directory[0] = 0;
  for (int n = 0; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "GRAB~%03d.TMP", n);
    char path[SELECTOR_SPEC_SIZE + 32];
    join_path(directory, name, path);
    if (std::strlen(path) >= out_size) return DOS_ERR_PATH_NOT_FOUND;
    const uint16_t e = dos_create_new(path, ATTR_ARCHIVE, handle);
    if (e == DOS_ERR_FILE_EXISTS) continue;
    if (e == DOS_OK) std::snprintf(out, out_size, "%s", path);
    return e;
  }
  return DOS_ERR_FILE_EXISTS;
}

}  // namespace

void restore_text_screen() {
  const bool mono = tk.adapter == ADAPTER_MONO;
  // Setting the mode leaves graphics and clears the screen, so view_image has to put the text back
  // afterwards.
  set_video_mode(mono ? 7 : 3);
  if (!mono) set_video_page(0);
  const uint16_t mode = grab.text_mode;
  if (kernel_link.block != nullptr && kb_special_video_flag(kernel_link.block) == 1) {
    reset_video_extension();
    uint8_t special = 0x11;
    // 0x11 is used unless the configured mode is a special one the adapter knows; 3 and 7 are
    // ordinary text modes and do not count.
    if (mode != 3 && mode != 7 && has_special_video_mode(mode)) special = static_cast<uint8_t>(mode);
    set_special_video_mode(special);
    return;
  }
  uint16_t rows = 25;
  // Only 25, 43 and 50 rows are accepted, and only with mode 3 or 7; any other setting falls back
  // to 25, which the mode set above already gives.
  if ((mode == 3 || mode == 7) && (grab.screen_rows == 25 || grab.screen_rows == 43 || grab.screen_rows == 50))
    rows = grab.screen_rows;
  if (rows == 25) return;
  set_video_mode(mono ? 7 : 3);
  set_screen_lines(static_cast<int16_t>(rows));
}

void view_image(int16_t index) {
  // Only an empty list is caught here. With records present, the caller must pass an index below
  // image_count.
  const ImageRecord* record = grab.image_count > 0 ? &grab.images[index] : nullptr;
  char path[IMAGE_PATH_SIZE];
  // The null test comes first, so the path is built only from a real record.
  if (record == nullptr || !file_exists(image_file_path(record->image_number, path))) {
    show_error_box_grabber("Could not find image file for '%s'.", record ? record->description : "");
    return;
  }
  // Checked while still in text mode, so that a refusal needs no screen to be restored.
  if (pcx_check_display_type(record->display_type) != 0) {
    show_error_box_grabber("Image '%s' cannot be displayed on your hardware!", record->description);
    return;
  }
  const int16_t saved_window = tk.current_window_id;
  push_zones();
  hide_mouse();
  // Window 0 is selected so that the save covers the screen from its top left corner and not just
  // the caller's window.
  select_window(0);
  const int16_t bottom = tk.last_row, right = tk.last_col;
  // One 16-bit value holds a cell's character and attribute; a screen of 25 rows by 80 columns
  // takes 2000 of them.
  std::vector<uint16_t> screen(static_cast<std::size_t>(bottom + 1) * (right + 1));
  save_rect(0, 0, bottom, right, screen.data());

  pcx_select_display_type(record->display_type);
  pcx_set_mode(1);
  uint8_t header[PCX_KIT_HEADER_BUFFER];
  // Each step runs only if the one before it succeeded, because the palette comes from the header.
  // A failure is remembered, not reported, while the screen is in graphics mode.
  bool shown = pcx_read_header(record->display_type, path, header) == 0;
  if (shown) shown = pcx_set_palette(header) == 0 && pcx_display_file(path, 0, 0, 0) == 0;
  // Without a picture there is nothing to wait for, so a failure goes straight back to text.
  if (shown) get_key();
  restore_text_screen();
  select_window(0);
  restore_rect(0, 0, bottom, right, screen.data());
  // The box comes after the text mode and contents are back, since it is drawn in text cells.
  if (!shown) show_error_box_grabber("%s", "Unable to view image!");
  show_mouse();
  pop_zones();
  select_window(saved_window);
}

void export_image(int16_t index) {
  char source[IMAGE_PATH_SIZE];
  image_file_path(grab.images[index].image_number, source);
  char export_dir[IMAGE_PATH_SIZE] = {};
  if (kernel_link.block) kb_copy_export_dir(kernel_link.block, std::span<char>(export_dir, sizeof export_dir));
  export_dir[sizeof export_dir - 1] = 0;
  char pattern[SELECTOR_SPEC_SIZE];
  join_path(export_dir, "*.PCX", pattern);
  char title[64];
  std::snprintf(title, sizeof title, " Export %s To What File? ", grab.images[index].description);

  const int16_t saved_window = tk.current_window_id;
  push_zones();
  // The loop repeats only when the user declines to overwrite; a cancel, a refused new name or a
  // finished copy attempt leaves it.
  for (;;) {
    const int16_t hint = show_tab_field_hint_grabber();
    const char* chosen = select_file(4, -1, static_cast<int16_t>(tk.last_row - 7), FS_NEW_FILE, pattern, title);
    close_window(hint);
    if (chosen == nullptr) break;
    char target[SELECTOR_SPEC_SIZE + 16];
    const char* name = std::strrchr(chosen, '\\');
    name = name ? name + 1 : chosen;
    // The selector returns its new-file entry in the same way as a file. Only the first eight
    // characters are compared, without regard to case.
    if (strncasecmp(name, "[New Fil", 8) == 0) {
      if (!ask_new_export_name(pattern, title, target)) break;
    } else {
      std::snprintf(target, sizeof target, "%s", chosen);
    }
    if (file_exists(target)) {
      char question[SELECTOR_SPEC_SIZE + 32];
      std::snprintf(question, sizeof question, "Overwrite '%s'?", target);
      // Any answer but yes goes back to the file list, so the user can pick another target.
      if (ask_yes_no(-1, -1, " File Exists ", question, 1) != 'Y') continue;
    }
    copy_file_with_progress(source, target, " Image Export ");
    break;
  }
  pop_zones();
  select_window(saved_window);
}

void show_copy_progress(int32_t copied, int32_t size) {
  char done[32], total[32];
  // Each formatted number is copied to its own buffer before the next call, so both can go into
  // one line.
  std::snprintf(done, sizeof done, "%s", format_thousands(static_cast<long>(copied), -1));
  std::snprintf(total, sizeof total, "%s", format_thousands(static_cast<long>(size), -1));
  remove_blanks(done);
  remove_blanks(total);
  // The row is cleared first so that nothing of the previous, differently centred text remains.
  clear_window_span(6, 1, static_cast<int16_t>(tk.win_width - 2));
  print_centred(6, tk.attr_normal, "%s of %s bytes", done, total);
  // Row, column and width must equal those of the empty bar in copy_file_with_progress, whose
  // window has to be the current one.
  draw_progress_bar_grabber(7, 10, 53, copied, size);
}

CopyOutcome copy_file_with_progress(const char* source, const char* target, const char* title) {
  CopyOutcome outcome;
  char short_source[IMAGE_PATH_SIZE + 8], short_target[IMAGE_PATH_SIZE + 24];
  shorten_path(source, short_source, 30, 0);
  shorten_path(target, short_target, 30, 0);
  if (std::strcmp(source, target) == 0) {
    show_error_box_grabber("%s", "You cannot copy a file over itself!");
    return outcome;
  }
  uint16_t in = 0;
  if (dos_open(source, 0, in) != DOS_OK) {
    show_error_box_grabber("Unable to open file '%s'.", short_source);
    return outcome;
  }
  uint32_t size = 0;
  dos_seek(in, 0, 2, size);
  uint32_t start = 0;
  dos_seek(in, 0, 0, start);
  // The copy goes to a new file beside the target and takes its place only
  // when whole, so a cancelled or failed copy leaves an old target as it was.
  dos_set_attributes(target, ATTR_ARCHIVE);
  char partial[SELECTOR_SPEC_SIZE + 32];
  uint16_t out = 0;
  if (create_copy_file(target, partial, sizeof partial, out) != DOS_OK) {
    dos_close(in);
    show_error_box_grabber("Unable to create file '%s' (disk full?\?).", short_target);
    return outcome;
  }
  auto* buffer = static_cast<uint8_t*>(far_calloc(1, COPY_BUFFER_SIZE));
  if (buffer == nullptr) {
    dos_close(in);
    dos_close(out);
    dos_delete(partial);
    show_out_of_memory();
    return outcome;
  }
  outcome.started = true;

  const int16_t top = place_row(-1, 11);
  const int16_t handle = open_window(top, 5, static_cast<int16_t>(top + 10), 75, title, -1, COLOUR_CLASS_DIALOG);
  print_at(2, 2, tk.attr_normal, "Source filename: %s", short_source);
  print_at(4, 2, tk.attr_normal, "Target filename: %s", short_target);
  print_at(7, 2, tk.attr_normal, "%s", "Copying");
  draw_progress_bar_grabber(7, 10, 53, 0, static_cast<int32_t>(size));
  print_centred(9, tk.attr_bright, "%s", "Press Esc to Cancel");

  uint32_t copied = 0;
  bool read_failed = false;
  for (;;) {
    uint16_t got = 0;
    if (dos_read(in, buffer, COPY_BUFFER_SIZE, got) != DOS_OK) {
      // A copy cut short by the source is no copy.
      read_failed = true;
      show_error_box_grabber("Unable to open file '%s'.", short_source);
      break;
    }
    if (got == 0) break;
    if (check_escape()) {
      outcome.cancelled = true;
      break;
    }
    uint16_t written = 0;
    if (dos_write(out, buffer, got, written) != DOS_OK || written < got) {
      outcome.disk_full = true;
      show_error_box_grabber("%s", "Disk full... Copy terminated!");
      break;
    }
    copied += written;
    ++outcome.blocks;
    outcome.last_block = written;
    outcome.copied = static_cast<int32_t>(copied);
    show_copy_progress(static_cast<int32_t>(copied), static_cast<int32_t>(size));
  }
  close_window(handle);
  far_free(buffer);
  dos_close(in);
  const bool closed = dos_close(out) == DOS_OK;
  if (outcome.cancelled || outcome.disk_full || read_failed || !closed) {
    dos_delete(partial);
    if (!closed && !outcome.cancelled && !outcome.disk_full && !read_failed) show_error_box_grabber("%s", "Disk full... Copy terminated!");
    return outcome;
  }
  if (dos_replace_file(partial, target) != DOS_OK) {
    dos_delete(partial);
    show_error_box_grabber("Unable to create file '%s' (disk full?\?).", short_target);
  }
  return outcome;
}
