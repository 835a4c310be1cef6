// The PC's memory as the programs above see it: text video memory (one
// 64 KiB segment each for B000h and B800h) and the BIOS data area (0040h).
// Offsets are 16-bit, so an address always wraps inside its segment and a
// stray coordinate can never reach outside the buffer.
#pragma once
#include <cstdint>

constexpr uint16_t SEG_BIOS_DATA = 0x0040;
constexpr uint16_t SEG_VIDEO_MONO = 0xB000;
constexpr uint16_t SEG_VIDEO_COLOUR = 0xB800;

// BIOS data area bytes the toolkit reads.
constexpr uint16_t BDA_SHIFT_STATE = 0x17;    // keyboard shift flags
constexpr uint16_t BDA_COLUMNS = 0x4A;        // word: text columns
constexpr uint16_t BDA_TIMER_TICKS = 0x6C;    // dword: ticks since midnight
constexpr uint16_t BDA_ROWS_MINUS_ONE = 0x84; // byte: rows - 1 (EGA and later)
constexpr uint16_t BDA_VIDEO_CONTROL = 0x87;  // byte: EGA control, bit 0 = cursor emulation off

// Reads and writes. Segments other than the three above read as 0 and
// ignore writes. Reading the timer tick dword gives the clock's tick count.
uint8_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);
uint32_t peek_dword(uint16_t segment, uint16_t offset);
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value);
void poke_word(uint16_t segment, uint16_t offset, uint16_t value);

// Direct pointer to a whole 64 KiB segment (video or BIOS data), for block
// moves and for the back ends; null for any other segment.
uint8_t* segment_base(uint16_t segment);
constexpr uint32_t SEGMENT_SIZE = 0x10000;

// Damage tracking for the back ends: every poke into a video segment, and
// every BIOS scroll, records the cells written. Code that writes through
// segment_base() must call mark_video_written() for the bytes it wrote.
void mark_video_written(uint16_t segment, uint16_t offset, uint32_t length);
// Damage since the last call, per text row in the current geometry
// (columns from the BIOS data area): first and last column written, or
// first > last when the row was not touched. Clears the record.
struct RowDamage { int16_t first; int16_t last; };
constexpr int MAX_TEXT_ROWS = 50;
void take_video_damage(uint16_t segment, RowDamage (&rows)[MAX_TEXT_ROWS]);
