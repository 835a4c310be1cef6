// The Printer Setup command: the printers of the printer database in a
// choice, the port, serial line and time-out, all kept in the scheduler's
// settings. Also the print driver's display and prompt hooks: driver
// messages appear in a " Printer Error " window, replies are one letter.
#pragma once
#include <cstdint>

constexpr int PRINTER_NAME_LIST_MAX = 250;
constexpr const char* LOADING_PRINTER_DB_TEXT = "Loading printer database...";
constexpr const char* PRINTER_ERROR_TITLE = " Printer Error ";
constexpr int PRINTER_MESSAGE_SIZE = 260;

// Menu command 5300.
void run_printer_setup();

// The database's device names into list (room for maximum + 1 pointers,
// each name a heap copy, a null pointer after the last), sorted without
// regard to case. 1 when listed, 0 when the database failed (message shown).
int16_t load_printer_names(char** list, int16_t maximum);
void free_printer_names(char** list);
// The first name equal to the configured printer name (case counts); 0
// when none is.
int16_t index_of_printer_name(char* const* list);
int compare_printer_names(const void* a, const void* b);

// The driver's display and prompt hooks.
void show_printer_message(const char* prefix, const char* text, uint16_t flags);
const char* wait_printer_reply();
void close_printer_message();

// The text of the last fatal driver message shown (empty when none since
// the last take), so that the print command can show it once the job is
// closed; taking it empties it.
const char* take_fatal_printer_message(char* out, int size);
// That text in an error box, wrapped so that it shows whole (a print
// program's own words can be long), then forgotten; nothing when there is
// none.
void show_fatal_printer_message();
