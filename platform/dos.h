// DOS services (INT 21h) that the programs use besides files (dos_files.h):
// version, current directory, disk transfer address, console output and
// program termination.
#pragma once
#include <cstdint>

struct DosVersion { uint8_t major, minor; };
DosVersion dos_get_version();  // AH=30h: 3.30 or later

// AH=47h: current directory of drive (0 current, 1 = A) without the drive
// and leading backslash, into a 64-byte buffer. False when DOS refuses the drive.
bool dos_get_current_directory(uint8_t drive, char* buffer64);
uint8_t dos_get_current_drive();  // AH=19h: 0 = A

// AH=2Fh: the disk transfer address.
void* dos_get_dta();
void dos_set_dta(void* dta);

// Standard output through the console (handle 1): text goes to the screen
// at the cursor, as DOS's teletype output would.
void dos_write_stdout(const char* text);

// AH=4Ch: ends the program with an exit code. The terminate handler
// (INT 22h, if one is registered) runs first; then the stand-in unwinds to
// the program's entry (run_program), which restores the terminal.
[[noreturn]] void dos_terminate(uint8_t code);

// Environment of the program (getenv), as the DOS environment block.
const char* dos_getenv(const char* name);
