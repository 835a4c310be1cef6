// Rendering into a recording sink: only changed cells go out, full repaints
// when they must, the pointer overlay, the cursor, the small-terminal
// notice, attribute styles and the text left behind at exit.
#include "platform/terminal_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Put {
  int row, column;
  uint8_t ch, attr;
  bool pointer;
  bool operator==(const Put&) const = default;
};

class RecordingSink : public TerminalSink {
 public:
  void clear() override { ++clears; }
  void put_cell(int row, int column, uint8_t ch, uint8_t attr, bool, bool pointer) override {
    puts.push_back({row, column, ch, attr, pointer});
  }
  void show_notice(std::string_view text) override { notice = std::string(text); }
  void place_cursor(bool visible, int row, int column) override {
    cursor_visible = visible;
    cursor_row = row;
    cursor_column = column;
  }
  void present() override { ++presents; }
  void forget() {
    puts.clear();
    clears = presents = 0;
    notice.clear();
  }

  std::vector<Put> puts;
  int clears = 0, presents = 0;
  std::string notice;
  bool cursor_visible = false;
  int cursor_row = -1, cursor_column = -1;
};

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : video(0x10000, 0), renderer(sink) {
    for (int i = 0; i < 80 * 50; ++i) {
      video[i * 2] = ' ';
      video[i * 2 + 1] = 0x07;
    }
    no_damage();
    screen.video = video.data();
    screen.damage = damage;
    screen.cursor = {25, 0, 6, 7};  // parked below the screen
  }
  void no_damage() {
    for (RowDamage& d : damage) d = {1, 0};
  }
  void write(int row, int column, uint8_t ch, uint8_t attr) {
    video[(row * screen.columns + column) * 2] = ch;
    video[(row * screen.columns + column) * 2 + 1] = attr;
    RowDamage& d = damage[row];
    if (d.first > d.last) {
      d = {static_cast<int16_t>(column), static_cast<int16_t>(column)};
    } else {
      d.first = std::min<int16_t>(d.first, static_cast<int16_t>(column));
      d.last = std::max<int16_t>(d.last, static_cast<int16_t>(column));
    }
  }
  bool render(int term_rows = 30, int term_columns = 100) {
    const bool sent = renderer.render(screen, term_rows, term_columns);
    no_damage();
    return sent;
  }

  std::vector<uint8_t> video;
  RowDamage damage[MAX_TEXT_ROWS];
  ScreenSnapshot screen;
  RecordingSink sink;
  ScreenRenderer renderer;
};

TEST_F(RenderTest, FirstFramePaintsAllThenOnlyChangedDamagedCells) {
  write(3, 7, 'X', 0x1E);
  EXPECT_TRUE(render());
  EXPECT_EQ(sink.clears, 1);
  EXPECT_EQ(sink.puts.size(), 80u * 25u);
  EXPECT_EQ(sink.presents, 1);

  sink.forget();
  EXPECT_FALSE(render());  // nothing written: nothing sent, not even a present
  EXPECT_EQ(sink.presents, 0);

  // A row rewritten with the same text, one cell in it changed.
  for (int c = 0; c < 80; ++c) write(10, c, ' ', 0x07);
  write(10, 40, 'A', 0x4F);
  EXPECT_TRUE(render());
  EXPECT_EQ(sink.puts, (std::vector<Put>{{10, 40, 'A', 0x4F, false}}));
  EXPECT_EQ(sink.clears, 0);
  EXPECT_EQ(sink.presents, 1);

  // Only the attribute changed.
  sink.forget();
  write(10, 40, 'A', 0x70);
  render();
  EXPECT_EQ(sink.puts, (std::vector<Put>{{10, 40, 'A', 0x70, false}}));
}

TEST_F(RenderTest, ChangesAtTheEdgesOfTheScreenAreSent) {
  // The first and last rows and columns, in 25 and 50 rows: a diff that
  // stops a row or a column short loses them.
  struct Case {
    int rows, row, column;
  };
  const Case cases[] = {{25, 0, 0}, {25, 0, 79}, {25, 24, 0}, {25, 24, 79}, {50, 49, 0}, {50, 49, 79}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, cell " << c.row << "," << c.column);
    screen.rows = c.rows;
    renderer.invalidate();
    render(60);
    sink.forget();
    write(c.row, c.column, 'E', 0x2F);
    EXPECT_TRUE(render(60));
    EXPECT_EQ(sink.puts, (std::vector<Put>{{c.row, c.column, 'E', 0x2F, false}}));
    write(c.row, c.column, ' ', 0x07);
  }
}

TEST_F(RenderTest, DamageBeyondTheRowIsClamped) {
  render();
  sink.forget();
  video[(2 * 80 + 79) * 2] = 'Z';
  damage[2] = {-5, 300};
  render();
  EXPECT_EQ(sink.puts, (std::vector<Put>{{2, 79, 'Z', 0x07, false}}));
}

TEST_F(RenderTest, ModeChangeAndInvalidateRepaintEverything) {
  render();
  sink.forget();
  screen.rows = 50;
  render(60, 100);
  EXPECT_EQ(sink.clears, 1);
  EXPECT_EQ(sink.puts.size(), 80u * 50u);

  sink.forget();
  renderer.invalidate();  // e.g. back from a child program
  render(60, 100);
  EXPECT_EQ(sink.clears, 1);
  EXPECT_EQ(sink.puts.size(), 80u * 50u);
}

TEST_F(RenderTest, SmallTerminalShowsOneNoticeUntilResized) {
  EXPECT_TRUE(render(24, 80));
  EXPECT_NE(sink.notice.find("80x25"), std::string::npos);
  EXPECT_TRUE(sink.puts.empty());
  EXPECT_FALSE(sink.cursor_visible);

  sink.forget();
  write(0, 0, 'Q', 0x07);
  EXPECT_FALSE(render(24, 80));  // still too small: the notice stays, nothing else
  EXPECT_TRUE(sink.puts.empty());

  sink.forget();
  render(25, 80);  // big enough again: a full repaint with what was written meanwhile
  EXPECT_EQ(sink.clears, 1);
  ASSERT_EQ(sink.puts.size(), 80u * 25u);
  EXPECT_EQ(sink.puts[0], (Put{0, 0, 'Q', 0x07, false}));
}

TEST_F(RenderTest, PointerIsAnOverlayThatFollowsTheMouse) {
  render();
  sink.forget();
  write(3, 4, 'p', 0x17);
  screen.pointer_visible = true;
  screen.pointer_row = 3;
  screen.pointer_column = 4;
  render();
  EXPECT_EQ(sink.puts.back(), (Put{3, 4, 'p', 0x17, true}));

  // The cell under the pointer changes: drawn again with the overlay.
  sink.forget();
  write(3, 4, 'q', 0x17);
  render();
  EXPECT_EQ(sink.puts, (std::vector<Put>{{3, 4, 'q', 0x17, true}}));

  // The pointer moves: the old cell comes back as it is in video memory.
  sink.forget();
  screen.pointer_column = 5;
  render();
  EXPECT_EQ(sink.puts, (std::vector<Put>{{3, 4, 'q', 0x17, false}, {3, 5, ' ', 0x07, true}}));

  sink.forget();
  screen.pointer_visible = false;
  render();
  EXPECT_EQ(sink.puts, (std::vector<Put>{{3, 5, ' ', 0x07, false}}));
  EXPECT_EQ(video[(3 * 80 + 5) * 2 + 1], 0x07);  // never drawn into video memory
}

TEST_F(RenderTest, HardwareCursorShownHiddenAndMoved) {
  render();
  EXPECT_FALSE(sink.cursor_visible);  // parked on row 25

  screen.cursor = {2, 3, 6, 7};
  EXPECT_TRUE(render());
  EXPECT_TRUE(sink.cursor_visible);
  EXPECT_EQ(sink.cursor_row, 2);
  EXPECT_EQ(sink.cursor_column, 3);

  screen.cursor = {2, 3, 0x20, 0};  // shape: cursor off
  render();
  EXPECT_FALSE(sink.cursor_visible);

  screen.cursor = {24, 79, 0, 7};
  render();
  EXPECT_TRUE(sink.cursor_visible);
  EXPECT_EQ(sink.cursor_row, 24);
  EXPECT_EQ(sink.cursor_column, 79);

  sink.forget();
  EXPECT_FALSE(render());  // unchanged cursor: nothing sent
}

TEST(CellStyle, AttributesAsTerminalStyles) {
  struct Case {
    uint8_t attr;
    ColourDepth depth;
    bool monochrome, can_blink;
    CellStyle style;
  };
  const Case cases[] = {
      {0x1E, ColourDepth::Sixteen, false, true, {14, 1, false, false, false, false}},
      {0x9E, ColourDepth::Sixteen, false, true, {14, 1, false, true, false, false}},
      {0x9E, ColourDepth::Palette256, false, false, {14, 9, false, false, false, false}},  // bright background
      {0xCE, ColourDepth::Eight, false, false, {6, 4, true, false, false, false}},
      {0x70, ColourDepth::None, false, false, {7, 0, false, false, true, false}},
      {0x0F, ColourDepth::None, false, false, {7, 0, true, false, false, false}},
      // The monochrome adapter: underline, reverse, invisible, bright.
      {0x01, ColourDepth::Sixteen, true, true, {7, 0, false, false, false, true}},
      {0x09, ColourDepth::Sixteen, true, true, {15, 0, false, false, false, true}},
      {0x70, ColourDepth::Sixteen, true, true, {0, 7, false, false, false, false}},
      {0x00, ColourDepth::Sixteen, true, true, {0, 0, false, false, false, false}},
      {0x0F, ColourDepth::Eight, true, true, {7, 0, true, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_style(c.attr, c.depth, c.monochrome, c.can_blink), c.style)
        << std::hex << int(c.attr) << " depth " << int(c.depth) << (c.monochrome ? " mono" : "");
  }
  EXPECT_EQ(terminal_colour(1, ColourDepth::Sixteen), 4);   // blue is ANSI 4
  EXPECT_EQ(terminal_colour(12, ColourDepth::Sixteen), 9);  // light red is ANSI bright red
  EXPECT_EQ(terminal_colour(6, ColourDepth::Eight), 3);     // brown as yellow
  EXPECT_EQ(terminal_colour(6, ColourDepth::Palette256), 130);
  EXPECT_EQ(terminal_colour(7, ColourDepth::Palette256), 248);
}

TEST(ScreenText, RowsFromFirstToLastNonBlankWithGlyphs) {
  std::vector<uint8_t> video(0x10000, 0);
  auto put = [&](int row, int column, const char* text) {
    for (int i = 0; text[i]; ++i) video[(row * 80 + column + i) * 2] = static_cast<uint8_t>(text[i]);
  };
  put(2, 0, "\xc9\xcd\xbb");
  put(4, 3, "Fatal: no memory   ");
  EXPECT_EQ(screen_text_for_exit(video.data(), 25, 80), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\n   Fatal: no memory\n");
  std::vector<uint8_t> blank(0x10000, 0);
  EXPECT_EQ(screen_text_for_exit(blank.data(), 25, 80), "");
}

}  // namespace
