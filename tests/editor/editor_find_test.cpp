// Find and replace: the line searches with the case and whole-word
// options in both directions.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/find_replace.h"

namespace {

TEST(EditorFindLineTest, ForwardAndBackwardMatchesOverATable) {
  struct Case {
    const char* line;
    int from;
    const char* pattern;  // lower case when the case is ignored
    int16_t case_sensitive, whole_words;
    int forward, backward;  // match columns, -1 none
  };
  const Case cases[] = {
      {"aab", 0, "ab", 0, 0, 1, -1},
      {"aAB", 0, "ab", 0, 0, 1, -1},
      {"aAB", 0, "ab", 1, 0, -1, -1},
      {"the cat.", 0, "cat", 1, 1, 4, -1},
      {"(cat)", 0, "cat", 1, 1, 1, -1},
      {"concat cats cat", 0, "cat", 1, 1, 12, -1},
      {"concat cats", 0, "cat", 1, 0, 3, -1},
      {"cat\xe9 cat", 0, "cat", 1, 1, 5, -1},       // 128-255 are no boundary
      {"x cat cat x", 6, "cat", 1, 0, 6, 6},        // backward from column 6
      {"x cat cat x", 5, "cat", 1, 0, 6, 2},
      {"abc", 1, "abcd", 1, 0, -1, -1},              // never past the line's end
      {"", 0, "a", 1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.pattern);
    const auto length = static_cast<int16_t>(std::strlen(c.pattern));
    const char* f = search_forward(c.line, c.line + c.from, c.pattern, length, c.case_sensitive, c.whole_words);
    EXPECT_EQ(f == nullptr ? -1 : f - c.line, c.forward);
    if (c.backward >= 0 || c.from > 0) {
      const char* b = search_backward(c.line, c.line + c.from, c.pattern, length, c.case_sensitive, c.whole_words);
      EXPECT_EQ(b == nullptr ? -1 : b - c.line, c.backward);
    }
  }
}

}  // namespace
