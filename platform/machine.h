// How the stand-in PC's parts work together: resetting each part, and the
// activity note that tells a busy wait (a program that only polls the
// keyboard or reads the timer tick) from a program doing work.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Work the program does, as opposed to a bare poll of the keyboard or a
// read of the clock: a key read, a change of what video memory holds, a
// tone starting or stopping, console output, a mouse event handled, file or
// device traffic. Cosmetic steps that an idle loop repeats on every pass
// (rewriting the same cells, moving the cursor, hiding and showing the mouse
// pointer) are not work. Other stand-ins (files, printer ports) call this
// for every request they serve.
void note_machine_activity();
// Counts every note; a poll or tick read compares it with the value it saw
// last time to find out whether anything happened in between.
uint64_t machine_activity_count();

// Each part's "just switched on" state; reset_machine calls them in order.
void reset_memory_state();
void reset_video_state();
void reset_ports_state();
void reset_interrupt_vectors();
void reset_keyboard_state();
void reset_clock_state();
void reset_heap_state();
void reset_mouse_state();
void reset_dos_state();

// Video: the whole screen changed (mode set, new font).
void mark_video_all_damaged();
// Keyboard: times the program asked for a key (a poll or a read) while
// the buffer was empty, since the reset.
int keyboard_empty_polls();
// Clock: a keyboard poll lies between two tick reads (see clock.cpp).
void break_tick_streak();
// Clock: times the program has read the BIOS tick since the reset. A key
// wait with tick reads between its polls is timing something.
uint64_t clock_tick_reads();
// Clock: ticks counted from the clock's epoch (never wraps at midnight);
// reading it does not count as the program reading the tick.
int64_t clock_absolute_ticks();
// Clock: the BIOS tick count, read without counting as a program's read.
uint32_t clock_peek_ticks();
// Mouse: hand queued button events to the installed handler.
void mouse_driver_deliver_events();
// Console output written through dos_write_stdout since the reset.
const std::string& dos_stdout_log();
// Clock: "YYYY-MM-DD HH:MM:SS" as ms since 1970, or nothing.
std::optional<int64_t> parse_clock_time(const char* text);
// Ports: the BIOS mode set writes the CGA mode control register.
void cga_set_mode_register(uint8_t value);
