// Whole-file saves of the text: the platform writes a file made by create
// under a temporary name and puts it in the old one's place at the close,
// so a failed save leaves the old file as it was.
#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "editor/text_format.h"
#include "platform/dos_files.h"

int16_t write_lines_safely(const char* path, LineNode* first, LineNode* last, void (*before_replace)(uint16_t),
                           bool free_name_only) {
  DosFile* file = dos_fopen(path, free_name_only ? "wxb" : "wb");
  if (file == nullptr) return 0;
  bool good = write_text_lines(file, first, last, ed.layout);
  if (good && dos_fflush(file) != 0) good = false;
  // The backup is asked for only once the new text is complete.
  if (good && before_replace != nullptr) before_replace(dos_fileno(file));
  if (dos_fclose(file) != 0) good = false;
  return good ? 1 : -1;
}
