// Display columns of the text: tabs reach the next tab stop, every other
// character takes one column.
#include "editor/editor_screen.h"
#include "editor/line_list.h"

int16_t char_width(char ch, int16_t column) {
  if (ch != '\t') return 1;
  for (int16_t stop : ed.config.tab_stops)
    if (stop != NO_TAB_STOP && stop > column) return static_cast<int16_t>(stop - column);
  int16_t width = ed.config.tab_width > 0 ? ed.config.tab_width : 1;
  return static_cast<int16_t>(width - column % width);
}

int16_t column_of_index(const char* text, int16_t index) {
  // Past the text's end every position is one column wide.
  int16_t column = 0;
  for (int16_t i = 0; i < index && i < LINE_BUFFER_SIZE; ++i) {
    if (text[i] == 0) return static_cast<int16_t>(column + (index - i));
    column = static_cast<int16_t>(column + char_width(text[i], column));
  }
  return column;
}

int16_t cursor_from_column(const char* text, int16_t column) {
  int16_t index = 0, width = 0;
  while (width < column && index < LINE_BUFFER_SIZE) {
    if (text[index] == 0) {
      int16_t rest = static_cast<int16_t>(index + (column - width));
      return rest < LINE_BUFFER_SIZE ? rest : static_cast<int16_t>(LINE_BUFFER_SIZE);
    }
    width = static_cast<int16_t>(width + char_width(text[index], width));
    ++index;
  }
  return index;
}

int16_t cursor_column_of_pointer() { return column_of_index(ed.line_buffer.data(), ed.cursor); }

void set_cursor_from_column() { ed.cursor = cursor_from_column(ed.line_buffer.data(), ed.cursor_column); }
