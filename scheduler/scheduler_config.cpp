// The scheduler's settings record, its file and the settings dialog.
#include "scheduler/scheduler_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/mouse.h"
#include "toolkit/windows.h"

// Keeps one live settings record and moves it between memory, a checksummed per-user file and a
// dialog. Loading reads the file image, checks it and decodes the record field by field; when that
// fails, the live record gets the defaults instead. Saving runs the same path the other way from
// the live record. The dialog edits copies of the values and touches the live record only when
// accepted, then saves it and has the visible day list redrawn. Loading has to come before the
// dialog, because it also gives the time field editors their format.
const SchedulerConfig SCHEDULER_CONFIG_DEFAULTS{};
SchedulerConfig sched_config{};
SettingsHooks settings_hooks{nullptr};

// Clears the redraw hook along with the record, so whoever wants redraws must set it again
// afterwards.
void reset_scheduler_config() {
  sched_config = SCHEDULER_CONFIG_DEFAULTS;
  settings_hooks = SettingsHooks{nullptr};
}

// The constant defaults leave the printer name empty, so the name is filled in after the copy; the
// other order would wipe it.
void take_default_scheduler_config() {
  sched_config = SCHEDULER_CONFIG_DEFAULTS;
  std::snprintf(sched_config.printer_name, sizeof sched_config.printer_name, "%s", DEFAULT_PRINTER_NAME);
}

// Points into the live record rather than at a copy, so the text changes when the settings are
// loaded or reset.
const char* last_appointment_file_path() { return sched_config.last_file; }

// --- The record's bytes --------------------------------------------------------------

namespace {

// The cast keeps the bit pattern, so negative values survive the round trip: -1 is stored as FF FF
// and get16 reads it back as -1.
void put16(uint8_t* bytes, std::size_t offset, int16_t value) { write_le16(bytes + offset, static_cast<uint16_t>(value)); }
int16_t get16(const uint8_t* bytes, std::size_t offset) { return static_cast<int16_t>(read_le16(bytes + offset)); }

// Field editors read the time format of the settings.
int16_t settings_time_format() { return sched_config.time_format; }

}  // namespace

// Each field is placed at its own offset instead of copying the struct whole, since the file
// layout has no padding: the words after the 21-byte printer name start at odd offsets (515, 517,
// ...), where a compiler would align them.
std::array<uint8_t, SCHEDULER_CONFIG_SIZE> scheduler_config_bytes(const SchedulerConfig& c) {
  std::array<uint8_t, SCHEDULER_CONFIG_SIZE> out{};
  uint8_t* b = out.data();
  put16(b, SC_RESOLUTION, c.resolution);
  put16(b, SC_DISPLAY_START, c.display_start);
  put16(b, SC_DISPLAY_END, c.display_end);
  // The reserved bytes are carried through unchanged in both directions, so loading and saving
  // again does not lose what the file held there.
  std::memcpy(b + SC_RESERVED_A, c.reserved_a.data(), c.reserved_a.size());
  put16(b, SC_RESERVED_WORD, c.reserved_word);
  put16(b, SC_TIME_FORMAT, c.time_format);
  put16(b, SC_LINE_MODE, c.line_mode);
  std::memcpy(b + SC_LAST_FILE, c.last_file, CONFIG_LAST_FILE_SIZE);
  std::memcpy(b + SC_PRINTER_NAME, c.printer_name, CONFIG_PRINTER_NAME_SIZE);
  put16(b, SC_DEVICE, c.device);
  put16(b, SC_PRINT_QUALITY, c.print_quality);
  put16(b, SC_BAUD_RATE, c.baud_rate);
  put16(b, SC_DATA_BITS, c.data_bits);
  put16(b, SC_PARITY, c.parity);
  put16(b, SC_STOP_BITS, c.stop_bits);
  put16(b, SC_TIME_OUT, c.time_out);
  std::memcpy(b + SC_RESERVED_B, c.reserved_b.data(), c.reserved_b.size());
  return out;
}

SchedulerConfig scheduler_config_from_bytes(std::span<const uint8_t, SCHEDULER_CONFIG_SIZE> bytes) {
  const uint8_t* b = bytes.data();
  SchedulerConfig c;
  c.resolution = get16(b, SC_RESOLUTION);
  c.display_start = get16(b, SC_DISPLAY_START);
  c.display_end = get16(b, SC_DISPLAY_END);
  std::memcpy(c.reserved_a.data(), b + SC_RESERVED_A, c.reserved_a.size());
  c.reserved_word = get16(b, SC_RESERVED_WORD);
  c.time_format = get16(b, SC_TIME_FORMAT);
  c.line_mode = get16(b, SC_LINE_MODE);
  std::memcpy(c.last_file, b + SC_LAST_FILE, CONFIG_LAST_FILE_SIZE);
  // The file's bytes may fill the whole room without a NUL; ending the text here keeps later
  // string reads inside the array.
  c.last_file[CONFIG_LAST_FILE_SIZE - 1] = 0;
  std::memcpy(c.printer_name, b + SC_PRINTER_NAME, CONFIG_PRINTER_NAME_SIZE);
  c.printer_name[CONFIG_PRINTER_NAME_SIZE - 1] = 0;
  c.device = get16(b, SC_DEVICE);
  c.print_quality = get16(b, SC_PRINT_QUALITY);
  c.baud_rate = get16(b, SC_BAUD_RATE);
  c.data_bits = get16(b, SC_DATA_BITS);
  c.parity = get16(b, SC_PARITY);
  c.stop_bits = get16(b, SC_STOP_BITS);
  c.time_out = get16(b, SC_TIME_OUT);
  std::memcpy(c.reserved_b.data(), b + SC_RESERVED_B, c.reserved_b.size());
  return c;
}

// --- The file ------------------------------------------------------------------------

std::array<uint8_t, SCHEDULER_CONFIG_FILE_SIZE> scheduler_config_file_image(const SchedulerConfig& config) {
  std::array<uint8_t, SCHEDULER_CONFIG_FILE_SIZE> image{};
  const auto record = scheduler_config_bytes(config);
  write_le32(image.data() + SFH_MAGIC, SCHEDULER_CONFIG_MAGIC);
  write_le32(image.data() + SFH_TOTAL_SIZE, SCHEDULER_CONFIG_FILE_SIZE);
  // The sum covers the record alone, so the header can be filled in without affecting it.
  write_le32(image.data() + SFH_CHECKSUM, sum_bytes(record.data(), record.size()));
  std::copy(record.begin(), record.end(), image.begin() + SCHEDULER_HEADER_SIZE);
  return image;
}

std::optional<SchedulerConfig> parse_scheduler_config_file(std::span<const uint8_t> image) {
  // Has to come first: the fixed-size subspan and the header reads below are valid only when all
  // 936 bytes are present. Extra bytes after them are ignored.
  if (image.size() < SCHEDULER_CONFIG_FILE_SIZE) return std::nullopt;
  const auto record = image.subspan<SCHEDULER_HEADER_SIZE, SCHEDULER_CONFIG_SIZE>();
  if (read_le32(image.data() + SFH_MAGIC) != SCHEDULER_CONFIG_MAGIC) return std::nullopt;
  const uint32_t checksum = read_le32(image.data() + SFH_CHECKSUM);
  if ((checksum >> 16) != 0 || (checksum & 0xFFFF) != sum_bytes(record.data(), record.size())) return std::nullopt;
  return scheduler_config_from_bytes(record);
}

void make_settings_path(char* path) {
  // Without a kernel block the file of user 0 is used. User 10 gives "APPOINT.V0a"; the mask keeps
  // the number to two digits, so the name fits its buffer.
  unsigned user = kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0;
  char name[16];
  std::snprintf(name, sizeof name, "APPOINT.V%02x", user & 0xFF);
  make_home_path(path, name);
}

void load_scheduler_config() {
  // Set before the file is tried, so it holds on every way out. The hook reads the live record at
  // each call, so a later change of format needs no new registration.
  field_check_hooks.time_format = &settings_time_format;
  char path[SCHEDULER_PATH_SIZE];
  make_settings_path(path);
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ, handle) == DOS_OK) {
    std::array<uint8_t, SCHEDULER_CONFIG_FILE_SIZE> image{};
    uint16_t header_done = 0, record_done = 0;
    // The checks stop at the first failure, so the record is read only after a full header. The
    // byte counts are compared too, because a DOS read at the end of a file succeeds with fewer
    // bytes.
    bool complete = dos_read(handle, image.data(), SCHEDULER_HEADER_SIZE, header_done) == DOS_OK &&
                    header_done == SCHEDULER_HEADER_SIZE &&
                    dos_read(handle, image.data() + SCHEDULER_HEADER_SIZE, SCHEDULER_CONFIG_SIZE, record_done) == DOS_OK &&
                    record_done == SCHEDULER_CONFIG_SIZE;
    // Closed before the image is judged, so the file is no longer open when it is set aside.
    dos_close(handle);
    // A file that ends early is as damaged as one with a wrong sum.
    std::optional<SchedulerConfig> good = complete ? parse_scheduler_config_file(image) : std::nullopt;
    if (good) {
      sched_config = *good;
      return;
    }
    // Set aside with its bytes, never deleted, and the user is told where.
    char kept[SCHEDULER_PATH_SIZE] = {};
    // Stays empty when setting the file aside fails; the second message line is then null and the
    // box shows only the first.
    char where[SCHEDULER_PATH_SIZE + 16] = {};
    if (dos_set_aside(path, kept, sizeof kept) == DOS_OK) {
      // Only the name after the last backslash is shown, or the whole text if it has none.
      const char* slash = std::strrchr(kept, '\\');
      std::snprintf(where, sizeof where, KEPT_AS_TEXT, slash != nullptr ? slash + 1 : kept);
    }
    const char* lines[] = {CONFIG_CORRUPTED_MESSAGE, where[0] != 0 ? where : nullptr, nullptr};
    show_message_box(nullptr, lines, ERROR_BOX_TITLE);
  }
  // Reached when the file could not be opened and when it was damaged; only a good file returns
  // earlier.
  take_default_scheduler_config();
}

void save_scheduler_config() {
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  int16_t box = open_status_box(-1, -1, attr, "%s", CONFIG_SAVING_TEXT);
  char path[SCHEDULER_PATH_SIZE];
  make_settings_path(path);
  const auto image = scheduler_config_file_image(sched_config);
  bool written = false;
  uint16_t handle = 0;
  if (dos_create(path, 0, handle) == DOS_OK) {
    uint16_t header_done = 0, record_done = 0;
    // A DOS write to a full disk can report success with a short count, so the count must match as
    // well.
    bool header_ok = dos_write(handle, image.data(), SCHEDULER_HEADER_SIZE, header_done) == DOS_OK &&
                     header_done == SCHEDULER_HEADER_SIZE;
    bool record_ok = header_ok &&
                     dos_write(handle, image.data() + SCHEDULER_HEADER_SIZE, SCHEDULER_CONFIG_SIZE, record_done) ==
                         DOS_OK &&
                     record_done == SCHEDULER_CONFIG_SIZE;
    // The close puts the new file in place, or leaves the old one.
    const bool closed = dos_close(handle) == DOS_OK;
    written = header_ok && record_ok && closed;
  }
  // The status box goes away before the error box can appear.
  close_status_box(box);
  if (!written) show_error_box("%s", CONFIG_SAVE_FAILED_MESSAGE);
}

// --- The settings dialog -------------------------------------------------------------

namespace {

// Positions in the form array of run_settings_dialog, where entry 0 is the label; reordering that
// array means changing these.
constexpr int16_t START_FIELD = 1, END_FIELD = 2, RESOLUTION_FIELD = 3, TIME_FORMAT_FIELD = 4;
constexpr std::size_t SETTINGS_TIME_SIZE = TIME_TEXT_LENGTH + 1;

// The leading number of each text is the stored value, read with atol. "Appointments only" has no
// digits and so gives 0.
const char* const RESOLUTION_CHOICES[] = {"Appointments only", "10 minutes", "15 minutes", "20 minutes",
                                          "30 minutes",        "60 minutes", nullptr};
constexpr int RESOLUTION_CHOICE_COUNT = 6;
const char* const TIME_FORMAT_CHOICES[] = {"Standard (am/pm)", "Military", nullptr};

void set_time_text(FormField& field, int16_t minutes) {
  std::snprintf(static_cast<char*>(field.value), SETTINGS_TIME_SIZE, "%.6s", format_minutes(minutes));
}

}  // namespace

// Both times are parsed again from their texts after each edit. With 480 to 1020, changing the
// start to 1080 moves the end to 1080 as well; changing the end to 420 moves the start to 420.
// Equal times are left alone.
KeyCode settings_time_hook(FormField* fields, int16_t index, const KeyCode*) {
  if (index != START_FIELD && index != END_FIELD) return 0;
  KeyCode key = edit_time_field(fields, index);
  int16_t start = parse_minutes(static_cast<const char*>(fields[START_FIELD].value));
  int16_t end = parse_minutes(static_cast<const char*>(fields[END_FIELD].value));
  if (end < start) {
    // The other end follows the one just edited.
    int16_t other = index == START_FIELD ? END_FIELD : START_FIELD;
    set_time_text(fields[other], index == START_FIELD ? start : end);
    // The field that followed is not the one being edited, so its new text is drawn here.
    draw_field(fields, other, &redraw_text_field);
  }
  return key;
}

void run_settings_dialog() {
  // The clock's earlier state is kept and put back at the end, and the window and zones pushed
  // here are popped in reverse order.
  int16_t clock = set_clock_enabled(0);
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  sched.help_topic = "Appointment Settings";
  int16_t hint = show_field_hint();

  // The form edits these buffers in place, so cancelling leaves the live settings as they were.
  char start[SETTINGS_TIME_SIZE] = {}, end[SETTINGS_TIME_SIZE] = {};
  std::snprintf(start, sizeof start, "%.6s", format_minutes(sched_config.display_start));
  std::snprintf(end, sizeof end, "%.6s", format_minutes(sched_config.display_end));
  // A stored resolution that matches none of the choices leaves the first one selected.
  uint16_t resolution_index = 0;
  for (int i = 0; i < RESOLUTION_CHOICE_COUNT; ++i) {
    if (std::atol(RESOLUTION_CHOICES[i]) == sched_config.resolution) {
      resolution_index = static_cast<uint16_t>(i);
      break;
    }
  }

  // For the choice fields the width member holds the selected index, both going in and when the
  // form returns.
  FormField form[] = {
      {2, 2, FT_TEXT, 0, "Appointment display range:        to", nullptr},
      {2, 28, FT_TIME_TEXT, TIME_TEXT_LENGTH, nullptr, start},
      {2, 38, FT_TIME_TEXT, TIME_TEXT_LENGTH, nullptr, end},
      {4, 28, FT_CHOICE, resolution_index, "Appointment resolution", const_cast<const char**>(RESOLUTION_CHOICES)},
      {6, 28, FT_CHOICE, static_cast<uint16_t>(sched_config.time_format), "Time display/entry format",
       const_cast<const char**>(TIME_FORMAT_CHOICES)},
      {},
  };
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  int16_t result = run_form_popup(-1, -1, form, exit_keys, &settings_time_hook, nullptr, &redraw_text_field, nullptr,
                                  " Appointment Settings Setup ");
  if (result == 1) {
    // The remainder keeps the index inside the list: index 3 picks "20 minutes" and stores 20.
    int chosen = form[RESOLUTION_FIELD].width % RESOLUTION_CHOICE_COUNT;
    sched_config.resolution = static_cast<int16_t>(std::atol(RESOLUTION_CHOICES[chosen]));
    // The texts are in the time format they were edited in.
    sched_config.display_start = parse_minutes(start);
    sched_config.display_end = parse_minutes(end);
    sched_config.time_format = static_cast<int16_t>(form[TIME_FORMAT_FIELD].width % 2);
    save_scheduler_config();
    // These three views show the day list in a pane, so only the list is redrawn. The day view
    // gets a refresh key instead, which it handles once this dialog has returned.
    if (sched.view == VIEW_CALENDAR || sched.view == VIEW_MEMO_PAD || sched.view == VIEW_TODO) {
      if (settings_hooks.redraw_day_list != nullptr) settings_hooks.redraw_day_list();
    } else if (sched.view == VIEW_DAY) {
      push_key(KEY_REFRESH);
    }
  }

  if (hint > 0) close_window(hint);
  pop_zones();
  pop_window();
  set_clock_enabled(clock);
}
