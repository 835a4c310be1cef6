// Find and replace: forward, backward or from the top of the file, with or
// without case and whole-word matching; replace asks for each match (Yes,
// No, Only, Global, Quit) and reports the number of replacements. The
// search settings persist between searches for the whole run.
#pragma once
#include <array>
#include <cstdint>

constexpr int SEARCH_TEXT_SIZE = 51;  // 50 characters and the NUL

constexpr int16_t SEARCH_FORWARD = 0, SEARCH_BACKWARD = 1, SEARCH_TOP_OF_FILE = 2;
constexpr int16_t SEARCH_NONE = 0, SEARCH_FIND = 1, SEARCH_REPLACE = 2;

// Results of ask_replace_action.
constexpr int16_t REPLACE_GO_ON = 0, REPLACE_STOP = 1, REPLACE_STOP_AFTER = 2;

struct SearchSettings {
  std::array<char, SEARCH_TEXT_SIZE> search_text{};
  std::array<char, SEARCH_TEXT_SIZE> replacement{};
  int16_t direction = SEARCH_FORWARD;
  int16_t case_sensitive = 1;
  int16_t whole_words = 0;
  int16_t last_operation = SEARCH_NONE;
};

// One search run.
struct SearchRun {
  std::array<char, SEARCH_TEXT_SIZE> pattern{};  // lower-cased when the case is ignored
  int16_t length = 0;
  int16_t mode = SEARCH_FIND;
  int32_t replaced = 0;  // as many as the document has lines and more
  int16_t global = 0;
};

extern SearchSettings search_settings;
extern SearchRun search_run;
void reset_search_state();

// Commands 801 (mode 1) and 802 (mode 2): the form, then search_next.
void find_replace(int16_t mode);
// Command 803: search_next with the same settings after a search.
void repeat_search();
// One run from the cursor; replace goes through every match.
void search_next();
// The current line from the cursor in the set direction: 1 found (cursor
// on the match), -1 not found.
int16_t find_here();
// A match of pattern (length characters) starting at from or later in the
// line, null when none. line is the line's first character (for the word
// boundary before a match).
const char* search_forward(const char* line, const char* from, const char* pattern, int16_t length,
                           int16_t case_sensitive, int16_t whole_words);
// The last match starting at position or earlier, down to the line start.
const char* search_backward(const char* line, const char* position, const char* pattern, int16_t length,
                            int16_t case_sensitive, int16_t whole_words);
// The replace question for the current match, and the replacement.
int16_t ask_replace_action();
