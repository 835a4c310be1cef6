// The editor's versions of common routines. Each hands the one routine of
// the runtime or toolkit what differs for the editor; no routine is copied.
#include "editor/editor_versions.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/common_boxes.h"

void show_error_box_editor(const char* format, ...) {
  char text[ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  show_error_box("%s", text);
}
