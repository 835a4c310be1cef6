// The file selector dialog: pattern field, file list with an information
// line, directory and drive list, OK and Cancel.
#include "toolkit/file_selector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/memory.h"
#include "toolkit/dialogs.h"
#include "toolkit/field_editor.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Runs a modal file dialog and returns the chosen path, or null when it is cancelled, cannot be
// set up or has no file to return. select_file parses the caller's filespec into the parts a
// Selector holds, and its loop redraws the pattern, rebuilds the lists when needed, runs the
// focused control and turns the key that ended it into a new focus, OK or Cancel. The list
// builders fill arrays owned by the Selector, and the pick lists browse them. Window geometry and
// pick list settings pass through the shared tk state, so a window must be selected before its
// tk.win_ values are read.
const char* const NEW_FILE_ENTRY = "[New File]";

// Keys that end the pattern editor, closed by 0. The plain letters of the list table are absent
// because here they are text to be typed.
const KeyCode selector_field_keys[] = {KEY_ESC,   KEY_ENTER,     KEY_ALT_F, KEY_ALT_S, KEY_ALT_D,
                                       KEY_TAB,   KEY_SHIFT_TAB, KEY_ALT_O, KEY_ALT_C, 0};
// A negative result of a list run is the negated index into this table, so -2 means 'f'. Entry 0
// cannot be reported that way; a result of 0 is treated as Esc, which is why KEY_ESC stands first.
// Keep that when adding keys.
const KeyCode selector_list_keys[] = {KEY_ESC, KEY_ENTER, 'f', 'F',       KEY_ALT_F,     's', 'S',
                                      KEY_ALT_S, 'd',     'D', KEY_ALT_D, KEY_TAB, KEY_SHIFT_TAB, 'o',
                                      'O',     KEY_ALT_O, 'c', 'C',       KEY_ALT_C, 0};

namespace {

constexpr int NAME_SLOT_SIZE = 13;
constexpr int DRIVE_ENTRIES = 26;
// Directory texts take the first SELECTOR_MAX_DIRS slots and the drives the 26 after them, so a
// full directory never pushes out a drive.
constexpr int DIR_SLOTS = SELECTOR_MAX_DIRS + DRIVE_ENTRIES;
constexpr int FILE_RECORDS = SELECTOR_MAX_FILES + 1;
constexpr int MIN_HEIGHT = 16;
constexpr int POPUP_WIDTH = 45;     // columns right of the left border
constexpr int PATTERN_CELLS = 42;   // the pattern field and the information line
constexpr int FIELD_LENGTH = SELECTOR_SPEC_SIZE - 1;
constexpr uint16_t REFUSAL_HZ = 30;
constexpr uint16_t SILENT_HZ = 32000;  // above hearing: a pause that keeps the tone timing

const char* const PROGRAM_PATTERNS[] = {"*.bat", "*.com", "*.exe", "*.btm"};

// Where the information line is and what it shows while the file list runs.
struct InfoLine {
  int16_t row = 0, column = 0;  // screen cell of its first character
  uint8_t attr = 0;
  const void* const* files = nullptr;  // FindRecords
  int count = 0;
  int shown = 0;  // entry (1-based) the line shows
  IdleHook previous = nullptr;
};
// Global because an idle hook takes no arguments. Its files pointer is borrowed from the running
// Selector, so the hook must be uninstalled before those arrays are freed.
InfoLine info;

// The information line: blank in the reverse colour, then for a record with
// a name its name, date, time and size.
void show_file_info(const FindRecord* record) {
  fill_rect(info.row, info.column, info.row, static_cast<int16_t>(info.column + PATTERN_CELLS - 1), info.attr, ' ');
  if (record == nullptr || record->name[0] == '\0') return;
  // Unpacks the DOS time word: 28480 gives hour 13 (28480 >> 11) and minute 58 (890 & 0x3F).
  const int hour = record->time >> 11;
  const int minute = (record->time >> 5) & 0x3F;
  const int day = record->date & 0x1F;
  const int month = (record->date >> 5) & 0x0F;
  // Two digits of the year: from 2000 on the count since 1900 has three.
  const int year = ((record->date >> 9) + 80) % 100;
  // Twelve-hour clock: hour 0 shows as 12 am, 12 stays 12 pm and 13 becomes 1 pm.
  const int hour12 = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  char line[80];
  std::snprintf(line, sizeof line, "%-12.12s  %2.2d/%2.2d/%2.2d  %2d:%02d%s  %-9lu", record->name, month, day, year,
                hour12, minute, hour < 12 ? "am" : "pm", static_cast<unsigned long>(record->size));
  // The fixed columns add up to 42 (12 + 2 + 8 + 2 + 7 + 2 + 9), exactly the cleared width, so
  // only an oversized number is cut here.
  line[PATTERN_CELLS] = '\0';  // a size of ten digits would run into the border
  put_string(info.row, info.column, info.attr, line);
}

// Runs while the file list waits for a key: shows the entry under the
// highlight when it changed, then the idle hook that was installed before.
KeyCode file_info_idle_hook() {
  const int k = tk.pick.current_item;
  // Item numbers are 1-based. The range test keeps a position that does not belong to this list
  // from indexing files, and the comparison with shown avoids repainting on every idle call.
  if (k != info.shown && k >= 1 && k <= info.count) {
    info.shown = k;
    show_file_info(static_cast<const FindRecord*>(info.files[k - 1]));
  }
  // The earlier hook's key is passed on, so whatever it feeds into the input loop still works
  // while the list runs.
  return info.previous != nullptr ? info.previous() : 0;
}

const char* file_entry_text(const void* record, char*) { return static_cast<const FindRecord*>(record)->name; }

// The sorted elements are pointers to text, so each argument is a pointer to a pointer.
// compare_names below gets the records themselves.
int compare_texts(const void* a, const void* b) {
  return std::strcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

int compare_names(const void* a, const void* b) {
  return std::strcmp(static_cast<const FindRecord*>(a)->name, static_cast<const FindRecord*>(b)->name);
}

// Copies as much as fits and always ends with NUL. The size must be at least 1, since size - 1
// would wrap at 0, and the source must not overlap out.
void copy_text(char* out, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Appends within the whole buffer's size and cuts what does not fit. When only the terminator's
// place is left, nothing is added.
void append_text(char* out, std::size_t size, std::string_view text) {
  const std::size_t used = std::strlen(out);
  if (used + 1 < size) copy_text(out + used, size - used, text);
}

// Rows of a framed window's interior.
int interior_rows() { return tk.win_height - 2; }

// The directory list from pattern (drive, directory and "*.*"): ".." below
// the root, the directories (up to the limit), the drives, sorted. Returns
// the number of entries.
int list_directory_entries(int16_t window, const char* pattern, char (*slots)[NAME_SLOT_SIZE], char** list,
                           const DriveList* drives) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(window);
  clear_window();
  int n = 0;
  const char* last_slash = std::strrchr(pattern, '\\');
  // The root needs no "..": in "C:\*.*" the last backslash follows the colon, while in "C:\A\*.*"
  // it follows a name. The entry is added by hand because find_dir_entry passes over names that
  // start with a dot.
  if (last_slash != nullptr && !(last_slash > pattern && last_slash[-1] == ':')) {
    copy_text(slots[n], NAME_SLOT_SIZE, "..");
    list[n] = slots[n];
    ++n;
  }
  // One record serves the whole search, since DOS keeps its search state in it between the calls;
  // the name is copied out before the next step overwrites it.
  FindRecord found;
  for (int16_t first = 1; n < SELECTOR_MAX_DIRS && find_dir_entry(first, pattern, DOS_ATTR_DIRECTORY, &found) != 0;
       first = 0) {
    copy_text(slots[n], NAME_SLOT_SIZE, found.name);
    list[n] = slots[n];
    ++n;
  }
  if (drives != nullptr) {
    for (int i = 0; i < DRIVE_ENTRIES && drives->entries[i] != nullptr; ++i) {
      // Drive texts have fixed slots by index, however few directories were found; only the
      // pointer list is packed.
      char* slot = slots[SELECTOR_MAX_DIRS + i];
      copy_text(slot, NAME_SLOT_SIZE, drives->entries[i]);
      list[n++] = slot;
    }
  }
  list[n] = nullptr;
  // Sorts the pointers, not the slots. In ASCII order a bracketed drive comes after names that
  // start with an upper-case letter.
  sort_records(list, static_cast<int16_t>(n), sizeof(char*), compare_texts);
  for (int i = 0; i < n && i < interior_rows(); ++i)
    put_string_in_window(static_cast<int16_t>(1 + i), 1, tk.attr_normal, list[i]);
  pop_window();
  return n;
}

// The file list from pattern (or the program patterns in its directory):
// "[New File]" first when asked for, then the files (normal, read-only and
// archive ones), sorted by name, the first highlighted and its information
// shown. Returns the number of entries.
int list_file_entries(int16_t window, const char* pattern, const char* directory, FindRecord* records,
                      const void** list, FileSelectFlags flags) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(window);
  clear_window();
  int n = 0;
  int fixed = 0;
  // The program list never offers a new file. The made-up entry has zero date, time and size, and
  // counts towards SELECTOR_MAX_FILES.
  if ((flags & FS_NEW_FILE) && !(flags & FS_PROGRAMS)) {
    records[0] = FindRecord{};
    copy_text(records[0].name, sizeof records[0].name, NEW_FILE_ENTRY);
    n = fixed = 1;
  }
  auto search = [&](const char* p) {
    for (int16_t first = 1; n < SELECTOR_MAX_FILES; first = 0) {
      if (find_dir_entry(first, p, DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE, &records[n]) == 0) break;
      ++n;
    }
  };
  if (flags & FS_PROGRAMS) {
    // One search per pattern, all adding to the same array, so the file limit applies to the four
    // together.
    for (const char* program : PROGRAM_PATTERNS) {
      char p[FILESPEC_MAX];
      copy_text(p, sizeof p, directory);
      append_text(p, sizeof p, program);
      search(p);
    }
  } else {
    search(pattern);
  }
  // Starts behind the fixed entry, so "[New File]" stays first whatever the names are.
  sort_records(records + fixed, static_cast<int16_t>(n - fixed), sizeof(FindRecord), compare_names);
  // The pointers are taken only after the sort, because sorting moves the records themselves.
  for (int i = 0; i < n; ++i) list[i] = &records[i];
  list[n] = nullptr;
  for (int i = 0; i < n && i < interior_rows(); ++i)
    put_string_in_window(static_cast<int16_t>(1 + i), 1, tk.attr_normal, records[i].name);
  if (n > 0)
    paint_rect(static_cast<int16_t>(tk.win_top + 1), static_cast<int16_t>(tk.win_left + 1),
               static_cast<int16_t>(tk.win_top + 1), static_cast<int16_t>(tk.win_left + tk.win_width - 3),
               tk.attr_reverse);
  pop_window();
  show_file_info(n > 0 ? &records[0] : nullptr);
  return n;
}

enum class Focus { Files, Dirs, Pattern };

// State of one dialog run. It owns the four arrays and the drive list until release, while spec is
// the caller's buffer of SELECTOR_SPEC_SIZE bytes and is rewritten as the user moves about.
struct Selector {
  FileSelectFlags flags = 0;
  char (*dir_slots)[NAME_SLOT_SIZE] = nullptr;
  char** dir_list = nullptr;
  FindRecord* records = nullptr;
  const void** file_list = nullptr;  // the FindRecords in list order
  DriveList* drives = nullptr;
  int dir_count = 0, file_count = 0;
  int16_t popup = 0, file_window = 0, dir_window = 0;
  int16_t top = 0, left = 0;  // the pop-up's screen cell
  uint8_t normal = 0, reverse = 0, bright = 0;
  char drive[FILESPEC_DRIVE_SIZE] = {};
  char dir[FILESPEC_DIR_SIZE] = {};
  char name[FILESPEC_NAME_SIZE] = {};
  char ext[FILESPEC_EXT_SIZE] = {};
  // The name and extension last parsed from the pattern field: a file taken
  // from the list replaces name and ext, and a move to another directory
  // lists that directory with these again.
  char pattern_name[FILESPEC_NAME_SIZE] = {};
  char pattern_ext[FILESPEC_EXT_SIZE] = {};
  char* spec = nullptr;
  // Positions of the lists between their runs (0: from the start).
  int file_top = 0, file_item = 0, dir_top = 0, dir_item = 0;
  int current_file = 1;

  int16_t row(int r) const { return static_cast<int16_t>(top + r); }
  int16_t col(int c) const { return static_cast<int16_t>(left + c); }

  // Tries all four blocks before checking, so after a failure some may be set; the caller then has
  // to call release. The drive list is not made here, but release frees it too.
  bool allocate() {
    dir_slots = static_cast<char(*)[NAME_SLOT_SIZE]>(far_calloc(DIR_SLOTS, NAME_SLOT_SIZE));
    dir_list = static_cast<char**>(far_calloc(DIR_SLOTS + 1, sizeof(char*)));
    records = static_cast<FindRecord*>(far_calloc(FILE_RECORDS, sizeof(FindRecord)));
    file_list = static_cast<const void**>(far_calloc(FILE_RECORDS + 1, sizeof(const void*)));
    return dir_slots != nullptr && dir_list != nullptr && records != nullptr && file_list != nullptr;
  }
  void release() {
    far_free(dir_slots);
    far_free(dir_list);
    far_free(records);
    far_free(file_list);
    far_free(drives);
    dir_slots = nullptr;
    dir_list = nullptr;
    records = nullptr;
    file_list = nullptr;
    drives = nullptr;
  }

  // The filespec from its parts, shown in the pattern field so that a
  // long one shows its end.
  void show_pattern() {
    copy_text(spec, SELECTOR_SPEC_SIZE, drive);
    append_text(spec, SELECTOR_SPEC_SIZE, dir);
    append_text(spec, SELECTOR_SPEC_SIZE, name);
    append_text(spec, SELECTOR_SPEC_SIZE, ext);
    const int length = static_cast<int>(std::strlen(spec));
    // A filespec of 50 characters is shown from offset 8, so its last 42 fill the field; a shorter
    // one starts at offset 0.
    const int offset = std::max(0, length - PATTERN_CELLS);
    char shown[PATTERN_CELLS + 1];
    copy_text(shown, sizeof shown, spec + offset);
    fill_rect(row(2), col(2), row(2), col(2 + PATTERN_CELLS - 1), reverse, ' ');
    put_string(row(2), col(2), reverse, shown);
  }

  // Splits what the user typed and remembers its name and extension apart, because taking a file
  // from the list overwrites the working pair.
  void parse_pattern() {
    parse_filespec(spec, drive, dir, name, ext);
    copy_text(pattern_name, sizeof pattern_name, name);
    copy_text(pattern_ext, sizeof pattern_ext, ext);
  }

  // Fills both lists from the current parts. Directories are searched with "*.*" whatever the
  // pattern is, so a narrow pattern such as "*.TXT" does not hide them. The saved list positions
  // are reset because they refer to the old entries.
  void rebuild_lists() {
    char pattern[FILESPEC_MAX];
    copy_text(pattern, sizeof pattern, drive);
    append_text(pattern, sizeof pattern, dir);
    append_text(pattern, sizeof pattern, "*.*");
    dir_count = list_directory_entries(dir_window, pattern, dir_slots, dir_list, drives);
    char directory[FILESPEC_MAX];
    copy_text(directory, sizeof directory, drive);
    append_text(directory, sizeof directory, dir);
    copy_text(pattern, sizeof pattern, directory);
    append_text(pattern, sizeof pattern, name);
    append_text(pattern, sizeof pattern, ext);
    file_count = list_file_entries(file_window, pattern, directory, records, file_list, flags);
    file_top = file_item = dir_top = dir_item = 0;
    current_file = 1;
  }

  void draw_frame(int16_t window, const char* title, bool focused) {
    push_window(static_cast<int16_t>(tk.current_window_id));
    select_window(window);
    draw_box(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right, focused ? BOX_DOUBLE : BOX_SINGLE);
    draw_hot_text(tk.win_top, static_cast<int16_t>(tk.win_left + 1), normal, bright, title);
    pop_window();
  }
  void draw_frames(Focus focus) {
    draw_frame(file_window, "Files", focus == Focus::Files);
    draw_frame(dir_window, "Directories", focus == Focus::Dirs);
  }

  // The entry's name and extension become the pattern's name and extension.
  void take_entry_name(int index, char* name_out, char* ext_out) const {
    // Entry numbers are 1-based, and the caller keeps them within 1 to file_count. "README.TXT"
    // splits into "README" and ".TXT"; a name without a dot gives an empty extension.
    const FindRecord* entry = &records[index - 1];
    const char* dot = std::strchr(entry->name, '.');
    const std::size_t stem = dot != nullptr ? static_cast<std::size_t>(dot - entry->name) : std::strlen(entry->name);
    copy_text(name_out, FILESPEC_NAME_SIZE, std::string_view(entry->name, stem));
    for (char* p = name_out; *p != '\0'; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    copy_text(ext_out, FILESPEC_EXT_SIZE, dot != nullptr ? dot : "");
  }

  void press_button(int box_top) const {
    draw_box(row(box_top), col(34), row(box_top + 2), col(43), BOX_PRESSED);
    play_tone(SILENT_HZ, 3);
    draw_box(row(box_top), col(34), row(box_top + 2), col(43), BOX_RAISED);
    play_tone(SILENT_HZ, 2);
  }

  Focus next_focus(Focus focus, int step) const {
    static constexpr Focus order[] = {Focus::Files, Focus::Dirs, Focus::Pattern};
    int at = focus == Focus::Files ? 0 : focus == Focus::Dirs ? 1 : 2;
    for (int tries = 0; tries < 3; ++tries) {
      // Adding 3 keeps the remainder from going negative: from Files with step -1, (0 - 1 + 3) % 3
      // gives 2, the pattern field. Files has no flag to disable it, so three tries always find a
      // place.
      at = (at + step + 3) % 3;
      const Focus f = order[at];
      if (f == Focus::Dirs && (flags & FS_NO_DIRS)) continue;
      if (f == Focus::Pattern && (flags & FS_NO_PATTERN)) continue;
      return f;
    }
    return Focus::Files;
  }

  // Runs a pick list over a list window's interior less its rightmost
  // column, starting from the positions it had last time.
  int16_t run_list(int16_t window, const void* const* records_list, const char* const* texts, int& list_top,
                   int& list_item) {
    // Exactly one of records_list and texts is used: texts when it is not null, otherwise the
    // records with file_entry_text. The caller's window selection is put back before returning.
    push_window(static_cast<int16_t>(tk.current_window_id));
    select_window(window);
    tk.pick.in_top = static_cast<uint16_t>(list_top);
    tk.pick.in_item = static_cast<uint16_t>(list_item);
    const auto t = static_cast<int16_t>(tk.win_top + 1), l = static_cast<int16_t>(tk.win_left + 1);
    // Stopping two columns before the right edge leaves 12 columns in each list, enough for a full
    // 8.3 name or "[F: NETWORK]".
    const auto b = static_cast<int16_t>(tk.win_bottom - 1), r = static_cast<int16_t>(tk.win_right - 2);
    const int16_t result = texts != nullptr ? run_pick_list(texts, t, l, b, r, selector_list_keys)
                                            : run_pick_list(records_list, t, l, b, r, file_entry_text,
                                                            selector_list_keys);
    list_top = tk.pick.out_top;
    // A pick reports the item itself, while an exit key leaves it in out_item. Esc keeps the
    // previous item, but the top line is updated in all cases.
    if (result > 0) list_item = result;
    else if (result < 0) list_item = tk.pick.out_item;
    pop_window();
    return result;
  }
};

}  // namespace

const char* select_file(int16_t top, int16_t left, int16_t height, FileSelectFlags flags, char* spec,
                        const char* title) {
  // Static so that the result outlives the call; the next selection overwrites it and the caller
  // must not free it. The parts need at most 93 characters and a NUL, which fit.
  static char chosen[FILESPEC_MAX];
  tk.error = TK_ERR_NONE;
  Selector s;
  s.flags = flags;
  s.spec = spec;
  if (!s.allocate()) {
    s.release();
    tk.error = TK_ERR_NO_MEMORY;
    return nullptr;
  }
  // These settings are shared by all pick lists. From here on each return has to go through
  // finish, which restores them.
  const uint16_t saved_key_help = tk.pick.key_help, saved_centre = tk.pick.centre;
  tk.pick.key_help = 0;
  tk.pick.centre = 0;

  if (height < MIN_HEIGHT) height = MIN_HEIGHT;
  top = place_row(top, static_cast<int16_t>(height + 2));
  left = place_col(left, POPUP_WIDTH);
  // Drive kinds win when both flags are set. The list may be null, and then the directory list
  // simply has no drives.
  if (flags & FS_DRIVE_KINDS) s.drives = list_drives(0);
  else if (flags & FS_DRIVES) s.drives = list_drives(1);

  // Common exit for success, cancel and partial setup: a window number of 0 means it was never
  // created. The list windows go before the pop-up they lie on.
  auto finish = [&](const char* result) {
    if (s.file_window != 0) delete_window(s.file_window);
    if (s.dir_window != 0) delete_window(s.dir_window);
    if (s.popup != 0) {
      select_window(s.popup);
      close_popup();
    }
    s.release();
    tk.pick.key_help = saved_key_help;
    tk.pick.centre = saved_centre;
    return result;
  };

  s.popup = open_popup(top, left, static_cast<int16_t>(top + height + 1), static_cast<int16_t>(left + POPUP_WIDTH),
                       title, COLOUR_SET_DIALOG);
  if (s.popup == 0) return finish(nullptr);
  // The pop-up's position and colours are saved now because selecting a list window changes what
  // tk describes; row and col rely on them afterwards.
  s.top = tk.win_top;
  s.left = tk.win_left;
  s.normal = tk.attr_normal;
  s.reverse = tk.attr_reverse;
  s.bright = tk.attr_bright;
  const uint8_t border = tk.attr_border;

  draw_hot_text(s.row(1), s.col(2), s.normal, s.bright, "Search Pattern");
  tk.hooks.add_zone(1, 2, 2, 43, KEY_ALT_S, nullptr);
  draw_box(s.row(4), s.col(34), s.row(6), s.col(43), BOX_RAISED);
  draw_hot_text(s.row(5), s.col(35), s.normal, s.bright, "   OK   ");
  tk.hooks.add_zone(4, 34, 6, 43, KEY_ALT_O, nullptr);
  draw_box(s.row(7), s.col(34), s.row(9), s.col(43), BOX_RAISED);
  draw_hot_text(s.row(8), s.col(35), s.normal, s.bright, " Cancel ");
  tk.hooks.add_zone(7, 34, 9, 43, KEY_ALT_C, nullptr);

  // Returns 0 on failure. The pop-up stays the current window, and the zone is given in screen
  // cells, unlike the pop-up's own zones above.
  auto make_list_window = [&](int first_col, int last_col, KeyCode key) -> int16_t {
    const int16_t id = create_window(s.row(4), s.col(first_col), s.row(height - 2), s.col(last_col));
    if (id == 0) return 0;
    set_window_flags(id, WF_FRAMED);
    set_colours(id, s.normal, s.reverse, s.bright, border);
    push_window(static_cast<int16_t>(tk.current_window_id));
    select_window(id);
    clear_window();
    pop_window();
    tk.hooks.add_screen_zone(s.row(4), s.col(first_col), s.row(height - 2), s.col(last_col), key, nullptr);
    return id;
  };
  s.file_window = make_list_window(2, 16, KEY_ALT_F);
  if (s.file_window == 0) return finish(nullptr);
  s.dir_window = make_list_window(18, 32, KEY_ALT_D);
  if (s.dir_window == 0) return finish(nullptr);

  info = InfoLine{};
  info.row = s.row(height);
  info.column = s.col(2);
  info.attr = s.reverse;

  FieldSpec field;
  field.length = FIELD_LENGTH;
  field.char_class = CC_ANY;
  field.flags = FS_UPPER;
  field.buffer = spec;
  // Must come before the first refresh, which writes spec anew from the parts and would otherwise
  // wipe out the caller's filespec.
  s.parse_pattern();

  Focus focus = Focus::Files;
  KeyCode last_key = 0;
  bool rebuild = true;
  // The field is rewritten on each pass, but the disk is searched only when the directory or
  // pattern may have changed.
  auto refresh = [&] {
    s.show_pattern();
    if (rebuild) {
      s.rebuild_lists();
      rebuild = false;
    }
  };

  bool ok = false;
  for (;;) {
    refresh();
    s.draw_frames(focus);
    KeyCode key = 0;
    if (focus == Focus::Pattern) {
      key = run_field_editor(s.row(2), s.col(2), s.reverse, s.reverse, PATTERN_CELLS, selector_field_keys, &field);
      s.parse_pattern();
      rebuild = true;
      // Done at once rather than on the next pass, because Alt-O leaves the loop directly and the
      // result must come from the list for the new pattern.
      refresh();
    } else if (focus == Focus::Files) {
      if (s.file_count == 0) {
        // An empty list cannot take the focus. Tab goes on to the directories, other keys lead to
        // the pattern field, which waits for input and so keeps two empty lists from passing the
        // focus back and forth forever.
        focus = last_key == KEY_TAB && !(flags & FS_NO_DIRS) ? Focus::Dirs : Focus::Pattern;
        continue;
      }
      info.files = s.file_list;
      info.count = s.file_count;
      // No entry has number 0, so the first idle call repaints the information line even if the
      // highlight has not moved.
      info.shown = 0;
      info.previous = tk.idle_hook;
      tk.idle_hook = file_info_idle_hook;
      const int16_t result =
          s.run_list(s.file_window, s.file_list, nullptr, s.file_top, s.file_item);
      tk.idle_hook = info.previous;
      // After anything but Esc the highlighted file becomes the current one, and its name shows in
      // the pattern field.
      if (result != 0) {
        s.current_file = std::clamp(s.file_item, 1, s.file_count);
        s.take_entry_name(s.current_file, s.name, s.ext);
      }
      key = result > 0 ? KEY_ENTER : result < 0 ? selector_list_keys[-result] : KEY_ESC;
    } else {
      if (s.dir_count == 0) {
        focus = last_key == KEY_SHIFT_TAB && s.file_count > 0 ? Focus::Files : Focus::Pattern;
        continue;
      }
      const int16_t result = s.run_list(s.dir_window, nullptr, s.dir_list, s.dir_top, s.dir_item);
      // The highlight goes when the list ends.
      if (s.dir_item >= 1 && s.dir_top >= 1) {
        push_window(static_cast<int16_t>(tk.current_window_id));
        select_window(s.dir_window);
        const int line = s.dir_item - s.dir_top + 1;
        if (line >= 1 && line <= interior_rows())
          paint_rect(static_cast<int16_t>(tk.win_top + line), static_cast<int16_t>(tk.win_left + 1),
                     static_cast<int16_t>(tk.win_top + line), static_cast<int16_t>(tk.win_right - 2), s.normal);
        pop_window();
      }
      if (result > 0) {
        const char* entry = s.dir_list[result - 1];
        if (std::strcmp(entry, "..") == 0) {
          // Up one level: cut the last component of "\A\B\".
          std::size_t n = std::strlen(s.dir);
          if (n >= 2) {
            // Starts before the closing backslash: "\A\B\" becomes "\A\" and "\A\" becomes "\".
            // The root alone is shorter than 2 and stays as it is.
            std::size_t cut = n - 1;
            while (cut > 0 && s.dir[cut - 1] != '\\') --cut;
            s.dir[cut] = '\0';
          }
        } else if (entry[0] == '[') {
          // A drive entry such as "[D:]" has its letter at index 1. The new drive starts at its
          // root.
          s.drive[0] = entry[1];
          s.drive[1] = ':';
          s.drive[2] = '\0';
          copy_text(s.dir, sizeof s.dir, "\\");
        } else {
          append_text(s.dir, sizeof s.dir, entry);
          append_text(s.dir, sizeof s.dir, "\\");
        }
        // Brings back the typed pattern, since a file highlighted earlier may have replaced it;
        // otherwise the new directory would be searched for that one file.
        copy_text(s.name, sizeof s.name, s.pattern_name);
        copy_text(s.ext, sizeof s.ext, s.pattern_ext);
        rebuild = true;
        // The focus stays on the directories, so the user can walk down several levels. Clearing
        // the key keeps an old Tab from steering the skip of an empty list.
        last_key = 0;
        continue;
      }
      key = result < 0 ? selector_list_keys[-result] : KEY_ESC;
    }

    // Kept for the next pass, where it tells in which direction to leave an empty list.
    last_key = key;
    if (key == KEY_TAB) {
      focus = s.next_focus(focus, 1);
    } else if (key == KEY_SHIFT_TAB) {
      focus = s.next_focus(focus, -1);
    } else if (key == KEY_ALT_F || key == 'f' || key == 'F') {
      focus = Focus::Files;
    } else if (key == KEY_ALT_D || key == 'd' || key == 'D') {
      if (flags & FS_NO_DIRS) play_tone(REFUSAL_HZ, 1);
      else focus = Focus::Dirs;
    } else if (key == KEY_ALT_S || key == 's' || key == 'S') {
      if (flags & FS_NO_PATTERN) play_tone(REFUSAL_HZ, 1);
      else focus = Focus::Pattern;
    } else if (key == KEY_ENTER) {
      if (focus == Focus::Pattern) {
        // Enter in the field only applies the pattern and moves to the files; a second Enter there
        // accepts one.
        focus = Focus::Files;
      } else if (focus == Focus::Files) {
        ok = true;
        break;
      }
    } else if (key == KEY_ALT_O || key == 'o' || key == 'O') {
      ok = true;
      break;
    } else if (key == KEY_ESC || key == KEY_ALT_C || key == 'c' || key == 'C') {
      break;
    } else {
      play_tone(REFUSAL_HZ, 1);
    }
  }

  // Leaves the final filespec in the caller's buffer, on cancel as well as on OK.
  s.show_pattern();
  if (!ok) {
    s.press_button(7);
    return finish(nullptr);
  }
  s.press_button(4);
  if (s.file_count == 0) return finish(nullptr);
  char name[FILESPEC_NAME_SIZE], ext[FILESPEC_EXT_SIZE];
  // Taken from the records before finish frees them. After a rebuild the current file is 1, so OK
  // straight from the pattern field returns the first match.
  s.take_entry_name(std::clamp(s.current_file, 1, s.file_count), name, ext);
  copy_text(chosen, sizeof chosen, s.drive);
  append_text(chosen, sizeof chosen, s.dir);
  append_text(chosen, sizeof chosen, name);
  if (std::strcmp(ext, ".*") != 0) append_text(chosen, sizeof chosen, ext);
  return finish(chosen);
}
