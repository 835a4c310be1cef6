// The to-do list: up to 80 TodoItem records in the appointment file. The
// to-do pane shows the items that concern the current date (its day list);
// the to-do view works in that pane with a selection bar; "List all" shows
// the whole table in a pop-up. Also the record commands and the to-do form.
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
constexpr const char* TODO_DATE_ORDER_MESSAGE = "Due date is BEFORE warning date!";
constexpr const char* NEW_TODO_TITLE = " New Item! ";
constexpr const char* EDIT_TODO_TITLE = " Edit To-Do Item ";
constexpr const char* DELETE_TODO_TITLE = " Delete To-Do Item ";
constexpr const char* DELETE_TODO_QUESTION = "Delete item '%s'?";
constexpr const char* TODO_LIST_TITLE = " To-Do Item List ";
constexpr const char* TODO_LIST_HEADER = "Due Date             Description           Status   Notes";
constexpr const char* TODO_LIST_EMPTY = "No to-do items! Use F3 to add.";

// The table order: due date ascending, then priority descending (High
// first), then description by byte comparison.
void sort_todo_items();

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

// Record commands: 1 when the table changed, else 0.
int16_t new_todo_item();
int16_t edit_todo_item(TodoItem* item);
int16_t delete_todo_item(TodoItem* item);
// Deletes the item's note file and takes it out of the table.
void remove_todo_item(int16_t index);
int16_t set_todo_status(TodoItem* item, int16_t status);

// The form; 1 when accepted (the item then holds the edited values).
int16_t run_todo_form(TodoItem* item, const char* title);

// The "List all" pop-up of the To-Do list menu.
void run_todo_list();
