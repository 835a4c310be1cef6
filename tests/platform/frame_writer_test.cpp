// The frame writer over the real terminfo entries of four terminal types:
// from a terminal state (an earlier frame, the pen, the cursor) to the
// exact bytes for the next frame; and the screen's last cell on terminals
// with each kind of margin.
#include "platform/frame_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

// The order is shared: Case::bytes and the test parameter both index by it. Another terminal needs
// a further string in every case and a wider Range below; a string left out would be a null
// pointer in the comparison.
constexpr std::array<const char*, 4> TERMS = {"linux", "xterm-256color", "tmux-256color", "screen"};
constexpr int ROWS = 4, COLUMNS = 12;

// One cell per byte with no wrapping, so the caller keeps text inside the row. The high digit of
// attr gives the background and blink, the low one the foreground: on linux 0x1E comes out as
// 1;33;44, bold yellow on blue, and 0x8F turns on blink.
void draw(FrameWriter& w, int row, int column, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    w.put_cell(row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr, false, false);
  }
}

// A first frame of blanks in light grey on black, the cursor hidden.
void blank_frame(FrameWriter& w) {
  w.clear();
  for (int r = 0; r < ROWS; ++r) draw(w, r, 0, std::string(COLUMNS, ' '), 0x07);
  w.place_cursor(false, 0, 0);
  // Where this leaves the terminal's cursor differs. With linux and xterm-256color the clear
  // already made the blanks, so it stays at the top left; with tmux-256color and screen the blanks
  // are written out and it ends on the last row. Later cases start their moves from there.
  w.present();
}

struct Case {
  const char* name;
  std::function<void(FrameWriter&)> before;  // what the terminal went through
  std::function<void(FrameWriter&)> frame;   // the next frame (presented by the test)
  std::array<const char*, 4> bytes;          // for each of TERMS
};

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // Tested before the other control bytes, or escape would come out as ^[. Those are shifted by
    // 0x40: 0x0d becomes ^M and 0x0f becomes ^O.
    if (c == 0x1b) {
      out += "\\E";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + '@'));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Addresses in the expected bytes count from 1, while draw and place_cursor count from 0: \E[4;11H
// is row 3, column 10.
const Case CASES[] = {
    {"a first frame: clear, then only what differs from the blanks",
     [](FrameWriter&) {},
     [](FrameWriter& w) {
       w.clear();
       for (int r = 0; r < ROWS; ++r) draw(w, r, 0, std::string(COLUMNS, ' '), 0x07);
       draw(w, 0, 0, "Hi", 0x1E);
       draw(w, 3, 10, "ok", 0x07);
       w.place_cursor(false, 0, 0);
     },
     {"\\E[?25l\\E[?1c\\E[m^O\\E[37;40m\\E[H\\E[J\\E[1;33;44mHi\\E[4;11H\\E[m^O\\E[37;40mok",
      "\\E[?25l\\E(B\\E[0;38;5;248;48;5;16m\\E[H\\E[2J\\E[38;5;227;48;5;19mHi\\E[4;11H\\E[38;5;248;48;5;16mok",
      "\\E[?25l\\E[m^O\\E[H\\E[J\\E[38;5;227;48;5;19mHi\\E[38;5;248;48;5;16m          ^M^J            ^M^J            ^M^J          ok",
      "\\E[?25l\\E[m^O\\E[H\\E[J\\E[1;33;44mHi\\E[m^O\\E[37;40m          ^M^J            ^M^J            ^M^J          ok"}},
    {"a typed character where the cursor stands costs the character",
     [](FrameWriter& w) {
       blank_frame(w);
       w.place_cursor(true, 1, 2);
       w.present();
     },
     [](FrameWriter& w) {
       // Writing x moves the terminal's cursor from column 2 to 3, just where the frame wants it,
       // so no move follows.
       draw(w, 1, 2, "x", 0x07);
       w.place_cursor(true, 1, 3);
     },
     {"x",
      "x",
      "x",
      "x"}},
    {"colours change only where the next cell differs",
     blank_frame,
     [](FrameWriter& w) {
       // Two line feeds reach row 2 from the top left; from the last row it takes a carriage
       // return and one reverse index (\EM). The pen set for c serves d as well.
       draw(w, 2, 0, "ab", 0x70);
       draw(w, 2, 2, "c", 0x07);
       draw(w, 2, 3, "d", 0x07);
     },
     {"^J^J\\E[30;47mab\\E[37;40mcd",
      "^J^J\\E[38;5;16;48;5;248mab\\E[38;5;248;48;5;16mcd",
      "^M\\EM\\E[38;5;16;48;5;248mab\\E[38;5;248;48;5;16mcd",
      "^M\\EM\\E[30;47mab\\E[37;40mcd"}},
    {"a short gap of unchanged cells is written over",
     [](FrameWriter& w) {
       blank_frame(w);
       draw(w, 2, 0, "abcdef", 0x07);
       w.present();
     },
     [](FrameWriter& w) {
       // Sending b and c again takes two bytes, fewer than a move across them such as \E[2C.
       draw(w, 2, 0, "X", 0x07);
       draw(w, 2, 3, "Y", 0x07);
     },
     {"^MXbcY",
      "^MXbcY",
      "^MXbcY",
      "^MXbcY"}},
    {"moves: down a line, back to the line's start, far across",
     [](FrameWriter& w) {
       blank_frame(w);
       draw(w, 0, 5, "a", 0x07);
       w.present();
     },
     [](FrameWriter& w) {
       // Cells go out in screen order, not drawing order, so e is first. The cursor stands at
       // column 6 after the earlier a: three blanks bring it to 9 and e leaves it at 10. A line
       // feed and four backspaces reach column 6 for b, a return and line feed reach c, and from
       // column 1 a move of 10 reaches d at 11.
       draw(w, 1, 6, "b", 0x07);
       draw(w, 2, 0, "c", 0x07);
       draw(w, 2, 11, "d", 0x07);
       draw(w, 0, 9, "e", 0x07);
     },
     {"   e^J^H^H^H^Hb^M^Jc\\E[10Cd",
      "   e^J^H^H^H^Hb^M^Jc\\E[10Cd",
      "   e^J^H^H^H^Hb^M^Jc\\E[10Cd",
      "   e^J^H^H^H^Hb^M^Jc\\E[10Cd"}},
    {"a line emptied: erase to its end where erasing keeps the background",
     [](FrameWriter& w) {
       blank_frame(w);
       // Filling the row to its last column leaves the cursor waiting on that row, so a bare ^M
       // returns to its start. The pen is still 0x17, so the next frame needs no colours.
       draw(w, 1, 0, "ABCDEFGHIJKL", 0x17);
       w.present();
     },
     [](FrameWriter& w) { draw(w, 1, 0, std::string(COLUMNS, ' '), 0x17); },
     {"^M\\E[K",
      "^M\\E[K",
      "^M            ",
      "^M            "}},
    {"blanks inside a line: erase characters",
     [](FrameWriter& w) {
       blank_frame(w);
       // The next frame rewrites A, as one byte is cheaper than a move past it. Erasing 10
       // characters clears columns 1 to 10 and leaves L in column 11 alone.
       draw(w, 1, 0, "ABCDEFGHIJKL", 0x07);
       w.present();
     },
     [](FrameWriter& w) { draw(w, 1, 1, std::string(10, ' '), 0x07); },
     {"^MA\\E[10X",
      "^MA\\E[10X",
      "^MA          ",
      "^MA          "}},
    {"a run of one character: repeat it",
     blank_frame,
     [](FrameWriter& w) { draw(w, 3, 0, std::string(11, '-'), 0x07); },
     {"^J^J^J-----------",
      "^J^J^J-\\E[10b",
      "^M-----------",
      "^M-----------"}},
    {"an attribute switched off resets, then sets what the cell needs",
     blank_frame,
     [](FrameWriter& w) {
       // The reset that ends bold and blink also drops the colours, so B must set both again,
       // although its background is the same as A's.
       draw(w, 0, 0, "A", 0x8F);
       draw(w, 0, 1, "B", 0x07);
     },
     {"\\E[1;5mA\\E[m^O\\E[37;40mB",
      "\\E[5;38;5;231mA\\E(B\\E[0;38;5;248;48;5;16mB",
      "\\E[H\\E[5;38;5;231mA\\E[m^O\\E[38;5;248;48;5;16mB",
      "\\E[H\\E[1;5mA\\E[m^O\\E[37;40mB"}},
    {"the cursor is hidden and shown once, not at every frame",
     [](FrameWriter& w) {
       blank_frame(w);
       w.place_cursor(true, 2, 2);
       w.present();
       w.take_output();
       // A hidden cursor's position causes no move: the terminal's cursor stays at column 2, and
       // the two blanks in the expected bytes carry it to column 4.
       w.place_cursor(false, 0, 0);
       w.present();
       w.take_output();
       w.place_cursor(false, 0, 0);
       w.present();
     },
     [](FrameWriter& w) { w.place_cursor(true, 2, 4); },
     {"  \\E[?25h\\E[?0c",
      "  \\E[?12l\\E[?25h",
      "  \\E[34h\\E[?25h",
      "  \\E[34h\\E[?25h"}},
    {"a blank keeps the pen when only its unseen foreground differs",
     blank_frame,
     [](FrameWriter& w) {
       draw(w, 0, 0, "A", 0x1F);
       draw(w, 0, 1, " ", 0x1E);
       draw(w, 0, 2, "B", 0x1F);
     },
     {"\\E[1;44mA B",
      "\\E[38;5;231;48;5;19mA B",
      "\\E[H\\E[38;5;231;48;5;19mA B",
      "\\E[H\\E[1;44mA B"}},
    {"after another program had the terminal nothing is assumed",
     [](FrameWriter& w) {
       blank_frame(w);
       // This drops the pen, the cursor's position and its visibility, hence the full address,
       // reset and show sequence. The cells are still compared with the last frame: only z is
       // sent, not the blanks around it.
       w.forget();
     },
     [](FrameWriter& w) {
       draw(w, 1, 1, "z", 0x07);
       w.place_cursor(true, 1, 2);
     },
     {"\\E[2;2H\\E[m^O\\E[37;40mz\\E[?25h\\E[?0c",
      "\\E[2;2H\\E(B\\E[0;38;5;248;48;5;16mz\\E[?12l\\E[?25h",
      "\\E[2;2H\\E[m^O\\E[38;5;248;48;5;16mz\\E[34h\\E[?25h",
      "\\E[2;2H\\E[m^O\\E[37;40mz\\E[34h\\E[?25h"}},
};

class FrameWriterTest : public ::testing::TestWithParam<int> {};

TEST_P(FrameWriterTest, WritesTheFewestBytes) {
  const int term = GetParam();
  TerminalCaps caps;
  ASSERT_TRUE(load_terminal_caps(TERMS[static_cast<std::size_t>(term)], caps)) << TERMS[static_cast<std::size_t>(term)];
  for (const Case& c : CASES) {
    // A new writer for each case, so no pen, cursor or cells carry over from the one before.
    FrameWriter w(caps);
    w.set_size(ROWS, COLUMNS);
    c.before(w);
    // Discards the bytes of the earlier frames but keeps the state they led to.
    w.take_output();
    c.frame(w);
    w.present();
    const std::string bytes = w.take_output();
    EXPECT_EQ(visible(bytes), c.bytes[static_cast<std::size_t>(term)]) << c.name;
  }
}

// The range excludes its end, giving 0 to 3, the indexes of TERMS.
INSTANTIATE_TEST_SUITE_P(Terminals, FrameWriterTest, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = TERMS[static_cast<std::size_t>(info.param)];
                           for (char& ch : name) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so xterm-256color becomes xterm_256color.
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace

// The last cell of the screen on each kind of margin: a terminal that
// wraps at once (am without xenl, as ansi) would scroll when it is written,
// so that cell is left alone there; one that waits at the line's end (xenl)
// or has no automatic margins gets it. The other last cells of a row are
// written everywhere.
TEST(FrameWriterMargins, TheScreensLastCellOnlyWhereWritingItDoesNotScroll) {
  const struct {
    const char* term;
    bool last_cell_written;
  } cases[] = {
      {"ansi", false},
      {"xterm-256color", true},
      {"linux", true},
      {"vt52", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps;
    ASSERT_TRUE(load_terminal_caps(c.term, caps));
    FrameWriter w(caps);
    w.set_size(ROWS, COLUMNS);
    blank_frame(w);
    w.take_output();
    // W ends a row that is not the last, where a wrap only moves down a line; Y stands just before
    // the corner, showing that only the corner itself is held back.
    draw(w, 0, COLUMNS - 1, "W", 0x07);
    draw(w, ROWS - 1, COLUMNS - 2, "Y", 0x07);
    draw(w, ROWS - 1, COLUMNS - 1, "Z", 0x07);
    w.present();
    const std::string bytes = w.take_output();
    EXPECT_NE(bytes.find('W'), std::string::npos) << visible(bytes);
    EXPECT_NE(bytes.find('Y'), std::string::npos) << visible(bytes);
    EXPECT_EQ(bytes.find('Z') != std::string::npos, c.last_cell_written) << visible(bytes);
  }
}
