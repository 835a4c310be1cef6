// Command dispatch: every key the edit loop neither typed nor used for
// movement, and every menu choice, runs its command through one table.
#pragma once
#include <cstdint>

#include "editor/key_map.h"

void dispatch_command(KeyCode key);
// Runs a command by number (as a menu choice does); false for none.
bool run_command(EditorCommand command);
void prefix_k();
void prefix_o();
void prefix_q();
// Help topic = the topic of the command's menu; 0 or below: empty, 0.
int16_t set_menu_help_topic(EditorCommand command);
// "^" and the letter over the text window's top-left corner; 0 restores it.
void show_prefix_mark(int16_t letter_code);

// The menu bar (the editor's menu tree over the drop-down module).
void draw_menu_bar_editor();
int16_t show_menu_hint_editor();
// Runs the bar from a title (1-based); the chosen command or 0.
EditorCommand run_editor_menu(int16_t title);
// The title a menu key opens (F2: 1, Alt-B .. Alt-S: 1..9), 0 for others.
int16_t menu_title_for_key(KeyCode key);
