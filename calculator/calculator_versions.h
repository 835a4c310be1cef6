// The calculator's own versions of common runtime and toolkit routines, and
// the few helpers only the calculator's modules have. Each version is the
// one routine in runtime/ or toolkit/ run with a small const record of what
// differs (message byte, colour restore, held hint texts, zones, open mode),
// so no routine body exists twice. The editor and the grabber link these
// same versions (error box, hint lines, action prompt, text input, the
// video BIOS call and the video-extension reset); nothing here reads or
// changes the calculator program's state.
#pragma once
#include <cstdint>

#include "toolkit/dialogs.h"

// ---- Boxes ----
// The error box: the text (cut to 81 characters) under " Error ", until
// Enter or Esc. Leaves the KernelBlock message byte alone and afterwards
// sets back only the dialog colour set.
void show_error_box_calculator(const char* message);
void show_message_box_calculator(const char* text, LineList lines, const char* title);
// A centred one-line input box: the buffer is edited in place (after Esc
// or F10 it holds what was typed); 1 only when ended with Enter. The
// buffer must hold max_length + 1 bytes.
int16_t ask_text_calculator(const char* title, const char* prompt, char* buffer, int16_t max_length);
int16_t run_text_input_calculator(const char* title, LineList prompts, char* buffer, int16_t max_length);
// The button choice with the calculator's hint text; the 1-based button,
// 0 when cancelled. An empty line list asks "Select action: ".
int16_t run_action_prompt_calculator(int16_t row, int16_t column, LineList lines, LineList buttons,
                                     int16_t default_button, const char* title);

// ---- Hint lines (each returns the hint window's handle; close_window) ----
int16_t show_field_hint_calculator();
int16_t show_pick_hint_calculator();
int16_t show_scroll_hint_calculator();
int16_t show_tab_field_hint_calculator();

// ---- Kernel configuration ----
// The configuration file, opened for reading and writing (a read-only file
// cannot be opened), without a program list. Every failure ends the
// program through the kernel-config exit hook with 255.
void read_kernel_config_calculator();
uint16_t open_kernel_config_calculator();
// The work directory (copied into an 80-byte buffer) joined with name;
// out needs 80 bytes.
void make_work_path_calculator(char* out, const char* name);

// ---- Screen ----
// Text mode 7 on a monochrome adapter, else 3 (the video extension's mode
// 11h when the kernel asks for it); display page 0; init_screen.
void set_text_mode_calculator();
// The resident video extension back to its text mode, when it is there.
void reset_video_extension();
// One video BIOS call with eight byte registers (modes, cursor, display
// page, scrolling and the video extension's functions CCh).
void call_video_bios(uint8_t ah, uint8_t al, uint8_t bh, uint8_t bl, uint8_t ch, uint8_t cl, uint8_t dh,
                     uint8_t dl);

// ---- Keyboard flags ----
// Bits F0h of the mask (Scroll, Num, Caps Lock, Insert) set or cleared in
// the BIOS keyboard flag byte; the shift keys' own bits are never touched.
constexpr uint8_t SHIFT_FLAG_NUM_LOCK = 0x20;
void set_shift_flags(uint8_t mask);
void clear_shift_flags(uint8_t mask);

// ---- Critical errors ----
// The DOS critical-error box as every applet shows it.
void handle_critical_error_calculator();

// ---- Files and texts ----
// The file-name prompt: a file selector with "[New File]" first; choosing
// that asks for a name (up to 65 characters). out holds 80 bytes. 1 with a
// name, 0 when cancelled.
constexpr int FILE_NAME_BUFFER_SIZE = 80;
int16_t ask_file_name(char* out, const char* title);
// The path, or "D:\..\NAME" when it is longer than width, padded to width
// (alignment -75 blanks in front, -77 behind, anything else centred). out
// needs room for the longer of the shortened path and width + 1 bytes.
char* shorten_path_padded(const char* path, char* out, int width, int16_t alignment);
// Removes the blanks (character 32 only) at the start of text, in place.
char* trim_leading_blanks(char* text);
