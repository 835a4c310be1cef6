/*
 * Turns run-length encoded PCX files into 0xRRGGBB pixels, and 16-colour index pictures into such
 * files. Decoding starts with the header check, which settles the sizes that the later steps rely
 * on. Then a palette is chosen, the runs are expanded into one buffer of plane lines, and the
 * pixels are put together from that buffer. Encoding fills in a header and appends the runs behind
 * it. No state is kept between calls.
 */
#include "platform/pcx.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace {

constexpr int MAX_PCX_SIDE = 4096;
// A line may carry a few bytes beyond what its pixels need (writers pad
// them to an even length, some further); more cannot belong to the width.
constexpr int MAX_LINE_PADDING = 4;
// A run of the data gives at most 63 bytes from two.
constexpr std::size_t MAX_RUN = 63;

bool fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

uint32_t rgb(const uint8_t* triple) {
  return static_cast<uint32_t>(triple[0]) << 16 | static_cast<uint32_t>(triple[1]) << 8 | triple[2];
}

constexpr std::array<uint32_t, 4> CGA_COLOURS{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

}  // namespace

const std::array<uint32_t, 16> PC_COLOURS{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Fields are stored as they are read and judged afterwards, so a false result can leave the header
// partly filled.
bool parse_pcx_header(std::span<const uint8_t> file, PcxHeader& header, std::string* error) {
  if (file.size() < PCX_HEADER_SIZE) return fail(error, "the file is shorter than a PCX header");
  const uint8_t* h = file.data();
  if (h[PCX_MANUFACTURER] != 0x0A) return fail(error, "not a PCX file");
  if (h[PCX_ENCODING] != 1) return fail(error, "not a run-length encoded PCX file");
  header.version = h[PCX_VERSION];
  if (header.version > 5 || header.version == 1) return fail(error, "unknown PCX version");
  header.bits_per_pixel = h[PCX_BITS_PER_PIXEL];
  header.planes = h[PCX_PLANES];
  header.x_min = read_le16(h + PCX_X_MIN);
  header.y_min = read_le16(h + PCX_Y_MIN);
  header.x_max = read_le16(h + PCX_X_MAX);
  header.y_max = read_le16(h + PCX_Y_MAX);
  header.bytes_per_line = read_le16(h + PCX_BYTES_PER_LINE);
  for (int i = 0; i < 16; ++i) header.palette[static_cast<std::size_t>(i)] = rgb(h + PCX_PALETTE_16 + 3 * i);

  const int bpp = header.bits_per_pixel;
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return fail(error, "unsupported bits per pixel");
  if (header.planes < 1 || header.planes > 4) return fail(error, "unsupported number of planes");
  // Indexed pictures have 2 to 16 colours from the header's palette, or 256
  // from the palette at the end; 32 to 128 colours have nowhere to come from.
  const int depth = bpp * header.planes;
  // Depth 3 (three planes of 1 bit) passes as 8 colours, and two planes of 4 bits pass as 256. Two
  // planes of 8 bits make 16 and are refused.
  const bool indexed = depth <= 4 || depth == 8;
  const bool true_colour = bpp == 8 && header.planes >= 3;
  if (!indexed && !true_colour) return fail(error, "unsupported pixel layout");
  // The corners are inclusive: 0 to 319 is 320 pixels. This test must come before the size
  // arithmetic, because a negative width or height would become a huge number once cast to size_t.
  if (header.x_max < header.x_min || header.y_max < header.y_min) return fail(error, "the picture has no size");
  if (header.width() > MAX_PCX_SIDE || header.height() > MAX_PCX_SIDE) return fail(error, "the picture is too large");
  // Bits are rounded up to whole bytes: 10 pixels at 1 bit need (10 + 7) / 8 = 2 bytes, so line
  // lengths from 2 to 6 are accepted.
  const int line_needs = (header.width() * bpp + 7) / 8;
  if (header.bytes_per_line == 0 || header.bytes_per_line < line_needs)
    return fail(error, "the line length does not hold the picture's width");
  if (header.bytes_per_line > line_needs + MAX_LINE_PADDING)
    return fail(error, "the line length does not match the picture's width");
  // The side limit alone is not enough: 4096 by 4096 pixels at 4 bytes already fill the 64 MiB,
  // and the line data comes on top.
  if (pcx_decoded_bytes(header) > PCX_MAX_DECODED_BYTES) return fail(error, "the picture is too large");
  return true;
}

std::size_t pcx_decoded_bytes(const PcxHeader& header) {
  const std::size_t lines = static_cast<std::size_t>(header.height());
  const std::size_t data = static_cast<std::size_t>(header.bytes_per_line) * header.planes * lines;
  const std::size_t pixels = static_cast<std::size_t>(header.width()) * lines * sizeof(uint32_t);
  return data + pixels;
}

// The picture is emptied first and gets its size after all runs have expanded, so a false result
// leaves it empty. The allocations can still throw bad_alloc, which the caller has to handle.
bool decode_pcx(std::span<const uint8_t> file, RgbPicture& picture, std::string* error) {
  picture = RgbPicture{};
  PcxHeader header;
  if (!parse_pcx_header(file, header, error)) return false;
  const int width = header.width();
  const int height = header.height();
  const int bpp = header.bits_per_pixel;
  const int planes = header.planes;
  const bool true_colour = bpp * planes > 8;

  std::array<uint32_t, 256> palette{};
  std::size_t data_end = file.size();
  if (!true_colour && bpp * planes == 8) {
    if (file.size() < PCX_HEADER_SIZE + PCX_PALETTE_256_SIZE || file[file.size() - PCX_PALETTE_256_SIZE] != 0x0C)
      return fail(error, "the 256-colour palette is missing");
    const uint8_t* p = file.data() + file.size() - PCX_PALETTE_256_SIZE + 1;
    for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = rgb(p + 3 * i);
    // The runs must stop before the palette, or its bytes would be taken for picture data. In a
    // 1000-byte file the 0Ch marker is at 231 and the runs occupy 128 to 230.
    data_end = file.size() - PCX_PALETTE_256_SIZE;
  } else if (!true_colour) {
    const int colours = 1 << (bpp * planes);
    // A header whose colours in use are all the same, such as all zero, counts as having no
    // palette. Standard colours for 2, 4 or more entries then replace it, since the picture would
    // otherwise be one flat colour.
    bool header_has_palette = false;
    for (int i = 1; i < colours; ++i) header_has_palette |= header.palette[static_cast<std::size_t>(i)] != header.palette[0];
    for (int i = 0; i < colours; ++i) {
      uint32_t c = header.palette[static_cast<std::size_t>(i)];
      if (!header_has_palette) {
        if (colours == 2) c = i ? 0xFFFFFF : 0x000000;
        else if (colours == 4) c = CGA_COLOURS[static_cast<std::size_t>(i)];
        else c = PC_COLOURS[static_cast<std::size_t>(i)];
      }
      palette[static_cast<std::size_t>(i)] = c;
    }
  }

  // Run-length data for every line of every plane; a file too short to
  // give that many bytes is refused before anything is allocated.
  const std::size_t line_bytes = static_cast<std::size_t>(header.bytes_per_line) * planes;
  const std::size_t total = line_bytes * static_cast<std::size_t>(height);
  // This is an upper bound, with an odd last byte rounded up: 100 data bytes can give at most (100
  // / 2 + 1) * 63 = 3213. Passing it does not prove the data complete, so the loop below still
  // checks every read.
  if (data_end < PCX_HEADER_SIZE || ((data_end - PCX_HEADER_SIZE) / 2 + 1) * MAX_RUN < total)
    return fail(error, "the picture data ends early");
  std::vector<uint8_t> data(total);
  std::size_t in = PCX_HEADER_SIZE;
  std::size_t out = 0;
  // The data is one stream, so a run may cross from one plane or line into the next. A run with
  // count 0 writes nothing but still uses up two bytes, so the loop always ends.
  while (out < total) {
    if (in >= data_end) return fail(error, "the picture data ends early");
    uint8_t b = file[in++];
    std::size_t count = 1;
    if ((b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (in >= data_end) return fail(error, "a run has no value byte");
      b = file[in++];
    }
    if (count > total - out) return fail(error, "a run goes past the end of the picture");
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(out), count, b);
    out += count;
  }

  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = data.data() + static_cast<std::size_t>(y) * line_bytes;
    for (int x = 0; x < width; ++x) {
      uint32_t colour = 0;
      if (true_colour) {
        // The planes of a line follow one another as red, green and blue, bytes_per_line apart. A
        // fourth plane is skipped.
        for (int p = 0; p < 3; ++p)
          colour = colour << 8 | line[static_cast<std::size_t>(p) * header.bytes_per_line + x];
      } else {
        unsigned index = 0;
        for (int p = 0; p < planes; ++p) {
          const uint8_t* plane = line + static_cast<std::size_t>(p) * header.bytes_per_line;
          const int bit = x * bpp;
          // The leftmost pixel sits in the highest bits. At 2 bits per pixel, x = 5 starts at bit
          // 10, so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
          const unsigned value = (plane[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // Plane 0 gives the lowest bits of the index: with four 1-bit planes, bits set in planes
          // 0 and 2 make colour 5.
          index |= value << (p * bpp);
        }
        colour = palette[index & 0xFF];
      }
      picture.pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
  return true;
}

std::vector<uint8_t> encode_pcx_16(int width, int height, std::span<const uint8_t> indexes,
                                   const std::array<uint32_t, 16>& palette) {
  // Whole bytes, rounded up to an even count: 17 pixels need 3 bytes and get 4.
  const int bytes_per_line = ((width + 7) / 8 + 1) & ~1;
  std::vector<uint8_t> file(PCX_HEADER_SIZE, 0);
  // This pointer holds only until the first push_back below, which may move the buffer, so the
  // whole header is written before any picture data.
  uint8_t* h = file.data();
  h[PCX_MANUFACTURER] = 0x0A;
  h[PCX_VERSION] = 5;
  h[PCX_ENCODING] = 1;
  h[PCX_BITS_PER_PIXEL] = 1;
  write_le16(h + PCX_X_MAX, static_cast<uint16_t>(width - 1));
  write_le16(h + PCX_Y_MAX, static_cast<uint16_t>(height - 1));
  write_le16(h + PCX_H_DPI, static_cast<uint16_t>(width));
  write_le16(h + PCX_V_DPI, static_cast<uint16_t>(height));
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = palette[static_cast<std::size_t>(i)];
    h[PCX_PALETTE_16 + 3 * i] = static_cast<uint8_t>(c >> 16);
    h[PCX_PALETTE_16 + 3 * i + 1] = static_cast<uint8_t>(c >> 8);
    h[PCX_PALETTE_16 + 3 * i + 2] = static_cast<uint8_t>(c);
  }
  h[PCX_PLANES] = 4;
  write_le16(h + PCX_BYTES_PER_LINE, static_cast<uint16_t>(bytes_per_line));
  write_le16(h + PCX_PALETTE_INFO, 1);
  write_le16(h + PCX_SCREEN_WIDTH, static_cast<uint16_t>(width));
  write_le16(h + PCX_SCREEN_HEIGHT, static_cast<uint16_t>(height));

  std::vector<uint8_t> line(static_cast<std::size_t>(bytes_per_line));
  for (int y = 0; y < height; ++y) {
    for (int p = 0; p < 4; ++p) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * width + x;
        // Pixels past the end of the span count as colour 0, so a short span still gives a full
        // picture.
        const uint8_t index = at < indexes.size() ? indexes[at] : 0;
        if ((index >> p) & 1) line[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      // Runs stay within the line of one plane, 63 bytes at most.
      for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
        // A byte with both top bits set would be read back as a run count, so even a single one
        // needs a prefix: FFh is written as C1h FFh. Other single bytes stand alone.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) file.push_back(static_cast<uint8_t>(0xC0 | run));
        file.push_back(line[i]);
        i += run;
      }
    }
  }
  return file;
}
