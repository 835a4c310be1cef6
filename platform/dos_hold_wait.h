// Waiting for the platform's advisory hold (dos_hold_file), for programs
// that hold a file only for the moment they read, change and write it: the
// capture and the grabber around the image database.
#pragma once
#include <cstdint>

// dos_hold_file, tried again every few milliseconds while another program
// holds the file (32, sharing violation), for up to timeout_ms: 0 with the
// hold, 32 when the file was held all the while, or the error that says no
// hold can be taken there (5 for a folder the user may not write).
uint16_t dos_hold_file_waiting(const char* path, int& hold, int timeout_ms);
