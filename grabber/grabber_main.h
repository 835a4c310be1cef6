// The grabber program: start-up, the title bar, the two-item main menu with
// its usage box, and the way out. It returns to the kernel by ending.
#pragma once
#include <cstdint>

#include "runtime/common_boxes.h"

constexpr int16_t GRAB_MENU_FOLDER = 1000;
constexpr int16_t GRAB_MENU_QUIT = 2000;

// Pushed by the idle hook after a task switch: the database was reloaded.
constexpr KeyCode KEY_RELOAD = 1;

extern const char* const GRABBER_TITLE;  // "Pivora Grab Menu "

void start_up_grabber();
void draw_grabber_title_bar(const char* text);
int16_t run_grab_menu();
void show_usage_box();
void hide_usage_box();
// The suspension step of the idle hook: reload and tell the list.
void reload_after_suspend();
int load_configuration();
[[noreturn]] void exit_grabber(const char* message, int16_t code);

// The whole program (main).
void grabber_main(int argc, char** argv);
// The grabber's message table (the common one with its own hint texts).
extern MessageTable grabber_message_table;
