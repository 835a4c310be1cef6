// The Print command: the daily schedule from a start date to a stop date,
// one group of pages per day, each page with a small calendar of the month,
// the day's To-Do box and Appointments box under a header that names the
// day and above a page number. Every printed line is laid out as a
// PrintLine, a row of cells that each carry a font slot and a character,
// and handed to the print driver's page engine.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/key_codes.h"

constexpr int PRINT_LINE_CELLS = 80;
constexpr uint8_t PRINT_LINE_END = 0xFF;  // slot byte of the end mark

constexpr const char* PRINT_NOT_CONFIGURED = "Printer configuration not set (under Options menu).";
constexpr const char* PRINT_STOP_BEFORE_START = "Stop date cannot be BEFORE the start date!";
constexpr const char* PRINT_DIALOG_TITLE = " Print Daily Schedule ";
constexpr const char* PRINTING_TITLE = " Printing! ";
constexpr const char* PRINTING_TEXT = "Printing schedule for 00/00/0000. Press Ctrl-Break to cancel.";
constexpr int16_t PRINTING_DATE_COLUMN = 24;  // of the placeholder in the box

// Cells of (slot, character), then the end mark (0xFF, 0).
struct PrintLine {
  std::array<uint8_t, 2 * (PRINT_LINE_CELLS + 1)> bytes{};
};

// Menu command 1300.
void print_schedule();
// The " Print Daily Schedule " form: 1 with the range's local midnights
// stored (and the chosen quality saved in the settings), 0 when cancelled.
int16_t run_print_dialog(uint32_t* start, uint32_t* stop);
KeyCode edit_print_date_field(FormField* fields, int16_t index, const KeyCode* exit_keys);
int16_t check_print_date_field(FormField* fields, int16_t index, KeyCode key);

// Every page of one day (its local midnight).
void print_day_page(uint32_t day);
// The page engine's header hook.
void print_page_header();

void clear_print_line(PrintLine& line, int count, uint8_t slot);
void put_line_text(PrintLine& line, int column, uint8_t slot, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void put_line_left(PrintLine& line, uint8_t slot, const char* format, ...) __attribute__((format(printf, 3, 4)));
void put_line_right(PrintLine& line, int column, uint8_t slot, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void put_line_centred(PrintLine& line, int width, uint8_t slot, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void print_line(const PrintLine& line);

// The local midnight of the day after the day whose midnight is given,
// stepped by calendar date.
uint32_t next_print_day(uint32_t day);
