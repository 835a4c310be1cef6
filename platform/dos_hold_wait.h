// Waiting for the platform's advisory hold (dos_hold_file), for programs
// that hold a file only for the moment they read, change and write it: the
// capture and the grabber around the image database.
#pragma once
#include <cstdint>

// dos_hold_file, tried again every few milliseconds while another program
// holds the file (5), for up to timeout_ms: 0 with the hold, 5 when the file
// was held all the while, 19 at once for a folder the user may not write
// (no hold can be made there, and nobody holds one), another error of the
// hold.
uint16_t dos_hold_file_waiting(const char* path, int& hold, int timeout_ms);
