// The block: a range of whole lines marked by line number, and its
// commands (copy, move, delete, write, shift), with the rule that keeps its
// bounds in step with line insertions and removals.
#include "editor/blocks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "editor/editor_screen.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "platform/memory.h"

namespace {

constexpr uint32_t MAX_LINES = 0xFFFF;  // the line count is 16-bit

// Both bounds belong to the block, so 5 to 7 is 3 lines. The callers check block_marked first,
// because unset bounds (-1 and -1) would count as 1.
int16_t block_size() { return static_cast<int16_t>(ed.block_end - ed.block_start + 1); }

LineNode* line_node(int16_t number) {
  LineNode* node = nullptr;
  find_line(static_cast<uint16_t>(number), &node);
  return node;
}

// After a command that rebuilt the lines around the cursor: column 0 on the
// current line, the window redrawn.
void show_current_line_at_start() {
  ed.cursor_column = 0;
  load_line();
  redraw_screen();
  redraw_window();
}

}  // namespace

// The bounds survive when they do not form a block. Start 9 with end 5 is unmarked, and moving the
// end to 12 marks 9 to 12 without setting the start again.
void check_block() {
  ed.block_marked = ed.block_start != -1 && ed.block_end != -1 && ed.block_start <= ed.block_end ? 1 : 0;
}

void set_block_bound(int16_t which, uint16_t line) {
  (which == 0 ? ed.block_start : ed.block_end) = static_cast<int16_t>(line);
  check_block();
  redraw_window();
}

void unmark_block() {
  if (ed.block_marked != 0) {
    ed.block_marked = 0;
    // Cleared before the redraw, so that the window is drawn without the block.
    ed.block_start = ed.block_end = -1;
    redraw_window();
  }
  // Also drops a single bound that was set without its partner; nothing was highlighted then, so
  // no redraw is needed.
  ed.block_start = ed.block_end = -1;
}

void shift_block(KeyCode /*key*/, int16_t delta, uint16_t line) {
  if (ed.block_marked == 0 || delta == 0) return;
  const auto at = static_cast<int16_t>(line);
  // A one-line block is given up when its own line is the one affected, for insertions and
  // removals alike.
  if (ed.block_start == ed.block_end && ed.block_start == at) {
    ed.block_marked = 0;
    ed.block_start = ed.block_end = -1;
    return;
  }
  if (ed.block_start >= at) ed.block_start = static_cast<int16_t>(ed.block_start + delta);
  if (ed.block_end >= at) ed.block_end = static_cast<int16_t>(ed.block_end + delta);
  check_block();
}

void shift_for_inserted_lines(int64_t first_line, int64_t count) {
  // Each bound keeps within what its field holds.
  auto move = [first_line, count](auto& line) {
    using Field = std::remove_reference_t<decltype(line)>;
    if (line < first_line) return;
    // The sum is made in 64 bits and capped before it is narrowed: a signed 16-bit bound of 32760
    // moved by 100 stops at 32767 instead of turning negative.
    line = static_cast<Field>(std::min<int64_t>(line + count, std::numeric_limits<Field>::max()));
  };
  for (auto& marker : ed.markers) move(marker);
  // A bound not set (-1) lies above every line and stays.
  move(ed.block_start);
  move(ed.block_end);
  check_block();
}

void copy_block() {
  if (ed.block_marked == 0 || document_empty()) return;
  // Edits still in the line buffer must reach their node first, or the copy would miss them.
  store_line();
  const int16_t size = block_size();
  if (ed.line_count + static_cast<uint32_t>(size) > MAX_LINES) {
    report_out_of_memory();
    return;
  }
  // The copies as a chain of their own, linked in only when all are made.
  LineNode* first = nullptr;
  LineNode* last = nullptr;
  LineNode* source = line_node(ed.block_start);
  LineBuffer text{};
  for (int16_t i = 0; i < size && source != nullptr; ++i, source = source->next) {
    // Clears what a longer line left behind, so the copied text is always followed by zeros.
    text.fill(0);
    if (source->text != nullptr) std::memcpy(text.data(), source->text, static_cast<std::size_t>(text_length(source->text)));
    LineNode* copy = new_line_node(text.data());
    if (copy == nullptr) {
      // The document's links are still untouched here, so discarding the partial chain leaves its
      // lines as they were. The next pointer is read before its node is freed.
      while (first != nullptr) {
        LineNode* next = first->next;
        set_line_capacity(first, 0);
        far_free(first);
        first = next;
      }
      report_out_of_memory();
      return;
    }
    copy->previous = last;
    (last == nullptr ? first : last->next) = copy;
    last = copy;
  }
  ed.modified = 1;
  LineNode* before = ed.current_line->previous;
  first->previous = before;
  before->next = first;
  last->next = ed.current_line;
  ed.current_line->previous = last;
  ed.current_line = first;
  // The cursor's line number does not change: the first copy takes over the number of the line it
  // pushed down.
  ed.block_start = static_cast<int16_t>(ed.current_line_number);
  ed.block_end = static_cast<int16_t>(ed.block_start + size - 1);
  ed.line_count = static_cast<uint16_t>(ed.line_count + size);
  shift_markers(size);
  check_block();
  show_current_line_at_start();
}

void move_block() {
  if (ed.block_marked == 0 || document_empty()) return;
  const auto here = static_cast<int16_t>(ed.current_line_number);
  if (here >= ed.block_start && here <= ed.block_end) {
    show_error_box_editor("Cannot move block within itself!");
    return;
  }
  // Next to the block nothing moves and the document is not marked modified.
  if (here == ed.block_start - 1 || here == ed.block_end + 1) return;
  store_line();
  ed.modified = 1;
  const int16_t size = block_size();
  LineNode* first = line_node(ed.block_start);
  LineNode* last = first;
  for (int16_t i = 1; i < size && last->next != nullptr; ++i) last = last->next;
  // Out of the list...
  first->previous->next = last->next;
  // A block that reaches the end of the document has no node after it.
  if (last->next != nullptr) last->next->previous = first->previous;
  // ...and in again before the current line.
  LineNode* before = ed.current_line->previous;
  first->previous = before;
  before->next = first;
  last->next = ed.current_line;
  ed.current_line->previous = last;
  ed.current_line = first;
  if (ed.block_end < here) ed.current_line_number = static_cast<uint16_t>(ed.current_line_number - size);
  ed.block_start = static_cast<int16_t>(ed.current_line_number);
  ed.block_end = static_cast<int16_t>(ed.block_start + size - 1);
  check_block();
  show_current_line_at_start();
}

void delete_block() {
  if (ed.block_marked == 0 || document_empty()) return;
  store_line();
  const int16_t size = block_size();
  const auto here = static_cast<int16_t>(ed.current_line_number);
  const bool inside = here >= ed.block_start && here <= ed.block_end;
  LineNode* node = line_node(ed.block_start);
  // Kept for the case where the block runs to the end and the cursor must fall back to the line
  // above it.
  LineNode* before = node->previous;
  int16_t removed = 0;
  for (; removed < size && node != nullptr; ++removed) {
    // Read before the removal, after which the node can no longer be used.
    LineNode* next = node->next;
    remove_line(node, 0);
    node = next;
  }
  if (ed.sentinel.next == nullptr) {
    // The whole document: empty, the cursor on the sentinel.
    ed.current_line = &ed.sentinel;
    ed.current_line_number = 1;
  } else if (inside) {
    // The line now at the block's start, the last line when fewer remain.
    if (node == nullptr) {
      node = before;
      ed.current_line_number = static_cast<uint16_t>(ed.block_start - 1);
    } else {
      ed.current_line_number = static_cast<uint16_t>(ed.block_start);
    }
    ed.current_line = node;
  } else if (here > ed.block_end) {
    ed.current_line_number = static_cast<uint16_t>(ed.current_line_number - removed);
  }
  ed.block_marked = 0;
  ed.block_start = ed.block_end = -1;
  // When the cursor's own line survived, its column and line buffer are kept and only the display
  // is refreshed.
  if (inside || document_empty()) {
    show_current_line_at_start();
  } else {
    redraw_screen();
    redraw_window();
  }
}

void write_block() {
  if (ed.block_marked == 0) return;
  write_text(nullptr, 1);
}

// Left drops the first character of each line, whatever it is; right puts a space in front.
void shift_block_lines(KeyCode direction) {
  if (ed.block_marked == 0 || document_empty()) return;
  store_line();
  LineNode* node = line_node(ed.block_start);
  LineBuffer text{};
  for (int16_t i = 0; i < block_size() && node != nullptr; ++i, node = node->next) {
    text.fill(0);
    const int16_t length = text_length(node->text);
    if (direction == KEY_LEFT) {
      if (length == 0) continue;
      std::memcpy(text.data(), node->text + 1, static_cast<std::size_t>(length - 1));
    } else {
      // A full line cannot take another character and is left as it is, while the lines after it
      // are still shifted.
      if (length >= LINE_BUFFER_SIZE) continue;
      text[0] = ' ';
      if (length > 0) std::memcpy(text.data() + 1, node->text, static_cast<std::size_t>(length));
    }
    // When memory runs out, the lines already shifted stay shifted, so the document still counts
    // as modified below.
    if (replace_line_text(node, text.data()) < 0) {
      report_out_of_memory();
      break;
    }
  }
  ed.modified = 1;
  // The current line may be one of those shifted, so the buffer is loaded afresh; the cursor index
  // is saved around that and put back.
  const int16_t cursor = ed.cursor;
  load_line();
  ed.cursor = cursor;
  const auto first_shown = static_cast<int16_t>(ed.current_line_number - (ed.cursor_row - ed.first_text_row));
  const auto last_shown = static_cast<int16_t>(first_shown + (ed.last_text_row - ed.first_text_row));
  if (ed.block_start <= last_shown && ed.block_end >= first_shown) redraw_window();
}
