// Find and replace: the line searches with the case and whole-word
// options in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "editor/find_replace.h"

namespace {

// Exercises searching in three layers: search_forward and search_backward on single strings,
// search_next and repeat_search over documents, and the form behind find_replace. The document
// tests work on globals: search_settings says what to look for, search_run holds a run's totals,
// and ed holds the text and cursor. Tests that skip the form call settings first and set
// last_operation after it, because settings begins by resetting the search state. Answers to
// questions are queued in the script when the document is opened; run_until_script_ends is used
// where a box has to stay on the screen to be read.
TEST(EditorFindLineTest, ForwardAndBackwardMatchesOverATable) {
  struct Case {
    const char* line;
    int from;
    const char* pattern;  // lower case when the case is ignored
    int16_t case_sensitive, whole_words;
    int forward, backward;  // match columns, -1 none
  };
  // In "concat cats cat" the match at 3 follows a letter and the one at 7 runs into an "s", so the
  // whole-word search returns 12. Brackets, blanks, full stops and the ends of the line do bound a
  // word.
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
    // Rows that start at 0 and expect -1 skip the backward search, so their -1 is a filler and not
    // a checked result. Elsewhere a match beginning exactly at the start position counts: from 6
    // the result is 6, from 5 it is 2.
    if (c.backward >= 0 || c.from > 0) {
      const char* b = search_backward(c.line, c.line + c.from, c.pattern, length, c.case_sensitive, c.whole_words);
      EXPECT_EQ(b == nullptr ? -1 : b - c.line, c.backward);
    }
  }
}

}  // namespace

// ---- Search runs over a document ----

#include "editor_deletions_fixture.h"

namespace {

// Search state is global and outlives a document, so it is cleared before each test as well as the
// editor state.
class EditorFindTest : public EditorDocumentTest {
 protected:
  void SetUp() override {
    EditorDocumentTest::SetUp();
    reset_search_state();
  }
  static void settings(const char* pattern, int16_t direction, int16_t case_sensitive = 1, int16_t whole = 0,
                       const char* replacement = "") {
    reset_search_state();
    // The "%s" format keeps a percent sign in a pattern literal, and the size cuts a long text
    // while leaving it terminated.
    std::snprintf(search_settings.search_text.data(), SEARCH_TEXT_SIZE, "%s", pattern);
    std::snprintf(search_settings.replacement.data(), SEARCH_TEXT_SIZE, "%s", replacement);
    search_settings.direction = direction;
    search_settings.case_sensitive = case_sensitive;
    search_settings.whole_words = whole;
  }
};

TEST_F(EditorFindTest, FindsOverATableOfDirectionsAndOptions) {
  struct Case {
    const char* text;
    uint16_t line;
    int16_t col;
    const char* pattern;
    int16_t direction, case_sensitive, whole;
    uint16_t found_line;
    int16_t found_col;
  };
  const Case cases[] = {
      {"xx|aab", 1, 0, "ab", SEARCH_FORWARD, 0, 0, 2, 1},
      {"xx|aAB", 1, 0, "AB", SEARCH_FORWARD, 1, 0, 2, 1},
      {"concat|cats|the cat.", 1, 0, "cat", SEARCH_FORWARD, 1, 1, 3, 4},
      {"ab ab", 1, 0, "ab", SEARCH_FORWARD, 1, 0, 1, 3},          // the match under the cursor is passed
      {"ab ab", 1, 3, "ab", SEARCH_TOP_OF_FILE, 1, 0, 1, 0},      // from the first line's start
      {"cat x|y cat|z", 3, 0, "cat", SEARCH_BACKWARD, 1, 0, 2, 2},
      {"cat cat", 1, 4, "cat", SEARCH_BACKWARD, 1, 0, 1, 0},
      {"one|two", 1, 20, "two", SEARCH_FORWARD, 1, 0, 2, 0},      // past the end: the next line
      {"two one|x two", 1, 20, "two", SEARCH_FORWARD, 1, 0, 1, 0},   // past the end: that line whole first
      {"two one|x two", 1, 7, "two", SEARCH_FORWARD, 1, 0, 1, 0},    // at the end too
      {"ab|x ab", 2, 0, "ab", SEARCH_BACKWARD, 1, 0, 2, 2},           // backward from the start: the line whole
      {"ab|ab x ab", 2, 0, "ab", SEARCH_BACKWARD, 1, 0, 1, 0},        // on a match there: the line above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    open_document(headless::Script{}, c.text, c.line, c.col);
    settings(c.pattern, c.direction, c.case_sensitive, c.whole);
    // This has to come after settings, which resets the state. It stands in for the form, which
    // records the operation before a search can be repeated.
    search_settings.last_operation = SEARCH_FIND;
    search_next();
    EXPECT_EQ(ed.current_line_number, c.found_line);
    EXPECT_EQ(column(), c.found_col);
  }
}

TEST_F(EditorFindTest, NotFoundReturnsTheCursorAndShowsThePattern) {
  for (int16_t direction : {SEARCH_FORWARD, SEARCH_BACKWARD}) {
    open_document(headless::Script{}, "one|two|three", 2, 1);
    settings("ZZ", direction, 0);
    search_settings.last_operation = SEARCH_FIND;
    run_until_script_ends([] { search_next(); });
    // The pattern was given as "ZZ"; with the case ignored it is turned to lower case for the
    // search, and the message shows that form.
    EXPECT_TRUE(headless::screen_contains("'zz' not found"));
    EXPECT_EQ(ed.current_line_number, 2);
    EXPECT_EQ(column(), 1);
  }
}

TEST_F(EditorFindTest, RepeatDoesNothingBeforeASearchAndThenFindsTheNext) {
  open_document(headless::Script{}, "x a|a|a", 1, 0);
  // No operation has been recorded yet, so there is nothing to repeat and the cursor stays.
  repeat_search();
  EXPECT_EQ(ed.current_line_number, 1);
  settings("a", SEARCH_FORWARD);
  search_settings.last_operation = SEARCH_FIND;
  search_next();
  EXPECT_EQ(column(), 2);
  repeat_search();
  EXPECT_EQ(ed.current_line_number, 2);
  repeat_search();
  EXPECT_EQ(ed.current_line_number, 3);
}

TEST_F(EditorFindTest, RepeatingABackwardFindVisitsEachMatchOnce) {
  // From past the end of the last line up to the first line's match, then
  // not found: a match at a line's start does not bring the line back.
  open_document(headless::Script{}, "ab|ab x ab", 2, 9);
  settings("ab", SEARCH_BACKWARD);
  search_settings.last_operation = SEARCH_FIND;
  const struct {
    uint16_t line;
    int16_t col;
  } visits[] = {{2, 5}, {2, 0}, {1, 0}};
  for (const auto& v : visits) {
    repeat_search();
    EXPECT_EQ(ed.current_line_number, v.line);
    EXPECT_EQ(column(), v.col);
  }
  run_until_script_ends([] { repeat_search(); });
  EXPECT_TRUE(headless::screen_contains("'ab' not found"));
  EXPECT_EQ(ed.current_line_number, 1);
  EXPECT_EQ(column(), 0);
}

TEST_F(EditorFindTest, OnlyReturnsTheCursorWhereTheRunStarted) {
  struct Case {
    const char* text;
    uint16_t line;
    int16_t col;
    const char* keys;
    const char* after;
  };
  const Case cases[] = {
      {"a a a a", 1, 4, "O Enter", "a a a b"},        // the match on the cursor's own line
      {"x a|a a", 1, 0, "N O Enter", "x a|b a"},      // on another line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open_document(headless::Script{}.keys(c.keys), c.text, c.line, c.col);
    settings("a", SEARCH_FORWARD, 1, 0, "b");
    search_settings.last_operation = SEARCH_REPLACE;
    search_next();
    EXPECT_EQ(document(), c.after);
    EXPECT_EQ(ed.current_line_number, c.line);
    EXPECT_EQ(column(), c.col);
  }
}

TEST_F(EditorFindTest, ReplacesOverATableOfAnswersAndDirections) {
  struct Case {
    const char* text;
    uint16_t line;
    int16_t col;
    const char* pattern;
    const char* replacement;
    int16_t direction;
    const char* keys;  // the answers, then the key for the totals box
    const char* after;
    int replaced;
  };
  // Searching resumes beyond the inserted text: "aa" becomes "aba", then "abab", and stops there.
  // Resuming inside the new "ab" would match its own "a" without end. An empty replacement takes
  // out all three characters of "aaa" and still counts 3.
  const Case cases[] = {
      {"abcXYZdef", 1, 0, "XYZ", "Q", SEARCH_TOP_OF_FILE, "Y Enter", "abcQdef", 1},
      {"aa|a", 1, 0, "a", "ab", SEARCH_TOP_OF_FILE, "G Enter", "abab|ab", 3},      // contains the pattern
      {"aa|a", 2, 1, "a", "ab", SEARCH_BACKWARD, "G Enter", "abab|ab", 3},         // and backward
      {"aaa", 1, 0, "a", "", SEARCH_TOP_OF_FILE, "G Enter", "", 3},
      {"a a a", 1, 0, "a", "b", SEARCH_TOP_OF_FILE, "N Y Q Enter", "a b a", 1},
      {"a a a", 1, 0, "a", "b", SEARCH_TOP_OF_FILE, "N O Enter", "a b a", 1},
      {"a a a", 1, 0, "a", "b", SEARCH_TOP_OF_FILE, "Esc Enter", "a a a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.keys);
    open_document(headless::Script{}.keys(c.keys), c.text, c.line, c.col);
    settings(c.pattern, c.direction, 1, 0, c.replacement);
    search_settings.last_operation = SEARCH_REPLACE;
    search_next();
    EXPECT_EQ(document(), c.after);
    EXPECT_EQ(search_run.replaced, c.replaced);
    // Skipping or cancelling everything must leave the document unmodified.
    EXPECT_EQ(ed.modified, c.replaced > 0 ? 1 : 0);
  }
}

TEST_F(EditorFindTest, TheTotalsBoxCountsAndGlobalLastsOneRun) {
  // Only G is queued, so the totals box is still waiting when the script ends and its text can be
  // read.
  open_document(headless::Script{}.keys("G"), "x|x", 1, 0);
  settings("x", SEARCH_TOP_OF_FILE, 1, 0, "y");
  search_settings.last_operation = SEARCH_REPLACE;
  run_until_script_ends([] { search_next(); });
  EXPECT_TRUE(headless::screen_contains("2 items were changed. Press any key to continue."));
  // The next run asks again.
  open_document(headless::Script{}, "x|x", 1, 0);
  settings("x", SEARCH_TOP_OF_FILE, 1, 0, "y");
  search_settings.last_operation = SEARCH_REPLACE;
  // With no answer queued the run stops at its first question, before anything is replaced.
  run_until_script_ends([] { search_next(); });
  EXPECT_TRUE(headless::screen_contains(" Select replace action: "));
  EXPECT_EQ(document(), "x|x");
}

TEST_F(EditorFindTest, AReplacementPast512CharactersIsRefused) {
  // The line has 507 characters; exchanging the single "a" for nine characters would give 507 - 1
  // + 9 = 515.
  const std::string line = std::string(505, 'b') + "ab";
  // Global, the refusal, then "not found" as nothing was replaced.
  open_document(headless::Script{}.keys("G Enter Enter"), line, 1, 0);
  settings("a", SEARCH_TOP_OF_FILE, 1, 0, "123456789");
  search_settings.last_operation = SEARCH_REPLACE;
  search_next();
  EXPECT_EQ(document(), line);
  EXPECT_EQ(search_run.replaced, 0);
  // The same run with only G queued, which leaves the refusal on the screen.
  open_document(headless::Script{}.key("G"), line, 1, 0);
  settings("a", SEARCH_TOP_OF_FILE, 1, 0, "123456789");
  search_settings.last_operation = SEARCH_REPLACE;
  run_until_script_ends([] { search_next(); });
  EXPECT_TRUE(headless::screen_contains("Line length exceeded -- cannot replace text"));
}

}  // namespace

// ---- The search form ----

namespace {

TEST_F(EditorFindTest, TheFormKeepsItsSettingsAndRefusesAnEmptyText) {
  open_document(headless::Script{}.keys("F9"), "one|two", 1, 0);
  run_until_script_ends([] { find_replace(SEARCH_FIND); });
  EXPECT_TRUE(headless::screen_contains("No search string specified."));
  EXPECT_EQ(search_settings.last_operation, SEARCH_NONE);

  // The text, Backward, then Ctrl-L repeats the same search.
  open_document(headless::Script{}.text("o").keys("Tab Right F9"), "one|two|xo", 3, 1);
  // The cursor is on the "o" of "xo", which is passed, so the search backward reaches "two" at
  // column 2 and the repeat reaches "one" at column 0.
  find_replace(SEARCH_FIND);
  EXPECT_EQ(search_settings.direction, SEARCH_BACKWARD);
  EXPECT_EQ(search_settings.last_operation, SEARCH_FIND);
  EXPECT_EQ(ed.current_line_number, 2);
  EXPECT_EQ(column(), 2);
  repeat_search();
  EXPECT_EQ(ed.current_line_number, 1);
  EXPECT_EQ(column(), 0);

  // Cancelled: the settings stay as they were.
  open_document(headless::Script{}.text("zz").key("F10"), "one", 1, 0);
  // Opening a document does not reset the search settings, so the "o" typed earlier is still
  // there. F10 drops both the typed "zz" and the change of operation to replace.
  find_replace(SEARCH_REPLACE);
  EXPECT_STREQ(search_settings.search_text.data(), "o");
  EXPECT_EQ(search_settings.last_operation, SEARCH_FIND);
}

}  // namespace
