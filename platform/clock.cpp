// The one clock of the stand-in PC. Real mode follows the host's wall clock
// in local time (a PC knows no time zones), optionally shifted so that it
// starts at PVX_START_TIME; virtual mode stands still until advanced.
//
// Busy waits on the timer tick: under the virtual clock a program that reads
// the tick count again with nothing else done in between (no key poll, no
// video change, no tone) is waiting for the tick to move, so the clock moves
// to the start of the next tick. Waits such as "until the tick changes n
// times" therefore end after exactly n ticks of virtual time. Under the
// wall clock the same wait sleeps to the next tick edge.
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "platform/backend.h"
#include "platform/machine.h"

namespace {

constexpr int64_t MS_PER_DAY = 86400000;
constexpr int64_t TICKS_PER_DAY = 0x1800B0;  // the BIOS count wraps here at midnight
// ticks = ms * 1193180 / 65536000
constexpr int64_t TICK_NUMERATOR = 1193180;
constexpr int64_t TICK_DENOMINATOR = 65536000;

struct ClockState {
  bool virtual_mode = false;
  int64_t virtual_ms = 0;
  bool offset_known = false;  // real mode: offset from PVX_START_TIME computed
  int64_t offset_ms = 0;
  bool tick_streak = false;   // the last tick read is still the latest event
  uint64_t tick_streak_activity = 0;
  uint64_t tick_reads = 0;
};

ClockState state;

int64_t host_local_ms() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const int64_t utc_ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return utc_ms + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 for a civil date, and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

int64_t ticks_in_day(int64_t ms_in_day) {
  int64_t ticks = ms_in_day * TICK_NUMERATOR / TICK_DENOMINATOR;
  return ticks < TICKS_PER_DAY ? ticks : TICKS_PER_DAY - 1;
}

}  // namespace

// "YYYY-MM-DD HH:MM:SS" as ms since 1970; nothing when it does not parse.
std::optional<int64_t> parse_clock_time(const char* text) {
  if (!text) return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                  &tail) != 6)
    return std::nullopt;
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 59 || hour < 0 || minute < 0 || second < 0)
    return std::nullopt;
  const int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000;
}

void reset_clock_state() { state = ClockState{}; }

int64_t clock_now_ms() {
  if (state.virtual_mode) return state.virtual_ms;
  const int64_t host = host_local_ms();
  if (!state.offset_known) {
    state.offset_known = true;
    const std::optional<int64_t> start = parse_clock_time(std::getenv("PVX_START_TIME"));
    state.offset_ms = start ? *start - host : 0;
  }
  return host + state.offset_ms;
}

void clock_set_virtual(int64_t ms_since_1970) {
  state.virtual_mode = true;
  state.virtual_ms = ms_since_1970;
  state.tick_streak = false;
}

void clock_advance_ms(int64_t ms) {
  if (state.virtual_mode && ms > 0) state.virtual_ms += ms;
  state.tick_streak = false;
}

bool clock_is_virtual() { return state.virtual_mode; }

void clock_use_real() {
  state.virtual_mode = false;
  state.offset_known = false;
  state.tick_streak = false;
}

DosDate dos_get_date() {
  const int64_t days = floor_div(clock_now_ms(), MS_PER_DAY);
  int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_from_days(days, year, month, day);
  // 1 January 1970 was a Thursday.
  const auto weekday = static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);
  return DosDate{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                 weekday};
}

DosTime dos_get_time() {
  const int64_t ms = clock_now_ms() - floor_div(clock_now_ms(), MS_PER_DAY) * MS_PER_DAY;
  return DosTime{static_cast<uint8_t>(ms / 3600000), static_cast<uint8_t>(ms / 60000 % 60),
                 static_cast<uint8_t>(ms / 1000 % 60), static_cast<uint8_t>(ms / 10 % 100)};
}

uint32_t bios_timer_ticks() {
  if (state.tick_streak && state.tick_streak_activity == machine_activity_count()) {
    // Nothing happened since the last read: the program waits for the tick.
    const int64_t now = clock_now_ms();
    const int64_t day_start = floor_div(now, MS_PER_DAY) * MS_PER_DAY;
    const int64_t next = ticks_in_day(now - day_start) + 1;
    const int64_t edge_ms = (next * TICK_DENOMINATOR + TICK_NUMERATOR - 1) / TICK_NUMERATOR;
    const int64_t edge = next >= TICKS_PER_DAY ? day_start + MS_PER_DAY : day_start + edge_ms;
    if (state.virtual_mode) {
      state.virtual_ms = edge;
    } else {
      // On the wall clock the wait sleeps to the next tick edge instead of
      // spinning, and what the program drew before it (a button shown
      // pressed during a pause) reaches the terminal now, not at its next
      // key wait.
      active_backend().flush_screen();
      const int64_t left = edge - clock_now_ms();
      if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }
  }
  state.tick_streak = true;
  state.tick_streak_activity = machine_activity_count();
  ++state.tick_reads;
  return clock_peek_ticks();
}

uint64_t clock_tick_reads() { return state.tick_reads; }

uint32_t clock_peek_ticks() {
  const int64_t now = clock_now_ms();
  return static_cast<uint32_t>(ticks_in_day(now - floor_div(now, MS_PER_DAY) * MS_PER_DAY));
}

void break_tick_streak() { state.tick_streak = false; }

int64_t clock_absolute_ticks() {
  const int64_t now = clock_now_ms();
  const int64_t day = floor_div(now, MS_PER_DAY);
  return day * TICKS_PER_DAY + ticks_in_day(now - day * MS_PER_DAY);
}
