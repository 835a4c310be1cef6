// The editor's versions of common routines: thin wrappers that hand the
// one routine of the runtime or toolkit a record of what differs for the
// editor, and the editor-only helpers among them (the key reader that shows
// the modifier labels, file and drive helpers, the progress bar).
#pragma once
#include <cstdint>

#include "calculator/calculator_versions.h"
#include "editor/editor_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/key_codes.h"

// The error box, the editor's messages go to.
void show_error_box_editor(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The action prompt (" Warning! " boxes with buttons): the chosen button,
// 0 when cancelled.
int16_t run_action_prompt_editor(LineList lines, LineList buttons, int16_t default_button, const char* title);
// The Tab hint line of the file prompt; returns its window (close_window).
int16_t show_tab_field_hint_editor();
// The form hint line of the setup forms; returns its window.
int16_t show_form_hint_editor();
void reset_video_extension_editor();

// ---- The editor's own versions ----
KeyCode run_idle_hook_editor();
// The editor's idle hook in the toolkit's slot, with the date and time
// hidden: the memory text while the clock switch is on, the key bar after a
// task switch, the KeyQueue; no alarms.
void install_idle_hook_editor();
KeyCode read_key_with_bar(FKeyLabelRows& rows);
uint32_t read_bios_ticks();
void switch_task_editor();
int16_t handle_query_suspend_editor(int16_t code);
int16_t read_kernel_config_editor();
void set_up_screen_editor();
void open_line_windows_editor();
void draw_fkey_bar_editor(FKeyLabels& labels);
char get_current_drive_editor();
int16_t select_drive(char letter);
int16_t canonical_path(char* path, std::size_t size);
int16_t file_attributes(const char* path, int16_t set, uint8_t attributes);
int16_t get_file_attributes(const char* path);
void redraw_window_frame();
void report_no_memory();
void report_disk_full();
// The bar of width cells (176 filled, 177 empty) and the percentage of done
// + 1 out of total, at (row, column) of the current window.
void draw_progress_bar(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total);
