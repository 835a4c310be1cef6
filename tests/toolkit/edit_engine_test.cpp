// The editing rules both text editors share, driven through each of them:
// one table of (text, flags, window width, capacity, keys) and what each
// editor makes of it (its laid-out lines with their end marks and the
// cursor when the exit key is read), then the text joined back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_editor_fixture.h"
#include "toolkit/memo_pad_editor.h"

namespace {

// The laid-out lines at the exit key: each line's text without its
// trailing blanks and "$" for a hard end, "+" for a soft one (the last line
// always ends hard when joined).
struct Outcome {
  std::vector<std::string> lines;
  int line = -1, position = -1;
  bool operator==(const Outcome&) const = default;
};
Outcome seen;

KeyCode record_at_exit(EditBuffer* b, KeyCode key, int16_t* row, int16_t* column) {
  if (key != KEY_F3) return key;
  seen = Outcome{};
  for (int i = 0; i < b->line_count; ++i) {
    const char* l = b->text + static_cast<std::ptrdiff_t>(i) * b->stride;
    std::string text(l, static_cast<std::size_t>(b->stride - 2));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const bool hard = i == b->line_count - 1 || l[b->stride - 1] == LINE_END_HARD;
    seen.lines.push_back(text + (hard ? "$" : "+"));
  }
  seen.line = b->top_line + *row;
  seen.position = b->first_column + *column;
  return key;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  for (const std::string& l : o.lines) out << "[" << l << "] ";
  return out << "cursor " << o.line << "," << o.position;
}

struct EditCase {
  const char* name;
  std::string text;
  uint16_t flags;
  int width;
  uint16_t capacity;
  std::string typed;  // typed first, character by character
  const char* keys;   // then these keys (F3 ends the edit)
  Outcome widget;
  Outcome memo;
};

const std::string A20(20, 'a'), B20(20, 'b'), A19(19, 'a'), B19(19, 'b'), A16(16, 'a');
constexpr uint16_t INS = EB_INSERT, PARA_INS = EB_PARAGRAPH | EB_INSERT;
constexpr uint16_t BIG = 2048;  // the fixture's buffer size

const std::vector<EditCase>& cases() {
  static const std::vector<EditCase> table = {
      // A key typed at the last cell of a full-width line goes in after the
      // word it wraps. (The memo pad lays the text out a character shorter.)
      {"End and a key at a full-width line", "aaaa bbbb cccc ddddd", INS, 20, BIG, "", "End x",
       {{"aaaa bbbb cccc+", "dddddx$"}, 1, 6},
       {{"aaaa bbbb ccccx$", "ddddd$"}, 0, 15}},
      {"End and a key at the last cell", "aaaa bbbb cccc dddd", INS, 20, BIG, "", "End x",
       {{"aaaa bbbb cccc+", "ddddx$"}, 1, 5},
       {{"aaaa bbbb cccc+", "ddddx$"}, 1, 5}},
      // Alt-A: the line above ends hard; the blank line takes the mark of
      // the line that followed (hard at a paragraph's end, and at the end).
      {"Alt-A inside a wrapped paragraph", "aaaa bbbb cccc dddd eeee ffff", PARA_INS, 20, BIG, "",
       "Alt-A x y z",
       {{"aaaa bbbb cccc dddd$", "xyz$", "eeee ffff$"}, 1, 3},
       {{"aaaa bbbb cccc dddd$", "xyz$", "eeee ffff$"}, 1, 3}},
      {"Alt-A before the rest of a paragraph", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", PARA_INS, 20,
       BIG, "", "Alt-A x y z",
       {{"aaaa bbbb cccc dddd$", "xyz+", "eeee ffff gggg hhhh+", "iiii$"}, 1, 3},
       {{"aaaa bbbb cccc dddd$", "xyz+", "eeee ffff gggg hhhh+", "iiii$"}, 1, 3}},
      {"Alt-A under the last line", "aaaa bbbb cccc dddd eeee", PARA_INS, 20, BIG, "", "Down Alt-A x",
       {{"aaaa bbbb cccc dddd+", "eeee$", "x$"}, 2, 1},
       {{"aaaa bbbb cccc dddd+", "eeee$", "x$"}, 2, 1}},
      // Full-width lines that would join back to the whole buffer leave
      // room for the NUL; with no stride to spare, a wrap is refused.
      {"a text that would fill the buffer", A20 + "\r\n" + B20, INS, 20, 44, "", "Down End x",
       {{A20 + "$", B19 + "$"}, 1, 19},
       {{A19 + "$", "ax$"}, 1, 2}},
      {"lines that fill the buffer's strides", A19 + "\r\n" + B19, INS, 20, 44, "", "Down End x y",
       {{A19 + "$", B19 + "$"}, 1, 19},
       {{A19 + "$", B19 + "$"}, 1, 19}},
      // The rest of the table: the common paths around those.
      {"Backspace at a line start joins", "aaaa\r\nbbbb", INS, 20, BIG, "", "Down Backspace",
       {{"aaaa bbbb$"}, 0, 5},
       {{"aaaa bbbb$"}, 0, 5}},
      {"a typed wrap at a blank", "", INS, 20, BIG, "aaaa bbbb cccc dddd eeee", "",
       {{"aaaa bbbb cccc+", "dddd eeee$"}, 1, 9},
       {{"aaaa bbbb cccc dddd+", "eeee$"}, 1, 4}},
      {"a typed wrap without a blank", "", INS, 20, BIG, std::string(21, 'w'), "",
       {{std::string(19, 'w') + "+", "ww$"}, 1, 2},
       {{std::string(18, 'w') + "+", "www$"}, 1, 3}},
      {"Alt-J fills the line up to L - 2", A16 + "\r\nab cd", INS, 20, BIG, "", "Alt-J",
       {{A16 + " ab+", "cd$"}, 0, 0},
       {{A16 + " ab+", "cd$"}, 0, 0}},
      {"Alt-J one further is refused", A16 + "a\r\nab cd", INS, 20, BIG, "", "Alt-J",
       {{A16 + "a$", "ab cd$"}, 0, 0},
       {{A16 + "a$", "ab cd$"}, 0, 0}},
      // Enter in a soft line: the tail stays in its paragraph.
      {"Enter in a soft line", "aaaa bbbb cccc dddd eeee ffff", PARA_INS, 20, BIG, "", "Right Right Right Right Right Enter",
       {{"aaaa$", "bbbb cccc dddd+", "eeee ffff$"}, 1, 0},
       {{"aaaa$", "bbbb cccc dddd+", "eeee ffff$"}, 1, 0}},
      {"a full-width line in a wider window", "aaaa bbbb cccc dddd eeee fffff", INS, 30, BIG, "", "End x",
       {{"aaaa bbbb cccc dddd eeee+", "fffffx$"}, 1, 6},
       {{"aaaa bbbb cccc dddd eeeex$", "fffff$"}, 0, 25}},
  };
  return table;
}

// The text close() makes of an outcome's lines.
std::string joined(const Outcome& o) {
  std::string out;
  for (std::size_t i = 0; i < o.lines.size(); ++i) {
    const std::string& l = o.lines[i];
    out += l.substr(0, l.size() - 1) + (l.back() == '$' ? "\r\n" : " ");
  }
  return out;
}

class EditEngineTest : public TextEditorTest {};

TEST_F(EditEngineTest, BothEditorsKeepEveryKeyAndLine) {
  for (const bool memo : {false, true}) {
    for (const EditCase& c : cases()) {
      SCOPED_TRACE(std::string(memo ? "memo pad: " : "widget: ") + c.name);
      headless::Script script;
      script.text(c.typed);
      if (*c.keys) script.keys(c.keys);
      script.key("F3");
      begin(script);
      if (memo) init_memo_editor();
      open_plain_window(6, c.width);
      set_text(c.text, c.flags, 0, 100, c.capacity);
      eb.key_callback = record_at_exit;
      seen = Outcome{};
      EXPECT_EQ(memo ? run_memo_editor(&eb) : run_text_editor(&eb), KEY_F3);
      const Outcome& want = memo ? c.memo : c.widget;
      EXPECT_EQ(seen, want);
      EXPECT_EQ(text(), joined(want));
      EXPECT_LT(eb.length, eb.capacity);  // room for the NUL
      if (eb.length < eb.capacity) {
        EXPECT_EQ(eb.text[eb.length], '\0');
      }
    }
  }
}

}  // namespace
