// The to-do table's records: their order, the record commands (new, edit,
// delete, status) and the to-do form. The pane and the view that call them
// are in todo_view.h.
#pragma once
#include <cstdint>

#include "scheduler/appointment_records.h"

constexpr const char* TODO_DATE_ORDER_MESSAGE = "Due date is BEFORE warning date!";
constexpr const char* NEW_TODO_TITLE = " New Item! ";
constexpr const char* EDIT_TODO_TITLE = " Edit To-Do Item ";
constexpr const char* DELETE_TODO_TITLE = " Delete To-Do Item ";
constexpr const char* DELETE_TODO_QUESTION = "Delete item '%s'?";

// The table order: due date ascending, then priority descending (High
// first), then description by byte comparison.
void sort_todo_items();

// Record commands: 1 when the table changed, else 0.
int16_t new_todo_item();
int16_t edit_todo_item(TodoItem* item);
int16_t delete_todo_item(TodoItem* item);
// Deletes the item's note file and takes it out of the table.
void remove_todo_item(int16_t index);
int16_t set_todo_status(TodoItem* item, int16_t status);

// The form; 1 when accepted (the item then holds the edited values).
int16_t run_todo_form(TodoItem* item, const char* title);
