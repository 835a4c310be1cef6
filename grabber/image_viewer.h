// The image viewer and the export: View shows a record's picture through
// the PCX kit until a key; Export copies the picture file to a .PCX file in
// the export folder (chosen, or named new) with a progress window.
#pragma once
#include <cstdint>

void view_image(int16_t index);
void restore_text_screen();
void export_image(int16_t index);

// What a copy did: bytes and blocks copied, the size of the last block,
// and whether Esc cancelled it (the target then deleted).
struct CopyOutcome {
  bool started = false;  // both files were open
  bool cancelled = false;
  bool disk_full = false;
  int32_t copied = 0;
  int16_t blocks = 0;
  int32_t last_block = 0;
};
CopyOutcome copy_file_with_progress(const char* source, const char* target, const char* title);
// The progress of a copy in its window: "%s of %s bytes" centred on row 6
// and the bar at row 7, column 10.
void show_copy_progress(int32_t copied, int32_t size);

constexpr int32_t COPY_BUFFER_SIZE = 32767;
