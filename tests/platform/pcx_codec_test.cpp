// PCX pictures: captured screens survive encoding and decoding, the other
// layouts decode with their palettes, and damaged files are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/little_endian.h"
#include "platform/pcx.h"
#include "platform/psf_font.h"
#include "platform/screen_capture.h"

namespace {

// A text screen of 80x25 cells with every character and attribute.
std::vector<uint8_t> sample_screen() {
  std::vector<uint8_t> cells(80 * 25 * 2);
  for (int i = 0; i < 80 * 25; ++i) {
    // Each cell is a character byte followed by its attribute byte. The cast wraps at 256, and
    // since 7 is odd, i * 7 also runs through all 256 attribute values before it repeats.
    cells[static_cast<std::size_t>(2 * i)] = static_cast<uint8_t>(i);
    cells[static_cast<std::size_t>(2 * i + 1)] = static_cast<uint8_t>(i * 7);
  }
  return cells;
}

// Builds a header with the minimum coordinates and the 16-colour palette left at zero. The line
// length is per plane and is given separately from the width, so that a test can add padding or
// make the two disagree.
std::vector<uint8_t> header(int bpp, int planes, int width, int height, int bytes_per_line) {
  std::vector<uint8_t> h(PCX_HEADER_SIZE, 0);
  h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = static_cast<uint8_t>(bpp);
  // The header stores the last coordinate and not the size: a width of 3 is written as 2.
  write_le16(h.data() + PCX_X_MAX, static_cast<uint16_t>(width - 1));
  write_le16(h.data() + PCX_Y_MAX, static_cast<uint16_t>(height - 1));
  h[PCX_PLANES] = static_cast<uint8_t>(planes);
  write_le16(h.data() + PCX_BYTES_PER_LINE, static_cast<uint16_t>(bytes_per_line));
  return h;
}

TEST(PcxCodec, CapturedScreenRoundTrips) {
  std::string error;
  const ScreenFont* font = capture_font_for_rows(25, &error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 16);
  const std::vector<uint8_t> cells = sample_screen();
  const std::vector<uint8_t> pixels = render_text_screen(cells, 25, 80, *font);
  ASSERT_EQ(pixels.size(), 640u * 400u);
  const std::vector<uint8_t> file = encode_pcx_16(640, 400, pixels, PC_COLOURS);
  // Sixteen colours need four bits a pixel, so the picture without runs would take 128000 bytes.
  EXPECT_LT(file.size(), 640u * 400u / 2);  // the runs do compress

  RgbPicture picture;
  ASSERT_TRUE(decode_pcx(file, picture, &error)) << error;
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  // The rendered pixels are colour numbers and the decoded ones are RGB values, so each number
  // goes through the palette before comparing. ASSERT stops at the first difference instead of
  // reporting up to 256000.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(picture.pixels[i], PC_COLOURS[pixels[i]]) << "pixel " << i;

  // 'A' (cell 65: attribute 65*7 = C7h) draws grey foreground pixels on its
  // red background (bit 7 is the bright background: colour 12).
  const int x0 = 65 * 8, y0 = 0;
  int foreground = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) foreground += pixels[static_cast<std::size_t>((y0 + y) * 640 + x0 + x)] == 7;
  EXPECT_GT(foreground, 10);
  // The cell's top left corner lies outside the letter's strokes, so it shows the background
  // colour.
  EXPECT_EQ(pixels[static_cast<std::size_t>(x0)], 12);
}

TEST(PcxCodec, ConsoleFontShowsEveryCodePageCharacter) {
  std::string error;
  for (int rows : {25, 28, 50}) {
    const ScreenFont* font = capture_font_for_rows(rows, &error);
    ASSERT_NE(font, nullptr) << error;
    std::string missing;
    // Codes 0, 20h and 255 are left out because they are blank in code page 437. The others that
    // lack a glyph are gathered in one string, so a failure names them all at once.
    for (int b = 1; b < 255; ++b)
      if (b != 0x20 && !font->found[static_cast<std::size_t>(b)]) missing += std::to_string(b) + " ";
    EXPECT_EQ(missing, "") << rows << " rows";
  }
}

TEST(PcxCodec, LayoutsDecodeWithTheirPalettes) {
  std::string error;
  RgbPicture picture;
  {  // 8 bits, one plane, the 256-colour palette at the end
    std::vector<uint8_t> f = header(8, 1, 3, 1, 4);
    // A byte with its top two bits set is a run whose length is in the low six bits, so C2h means
    // two. A colour of C0h or above, such as C5h, must itself be written as a run, while 07h can
    // stand alone.
    f.insert(f.end(), {0xC2, 0xC5, 0x07, 0x00});  // two of C5h, 07h, then the pad byte
    // This marker byte comes right before the 768 palette bytes at the end of the file.
    f.push_back(0x0C);
    std::vector<uint8_t> palette(768, 0);
    palette[0xC5 * 3] = 0x12, palette[0xC5 * 3 + 1] = 0x34, palette[0xC5 * 3 + 2] = 0x56;
    palette[7 * 3 + 2] = 0xFF;
    f.insert(f.end(), palette.begin(), palette.end());
    ASSERT_TRUE(decode_pcx(f, picture, &error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x123456, 0x123456, 0x0000FF}));
  }
  {  // 1 bit, one plane, no palette in the header: black and white
    std::vector<uint8_t> f = header(1, 1, 4, 1, 2);
    // A0h is 1010 0000 in bits; the highest bit is the leftmost pixel, which gives white, black,
    // white, black.
    f.insert(f.end(), {0xA0, 0x00});
    ASSERT_TRUE(decode_pcx(f, picture, &error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0}));
  }
  {  // 4 bits, one plane, the header's palette
    std::vector<uint8_t> f = header(4, 1, 2, 1, 2);
    // The high half of A3h is the left pixel, so it takes entry Ah, given only a red part here,
    // and the right pixel takes entry 3, given only a green part.
    f[PCX_PALETTE_16 + 3 * 0xA] = 0xAB;
    f[PCX_PALETTE_16 + 3 * 3 + 1] = 0xCD;
    f.insert(f.end(), {0xA3, 0x00});
    ASSERT_TRUE(decode_pcx(f, picture, &error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xAB0000, 0x00CD00}));
  }
  {  // 8 bits, three planes: true colour
    std::vector<uint8_t> f = header(8, 3, 1, 1, 2);
    // A line holds its whole red plane, then green, then blue, each two bytes long with one pixel
    // and one pad byte.
    f.insert(f.end(), {0x11, 0, 0x22, 0, 0x33, 0});
    ASSERT_TRUE(decode_pcx(f, picture, &error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x112233}));
  }
}

TEST(PcxCodec, DamagedFilesAreRefused) {
  // Eight pixels at one bit need one byte, padded to two. This header has no picture data after
  // it, so a case that gets past the header checks must bring its own.
  const std::vector<uint8_t> good = header(1, 4, 8, 2, 2);
  // Each case changes its own copy, so the damage does not add up from one case to the next.
  auto with = [&](auto change) {
    std::vector<uint8_t> f = good;
    change(f);
    return f;
  };
  // 11h is below C0h, so each byte stands for itself and 16 bytes in the file are 16 bytes of
  // picture.
  const std::vector<uint8_t> data(16, 0x11);  // 2 lines x 4 planes x 2 bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason = nullptr;  // when the header alone must be refused, before any allocation
  } cases[] = {
      {"empty", {}},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"not PCX", with([](auto& f) { f[0] = 0x0B; })},
      {"zero width", with([](auto& f) { write_le16(f.data() + PCX_X_MAX, 0xFFFF); write_le16(f.data() + PCX_X_MIN, 1); })},
      {"zero line length", with([](auto& f) { write_le16(f.data() + PCX_BYTES_PER_LINE, 0); })},
      {"line too short for the width", with([](auto& f) { write_le16(f.data() + PCX_X_MAX, 100); })},
      {"five planes", with([](auto& f) { f[PCX_PLANES] = 5; })},
      {"three bits", with([](auto& f) { f[PCX_BITS_PER_PIXEL] = 3; })},
      {"64 colours: no palette holds them", with([](auto& f) { f[PCX_BITS_PER_PIXEL] = 2, f[PCX_PLANES] = 3; })},
      {"no data", good},
      {"data ends early", with([&](auto& f) { f.insert(f.end(), data.begin(), data.begin() + 10); })},
      {"run past the end", with([](auto& f) { f.insert(f.end(), {0xFF, 0x11}); })},
      {"run without its value", with([](auto& f) { f.insert(f.end(), {0xC3}); })},
      {"8-bit without a palette", with([](auto& f) {
         f[PCX_BITS_PER_PIXEL] = 8, f[PCX_PLANES] = 1;
         write_le16(f.data() + PCX_BYTES_PER_LINE, 8);
         // D0h is a run of 16, exactly two lines of 8 bytes, so the picture data is complete and
         // just the palette is lacking.
         f.insert(f.end(), {0xD0, 0x01});
       })},
      {"huge", with([](auto& f) { write_le16(f.data() + PCX_X_MAX, 60000); write_le16(f.data() + PCX_BYTES_PER_LINE, 8000); })},
      {"65535 bytes a line for 8 pixels", with([](auto& f) { write_le16(f.data() + PCX_BYTES_PER_LINE, 65535); }),
       "line length does not match"},
      {"a line longer than its padding", with([](auto& f) { write_le16(f.data() + PCX_BYTES_PER_LINE, 6); }),
       "line length does not match"},
      {"over 64 MB decoded (4096 x 4096 true colour)", with([](auto& f) {
         f[PCX_BITS_PER_PIXEL] = 8, f[PCX_PLANES] = 3;
         write_le16(f.data() + PCX_X_MAX, 4095), write_le16(f.data() + PCX_Y_MAX, 4095);
         // 4096 bytes fit 4096 pixels exactly, so the line length check passes and the size is
         // what gets refused.
         write_le16(f.data() + PCX_BYTES_PER_LINE, 4096);
       }),
       "too large"},
      {"a file far too short for the picture's size", with([](auto& f) {
         write_le16(f.data() + PCX_X_MAX, 1023), write_le16(f.data() + PCX_Y_MAX, 767);
         write_le16(f.data() + PCX_BYTES_PER_LINE, 128);
         // The picture needs 128 x 4 x 768 = 393216 bytes. A run of two file bytes gives at most
         // 63, so these two runs give 126.
         f.insert(f.end(), {0xFF, 0x00, 0xFF, 0x00});
       }),
       "ends early"},
  };
  for (const Case& c : cases) {
    RgbPicture picture;
    std::string error;
    EXPECT_FALSE(decode_pcx(c.file, picture, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    if (c.reason != nullptr) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
      PcxHeader parsed;
      // The header of the "ends early" case is valid in itself, so parsing it succeeds and the
      // shortage is found in decoding; the other two reasons already fail in the header. The null
      // pointer shows that the message is optional.
      EXPECT_EQ(parse_pcx_header(c.file, parsed, nullptr), std::string(c.reason) == "ends early") << c.what;
    }
  }
  std::vector<uint8_t> whole = good;
  whole.insert(whole.end(), data.begin(), data.end());
  RgbPicture picture;
  // The unchanged header with its full 16 bytes decodes, which shows that the refusals above come
  // from the damage and not from the base header.
  EXPECT_TRUE(decode_pcx(whole, picture, nullptr));
}

TEST(PsfFont, DamagedFontsAreRefused) {
  PsfFont font;
  std::string error;
  EXPECT_FALSE(parse_psf_font({}, font, &error));
  EXPECT_FALSE(parse_psf_font({0x36, 0x04, 0x00, 0x10, 0x00}, font, &error));  // 256 glyphs promised
  // Four header bytes, then 256 glyphs of 16 rows with one byte per row.
  std::vector<uint8_t> one(4 + 256 * 16, 0);
  one[0] = 0x36, one[1] = 0x04, one[2] = 0x02, one[3] = 16;  // with a table
  // Row 3 of glyph 65 is 18h, 0001 1000 in bits, which sets columns 3 and 4.
  one[4 + 65 * 16 + 3] = 0x18;
  one.insert(one.end(), {0x41, 0x00, 0xFF, 0xFF});  // glyph 0 stands for 'A'
  ASSERT_TRUE(parse_psf_font(one, font, &error)) << error;
  // The table decides and not the character's code: 'A' is 65 but gets glyph 0, and 'B', which no
  // entry names, gets -1.
  EXPECT_EQ(font.glyph_for(U'A'), 0);
  EXPECT_EQ(font.glyph_for(U'B'), -1);
  EXPECT_TRUE(font.pixel(65, 3, 3));
  EXPECT_FALSE(font.pixel(65, 9, 3));  // outside the glyph: nothing
}

}  // namespace
