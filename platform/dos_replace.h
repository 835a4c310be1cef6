// Putting a finished file in place of another in one step, for a program
// that writes a copy under a name of its own first (so that it can still
// drop the copy, as the grabber's export does when Esc stops it): at every
// instant the target's name holds the old file or the new one.
#pragma once
#include <cstdint>

// The file `from` (a regular file, flushed to the disk first) takes the name
// `to` on the same drive, replacing a file there; a link at `to` is replaced
// itself, never followed. The replaced file's permissions go to the new one.
// 0, or 2 (from missing), 5 (to is a directory or read-only, or from is no
// regular file), 17 (another drive), or the host's error; on a failure both
// files stay as they were.
uint16_t dos_replace_file(const char* from, const char* to);
