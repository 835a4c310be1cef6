// Document tests of the deletion, block, marker and search commands: a
// headless editor screen, a document built from a "|"-separated text, the
// cursor placed on a line and column, and the document read back the same
// way. Keys are command names run straight through their routines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor/blocks.h"
#include "editor/deletions.h"
#include "editor/editor_config.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "runtime/screen_setup_fixture.h"

class EditorDocumentTest : public RuntimeScreenTest {
 protected:
  void SetUp() override { open_document(headless::Script{}, "", 1, 0); }
  void TearDown() override {
    free_document();
    reset_editor_state();
    RuntimeScreenTest::TearDown();
    reset_heap_state();
  }

  // The document "a|b|c" (an empty text: no lines), the cursor on a line
  // (1-based) and display column.
  void open_document(const headless::Script& script, std::string_view text, uint16_t line, int16_t column) {
    free_document();
    begin(script);
    reset_editor_state();
    ed.config = default_editor_config();
    open_line_windows();
    build_editor_screen();
    ed.current_line = &ed.sentinel;
    ed.markers.fill(1);
    if (!text.empty()) {
      LineNode* last = &ed.sentinel;
      std::size_t at = 0;
      while (true) {
        const std::size_t bar = text.find('|', at);
        std::string piece(text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
        EXPECT_EQ(link_line_after(last, piece.data()), 1);
        last = last->next;
        if (bar == std::string_view::npos) break;
        at = bar + 1;
      }
      find_line(line, &ed.current_line);
    }
    ed.current_line_number = line;
    ed.cursor_column = column;
    ed.cursor_row = ed.first_text_row;
    load_line();
    redraw_window();
  }

  // The document as stored, with the line buffer stored first.
  static std::string document() {
    store_line();
    std::string out;
    for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) {
      if (n != ed.sentinel.next) out += '|';
      if (n->text != nullptr) out += n->text;
    }
    return out;
  }
  static int16_t column() { return static_cast<int16_t>(column_of_index(ed.line_buffer.data(), ed.cursor)); }
  // Every link both ways, the count and the current line's number.
  static void expect_consistent_list() {
    uint16_t count = 0;
    LineNode* previous = &ed.sentinel;
    bool current_seen = document_empty();
    for (LineNode* n = ed.sentinel.next; n != nullptr; previous = n, n = n->next) {
      ++count;
      EXPECT_EQ(n->previous, previous);
      if (n == ed.current_line) {
        current_seen = true;
        EXPECT_EQ(ed.current_line_number, count);
      }
    }
    EXPECT_EQ(count, ed.line_count);
    EXPECT_TRUE(current_seen);
  }
  static void set_block(int16_t start, int16_t end) {
    ed.block_start = start;
    ed.block_end = end;
    check_block();
  }
  static void go_to(uint16_t line, int16_t col) {
    store_line();
    find_line(line, &ed.current_line);
    ed.current_line_number = line;
    ed.cursor_column = col;
    load_line();
  }
};
