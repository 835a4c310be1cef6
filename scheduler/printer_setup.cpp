// The printer setup dialog and the printer message hooks.
#include "scheduler/printer_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "printing/device_selection.h"
#include "printing/driver_messages.h"
#include "printing/driver_state.h"
#include "printing/page_layout.h"
#include "printing/printer_database.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "scheduler/print_driver_load.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/views.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The position in this list is what sched_config.device stores, and apply_port_settings works from
// it: 0 to 2 become parallel ports 1 to 3, while 3 and 4 become serial ports 1 and 2. Reordering
// the texts would change the meaning of settings already saved.
const char* const DEVICE_CHOICES[] = {"LPT 1", "LPT 2", "LPT 3", "COM 1", "COM 2", nullptr};
// The setting keeps the index, not the speed, so "9600" is saved as 7 and reaches the driver as
// baud code 7.
const char* const BAUD_CHOICES[] = {"110", "150", "300", "600", "1200", "2400", "4800", "9600", nullptr};
const char* const DATA_BITS_CHOICES[] = {"7", "8", nullptr};
const char* const STOP_BITS_CHOICES[] = {"1", "2", nullptr};
const char* const PARITY_CHOICES[] = {"None", "Odd", "Even", nullptr};

// These number the entries of the form array in run_printer_setup and must stay in its order. The
// "seconds" label after the time-out has no name because nothing reads it back.
enum SetupField { SF_PRINTER, SF_DEVICE, SF_BAUD, SF_DATA_BITS, SF_STOP_BITS, SF_PARITY, SF_TIME_OUT };

// The message window and what it shows.
struct PrinterMessageState {
  // 0 means that no window is open; an id of 0 or less from open_window is stored as 0 too.
  int16_t window = 0;
  int16_t lines = 0;  // text rows of the open window
  // Flags of the message now shown; wait_printer_reply reads them to decide whether the answer
  // closes the window.
  uint16_t flags = 0;
  // Kept here, not on the stack, because wait_printer_reply returns a pointer to it. The next
  // reply overwrites it.
  char reply[2] = {};
  char fatal[PRINTER_MESSAGE_SIZE] = {};
};
PrinterMessageState message_state;

// Guards the form against a settings value outside its list. With a count of 5, 4 stays 4, while 5
// and -1 both become 0, the first choice.
uint16_t choice(int16_t value, int16_t count) {
  return static_cast<uint16_t>(value >= 0 && value < count ? value : 0);
}

uint8_t dialog_attr() {
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  return attr;
}

// The message window spans columns 5-75; its text starts at column 2 and
// keeps a column free before the right border.
constexpr int16_t MESSAGE_LEFT = 5, MESSAGE_RIGHT = 75;
// 75 - 5 - 4 gives 66 characters a line.
constexpr int MESSAGE_WIDTH = MESSAGE_RIGHT - MESSAGE_LEFT - 4;
constexpr int MESSAGE_MOST_LINES = 8;

// The text broken into lines of at most MESSAGE_WIDTH characters, at blanks
// where it has them (a longer word is cut).
int wrap_message(const char* text, char lines[][MESSAGE_WIDTH + 1], int most) {
  int count = 0;
  const std::size_t length = std::strlen(text);
  std::size_t at = 0;
  while (at < length && count < most) {
    while (at < length && text[at] == ' ') ++at;
    // Only blanks were left, so no empty line is added. A text of nothing but blanks therefore
    // gives a count of 0.
    if (at >= length) break;
    std::size_t take = std::min<std::size_t>(length - at, MESSAGE_WIDTH);
    // A rest that fits is taken whole. Otherwise the search goes back from the first character
    // that does not fit: with 70 characters left and the last blank at offset 60, the line takes
    // 60 and the next round skips the blank. The test also keeps text[at + blank] inside the
    // string.
    if (at + take < length) {
      std::size_t blank = take;
      while (blank > 0 && text[at + blank] != ' ') --blank;
      if (blank > 0) take = blank;
    }
    std::memcpy(lines[count], text + at, take);
    lines[count][take] = 0;
    ++count;
    at += take;
  }
  return count;
}

}  // namespace

// qsort passes pointers to the list's elements, hence the extra dereference. Of two names where
// one begins the other, the shorter sorts first, since its ending 0 is less than any character.
// Names that differ only in case compare equal.
int compare_printer_names(const void* a, const void* b) {
  const char* x = *static_cast<char* const*>(a);
  const char* y = *static_cast<char* const*>(b);
  for (;; ++x, ++y) {
    // The cast is needed because tolower is undefined for negative char values, which codes above
    // 127 can be.
    const int cx = std::tolower(static_cast<unsigned char>(*x));
    const int cy = std::tolower(static_cast<unsigned char>(*y));
    if (cx != cy || cx == 0) return cx - cy;
  }
}

int16_t load_printer_names(char** list, int16_t maximum) {
  // Ends the list before anything can fail, so free_printer_names may be called on it after every
  // return.
  list[0] = nullptr;
  if (!printer_database_exists()) {
    show_error_box("%s", PRINTER_DB_NOT_FOUND);
    return 0;
  }
  set_printer_database_path(sched.printer_db_path);
  const int16_t opened = open_printer_database(1);
  if (opened == 1 || opened == 2) {
    abort_print_job(0);
    show_error_box("%s", opened == 1 ? PRINTER_DB_UNABLE : PRINTER_DB_EMPTY);
    return 0;
  }
  const int16_t box = open_status_box(-1, -1, dialog_attr(), "%s", LOADING_PRINTER_DB_TEXT);
  int16_t count = 0;
  find_first_device();
  while (drv.last_error != SELECT_NO_ENTRY && count < maximum) {
    const std::size_t length = std::strlen(drv.device_name);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    // When memory runs out the names copied so far are still sorted, ended with a null and
    // returned as a success.
    if (!copy) break;
    std::memcpy(copy, drv.device_name, length + 1);
    list[count++] = copy;
    find_next_device();
  }
  // count can equal maximum here, which is why the caller's array needs one pointer more.
  list[count] = nullptr;
  if (count > 1) std::qsort(list, static_cast<std::size_t>(count), sizeof list[0], compare_printer_names);
  end_print_job();
  close_status_box(box);
  return 1;
}

void free_printer_names(char** list) {
  // Each pointer is cleared as it is freed, so a second call stops at list[0] and frees nothing
  // twice.
  for (int i = 0; list[i]; ++i) {
    std::free(list[i]);
    list[i] = nullptr;
  }
}

int16_t index_of_printer_name(char* const* list) {
  for (int16_t i = 0; list[i]; ++i)
    if (std::strcmp(list[i], sched_config.printer_name) == 0) return i;
  // A missing name looks the same as a match at 0, so the dialog then starts on the first printer.
  return 0;
}

void run_printer_setup() {
  // The copied names go back however the dialog ends.
  struct NameList {
    char* names[PRINTER_NAME_LIST_MAX + 1] = {};
    ~NameList() { free_printer_names(names); }
  } list;
  char** names = list.names;
  if (!load_printer_names(names, PRINTER_NAME_LIST_MAX)) return;
  // The form edits this copy, so leaving the dialog without accepting keeps the stored time-out.
  int16_t time_out = sched_config.time_out;
  FormField form[] = {
      {2, 14, FT_CHOICE, static_cast<uint16_t>(index_of_printer_name(names)), "Printer",
       const_cast<const char**>(names)},
      {4, 14, FT_CHOICE, choice(sched_config.device, 5), "Device", const_cast<const char**>(DEVICE_CHOICES)},
      {6, 14, FT_CHOICE, choice(sched_config.baud_rate, 8), "Baud rate", const_cast<const char**>(BAUD_CHOICES)},
      {6, 34, FT_CHOICE, choice(sched_config.data_bits, 2), "Data bits", const_cast<const char**>(DATA_BITS_CHOICES)},
      {6, 50, FT_CHOICE, choice(sched_config.stop_bits, 2), "Stop bits", const_cast<const char**>(STOP_BITS_CHOICES)},
      {6, 63, FT_CHOICE, choice(sched_config.parity, 3), "Parity", const_cast<const char**>(PARITY_CHOICES)},
      {8, 14, FT_SHORT, 2, "Timeout", &time_out},
      {8, 18, FT_TEXT, 0, "seconds", nullptr},
      {},
  };
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  const int16_t hint = show_field_hint();
  sched.help_topic = "Printer Setup";
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  const int16_t result =
      run_form_popup(-1, -1, form, exit_keys, nullptr, nullptr, nullptr, nullptr, " Printer Setup ");
  // Only a result of 1 changes and saves the settings; any other way out just closes the dialog.
  if (result == 1) {
    // The database may list no device at all; the configured name is then left as it was.
    if (names[0]) {
      // For a choice field, width carries the position of the chosen text, both going in and
      // coming out.
      const char* chosen = names[form[SF_PRINTER].width] ? names[form[SF_PRINTER].width] : names[0];
      std::snprintf(sched_config.printer_name, sizeof sched_config.printer_name, "%s", chosen);
    }
    sched_config.device = static_cast<int16_t>(form[SF_DEVICE].width);
    sched_config.baud_rate = static_cast<int16_t>(form[SF_BAUD].width);
    sched_config.data_bits = static_cast<int16_t>(form[SF_DATA_BITS].width);
    sched_config.stop_bits = static_cast<int16_t>(form[SF_STOP_BITS].width);
    sched_config.parity = static_cast<int16_t>(form[SF_PARITY].width);
    sched_config.time_out = time_out;
    save_scheduler_config();
  }
  if (hint > 0) close_window(hint);
  pop_zones();
  pop_window();
}

void show_printer_message(const char* prefix, const char* text, uint16_t flags) {
  if (!text || !*text) {
    close_printer_message();
    return;
  }
  // Kept without the prefix and apart from the window, so that the text is still there after the
  // window has closed.
  if ((flags & MSG_SEVERITY_MASK) >= MSG_FATAL)
    std::snprintf(message_state.fatal, sizeof message_state.fatal, "%s", text);
  // The message is shown whole: a text longer than a line (a print
  // program's own words) is wrapped, and the window grows by its lines.
  char message[PRINTER_MESSAGE_SIZE + 32];
  std::snprintf(message, sizeof message, "%s %s", prefix ? prefix : "", text);
  char lines[MESSAGE_MOST_LINES][MESSAGE_WIDTH + 1];
  const int count = std::max(1, wrap_message(message, lines, MESSAGE_MOST_LINES));
  if (count == 1) std::snprintf(lines[0], sizeof lines[0], "%.*s", MESSAGE_WIDTH, message);
  // The window is reused while the line count stays the same; a change from 1 line to 3 needs a
  // height of 7 instead of 5, so it is closed and opened again.
  if (message_state.window != 0 && message_state.lines != count) close_printer_message();
  if (message_state.window == 0) {
    const auto height = static_cast<int16_t>(4 + count);
    const int16_t top = place_row(-1, height);
    const int16_t id = open_window(top, MESSAGE_LEFT, static_cast<int16_t>(top + height - 1), MESSAGE_RIGHT,
                                   PRINTER_ERROR_TITLE, -1, COLOUR_CLASS_DIALOG);
    message_state.window = id > 0 ? id : 0;
    message_state.lines = static_cast<int16_t>(count);
  } else {
    select_window(message_state.window);
    clear_window();
  }
  // This must come after the close above, because close_printer_message sets the flags to 0.
  message_state.flags = flags;  // kept for the reply (a window that changed size was closed first)
  if (message_state.window == 0) return;
  const Window* w = find_window(message_state.window);
  show_cursor();
  for (int i = 0; i < count; ++i) print_at(static_cast<int16_t>(2 + i), 2, w ? w->normal : 0x07, "%s", lines[i]);
  // Keys typed before the message appeared must not count as its answer.
  if (flags & (MSG_REPLY | MSG_WAIT)) drain_keyboard();
}

const char* wait_printer_reply() {
  for (;;) {
    const KeyCode key = get_key();
    // The range test comes first because isalpha accepts only character codes; other keys, and
    // characters that are not letters, are ignored and the wait goes on.
    if (key > 0 && key < 256 && std::isalpha(key)) {
      message_state.reply[0] = static_cast<char>(std::toupper(key));
      message_state.reply[1] = 0;
      break;
    }
  }
  // A message without MSG_REPLY stays on the screen after the key. Closing does not touch the
  // reply, so the returned pointer still holds the letter.
  if (message_state.flags & MSG_REPLY) close_printer_message();
  return message_state.reply;
}

void close_printer_message() {
  // Makes the call harmless with no window open; print_day_page relies on this and calls it before
  // every body line.
  if (message_state.window == 0) return;
  close_window(message_state.window);
  message_state.window = 0;
  message_state.lines = 0;
  message_state.flags = 0;
}

void show_fatal_printer_message() {
  if (message_state.fatal[0] == 0) return;
  char lines[MESSAGE_MOST_LINES][MESSAGE_WIDTH + 1];
  const int count = wrap_message(message_state.fatal, lines, MESSAGE_MOST_LINES);
  // The text can be forgotten now because the wrapped lines are copies. Blanking it means that a
  // second call shows nothing.
  message_state.fatal[0] = 0;
  const char* list[MESSAGE_MOST_LINES + 1] = {};
  for (int i = 0; i < count; ++i) list[i] = lines[i];
  show_message_box(nullptr, list, ERROR_BOX_TITLE);
}

const char* take_fatal_printer_message(char* out, int size) {
  // The result is cut to size - 1 characters; a buffer of PRINTER_MESSAGE_SIZE takes the whole
  // text.
  std::snprintf(out, static_cast<std::size_t>(size), "%s", message_state.fatal);
  message_state.fatal[0] = 0;
  return out;
}
