// The editor program's main road: start-up, one editing run, the edit loop,
// the exit question and the program's exit.
#pragma once
#include <cstdint>

#include "runtime/kernel_services.h"
#include "toolkit/key_codes.h"

void editor_main(int argc, char** argv);
void start_up_editor(int argc, char** argv);
void run_editor(const char* name);
int16_t run_edit_loop();
int16_t confirm_exit();
[[noreturn]] void exit_editor(const char* message, int16_t code);
void check_kernel_editor();
void init_editor();
// F9: in clipboard mode the exit question, else back to the caller.
void return_from_editor();
// 1 when "-clipboard" (any case) is among the arguments after the first.
int16_t has_clipboard_argument(int argc, char** argv);

constexpr int16_t EXIT_OK = 0;
constexpr int16_t EXIT_FATAL = 255;
constexpr const char* EDITOR_THANK_YOU = "Thank you for using Pivora Professional editor!";
extern const KernelCheck EDITOR_KERNEL_CHECK;
