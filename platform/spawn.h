// The swap-spawn kit, as the applets use it to run the help viewer: a
// set-up once at start-up, and one run of a child program that returns when
// the child has ended, with the applet as it was.
//
// On the stand-in the child is a host program started with an argument
// list, never through a command interpreter, so every argument reaches it
// exactly as given. While it runs it has the terminal; the applet's screen
// is repainted when the terminal comes back. Nothing is swapped out: the
// applet's memory simply stays where it is.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Set-up: the swap directory (null: the SWAPDIR environment variable, else
// TEMP, else TMP) and the kit's mode value.
void spawn_set_up(const char* swap_directory, int16_t mode);
// What the set-up chose (empty before it, or when none of them is set).
const std::string& spawn_swap_directory();
int16_t spawn_mode();

// The host file of a program named by its DOS name ("PXPHELP.EXE"): looked
// for in the kernel directory, then in each absolute directory of PATH, as
// the name itself and as the name without its extension, each in lower and
// in upper case; it must be an executable regular file. Empty when none is
// found.
std::string spawn_find_program(std::string_view dos_name);

// Runs the host program with the arguments after argv[0] (the program's
// path), in the host folder of the DOS current directory, with the terminal
// handed to it, and waits for it to end. 0 when the child ran (whatever its
// exit status), nonzero when it could not be started.
int16_t spawn_run(const std::string& program, std::span<const char* const> arguments);
