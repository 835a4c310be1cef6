// The image viewer and the export: View shows a record's picture through
// the PCX kit until a key; Export copies the picture file to a .PCX file in
// the export folder (chosen, or named new) with a progress window.
#pragma once
#include <cstdint>

void view_image(int16_t index);
void restore_text_screen();
void export_image(int16_t index);
void copy_file_with_progress(const char* source, const char* target, const char* title);

constexpr int32_t COPY_BUFFER_SIZE = 32767;
