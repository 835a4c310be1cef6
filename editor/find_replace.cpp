// Find and replace: the search form, the line-by-line search runs and the
// replace question.
#include "editor/find_replace.h"

#include <cstring>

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
