// The to-do list: up to 80 TodoItem records in the appointment file. The
// to-do pane shows the items that concern the current date (its day list);
// the to-do view works in that pane with a selection bar; "List all" shows
// the whole table in a pop-up. The record commands and the to-do form are
// in todo_items.h.
#pragma once
#include <cstdint>

#include "scheduler/appointment_records.h"
#include "toolkit/key_codes.h"

// Pushed into the KeyQueue when the to-do table was changed outside the
// to-do view: the view rebuilds its day list.
constexpr KeyCode KEY_TODO_REFRESH = 2;

// A day list holds at most this many item pointers and a null pointer.
constexpr int TODO_DAY_LIST_SIZE = MAX_TODO_ITEMS + 1;

// Marks in the pane (the second of the two marker characters).
constexpr uint8_t TODO_NOTE_MARK = 240;
constexpr uint8_t TODO_DONE_MARK = 251;
constexpr uint8_t TODO_OVERDUE_MARK = 19;
constexpr uint8_t TODO_WARNING_MARK = '!';

// Texts.
constexpr const char* TODO_LIST_TITLE = " To-Do Item List ";
constexpr const char* TODO_LIST_HEADER = "Due Date             Description           Status   Notes";
constexpr const char* TODO_LIST_EMPTY = "No to-do items! Use F3 to add.";

// The items of that day into list (TODO_DAY_LIST_SIZE pointers), ordered
// by priority descending, then due date, then description, and a null
// pointer after them. Returns the count. A pending item belongs to every
// day from its warn-by date on; a Done item only to its due date.
int16_t build_todo_day_list(int16_t month, int16_t day, int16_t year, TodoItem** list);
// Draws the to-do pane from entry first; a null list makes it build (and
// free) its own for that date.
void draw_todo_day_list(int16_t month, int16_t day, int16_t year, int16_t first, TodoItem** list);

// The view's key loop; returns when sched.view changes.
void run_todo_view();

// The "List all" pop-up of the To-Do list menu.
void run_todo_list();
