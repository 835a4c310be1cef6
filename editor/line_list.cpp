// The line list and the line buffer.
#include "editor/line_list.h"

#include <cstring>

#include "editor/blocks.h"
#include "editor/editor_screen.h"
#include "editor/editor_versions.h"
#include "editor/line_store.h"
#include "platform/memory.h"

namespace {

// Keeps the document as nodes linked behind ed.sentinel and moves the current line between its
// node and ed.line_buffer. load_line fills the buffer and store_line writes it back through
// replace_line_text when it is dirty, so code that changes ed.current_line has to store before and
// load after. Texts are held without trailing blanks in blocks of length + 1 bytes, and a blank
// line has a null text and capacity 0. Failed allocations come back as -1, with the old text still
// in place.
int16_t cut_trailing_blanks(char* text) {
  int16_t length = text_length(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  return length;
}

}  // namespace

int16_t text_length(const char* text) {
  if (text == nullptr) return 0;
  return static_cast<int16_t>(strnlen(text, LINE_BUFFER_SIZE));
}

int16_t line_buffer_length() { return text_length(ed.line_buffer.data()); }

LineNode* new_line_node(char* text) {
  auto* node = static_cast<LineNode*>(line_store_take(sizeof(LineNode)));
  if (node == nullptr) return nullptr;
  if (text != nullptr) {
    int16_t length = cut_trailing_blanks(text);
    if (length > 0) {
      node->text = static_cast<char*>(line_store_take(static_cast<std::size_t>(length) + 1));
      if (node->text == nullptr) {
        line_store_give_back(node, sizeof(LineNode));
        return nullptr;
      }
      std::memcpy(node->text, text, static_cast<std::size_t>(length));
      node->capacity = static_cast<int16_t>(length + 1);
    }
  }
  return node;
}

void free_line_node(LineNode* node) {
  if (node == nullptr || node == &ed.sentinel) return;
  set_line_capacity(node, 0);
  line_store_give_back(node, sizeof(LineNode));
}

// The node is allocated before any link changes, so a failure leaves the list intact. After the
// sentinel, the new line becomes the first, and its previous pointer is the sentinel.
int16_t link_line_after(LineNode* node, char* text) {
  if (node == nullptr || far_heap_free() < MEMORY_RESERVE) return -1;
  LineNode* line = new_line_node(text);
  if (line == nullptr) return -1;
  line->previous = node;
  line->next = node->next;
  if (node->next != nullptr) node->next->previous = line;
  node->next = line;
  ++ed.line_count;
  return 1;
}

int16_t insert_line_after(LineNode* node, char* text) {
  if (link_line_after(node, text) < 0) return -1;
  // The shift is measured from ed.current_line_number, not from the node, so add_line changes that
  // number only after this call.
  shift_markers(1);
  return 1;
}

int16_t set_line_capacity(LineNode* node, int16_t length) {
  if (length < 1) {
    line_store_give_back(node->text, static_cast<std::size_t>(node->capacity));
    node->text = nullptr;
    node->capacity = 0;
    return 1;
  }
  if (node->capacity == length + 1) return 1;
  auto* block = static_cast<char*>(line_store_take(static_cast<std::size_t>(length) + 1));
  if (block == nullptr) return -1;
  line_store_give_back(node->text, static_cast<std::size_t>(node->capacity));
  node->text = block;
  node->capacity = static_cast<int16_t>(length + 1);
  return 1;
}

int16_t replace_line_text(LineNode* node, char* text) {
  if (node == &ed.sentinel) return insert_line_after(&ed.sentinel, text);
  int16_t length = cut_trailing_blanks(text);
  if (set_line_capacity(node, length) < 0) return -1;
  if (length > 0) {
    std::memcpy(node->text, text, static_cast<std::size_t>(length));
    node->text[length] = 0;
  }
  return 1;
}

int16_t remove_line(LineNode* node, int16_t block_flag) {
  if (node == nullptr || node == &ed.sentinel) return -1;
  ed.modified = 1;
  if (node->previous != nullptr) node->previous->next = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  free_line_node(node);
  --ed.line_count;
  shift_markers(-1);
  if (block_flag == 1) shift_block(0, -1, ed.current_line_number);
  return 1;
}

void load_line() {
  // Zeros after the text mark its end for line_buffer_length and give shift_line its test for a
  // full buffer.
  ed.line_buffer.fill(0);
  const char* text = ed.current_line != nullptr ? ed.current_line->text : nullptr;
  if (text != nullptr) std::memcpy(ed.line_buffer.data(), text, static_cast<std::size_t>(text_length(text)));
  ed.cursor = cursor_from_column(ed.line_buffer.data(), ed.cursor_column);
  ed.line_dirty = 0;
}

void store_line() {
  if (!ed.line_dirty) return;
  // Must be read before the replace, which turns an empty document into one with a first line;
  // ed.current_line then moves from the sentinel to that line.
  bool was_empty = document_empty();
  if (replace_line_text(ed.current_line, ed.line_buffer.data()) < 0) {
    report_out_of_memory();
    return;
  }
  ed.line_dirty = 0;
  if (was_empty && ed.sentinel.next != nullptr) ed.current_line = ed.sentinel.next;
}

int16_t find_line(LineNumber number, LineNode** out) {
  LineNode* node = ed.sentinel.next;
  if (node == nullptr) {
    *out = &ed.sentinel;
    return 1;
  }
  for (LineNumber n = 1; n < number && node->next != nullptr; ++n) node = node->next;
  *out = node;
  return 1;
}

void report_out_of_memory() {
  show_error_box_editor(ed.modified ? "Out of memory. Please save file." : "Out of memory.");
}

void free_document() {
  // Every line lives in the line store: its pages go back whole.
  line_store_release();
  ed.sentinel = LineNode{};
}
