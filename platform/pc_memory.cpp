// The stand-in PC's memory: two text video segments and the BIOS data area,
// each a 64 KiB array addressed by a 16-bit offset (so addresses wrap inside
// their segment), and the record of which video cells changed.
#include "platform/pc_memory.h"

#include <algorithm>
#include <array>

#include "platform/clock.h"
#include "platform/machine.h"

namespace {

using Segment = std::array<uint8_t, SEGMENT_SIZE>;

struct VideoSegment {
  Segment bytes{};
  // What the damage record last saw, so that writes through segment_base()
  // can be compared afterwards and rewrites of the same bytes cost nothing.
  Segment seen{};
  bool all_damaged = true;
  RowDamage rows[MAX_TEXT_ROWS];
};

struct PcMemory {
  Segment bios_data{};
  VideoSegment mono;
  VideoSegment colour;
};

PcMemory memory;

VideoSegment* video_segment(uint16_t segment) {
  if (segment == SEG_VIDEO_MONO) return &memory.mono;
  if (segment == SEG_VIDEO_COLOUR) return &memory.colour;
  return nullptr;
}

void clear_rows(VideoSegment& video) {
  for (RowDamage& row : video.rows) row = RowDamage{1, 0};
}

int text_columns() {
  int columns = memory.bios_data[BDA_COLUMNS] | (memory.bios_data[BDA_COLUMNS + 1] << 8);
  return columns > 0 ? columns : 80;
}

// Records the change of the cell holding `offset`.
void damage_cell(VideoSegment& video, uint16_t offset) {
  note_machine_activity();
  if (video.all_damaged) return;
  const int columns = text_columns();
  const int cell = offset / 2;
  const int row = cell / columns;
  if (row >= MAX_TEXT_ROWS) return;
  const auto column = static_cast<int16_t>(cell % columns);
  RowDamage& damage = video.rows[row];
  if (damage.first > damage.last) {
    damage = RowDamage{column, column};
  } else {
    damage.first = std::min(damage.first, column);
    damage.last = std::max(damage.last, column);
  }
}

void compare_and_record(VideoSegment& video, uint16_t offset) {
  if (video.bytes[offset] != video.seen[offset]) {
    video.seen[offset] = video.bytes[offset];
    damage_cell(video, offset);
  }
}

bool is_timer_byte(uint16_t offset) {
  return offset >= BDA_TIMER_TICKS && offset < BDA_TIMER_TICKS + 4;
}

// Reads `count` bytes of the BIOS data area from `offset`, little-endian.
// The timer tick dword comes from the clock, read once per access; only a
// read that takes in its low byte (the byte a busy wait watches) counts as
// the program reading the tick.
uint32_t read_bios_data(uint16_t offset, int count) {
  bool timer = false, low_byte = false;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<uint16_t>(offset + i);
    timer = timer || is_timer_byte(at);
    low_byte = low_byte || at == BDA_TIMER_TICKS;
  }
  const uint32_t ticks = !timer ? 0 : low_byte ? bios_timer_ticks() : clock_peek_ticks();
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<uint16_t>(offset + i);
    const uint8_t byte = is_timer_byte(at) ? static_cast<uint8_t>(ticks >> (8 * (at - BDA_TIMER_TICKS)))
                                           : memory.bios_data[at];
    value |= static_cast<uint32_t>(byte) << (8 * i);
  }
  return value;
}

}  // namespace

void reset_memory_state() {
  memory.bios_data.fill(0);
  for (VideoSegment* video : {&memory.mono, &memory.colour}) {
    video->bytes.fill(0);
    video->seen.fill(0);
    video->all_damaged = true;
    clear_rows(*video);
  }
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
  if (segment == SEG_BIOS_DATA) return static_cast<uint8_t>(read_bios_data(offset, 1));
  if (VideoSegment* video = video_segment(segment)) return video->bytes[offset];
  return 0;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
  if (segment == SEG_BIOS_DATA) return static_cast<uint16_t>(read_bios_data(offset, 2));
  return static_cast<uint16_t>(peek_byte(segment, offset) |
                               peek_byte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

uint32_t peek_dword(uint16_t segment, uint16_t offset) {
  if (segment == SEG_BIOS_DATA) return read_bios_data(offset, 4);
  return peek_word(segment, offset) |
         static_cast<uint32_t>(peek_word(segment, static_cast<uint16_t>(offset + 2))) << 16;
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == SEG_BIOS_DATA) {
    memory.bios_data[offset] = value;
    return;
  }
  if (VideoSegment* video = video_segment(segment)) {
    video->bytes[offset] = value;
    compare_and_record(*video, offset);
  }
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
  poke_byte(segment, offset, static_cast<uint8_t>(value));
  poke_byte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t* segment_base(uint16_t segment) {
  if (segment == SEG_BIOS_DATA) return memory.bios_data.data();
  if (VideoSegment* video = video_segment(segment)) return video->bytes.data();
  return nullptr;
}

void mark_video_written(uint16_t segment, uint16_t offset, uint32_t length) {
  VideoSegment* video = video_segment(segment);
  if (!video) return;
  length = std::min(length, SEGMENT_SIZE);
  for (uint32_t i = 0; i < length; ++i) compare_and_record(*video, static_cast<uint16_t>(offset + i));
}

void take_video_damage(uint16_t segment, RowDamage (&rows)[MAX_TEXT_ROWS]) {
  VideoSegment* video = video_segment(segment);
  if (!video) {
    for (RowDamage& row : rows) row = RowDamage{1, 0};
    return;
  }
  if (video->all_damaged) {
    const auto last = static_cast<int16_t>(text_columns() - 1);
    for (RowDamage& row : rows) row = RowDamage{0, last};
    video->all_damaged = false;
  } else {
    std::copy(std::begin(video->rows), std::end(video->rows), std::begin(rows));
  }
  clear_rows(*video);
}

// The whole screen changed (mode set, font load): every cell counts as
// damaged until the next take, in whatever geometry that take finds.
void mark_video_all_damaged() {
  note_machine_activity();
  for (VideoSegment* video : {&memory.mono, &memory.colour}) {
    video->all_damaged = true;
    video->seen = video->bytes;
  }
}
