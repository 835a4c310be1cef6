// The idle hook, the KeyQueue and the clock texts.
#include "runtime/idle_hook.h"

#include <cstdio>

#include "platform/clock.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"

// Ties the routines below together: push_key and push_keys fill the queue here, and run_idle_hook
// empties it one key per call and draws the clock from the layout that install_idle_hook stored.
// The hook does its work in a fixed order, and a queued key ends the call before the clock is
// reached, so the clock is not redrawn while keys are waiting.
IdleState idle;

const std::array<const char*, 12> short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// The fired index of the kernel's alarm table: -1 nothing due, 0..49 an
// entry that went off, -2 while the applet handles it.
constexpr uint16_t ALARM_FIRED_INDEX_OFFSET = 752;

// The stored word is unsigned, so the cast matters: 0xFFFF and 0xFFFE become -1 and -2 and count
// as not due, while 0..49 are due. Without a table nothing is due.
bool alarm_due() {
  const uint8_t* table = kernel_link.alarm_table;
  return table != nullptr && static_cast<int16_t>(read_le16(table + ALARM_FIRED_INDEX_OFFSET)) >= 0;
}

// Takes the first word out of the queue and moves the rest down one place.
KeyCode take_queued_key() {
  KeyQueue& queue = idle.key_queue;
  KeyCode key = queue[0];
  // Closing the gap keeps the waiting keys at the front, so a test of the first word is enough to
  // see whether the queue is empty: {a, b, 0} becomes {b, 0, 0}.
  for (int i = 1; i < KEY_QUEUE_WORDS; ++i) queue[i - 1] = queue[i];
  queue[KEY_QUEUE_WORDS - 1] = 0;
  ++idle.keys_served;
  return key;
}

}  // namespace

// The toolkit's idle-hook slot is left as it is; a hook still installed draws nothing, because the
// switch is now 0.
void reset_idle_state() {
  idle.clock = ClockLayout{};
  idle.key_queue.fill(0);
  idle.actions = IdleActions{};
  idle.suspend_count = 0;
  idle.in_error_count = 0;
  idle.keys_served = 0;
}

void no_alarm_action() {}

void refresh_return_task() { find_return_task(); }

void draw_time_text() {
  char text[TIME_TEXT_SIZE];
  format_now(text);
  put_string(idle.clock.time_row, idle.clock.time_col, idle.clock.time_attr, text);
}

void install_idle_hook(int16_t date_row, int16_t date_col, int16_t time_row, int16_t time_col, uint8_t date_attr,
                       uint8_t time_attr) {
  ClockLayout& clock = idle.clock;
  // The format is tested only here, so a row set to -1 stays off until the hook is installed
  // again.
  clock.date_row = kconfig.date_format == 3 ? -1 : date_row;
  clock.date_col = date_col;
  clock.time_row = kconfig.time_format == 4 ? -1 : time_row;
  clock.time_col = time_col;
  clock.date_attr = date_attr;
  clock.time_attr = time_attr;
  tk.idle_hook = run_idle_hook;
  clock.clock_switch = 1;
}

void remove_idle_hook() { tk.idle_hook = nullptr; }

int16_t set_clock_enabled(int16_t flag) {
  int16_t previous = idle.clock.clock_switch;
  idle.clock.clock_switch = flag;
  return previous;
}

KeyCode run_idle_hook() {
  IdleActions& actions = idle.actions;
  // The fired index is not changed here, so the handler is called again at each pass while the
  // index stays at 0 or more.
  if (alarm_due() && actions.handle_alarm != nullptr) actions.handle_alarm();
  if (idle.suspend_count > 0) {
    // Used as a flag: suspensions counted meanwhile fold into this refresh.
    idle.suspend_count = 0;
    if (actions.refresh_after_suspend != nullptr) actions.refresh_after_suspend();
  }
  if (idle.key_queue[0] != 0) return take_queued_key();
  if (idle.in_error_count != 0 || idle.clock.clock_switch != 1) return 0;

  // The old value is put back afterwards, not a fixed 1, so a cursor that was hidden stays hidden.
  uint16_t cursor_visible = tk.cursor_visible;
  tk.cursor_visible = 0;
  if (actions.draw_before_clock != nullptr) actions.draw_before_clock();
  const ClockLayout& clock = idle.clock;
  // The date also needs a menu_help_id other than -1; the time does not.
  if (clock.date_row != -1 && tk.menu_help_id != -1) {
    char text[DATE_TEXT_SIZE];
    format_today(text);
    put_string(clock.date_row, clock.date_col, clock.date_attr, text);
  }
  if (clock.time_row != -1 && actions.draw_time != nullptr) actions.draw_time();
  tk.cursor_visible = cursor_visible;
  return 0;
}

KeyCode push_key(KeyCode key) {
  // The last word is the queue's end mark and is never written.
  for (int i = 0; i < KEY_QUEUE_CAPACITY; ++i) {
    if (idle.key_queue[i] == 0) {
      idle.key_queue[i] = key;
      break;
    }
  }
  return key;
}

// Call it before push_key. With 7 keys served and 2 waiting it gives 10: the waiting keys come out
// as 8 and 9. A full queue still yields a number, although the push would be dropped.
uint16_t next_push_serial() {
  int waiting = 0;
  while (waiting < KEY_QUEUE_CAPACITY && idle.key_queue[static_cast<std::size_t>(waiting)] != 0) ++waiting;
  return static_cast<uint16_t>(idle.keys_served + waiting + 1);
}

void push_keys(const char* text) {
  if (text == nullptr) return;
  // The byte cast keeps characters from 0x80 up from being sign-extended. Characters that find no
  // room are dropped, so the text may arrive cut short.
  for (const char* p = text; *p != 0; ++p) push_key(static_cast<KeyCode>(static_cast<uint8_t>(*p)));
}

char* format_date(char* out, int16_t date_format, int16_t month, int16_t day, int16_t year) {
  // The fallback also keeps the index into the month names within 0..11. The day is not checked
  // against the month: 31 February is printed as given.
  if (month < 1 || month > 12) month = 1;
  if (day < 1 || day > 31) day = 1;
  if (year < 1980 || year > 2099) year = 1980;
  const char* name = short_month_names[static_cast<std::size_t>(month - 1)];
  if (date_format == 1) std::snprintf(out, DATE_TEXT_SIZE, "%d %s %d", day, name, year);
  else if (date_format == 2) std::snprintf(out, DATE_TEXT_SIZE, "%d %s %d", year, name, day);
  else std::snprintf(out, DATE_TEXT_SIZE, "%s %d, %d", name, day, year);
  return out;
}

char* format_time(char* out, int16_t time_format, int16_t hour, int16_t minute, int16_t second) {
  if (hour < 0 || hour > 23) hour = 0;
  if (minute < 0 || minute > 59) minute = 0;
  if (second < 0 || second > 59) second = 0;
  // 13 becomes 1 and 12 stays 12, giving "12:05 pm" for noon; the formats without a suffix print
  // the unchanged hour.
  int hour12 = hour > 12 ? hour - 12 : hour;
  const char* suffix = hour < 12 ? "am" : "pm";
  switch (time_format) {
    case 1: std::snprintf(out, TIME_TEXT_SIZE, "%02d:%02d %s", hour12, minute, suffix); break;
    case 2: std::snprintf(out, TIME_TEXT_SIZE, "%02d:%02d:%02d", hour, minute, second); break;
    case 3: std::snprintf(out, TIME_TEXT_SIZE, "%02d:%02d", hour, minute); break;
    default: std::snprintf(out, TIME_TEXT_SIZE, "%02d:%02d:%02d %s", hour12, minute, second, suffix); break;
  }
  return out;
}

char* format_today(char* out) {
  DosDate date = dos_get_date();
  return format_date(out, static_cast<int16_t>(kconfig.date_format), date.month, date.day,
                     static_cast<int16_t>(date.year));
}

char* format_now(char* out) {
  DosTime time = dos_get_time();
  return format_time(out, static_cast<int16_t>(kconfig.time_format), time.hour, time.minute, time.second);
}
