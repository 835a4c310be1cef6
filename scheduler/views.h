// The scheduler's views and the dialogs its menu commands open: the entry
// routines the view loop and the menu call. Each view runs its own key
// loop and returns when a key or command has changed sched.view; keys it
// leaves to the menu go to run_menu_command (scheduler/main_menu.h).
#pragma once

// The file commands and the settings dialog, for the callers of this file.
#include "scheduler/appointment_file.h"
#include "scheduler/scheduler_config.h"

// The views, by view number (sched.view).
void run_calendar_view();  // 0
void run_day_view();       // 1: the appointment book
void run_memo_pad();       // 2
void run_todo_view();      // 3
void run_week_view();      // 4
void run_month_view();     // 5
void run_usage_graph();    // 6

// The big clock in the calendar pane, drawn by the idle hook on every poll.
void draw_big_clock();

// The dialogs of the menu commands.
void run_appointment_list();  // Appointment / List all
void run_todo_list();         // To-Do list / List all
void delete_old_entries();    // Options / Delete old entries
void print_schedule();        // File / Print
void run_printer_setup();     // Options / Printer setup...
