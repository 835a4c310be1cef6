// One clock for everything: DOS date and time, the BIOS timer tick
// (18.2 Hz) and the length of tones all derive from it. It is the wall
// clock, or fixed at a start time through PVX_START_TIME
// ("YYYY-MM-DD HH:MM:SS", then running from there), or virtual in tests.
#pragma once
#include <cstdint>

struct DosDate { uint16_t year; uint8_t month, day, weekday; };  // weekday 0 = Sunday
struct DosTime { uint8_t hour, minute, second, hundredths; };

DosDate dos_get_date();   // INT 21h AH=2Ah
DosTime dos_get_time();   // INT 21h AH=2Ch
uint32_t bios_timer_ticks();  // ticks since midnight, as in 0040:006C

constexpr double TICKS_PER_SECOND = 1193180.0 / 65536.0;

// Milliseconds since the clock's epoch (1 January 1970, local time as the
// PC sees it: there are no time zones on a PC).
int64_t clock_now_ms();

// Virtual clock: fixed at a point in time, moving only when advanced.
void clock_set_virtual(int64_t ms_since_1970);
void clock_advance_ms(int64_t ms);
bool clock_is_virtual();
// Back to the wall clock (or the PVX_START_TIME offset when it is set).
void clock_use_real();
