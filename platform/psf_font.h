// Console fonts in PSF format (versions 1 and 2, plain or gzip-compressed),
// as Debian's console-setup-linux ships them under /usr/share/consolefonts,
// with their Unicode tables: the stand-in kernel draws captured text
// screens with them.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct PsfFont {
  int width = 0;   // pixels; a row of a glyph takes (width + 7) / 8 bytes
  int height = 0;
  int glyph_count = 0;
  std::vector<uint8_t> glyphs;                     // glyph_count * bytes_per_glyph
  std::unordered_map<char32_t, int> unicode_glyph;  // character -> glyph index

  int bytes_per_row() const { return (width + 7) / 8; }
  int bytes_per_glyph() const { return bytes_per_row() * height; }
  // The glyph that shows the character, or -1 when the font has none.
  int glyph_for(char32_t character) const;
  // Pixel (x, y) of glyph g is set.
  bool pixel(int g, int x, int y) const;
};

// Parses a font from its bytes (already decompressed). False with a reason
// in *error for anything that is not a whole PSF font.
bool parse_psf_font(const std::vector<uint8_t>& bytes, PsfFont& font, std::string* error);
// Reads a font file; a gzip-compressed one (".gz") is decompressed first.
bool load_psf_font(const std::string& path, PsfFont& font, std::string* error);

// The folder searched for console fonts: $PVX_CONSOLE_FONTS, else
// /usr/share/consolefonts.
std::string console_font_directory();
