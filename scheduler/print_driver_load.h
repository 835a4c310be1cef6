// The print driver made ready for the schedule pages: the printer that the
// settings name found in the printer database with the settings' port and
// serial line written into its DeviceRecord, the two font slots the pages
// use, and the page's header, margins and body line count. The only place
// where the scheduler's settings reach the driver.
#pragma once
#include <cstdint>

#include "printing/driver_state.h"
#include "printing/page_layout.h"
#include "scheduler/scheduler_config.h"

constexpr const char* PRINTER_DB_NOT_FOUND = "Printer database not found!";
constexpr const char* PRINTER_DB_UNABLE = "Unable to find printer database!";
constexpr const char* PRINTER_DB_EMPTY = "No printers defined in printer database!";
constexpr const char* PRINTER_NOT_IN_DB = "Printer not found in database! Reset under Options menu!";
constexpr const char* LOADING_DRIVER_TEXT = "Loading print driver...";
constexpr const char* LOADING_FONTS_TEXT = "Loading printer fonts...";
constexpr const char* PAGE_TOO_SHORT = "Printer page too short for the schedule! Check the printer database.";

// Whether the database file of the scheduler's path is there.
bool printer_database_exists();

// Font slots of the pages.
constexpr uint16_t TEXT_SLOT = 1;
constexpr uint16_t HIGHLIGHT_SLOT = 2;
// Font request quality for the settings' print quality (1 "Letter").
constexpr uint16_t LETTER_QUALITY = 8000;

// What the pages read of the set-up.
struct PrintSetup {
  int16_t symbol_set_flag = 0;  // 1: the printer's font holds the codes from 160 up
  int16_t body_lines = 0;       // body lines of a page (the foot's three not counted)
};
extern PrintSetup print_setup;

// The settings' device, serial line and time-out written into a DeviceRecord
// (device 0-2 parallel LPT1-3, 3-4 serial COM1-2, parity Even as code 3).
void apply_port_settings(const SchedulerConfig& config, DeviceRecord& device);

// 1 with the driver ready, 0 when it failed (its message shown).
int16_t load_print_driver();
void load_print_fonts();
// Top margin in thousandths of an inch; a null hook leaves that hook as it is.
// 1 when the page has room for the schedule, 0 (message shown) when the
// database gives a page too short, a line height of 0 or a page length of 0.
int16_t set_up_page(int16_t top_thousandths, int16_t bottom_margin, PageRoutine header, PageRoutine footer);
