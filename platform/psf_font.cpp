/*
 * Turns a console font file, PSF version 1 or 2, into a PsfFont: glyph bitmaps and a map from
 * Unicode character to glyph index. load_psf_font unpacks the file into memory and hands the bytes
 * to parse_psf_font, which picks the version by the magic bytes, checks the header, copies the
 * bitmaps and then walks the Unicode table behind them. A failure comes back as false, with its
 * reason passed through fail. On a parsed font, glyph_for finds a glyph and pixel reads one dot of
 * it.
 */
#include "platform/psf_font.h"

#include <zlib.h>

#include <cstdlib>

#include "platform/little_endian.h"

namespace {

constexpr uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
constexpr uint8_t PSF1_MODE_512 = 0x01;
constexpr uint8_t PSF1_MODE_HAS_TABLE = 0x02;
constexpr uint8_t PSF1_MODE_SEQUENCES = 0x04;
constexpr uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t PSF2_HAS_TABLE = 0x01;

bool fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

void add_mapping(PsfFont& font, char32_t character, int glyph) {
  font.unicode_glyph.emplace(character, glyph);  // the first glyph named wins
}

// PSF1 table: per glyph 16-bit characters up to FFFFh; FFFEh starts the
// sequences, which are skipped.
void read_psf1_table(const std::vector<uint8_t>& bytes, std::size_t at, PsfFont& font) {
  // A table that stops early is no error: glyphs not reached just get no mapping. Testing at + 1
  // keeps both bytes of a value inside the buffer, so an odd last byte is ignored.
  for (int g = 0; g < font.glyph_count && at + 1 < bytes.size(); ++g) {
    bool in_sequences = false;
    while (at + 1 < bytes.size()) {
      const uint16_t u = read_le16(bytes.data() + at);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) in_sequences = true;
      else if (!in_sequences) add_mapping(font, u, g);
    }
  }
}

// UTF-8 character at bytes[at], or 0xFFFFFFFF when malformed; advances at.
char32_t read_utf8(const std::vector<uint8_t>& bytes, std::size_t& at) {
  const uint8_t b = bytes[at++];
  int more = 0;
  char32_t c = 0;
  if (b < 0x80) return b;
  // The lead byte's high bits give the number of continuation bytes, its low bits start the value.
  // E2 94 80 gives more = 2 and c = 2h, then 94h, then 2500h.
  if ((b & 0xE0) == 0xC0) more = 1, c = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) more = 2, c = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) more = 3, c = b & 0x07;
  else return 0xFFFFFFFF;
  for (; more > 0; --more) {
    // The byte that does not fit is left unread, so an FEh or FFh marker that cuts a character
    // short still reaches read_psf2_table.
    if (at >= bytes.size() || (bytes[at] & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = c << 6 | (bytes[at++] & 0x3F);
  }
  return c;
}

// PSF2 table: per glyph UTF-8 characters up to FFh; FEh starts sequences.
void read_psf2_table(const std::vector<uint8_t>& bytes, std::size_t at, PsfFont& font) {
  for (int g = 0; g < font.glyph_count && at < bytes.size(); ++g) {
    bool in_sequences = false;
    while (at < bytes.size()) {
      // FFh and FEh cannot occur in UTF-8, so they are tested before decoding.
      if (bytes[at] == 0xFF) {
        ++at;
        break;
      }
      if (bytes[at] == 0xFE) {
        in_sequences = true;
        ++at;
        continue;
      }
      // Characters inside sequences are decoded too, only to move at past them.
      const char32_t c = read_utf8(bytes, at);
      if (!in_sequences && c != 0xFFFFFFFF) add_mapping(font, c, g);
    }
  }
}

}  // namespace

int PsfFont::glyph_for(char32_t character) const {
  auto it = unicode_glyph.find(character);
  return it == unicode_glyph.end() ? -1 : it->second;
}

bool PsfFont::pixel(int g, int x, int y) const {
  if (g < 0 || g >= glyph_count || x < 0 || x >= width || y < 0 || y >= height) return false;
  // The leftmost pixel is the high bit and rows are padded to whole bytes: at width 12, x = 9 lies
  // in the row's second byte under mask 40h.
  const uint8_t row = glyphs[static_cast<std::size_t>(g * bytes_per_glyph() + y * bytes_per_row() + x / 8)];
  return (row & (0x80 >> (x % 8))) != 0;
}

bool parse_psf_font(const std::vector<uint8_t>& bytes, PsfFont& font, std::string* error) {
  // Nothing of an earlier font survives. After a false return the sizes may be set while glyphs is
  // empty, so the font must not be drawn from.
  font = PsfFont{};
  std::size_t glyph_start = 0;
  bool has_table = false;
  bool psf2 = false;
  if (bytes.size() >= 4 && bytes[0] == PSF1_MAGIC[0] && bytes[1] == PSF1_MAGIC[1]) {
    const uint8_t mode = bytes[2];
    font.width = 8;
    font.height = bytes[3];
    font.glyph_count = (mode & PSF1_MODE_512) ? 512 : 256;
    has_table = (mode & (PSF1_MODE_HAS_TABLE | PSF1_MODE_SEQUENCES)) != 0;
    glyph_start = 4;
  } else if (bytes.size() >= 32 && bytes[0] == PSF2_MAGIC[0] && bytes[1] == PSF2_MAGIC[1] &&
             bytes[2] == PSF2_MAGIC[2] && bytes[3] == PSF2_MAGIC[3]) {
    psf2 = true;
    const uint32_t header_size = read_le32(bytes.data() + 8);
    const uint32_t flags = read_le32(bytes.data() + 12);
    const uint32_t count = read_le32(bytes.data() + 16);
    const uint32_t glyph_size = read_le32(bytes.data() + 20);
    const uint32_t height = read_le32(bytes.data() + 24);
    const uint32_t width = read_le32(bytes.data() + 28);
    // The limits keep the int index in pixel small: at most 65536 * 64 * 8 bytes. glyph_size must
    // match because bytes_per_glyph works it out again from the size: 12 by 24 pixels gives 2 * 24
    // = 48.
    if (header_size < 32 || count == 0 || count > 65536 || height == 0 || height > 64 || width == 0 ||
        width > 64 || glyph_size != (width + 7) / 8 * height)
      return fail(error, "not a usable PSF2 font header");
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    font.glyph_count = static_cast<int>(count);
    has_table = (flags & PSF2_HAS_TABLE) != 0;
    glyph_start = header_size;
  } else {
    return fail(error, "not a PSF font");
  }
  // A PSF1 height is a raw byte, so 0 and 65 to 255 are turned away here.
  if (font.height <= 0 || font.height > 64) return fail(error, "not a usable glyph height");
  const std::size_t glyph_bytes = static_cast<std::size_t>(font.glyph_count) * font.bytes_per_glyph();
  // The first test must come first: it keeps the unsigned subtraction from wrapping when the
  // header size points past the end.
  if (glyph_start > bytes.size() || bytes.size() - glyph_start < glyph_bytes) return fail(error, "the font ends early");
  font.glyphs.assign(bytes.begin() + static_cast<std::ptrdiff_t>(glyph_start),
                     bytes.begin() + static_cast<std::ptrdiff_t>(glyph_start + glyph_bytes));
  if (has_table) {
    if (psf2)
      read_psf2_table(bytes, glyph_start + glyph_bytes, font);
    else
      read_psf1_table(bytes, glyph_start + glyph_bytes, font);
  }
  return true;
}

bool load_psf_font(const std::string& path, PsfFont& font, std::string* error) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (file == nullptr) return fail(error, "cannot open the font file");
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  for (;;) {
    const int n = gzread(file, chunk, sizeof chunk);
    if (n < 0) {
      gzclose(file);
      return fail(error, "cannot read the font file");
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // The limit of 4 MiB counts unpacked bytes, so a small file that expands enormously is stopped
    // within one chunk of it.
    if (bytes.size() > (4u << 20)) {
      gzclose(file);
      return fail(error, "the font file is too large");
    }
  }
  gzclose(file);
  return parse_psf_font(bytes, font, error);
}

std::string console_font_directory() {
  const char* dir = std::getenv("PVX_CONSOLE_FONTS");
  if (dir != nullptr && dir[0] != 0) return dir;
  return "/usr/share/consolefonts";
}
