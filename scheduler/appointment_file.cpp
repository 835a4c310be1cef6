// The appointment file: its image, the writer, the reader with the file
// selector and the new-file dialog, the delete command and the sort.
#include "scheduler/appointment_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "platform/task_switcher.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "scheduler/alarms.h"
#include "scheduler/dates.h"
#include "scheduler/note_files.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/field_editor.h"
#include "toolkit/file_selector.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The pieces the file is written and read in: header, each count, each table.
struct Piece {
  std::size_t offset, size;
};
constexpr std::array<Piece, 7> FILE_PIECES{{{AF_HEADER, SCHEDULER_FILE_HEADER_SIZE},
                                            {AF_APPOINTMENT_COUNT, 2},
                                            {AF_APPOINTMENTS, APPOINTMENT_TABLE_BYTES},
                                            {AF_MEMO_COUNT, 2},
                                            {AF_MEMOS, MEMO_TABLE_BYTES},
                                            {AF_TODO_COUNT, 2},
                                            {AF_TODOS, TODO_TABLE_BYTES}}};

constexpr std::size_t NEW_NAME_LENGTH = 8;
// A chosen "[New File]" entry comes back as its first 8 characters.
constexpr std::size_t NEW_FILE_PREFIX_LENGTH = 8;
constexpr std::array<const char*, 6> NEW_FILE_LINES{
    "Pivora stores appointments  in  files whose names fit",
    "the format  xxxxxxxx.A## where xxxxxxxx is an  8  character",
    "user name, 'A' identifies it as an appointment file, and ##",
    "is the user number.",
    "",
    "Enter filename:"};
constexpr const char* NEW_FILE_FOOTER = "Press \x11\xc4\xd9 to accept, Esc to cancel";
constexpr int16_t NEW_FILE_NAME_COLUMN = 18;
constexpr int16_t NEW_FILE_EXTENSION_COLUMN = 26;

// The delete command's search finds files of any attribute: normal,
// read-only, hidden, system and archive files.
constexpr uint16_t ANY_FILE_ATTRIBUTES = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_ARCHIVE;

unsigned user_number() { return kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0; }

// The part of a path after its last backslash.
const char* file_name_part(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

// The first n characters of two texts (fewer when one ends) the same,
// letters compared without case.
bool same_ignoring_case(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (upcase_char(static_cast<unsigned char>(a[i])) != upcase_char(static_cast<unsigned char>(b[i])))
      return false;
    if (a[i] == 0) return true;
  }
  return true;
}

void copy_text(char* out, std::size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

uint8_t dialog_normal_attr() {
  uint8_t normal = 0x07;
  get_colours(COLOUR_SET_DIALOG, &normal, nullptr, nullptr, nullptr);
  return normal;
}

std::array<uint8_t, APPOINTMENT_FILE_SIZE> file_image;

// Writes every piece of the image; false when the file cannot be created
// or any piece (or the close) comes short. The DOS layer replaces the old
// file only when the close succeeds, so a failure leaves it as it was.
bool write_appointment_file(const char* path, std::span<const uint8_t> image) {
  uint16_t handle = 0;
  if (dos_create(path, 0, handle) != DOS_OK) return false;
  bool written = true;
  for (const Piece& piece : FILE_PIECES) {
    uint16_t done = 0;
    const auto size = static_cast<uint16_t>(piece.size);
    if (dos_write(handle, image.data() + piece.offset, size, done) != DOS_OK || done != size) {
      written = false;
      break;
    }
  }
  return dos_close(handle) == DOS_OK && written;
}

enum class ReadResult { NotOpened, Complete, Short };

ReadResult read_appointment_file(const char* path, std::span<uint8_t> image) {
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK) return ReadResult::NotOpened;
  bool complete = true;
  for (const Piece& piece : FILE_PIECES) {
    uint16_t done = 0;
    const auto size = static_cast<uint16_t>(piece.size);
    if (dos_read(handle, image.data() + piece.offset, size, done) != DOS_OK || done != size) {
      complete = false;
      break;
    }
  }
  dos_close(handle);
  return complete ? ReadResult::Complete : ReadResult::Short;
}

// Restores the clock switch it was made with when it goes.
class ClockOff {
 public:
  ClockOff() : previous_(set_clock_enabled(0)) {}
  ~ClockOff() { set_clock_enabled(previous_); }
  ClockOff(const ClockOff&) = delete;
  ClockOff& operator=(const ClockOff&) = delete;

 private:
  int16_t previous_;
};

// The current window and the mouse zones, saved and given back.
class SavedWindowAndZones {
 public:
  SavedWindowAndZones() {
    push_window(static_cast<int16_t>(tk.current_window_id));
    push_zones();
  }
  ~SavedWindowAndZones() {
    pop_zones();
    pop_window();
  }
  SavedWindowAndZones(const SavedWindowAndZones&) = delete;
  SavedWindowAndZones& operator=(const SavedWindowAndZones&) = delete;
};

// The file selector with the Tab hint line under it.
const char* run_selector(FileSelectFlags flags, const char* title) {
  char spec[std::max<std::size_t>(APPOINTMENT_PATH_BUFFER, SELECTOR_SPEC_SIZE)];
  make_appointment_file_pattern(spec);
  const int16_t hint = show_tab_field_hint();
  const char* chosen = select_file(2, -1, static_cast<int16_t>(tk.last_row - 6), flags, spec, title);
  close_window(hint);
  return chosen;
}

// The new-file dialog: the typed base name made into a path in out; 0 when
// cancelled or left empty.
int16_t run_new_file_dialog(char* out) {
  std::size_t text_width = 0;
  for (const char* line : NEW_FILE_LINES) text_width = std::max(text_width, std::strlen(line));
  const auto height = static_cast<int16_t>(NEW_FILE_LINES.size() + 4);
  const auto width = static_cast<int16_t>(text_width + 4);
  const int16_t top = place_row(-1, height);
  const int16_t left = place_col(-1, width);
  const int16_t handle = open_window(top, left, static_cast<int16_t>(top + height - 1),
                                     static_cast<int16_t>(left + width - 1), NEW_FILE_TITLE, -1, COLOUR_CLASS_DIALOG);
  if (handle < 0) return 0;
  show_shadow();
  uint8_t normal = 0, reverse = 0, bright = 0;
  get_colours(handle, &normal, &reverse, &bright, nullptr);
  for (std::size_t i = 0; i < NEW_FILE_LINES.size(); ++i)
    print_at(static_cast<int16_t>(2 + i), 2, normal, "%s", NEW_FILE_LINES[i]);
  const auto name_row = static_cast<int16_t>(2 + NEW_FILE_LINES.size() - 1);
  char extension[8];
  make_appointment_file_extension(extension);
  print_at(name_row, NEW_FILE_EXTENSION_COLUMN, reverse, "%s", extension);
  print_centred(static_cast<int16_t>(height - 1), bright, "%s", NEW_FILE_FOOTER);

  char name[NEW_NAME_LENGTH + 1];
  std::memset(name, ' ', NEW_NAME_LENGTH);
  name[NEW_NAME_LENGTH] = 0;
  FieldSpec spec;
  spec.length = NEW_NAME_LENGTH;
  spec.char_class = CC_ALNUM;
  spec.flags = FS_UPPER;
  spec.buffer = name;
  static const KeyCode exit_keys[] = {KEY_ESC, KEY_ENTER, KEY_F9, KEY_F10, 0};
  const KeyCode key = run_field_editor(static_cast<int16_t>(top + name_row),
                                       static_cast<int16_t>(left + NEW_FILE_NAME_COLUMN), reverse, reverse,
                                       NEW_NAME_LENGTH, exit_keys, &spec);
  close_window(handle);
  // Blanks are not letters or digits: none stays in the name.
  remove_blanks(name);
  if ((key != KEY_ENTER && key != KEY_F9) || name[0] == 0) return 0;
  make_appointment_file_path(name, out);
  return 1;
}

// Deletes the note file of each of the first count records of a table
// image, when the count lies in 1..limit.
template <typename Record>
void delete_table_notes(const uint8_t* count_bytes, const uint8_t* table, int limit, std::size_t record_size,
                        Record (*read)(const uint8_t*)) {
  const auto count = static_cast<int16_t>(read_le16(count_bytes));
  if (count < 1 || count > limit) return;
  for (int i = 0; i < count; ++i) {
    const Record record = read(table + static_cast<std::size_t>(i) * record_size);
    if (record.note_number != NO_NOTE) delete_note_file(record.note_number);
  }
}

}  // namespace

// ---- The image ----

uint32_t appointment_file_checksum(std::span<const uint8_t> image) {
  return uint32_t{sum_bytes(image.data() + AF_APPOINTMENTS, APPOINTMENT_TABLE_BYTES)} +
         uint32_t{sum_bytes(image.data() + AF_MEMOS, MEMO_TABLE_BYTES)} +
         uint32_t{sum_bytes(image.data() + AF_TODOS, TODO_TABLE_BYTES)};
}

void build_appointment_file_image(std::span<uint8_t> image) {
  std::fill(image.begin(), image.begin() + APPOINTMENT_FILE_SIZE, uint8_t{0});
  uint8_t* out = image.data();
  write_le16(out + AF_APPOINTMENT_COUNT, static_cast<uint16_t>(sched.appointment_count));
  write_le16(out + AF_MEMO_COUNT, static_cast<uint16_t>(sched.memo_count));
  write_le16(out + AF_TODO_COUNT, static_cast<uint16_t>(sched.todo_count));
  if (sched.appointments != nullptr)
    for (std::size_t i = 0; i < MAX_APPOINTMENTS; ++i)
      write_appointment(out + AF_APPOINTMENTS + i * APPOINTMENT_SIZE, sched.appointments[i]);
  if (sched.memo_index != nullptr)
    for (std::size_t i = 0; i < MAX_MEMOS; ++i)
      write_memo_index_entry(out + AF_MEMOS + i * MEMO_INDEX_ENTRY_SIZE, sched.memo_index[i]);
  if (sched.todo_items != nullptr)
    for (std::size_t i = 0; i < MAX_TODO_ITEMS; ++i)
      write_todo_item(out + AF_TODOS + i * TODO_ITEM_SIZE, sched.todo_items[i]);
  write_scheduler_file_header(
      out + AF_HEADER,
      SchedulerFileHeader{APPOINTMENT_FILE_MAGIC, APPOINTMENT_FILE_SIZE, appointment_file_checksum(image)});
}

int16_t load_appointment_file_image(std::span<const uint8_t> image) {
  if (image.size() < APPOINTMENT_FILE_SIZE) return 0;
  const uint8_t* in = image.data();
  const SchedulerFileHeader header = read_scheduler_file_header(in + AF_HEADER);
  if (header.magic != APPOINTMENT_FILE_MAGIC || header.checksum != appointment_file_checksum(image)) return 0;
  const auto appointments = static_cast<int16_t>(read_le16(in + AF_APPOINTMENT_COUNT));
  const auto memos = static_cast<int16_t>(read_le16(in + AF_MEMO_COUNT));
  const auto todos = static_cast<int16_t>(read_le16(in + AF_TODO_COUNT));
  if (appointments < 0 || appointments > MAX_APPOINTMENTS || memos < 0 || memos > MAX_MEMOS || todos < 0 ||
      todos > MAX_TODO_ITEMS)
    return 0;
  for (std::size_t i = 0; i < MAX_APPOINTMENTS; ++i)
    sched.appointments[i] = read_appointment(in + AF_APPOINTMENTS + i * APPOINTMENT_SIZE);
  for (std::size_t i = 0; i < MAX_MEMOS; ++i)
    sched.memo_index[i] = read_memo_index_entry(in + AF_MEMOS + i * MEMO_INDEX_ENTRY_SIZE);
  for (std::size_t i = 0; i < MAX_TODO_ITEMS; ++i)
    sched.todo_items[i] = read_todo_item(in + AF_TODOS + i * TODO_ITEM_SIZE);
  sched.appointment_count = appointments;
  sched.memo_count = memos;
  sched.todo_count = todos;
  return 1;
}

void clear_appointment_tables() {
  sched.appointment_count = 0;
  sched.memo_count = 0;
  sched.todo_count = 0;
  std::fill(sched.appointments, sched.appointments + MAX_APPOINTMENTS, zero_appointment());
  std::fill(sched.memo_index, sched.memo_index + MAX_MEMOS, zero_memo_index_entry());
  std::fill(sched.todo_items, sched.todo_items + MAX_TODO_ITEMS, zero_todo_item());
}

// ---- Names ----

void make_appointment_file_extension(char* out) { std::snprintf(out, 8, ".A%02x", user_number() & 0xFFu); }

void make_appointment_file_pattern(char* out) { make_appointment_file_path("*", out); }

void make_appointment_file_path(const char* base_name, char* out) {
  char extension[8];
  make_appointment_file_extension(extension);
  char name[NEW_NAME_LENGTH + sizeof extension + 1];
  std::snprintf(name, sizeof name, "%.8s%s", base_name, extension);
  make_home_path(out, name);
}

// ---- The file routines ----

void save_appointment_file() {
  // The user was told when the file opened that its changes cannot be saved.
  if (sched.dirty == 0 || sched.file_read_only) return;
  const int16_t box = open_status_box(-1, -1, dialog_normal_attr(), "%s", SAVING_APPOINTMENTS_TEXT);
  build_appointment_file_image(file_image);
  const bool saved = write_appointment_file(sched.file_path, file_image);
  close_status_box(box);
  if (saved) {
    sched.dirty = 0;
    return;
  }
  // The old file is untouched and the tables stay unsaved. At an end from
  // outside nobody is left to answer a box: the failure is told on the way
  // out instead.
  if (switcher_ending()) {
    switcher_tell_end_failure(SAVE_FAILED_MESSAGE);
    return;
  }
  show_error_box("%s", SAVE_FAILED_MESSAGE);
}

bool is_own_appointment_file_path(const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  const char* name = file_name_part(path);
  const char* dot = std::strchr(name, '.');
  const std::size_t stem = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
  if (stem < 1 || stem > NEW_NAME_LENGTH) return false;
  for (std::size_t i = 0; i < stem; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  }
  // The whole path must be what the home directory, this base name and
  // this user's extension make.
  char base[NEW_NAME_LENGTH + 1];
  std::snprintf(base, sizeof base, "%.*s", static_cast<int>(stem), name);
  char own[APPOINTMENT_PATH_BUFFER];
  make_appointment_file_path(base, own);
  return std::strlen(path) == std::strlen(own) && same_ignoring_case(path, own, sizeof own);
}

namespace {

enum class FileCheck { Missing, Readable, ReadOnly, Unopenable, InUse };

// What the file at path is to a scheduler that would open it; takes the
// hold on it into *hold when it can be opened.
FileCheck check_appointment_file(const char* path, int* hold) {
  *hold = 0;
  uint8_t attributes = 0;
  const uint16_t found = dos_get_attributes(path, attributes);
  FileCheck check = FileCheck::Missing;
  if (found == DOS_OK) {
    if (attributes & (DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME)) return FileCheck::Unopenable;
    check = (attributes & DOS_ATTR_READ_ONLY) ? FileCheck::ReadOnly : FileCheck::Readable;
  } else if (found != DOS_ERR_FILE_NOT_FOUND) {
    return FileCheck::Unopenable;
  }
  const uint16_t held = dos_hold_file(path, *hold);
  if (held == DOS_ERR_SHARING_VIOLATION) return FileCheck::InUse;
  // A folder where a hold cannot be taken (read-only) still opens.
  if (held != DOS_OK) *hold = 0;
  // A file this user may not write, or one in a folder that cannot be
  // written (a read-only home folder), opens read-only: its changes could
  // never be saved.
  if (dos_check_replace(path) != DOS_OK) check = FileCheck::ReadOnly;
  return check;
}

}  // namespace

int16_t open_appointment_file(const char* path) {
  if (path != nullptr && path[0] == 0) path = nullptr;
  char chosen[APPOINTMENT_PATH_BUFFER] = {};
  {
    ClockOff clock;
    save_appointment_file();
    // Changes that could not be saved are not given up for another file.
    if (sched.dirty != 0 && !sched.file_read_only) return 0;
    int hold = 0;
    FileCheck check = FileCheck::Missing;
    for (;;) {
      if (path == nullptr) {
        {
          SavedWindowAndZones saved;
          const char* selected = run_selector(FS_NO_PATTERN | FS_NO_DIRS | FS_NEW_FILE, LOAD_SELECTOR_TITLE);
          if (selected == nullptr) return 0;
          copy_text(chosen, sizeof chosen, selected);
        }
        if (same_ignoring_case(file_name_part(chosen), NEW_FILE_ENTRY, NEW_FILE_PREFIX_LENGTH) &&
            !run_new_file_dialog(chosen))
          return 0;
      } else {
        copy_text(chosen, sizeof chosen, path);
        path = nullptr;  // a file refused below is chosen again with the selector
      }
      // The file open now is held already: choosing it again is no clash.
      if (sched.file_hold != 0 && same_ignoring_case(chosen, sched.file_path, sizeof chosen)) {
        hold = sched.file_hold;
        sched.file_hold = 0;
        uint8_t attributes = 0;
        check = dos_get_attributes(chosen, attributes) != DOS_OK ? FileCheck::Missing
                : (attributes & DOS_ATTR_READ_ONLY)             ? FileCheck::ReadOnly
                                                                : FileCheck::Readable;
        break;
      }
      check = check_appointment_file(chosen, &hold);
      if (check == FileCheck::Unopenable) {
        show_error_box(UNOPENABLE_FILE_MESSAGE, file_name_part(chosen));
        continue;
      }
      if (check == FileCheck::InUse) {
        show_error_box(FILE_IN_USE_MESSAGE, file_name_part(chosen));
        continue;
      }
      break;
    }

    if (sched.file_hold != 0) dos_release_hold(sched.file_hold);
    sched.file_hold = hold;
    sched.file_read_only = check == FileCheck::ReadOnly;
    sched.dirty = 0;
    copy_text(sched.file_path, sizeof sched.file_path, chosen);
    copy_text(sched_config.last_file, sizeof sched_config.last_file, sched.file_path);

    static std::array<uint8_t, APPOINTMENT_FILE_SIZE> image;
    const ReadResult read = read_appointment_file(sched.file_path, image);
    bool loaded = false;
    if (read != ReadResult::NotOpened) {
      // A file cut short is as corrupt as one whose sums do not match.
      loaded = read == ReadResult::Complete && load_appointment_file_image(image) == 1;
      if (!loaded) {
        // Set aside with its bytes, never deleted, and the user is told
        // where; a read-only file is left where it is (its changes are
        // never written over it).
        char kept[APPOINTMENT_PATH_BUFFER] = {};
        char message[APPOINTMENT_PATH_BUFFER + 40], where[APPOINTMENT_PATH_BUFFER + 16] = {};
        std::snprintf(message, sizeof message, CORRUPT_FILE_MESSAGE, file_name_part(sched.file_path));
        if (!sched.file_read_only && dos_set_aside(sched.file_path, kept, sizeof kept) == DOS_OK)
          std::snprintf(where, sizeof where, KEPT_AS_TEXT, file_name_part(kept));
        const char* lines[] = {message, where[0] != 0 ? where : nullptr, nullptr};
        show_message_box(nullptr, lines, ERROR_BOX_TITLE);
      }
    }
    if (!loaded) clear_appointment_tables();
    if (sched.file_read_only) show_error_box(READ_ONLY_FILE_MESSAGE, file_name_part(sched.file_path));

    get_today(&sched.current_month, &sched.current_day, &sched.current_year);
    sched.view = VIEW_CALENDAR;
    push_key(KEY_REFRESH);
  }
  save_scheduler_config();
  fill_alarm_table();
  return 1;
}

void delete_appointment_file() {
  ClockOff clock;
  SavedWindowAndZones saved;
  save_appointment_file();
  char pattern[APPOINTMENT_PATH_BUFFER];
  make_appointment_file_pattern(pattern);
  bool first_search = true;
  while (dos_find_first(pattern, ANY_FILE_ATTRIBUTES) == DOS_OK) {
    first_search = false;
    const char* selected = run_selector(FS_NO_PATTERN | FS_NO_DIRS, DELETE_SELECTOR_TITLE);
    if (selected == nullptr) break;
    char chosen[APPOINTMENT_PATH_BUFFER];
    copy_text(chosen, sizeof chosen, selected);
    // DOS names are the same file whatever their case (the selector
    // upper-cases what it returns; the user number's digits are lower case).
    if (same_ignoring_case(chosen, sched.file_path, sizeof chosen)) {
      show_error_box("%s", DELETE_ACTIVE_MESSAGE);
      continue;
    }
    char question[APPOINTMENT_PATH_BUFFER + 40];
    std::snprintf(question, sizeof question, DELETE_QUESTION, file_name_part(chosen));
    if (ask_yes_no(-1, -1, DELETE_QUESTION_TITLE, question, 0) == 'Y') delete_file_and_notes(chosen);
  }
  if (first_search) show_error_box(NO_FILES_TO_DELETE_MESSAGE, static_cast<int>(user_number()));
}

void delete_file_and_notes(const char* path) {
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ, handle) != DOS_OK) {
    dos_delete(path);
    return;
  }
  uint8_t header[SCHEDULER_FILE_HEADER_SIZE] = {};
  uint16_t done = 0;
  if (dos_read(handle, header, sizeof header, done) != DOS_OK || done != sizeof header ||
      read_scheduler_file_header(header).magic != APPOINTMENT_FILE_MAGIC) {
    dos_close(handle);
    dos_delete(path);
    return;
  }
  const int16_t box = show_message(-1, -1, DELETING_FILES_TEXT);
  static std::array<uint8_t, APPOINTMENT_FILE_SIZE> image;
  std::fill(image.begin(), image.end(), uint8_t{0});
  // Each count and table from its own place. A table the file does not
  // hold whole counts 0: its missing records would read as note number 0.
  for (std::size_t p = 1; p + 1 < FILE_PIECES.size(); p += 2) {
    const Piece count = FILE_PIECES[p], table = FILE_PIECES[p + 1];
    uint32_t position = 0;
    bool whole = dos_seek(handle, static_cast<int32_t>(count.offset), DOS_SEEK_SET, position) == DOS_OK;
    whole = whole && dos_read(handle, image.data() + count.offset, 2, done) == DOS_OK && done == 2;
    whole = whole && dos_read(handle, image.data() + table.offset, static_cast<uint16_t>(table.size), done) == DOS_OK &&
            done == table.size;
    if (!whole) write_le16(image.data() + count.offset, 0);
  }
  delete_table_notes(image.data() + AF_APPOINTMENT_COUNT, image.data() + AF_APPOINTMENTS, MAX_APPOINTMENTS,
                     APPOINTMENT_SIZE, &read_appointment);
  delete_table_notes(image.data() + AF_MEMO_COUNT, image.data() + AF_MEMOS, MAX_MEMOS, MEMO_INDEX_ENTRY_SIZE,
                     &read_memo_index_entry);
  delete_table_notes(image.data() + AF_TODO_COUNT, image.data() + AF_TODOS, MAX_TODO_ITEMS, TODO_ITEM_SIZE,
                     &read_todo_item);
  dos_close(handle);
  dos_delete(path);
  close_text_box(box);
}

void sort_appointments() {
  if (sched.appointments == nullptr || sched.appointment_count < 2) return;
  // Stored times are unsigned: a date after 2038 sorts after one before it.
  std::sort(sched.appointments, sched.appointments + sched.appointment_count,
            [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
}
