// Find and replace: the search form, the line-by-line search runs and the
// replace question.
#include "editor/find_replace.h"

#include <cstring>

#include "editor/editor_screen.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/pick_menus.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Keeps the search settings and run state, and matches a pattern within one line. Both searches
// try start positions one at a time, compare the text there and, for whole words, check the
// characters on either side; the result points into the caller's line. When case is ignored only
// the line's characters are lowered, so the pattern must be lower-case already.
SearchSettings search_settings;
SearchRun search_run;

void reset_search_state() {
  search_settings = SearchSettings{};
  search_run = SearchRun{};
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// White space and punctuation of the C library's classes (below 128 only).
bool is_boundary(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u == ' ' || (u >= 9 && u <= 13)) return true;
  // The underscore (95) is a boundary; digits and bytes from 128 up count as parts of a word.
  return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool same_text(const char* text, const char* pattern, int16_t length, int16_t case_sensitive) {
  for (int16_t i = 0; i < length; ++i) {
    if (text[i] == '\0') return false;
    const char c = case_sensitive != 0 ? text[i] : lower(text[i]);
    if (c != pattern[i]) return false;
  }
  return true;
}

// Both ends of the line count as boundaries. For "cat" in "concat cat" the match at 3 fails
// because of the 'n' before it, and the one at 7 passes.
bool whole_word_at(const char* line, const char* match, int16_t length) {
  if (match != line && !is_boundary(match[-1])) return false;
  const char after = match[length];
  return after == '\0' || is_boundary(after);
}

}  // namespace

const char* search_forward(const char* line, const char* from, const char* pattern, int16_t length,
                           int16_t case_sensitive, int16_t whole_words) {
  if (length <= 0) return nullptr;
  const auto line_length = static_cast<std::ptrdiff_t>(std::strlen(line));
  // The last start tried leaves room for the whole pattern: 10 characters and a pattern of 3 stop
  // at index 7. The signed lengths make the limit negative for a pattern longer than the line.
  for (const char* p = from; p - line <= line_length - length; ++p) {
    if (same_text(p, pattern, length, case_sensitive) && (whole_words == 0 || whole_word_at(line, p, length))) {
      return p;
    }
  }
  return nullptr;
}

const char* search_backward(const char* line, const char* position, const char* pattern, int16_t length,
                            int16_t case_sensitive, int16_t whole_words) {
  if (length <= 0) return nullptr;
  // No upper limit is needed: same_text fails at the terminator, so a match cannot run past the
  // line's end.
  for (const char* p = position; p >= line; --p) {
    const char first = case_sensitive != 0 ? *p : lower(*p);
    if (first == pattern[0] && same_text(p, pattern, length, case_sensitive) &&
        (whole_words == 0 || whole_word_at(line, p, length))) {
      return p;
    }
  }
  return nullptr;
}

// ---- The search runs ----

namespace {

// Where the next try in the current line starts: a buffer position, or
// NEXT_LINE to go on with the next line in the direction.
constexpr int16_t NEXT_LINE = -1;

char* buffer() { return ed.line_buffer.data(); }

bool backward() { return search_settings.direction == SEARCH_BACKWARD; }

// The match in the current line from position `from` in the direction;
// the cursor goes onto it.
bool match_in_line(int16_t from) {
  const char* line = buffer();
  const int16_t length = line_buffer_length();
  const char* found = nullptr;
  if (backward()) {
    if (length == 0) return false;
    if (from > length - 1) from = static_cast<int16_t>(length - 1);
    if (from < 0) return false;
    found = search_backward(line, line + from, search_run.pattern.data(), search_run.length,
                            search_settings.case_sensitive, search_settings.whole_words);
  } else {
    if (from >= length) return false;
    found = search_forward(line, line + from, search_run.pattern.data(), search_run.length,
                           search_settings.case_sensitive, search_settings.whole_words);
  }
  if (found == nullptr) return false;
  ed.cursor = static_cast<int16_t>(found - line);
  ed.cursor_column = cursor_column_of_pointer();
  return true;
}

// The next line in the direction, loaded, with the cursor where its search
// starts; false at the end of the document.
bool next_search_line() {
  store_line();
  if (backward() ? lines_up(1) == 0 : lines_down(1) == 0) return false;
  ed.cursor_column = 0;
  load_line();
  ed.cursor = backward() ? line_buffer_length() : 0;
  ed.cursor_column = cursor_column_of_pointer();
  return true;
}

// A match of the pattern starts at the cursor.
bool match_at_cursor() {
  const char* line = buffer();
  return search_forward(line, line + ed.cursor, search_run.pattern.data(), search_run.length,
                        search_settings.case_sensitive, search_settings.whole_words) == line + ed.cursor;
}

// The start of the first try of a run, from the cursor: forward one past
// the character under it, backward one before it. A cursor past the end of
// the text (forward) or at the line start (backward) has nothing of the
// line in that direction: the whole line is searched, from its start or
// its end. At the line start on a match (where the last backward find left
// it) the line has been searched already: the search goes on above it, so
// that repeating it never keeps to one line.
int16_t first_try_position() {
  const int16_t length = line_buffer_length();
  if (backward()) {
    if (ed.cursor == 0) return length > 0 && !match_at_cursor() ? static_cast<int16_t>(length - 1) : NEXT_LINE;
    return static_cast<int16_t>((ed.cursor > length ? length : ed.cursor) - 1);
  }
  return ed.cursor < length ? static_cast<int16_t>(ed.cursor + 1) : 0;
}

void show_match() {
  if (search_run.mode == SEARCH_REPLACE) {
    // The matched line on the window's top text row, room for the question.
    redraw_screen();
    ed.cursor_row = ed.first_text_row;
    redraw_window();
  } else {
    redraw_screen();
  }
}

// After "Only": the cursor where the run started, also when the match was
// on that line (return_to_position leaves the cursor alone there).
void back_to_start() {
  if (ed.current_line_number != ed.remembered.number) {
    return_to_position(1);
    return;
  }
  ed.cursor_column = ed.remembered.column;
  set_cursor_from_column();
  redraw_screen();
}

void report_not_found() {
  return_to_position(1);
  show_error_box_editor("'%s' not found", search_run.pattern.data());
}

}  // namespace

int16_t find_here() {
  const int16_t length = line_buffer_length();
  if (backward()) {
    if (ed.cursor > length) ed.cursor = length;
    return match_in_line(static_cast<int16_t>(ed.cursor)) ? 1 : -1;
  }
  return match_in_line(ed.cursor) ? 1 : -1;
}

void search_next() {
  search_run.replaced = 0;
  search_run.global = 0;
  search_run.mode = search_settings.last_operation;
  std::memcpy(search_run.pattern.data(), search_settings.search_text.data(), SEARCH_TEXT_SIZE);
  search_run.pattern.back() = '\0';
  if (search_settings.case_sensitive == 0) {
    for (char& c : search_run.pattern) c = lower(c);
  }
  search_run.length = static_cast<int16_t>(std::strlen(search_run.pattern.data()));
  if (search_run.length == 0) return;
  remember_position();

  int16_t from = 0;
  if (search_settings.direction == SEARCH_TOP_OF_FILE) {
    store_line();
    goto_line(1, 0);
    ed.cursor_column = 0;
    load_line();
  } else {
    from = first_try_position();
  }
  while (true) {
    const bool found = from != NEXT_LINE && match_in_line(from);
    if (!found) {
      if (!next_search_line()) break;
      from = backward() ? static_cast<int16_t>(line_buffer_length() - 1) : 0;
      continue;
    }
    show_match();
    if (search_run.mode != SEARCH_REPLACE) return;
    const int16_t match = ed.cursor;
    const int16_t replaced_before = search_run.replaced;
    const int16_t answer = ask_replace_action();
    if (answer != REPLACE_GO_ON) {
      if (answer == REPLACE_STOP_AFTER) back_to_start();
      run_message_printf(-1, -1, "Replace Totals", "%d items were changed. Press any key to continue.",
                         search_run.replaced);
      return;
    }
    // Backward the search goes on before the match; forward after the
    // replacement, or one past an unreplaced match.
    if (backward()) {
      from = match == 0 ? NEXT_LINE : static_cast<int16_t>(match - 1);
    } else {
      from = search_run.replaced != replaced_before ? ed.cursor : static_cast<int16_t>(match + 1);
    }
  }
  if (search_run.mode == SEARCH_REPLACE && search_run.replaced > 0) {
    return_to_position(1);
    run_message_printf(-1, -1, "Replace Totals", "%d items were changed. Press any key to continue.",
                       search_run.replaced);
  } else {
    report_not_found();
  }
}

int16_t ask_replace_action() {
  int16_t answer = 1;
  if (search_run.global == 0) {
    const auto row = static_cast<int16_t>(ed.cursor_row);
    const auto column = static_cast<int16_t>(ed.cursor_column - ed.horizontal_scroll + 1);
    const int16_t previous = static_cast<int16_t>(tk.current_window_id);
    select_window(ed.text_window);
    const uint8_t attr = read_screen_attr(static_cast<int16_t>(tk.win_top + row), static_cast<int16_t>(tk.win_left + column));
    put_attr_in_window(row, column, tk.attr_reverse);
    static const char* const actions[] = {
        "Yes    - replace text and continue replace process",
        "No     - don't replace text but continue replace process",
        "Only   - replace current found text and quit replace process",
        "Global - replace all occurrences of text in file without prompting",
        "Quit   - replace no text and terminate the replace process",
        nullptr};
    const KeyCode exit_keys[] = {KEY_ESC, 0};
    const auto menu_row = static_cast<int16_t>(tk.win_top + ed.first_text_row + 2);
    answer = run_popup_menu(menu_row, -1, actions, 1, exit_keys, " Select replace action: ");
    select_window(ed.text_window);
    put_attr_in_window(row, column, attr);
    select_window(previous);
    if (answer == 2) return REPLACE_GO_ON;
    if (answer != 1 && answer != 3 && answer != 4) return REPLACE_STOP;
    if (answer == 4) search_run.global = 1;
  }
  const auto search_length = search_run.length;
  const auto replacement_length = static_cast<int16_t>(strnlen(search_settings.replacement.data(), SEARCH_TEXT_SIZE - 1));
  const int16_t length = line_buffer_length();
  if (length - search_length + replacement_length > LINE_BUFFER_SIZE) {
    show_error_box_editor("Line length exceeded -- cannot replace text");
  } else {
    char* at = buffer() + ed.cursor;
    std::memmove(at + replacement_length, at + search_length,
                 static_cast<std::size_t>(length - ed.cursor - search_length));
    std::memcpy(at, search_settings.replacement.data(), static_cast<std::size_t>(replacement_length));
    const int16_t new_length = static_cast<int16_t>(length - search_length + replacement_length);
    std::memset(buffer() + new_length, 0, static_cast<std::size_t>(LINE_BUFFER_SIZE - new_length));
    ed.modified = 1;
    ed.line_dirty = 1;
    store_line();
    draw_line(ed.current_line_number, ed.cursor_row, buffer(), 1);
    if (!backward() && replacement_length > 0) ed.cursor = static_cast<int16_t>(ed.cursor + replacement_length);
    ed.cursor_column = cursor_column_of_pointer();
    ++search_run.replaced;
  }
  return answer == 3 ? REPLACE_STOP_AFTER : REPLACE_GO_ON;
}

void repeat_search() {
  if (search_settings.last_operation > SEARCH_NONE) search_next();
}

void find_replace(int16_t mode) {
  redraw_window_frame();
  SearchSettings edited = search_settings;
  static const char* const directions[] = {"Forward", "Backward", "Top of File", nullptr};
  static const char* const no_yes[] = {"No", "Yes", nullptr};
  const bool replacing = mode == SEARCH_REPLACE;
  const auto r = [replacing](int find_row, int replace_row) { return static_cast<uint8_t>(replacing ? replace_row : find_row); };
  FormField form[] = {
      {2, 16, FT_TEXT, SEARCH_TEXT_SIZE - 1, "Search  text", edited.search_text.data()},
      {4, 16, static_cast<uint16_t>(FT_TEXT | (replacing ? 0 : FF_HIDDEN)), SEARCH_TEXT_SIZE - 1, "Replace with",
       edited.replacement.data()},
      {r(4, 6), 13, FT_CHOICE, static_cast<uint16_t>(edited.direction), "Direction", const_cast<char**>(directions)},
      {r(4, 6), 41, FT_CHOICE, static_cast<uint16_t>(edited.case_sensitive), "Case sensitive",
       const_cast<char**>(no_yes)},
      {r(4, 6), 63, FT_CHOICE, static_cast<uint16_t>(edited.whole_words), "Whole words", const_cast<char**>(no_yes)},
      {},
  };
  const int16_t hint = show_form_hint_editor();
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  const int16_t result = run_form_popup(-1, -1, form, exit_keys, nullptr, nullptr, nullptr, nullptr,
                                        replacing ? " Find / Replace Text " : " Find Text ");
  if (hint > 0) close_window(hint);
  if (result != 1) return;
  edited.direction = static_cast<int16_t>(form[2].width % 3);
  edited.case_sensitive = static_cast<int16_t>(form[3].width % 2);
  edited.whole_words = static_cast<int16_t>(form[4].width % 2);
  edited.last_operation = mode;
  search_settings = edited;
  if (search_settings.search_text[0] == '\0') {
    search_settings.last_operation = SEARCH_NONE;
    show_error_box_editor("No search string specified.");
    return;
  }
  search_next();
}
