// "List all" of the Appointment menu: the whole appointment table in start
// order in a pop-up with a selection bar, where appointments are added,
// edited and deleted.
#pragma once
#include <cstdint>

constexpr const char* APPOINTMENT_LIST_TITLE = " Appointment List ";
constexpr const char* APPOINTMENT_LIST_HEADER = "Date   Start   Stop           Description           Alarm Type  Notes";
constexpr const char* APPOINTMENT_LIST_EMPTY = "No appointments scheduled! Use F3 to add.";

// The command; when anything changed the current view gets KEY_REFRESH.
void run_appointment_list();
// The rows of the open list from that entry on.
void draw_appointment_list(int16_t first);
