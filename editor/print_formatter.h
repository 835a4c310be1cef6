// The print formatter: the editor's own plain-text page formatter. The text
// (or the block) is written to a temporary file and sent page by page to
// the DOS printer device, with top and bottom margins, header, subheader
// and footer lines built from templates, optional line numbers, line
// spacing, tab expansion, wrapping or truncation of long lines, copies and
// an optional pause for each sheet.
#pragma once
#include <array>
#include <cstdint>

#include "editor/editor_config.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "toolkit/form.h"
#include "toolkit/key_codes.h"

// Template part alignments.
constexpr int16_t TEMPLATE_LEFT = 0, TEMPLATE_CENTRE = 1, TEMPLATE_RIGHT = 2;

// The state of one print run.
struct PrintRunState {
  const PrintSettings* settings = nullptr;
  DosFile* printer = nullptr;
  const char* file_name = "";  // the current file's full path
  DosDate file_date{};         // what DOS records for that file
  DosTime file_time{};
  int16_t page_line = 0;       // 0 before a page is started, else the next line's number
  int16_t page_number = 1;
  int16_t printed_line = 1;    // what the line numbers show
  int16_t cancelled = 0;
  int16_t window = 0;          // the " Printing! " window, 0 when none
};
extern PrintRunState print_run;

// Command 106/701 (block flag 1) and 702 (0).
void print_command(int16_t block_flag);
// The " Print Setup " form on a copy of the settings: 1 accepted (settings
// updated), 0 cancelled.
int16_t print_setup(PrintSettings* settings, const char* file_name);
// The form's key hook: on F9 the checks; 0 go on, 3 stay in the form.
int16_t check_print_setup(FormField* fields, int16_t index, KeyCode key);

// Prints the temporary file: 1 printed, -1 cancelled or failed.
int16_t print_text(const char* current_name, const char* temporary_name, const PrintSettings* settings);

// Page machinery of the run in print_run.
void start_page();
void end_page();
// Moves as much of input as fits into output (right margin characters and
// a NUL); input keeps what was not taken. number is the line number shown.
void format_print_line(int16_t number, char* input, char* output);
// A template as a whole line into output (right margin characters and a NUL).
void format_template(const char* template_text, char* output);
// One part (part_start up to part_end) expanded into output at its place.
void expand_template_part(char* output, int16_t alignment, const char* part_start, const char* part_end);
