// Code page 437: the PC's character set, as Unicode glyphs for the terminal
// and back again for typed characters. Every byte has a glyph, the control
// range included (01h is the smiling face, 7Fh the house); 00h and FFh show
// as blanks.
#pragma once
#include <cstddef>
#include <cstdint>

// The glyph of a screen byte.
char32_t cp437_to_unicode(uint8_t byte);

// The byte 80h..FFh that shows the character, or -1. Characters below 80h
// are not looked up here: typed ASCII is its own byte, and the glyphs of the
// control range stand for keys (Ctrl-A, Enter ...) rather than characters.
int unicode_to_cp437(char32_t character);

// The glyph of a screen byte as UTF-8 into out (at least 4 bytes); returns
// the length, 1 to 3.
std::size_t cp437_to_utf8(uint8_t byte, char* out);
