// Fonts and font slots.
#include "printing/fonts.h"

#include <cstring>

#include "platform/little_endian.h"
#include "printing/driver_memory.h"
#include "printing/driver_system.h"
#include "printing/output_devices.h"

// Chooses the current font from printer_fonts, by id, by nearest match or as a default, and keeps
// its working state in fonts.font. A selection sets fonts.current and the entry, asks
// is_font_usable, then lets load_current_font fill in the rest, apply defaults, publish the
// strings and recompute the motion model. Numbered slots and the push stack share one table of
// records, each holding a copy of the state in a memory block. Optional abilities come from the
// install routines, which set feature bits, register record buffers and fill hooks; they must run
// before the font list is loaded.
FontCode fonts;
std::vector<FontDefinition> printer_fonts;

namespace {

constexpr uint16_t OUTPUT_NOT_SELECTED = 1;  // font output flags: not yet selected
constexpr uint16_t OUTPUT_DOWNLOADED = 2;    // downloaded for this output
// Pushed fonts use the keys -1 down to -999.
constexpr int16_t MAX_PUSH = 999;
// The state travels through a memory block as raw bytes, so FontState must stay trivially
// copyable.
constexpr uint16_t SLOT_BLOCK_SIZE = sizeof(FontState);

// The features as font selection sees them. During the first pass of select_default_font the
// download and width table bits are masked out, which makes is_font_usable refuse fonts that
// depend on them.
uint16_t active_features() {
  uint16_t f = fonts.features;
  if (fonts.download_features_hidden) f &= static_cast<uint16_t>(~(FEATURE_DOWNLOAD | FEATURE_WIDTH_TABLE));
  return f;
}

const FontDefinition* current_definition() {
  // fonts.current is -1 when no listed font is current; the upper check covers an index beyond a
  // list that has since become shorter.
  if (fonts.current < 0 || fonts.current >= static_cast<int>(printer_fonts.size())) return nullptr;
  return &printer_fonts[static_cast<size_t>(fonts.current)];
}

uint32_t absolute(int64_t v) { return static_cast<uint32_t>(v < 0 ? -v : v); }

// The derived values kept with the font.
void derive_sizes() {
  fonts.point_size = points_to_sp(fonts.font.entry.point_size);
  // Widths count in units of the pitch. Without a width table M counts 1, so the em is the pitch
  // itself; a table that gives M no width makes the em fall back to the point size. Metrics and
  // widths must therefore be final before this runs.
  fonts.em_width = static_cast<ScaledPoint>(char_width_units('M')) * fonts.font.metrics.pitch;
  if (fonts.em_width == 0) fonts.em_width = fonts.point_size;
}

void clear_spacing() {
  // An installed hook replaces the clearing below altogether.
  if (feature_hooks.spacing_reset) {
    feature_hooks.spacing_reset();
    return;
  }
  fonts.font.fine.spacing = 0;
  fonts.font.fine.spacing2 = 0;
  fonts.font.fine.spacing3 = 0;
}

// ---- Feature hooks ----

const char* download_name(const FontDefinition* def) {
  if (!def) return nullptr;
  // A file set explicitly wins over the path found when the fonts were loaded. An empty path gives
  // null.
  if (def->download_file) return def->download_file;
  return def->download_path[0] ? def->download_path.data() : nullptr;
}

// Returns 0 when the font can be used as far as its file goes, and 8 when a file is needed but
// cannot be had. It reads fonts.font.download, so that record must belong to the current font.
int16_t check_download_file() {
  const FontDefinition* def = current_definition();
  if (!def || !def->has_download) fonts.font.download = DownloadRecord{};
  if (drv.device.font_class == 0xFFFF) return 0;
  const char* file = download_name(def);
  // Neither a name in the record nor a path: the font needs no file, perhaps only its sequences. A
  // name without a path goes on to fail below.
  if (fonts.font.download.file_name == 0 && (!file || !*file)) return 0;
  if (!file || (driver_file_attributes(file) & DRV_ATTR_UNUSABLE)) return 8;
  return 0;
}

void put_hex(uint8_t byte) {
  // The high half goes first, so 0x4F is sent as the characters 4 and F.
  static const char digits[] = "0123456789ABCDEF";
  output_byte(static_cast<uint8_t>(digits[byte >> 4]));
  output_byte(static_cast<uint8_t>(digits[byte & 15]));
}

// Sends the font file to the output. Format 0 goes through byte for byte; any other format is read
// as segments of a marker byte, a type byte, a four-byte length and the data. A file that cannot
// be opened sends nothing.
void copy_download_file(const char* name, uint16_t format) {
  const int16_t handle = driver_open_file(name, DRV_FILE_READ, 0);
  if (handle < 0) return;
  uint8_t byte = 0;
  // End of file and a read error look the same here: both end the copying.
  auto next = [&](uint8_t& b) { return driver_read_file(handle, &b, 1) == 1; };
  if (format == 0) {
    while (next(byte)) output_byte(byte);
  } else {
    for (;;) {
      uint8_t marker = 0, type = 0;
      if (!next(marker) || !next(type)) break;
      output_byte(marker);
      output_byte(type);
      // Type 3 closes the file and has no length field, so the loop must stop before looking for
      // one.
      if (type == 3) break;
      uint8_t length_bytes[4] = {};
      bool whole = true;
      // Once a read fails, the short circuit skips the remaining ones, and a cut-off length is not
      // sent.
      for (uint8_t& b : length_bytes) whole = whole && next(b);
      if (!whole) break;
      for (uint8_t b : length_bytes) output_byte(b);
      // Lowest byte first: the bytes 00 02 00 00 give 512.
      const uint32_t length = static_cast<uint32_t>(length_bytes[0]) | static_cast<uint32_t>(length_bytes[1]) << 8 |
                              static_cast<uint32_t>(length_bytes[2]) << 16 |
                              static_cast<uint32_t>(length_bytes[3]) << 24;
      for (uint32_t i = 0; i < length; ++i) {
        // Leaves only this segment; at the end of the file the next marker read then fails and
        // ends the outer loop.
        if (!next(byte)) break;
        if (type == 2) {
          put_hex(byte);
          // Breaks the hex text after every 80 data bytes, which are 160 digits. A segment of 200
          // bytes gets breaks after bytes 80 and 160 and none after its last 40.
          if ((i + 1) % 80 == 0) {
            output_byte(0x0A);
            output_byte(0x0D);
          }
        } else {
          output_byte(byte);
        }
      }
    }
  }
  driver_close_file(handle);
}

void download_font(uint16_t moment) {
  const DownloadRecord& record = fonts.font.download;
  // Each record names the moment at which it wants to be sent; load_current_font calls with 1, and
  // a record with another moment is passed over.
  if (moment != record.moment) return;
  if (!(fonts.font.entry.flags & FONT_NEEDS_DOWNLOAD)) return;
  if (page.layout_flags & OUTPUT_DOWNLOADED) return;
  const uint16_t id = fonts.font.entry.font_id;
  bool known = false;
  // Zero marks a free entry in fonts.downloaded, so a font with id 0 never counts as known and is
  // sent whenever the code gets this far.
  for (uint16_t d : fonts.downloaded) known = known || (d == id && id != 0);
  if (!known) {
    end_font_output();
    feature_hooks.send_sequence(record.start_sequence, 1);
    const FontDefinition* def = current_definition();
    if (const char* file = download_name(def)) copy_download_file(file, record.format);
    feature_hooks.send_sequence(record.end_sequence, 1);
    // Takes the first free entry. When none is left the font goes unrecorded, and a later load
    // sends it again.
    for (uint16_t& d : fonts.downloaded)
      if (d == 0) {
        d = id;
        break;
      }
  }
  page.layout_flags |= OUTPUT_DOWNLOADED;
  // Stored copies of the same font get the mark too, so restoring such a slot brings it back in
  // page.layout_flags and the early return above applies.
  for (FontSlotRecord& slot : fonts.slots)
    if (slot.key != 0 && slot.font_id == id) slot.output_flags |= OUTPUT_DOWNLOADED;
}

// Character 0 stays 0 whatever the table says.
uint8_t map_through_table(uint8_t c) { return c == 0 ? 0 : fonts.font.mapping[c]; }

// Runs after a character and, if the table lists it, prints a second character over it. The
// position and driver state are saved and put back, so the overprint does not move the line on.
void print_composite(uint8_t c) {
  for (const CompositeEntry& e : fonts.font.composites) {
    // The first entry with composite 0 ends the table.
    if (e.composite == 0) break;
    if (e.composite != c) continue;
    const ScaledPoint saved_x = page.x;
    const ScaledPoint saved_y = page.y;
    const uint16_t saved_state = page.state;
    page.state = DRIVER_MEASURING;
    // The offset counts from where the character started, in percent of the em: an em of 6000 and
    // 25 percent give 1500. The 64-bit product keeps a large em from overflowing.
    page.x = page.start_x + static_cast<ScaledPoint>(static_cast<int64_t>(fonts.em_width) * e.x_percent / 100);
    if (e.y_percent != 0) {
      const ScaledPoint offset =
          static_cast<ScaledPoint>(static_cast<int64_t>(fonts.point_size) * e.y_percent / 100);
      const ScaledPoint limit = page.model.largest_reverse_step;
      // A limit of 0 means no limit. An offset larger than the printer's largest reverse step is
      // dropped, and the overprint stays at the current height.
      if (limit == 0 || limit >= (offset < 0 ? -offset : offset)) page.y = page.start_y + offset;
    }
    print_char(e.overprint);
    page.x = saved_x;
    page.y = saved_y;
    page.state = saved_state;
    return;
  }
}

// Returns 0 when the loaded font can serve the set, otherwise -1. Besides the font's own set only
// set 0 can be had, and only when the font's set is below 25: a font of set 3 accepts 3 and 0 but
// refuses 5.
int16_t switch_symbol_set(uint16_t set) {
  FontEntry& e = fonts.font.entry;
  if (!(fonts.features & FEATURE_SET_SWITCH)) return -1;
  if (e.flags & (FONT_SET_SWITCHED | FONT_SET_SWITCHED2)) return -1;
  if (set == e.symbol_set) return 0;
  if (set == 0 && e.symbol_set < 25) {
    e.symbol_set = 0;
    return 0;
  }
  // The database holds no switch entries for this printer.
  return -1;
}

// ---- Matching ----

struct MatchScore {
  // The starting score is also the limit a font has to beat. A typeface distance of 3 or more
  // never does, so only fonts at most 2 away from the requested typeface number can be chosen.
  uint32_t value[8] = {3, 0, 0, 0, 0, 0, 0, 0};
};

// Compares place by place, so an earlier value outweighs all later ones together. Equal scores are
// not better, which lets the font listed first win a tie.
bool better(const MatchScore& a, const MatchScore& b) {
  for (int i = 0; i < 8; ++i)
    if (a.value[i] != b.value[i]) return a.value[i] < b.value[i];
  return false;
}

// Gives the distance of a font from the request, lower being nearer. The order of the values is
// the order of importance: typeface, symbol set, pitch, size, weight, style, quality, and last the
// set again as a tie-breaker.
MatchScore score_font(const FontEntry& f, uint16_t typeface, uint16_t set, int16_t pitch, uint16_t size,
                      uint16_t weight, uint16_t style, uint16_t quality) {
  const bool switching = (fonts.features & FEATURE_SET_SWITCH) != 0;
  MatchScore s;
  s.value[0] = absolute(static_cast<int64_t>(typeface) - f.typeface);
  // Sets below 25 and sets from 25 up are two groups. A request for 0 accepts any set of the lower
  // group, and with switching installed a different set there costs nothing yet. A lower request
  // against an upper font costs 65535; two upper sets are compared by quality instead of by
  // number.
  if (set < 25 && f.symbol_set < 25)
    s.value[1] = set == 0 || switching ? 0 : absolute(static_cast<int64_t>(set) - f.symbol_set);
  else if (set < 25)
    s.value[1] = 65535;
  else if (f.symbol_set >= 25)
    s.value[1] = absolute(static_cast<int64_t>(quality) - f.quality);
  else
    s.value[1] = 0;
  // Two rankable codes compare by rank: code 0 has rank 12 and code 2 rank 6, a distance of 6.
  // When one side's code is below -2, its size is compared with the other's rank and 100 is added.
  // Since ranks differ by at most 24, such a pair always scores worse than two ranked ones.
  const int requested_rank = pitch_rank(pitch);
  const int font_rank = pitch_rank(f.pitch_code);
  if (requested_rank >= 0 && font_rank >= 0)
    s.value[2] = absolute(requested_rank - font_rank);
  else if (pitch < -2 && font_rank >= 0)
    s.value[2] = absolute(static_cast<int64_t>(size) - font_rank) + 100;
  else if (requested_rank >= 0 && f.pitch_code < -2)
    s.value[2] = absolute(static_cast<int64_t>(requested_rank) - f.point_size) + 100;
  else
    s.value[2] = 0;  // neither side has a rankable pitch code
  // A scalable font fits any size; match_walk later gives it the requested one.
  s.value[3] = (f.flags & FONT_SCALABLE) ? 0 : absolute(static_cast<int64_t>(size) - f.point_size);
  s.value[4] = absolute(weight_rank(weight) - weight_rank(f.weight));
  s.value[5] = absolute(static_cast<int64_t>(style) - f.style);
  s.value[6] = absolute(static_cast<int64_t>(quality) - f.quality);
  // Prefers the font that already has the set when switching made the second value zero for all of
  // the lower group.
  s.value[7] = switching && set < 25 && f.symbol_set < 25 ? absolute(static_cast<int64_t>(set) - f.symbol_set) : 0;
  return s;
}

// Walks the list for the nearest font. The first walk ignores usability; if its winner turns out
// unusable, the walk is repeated once with unusable fonts skipped. Returns 0 for an exact match
// and 7 for a substitute.
int16_t match_walk(uint16_t typeface, uint16_t set, int16_t pitch, uint16_t size, uint16_t weight,
                   uint16_t style, uint16_t quality, bool skip_unusable) {
  MatchScore best;
  int chosen = -1;
  bool exact = false;
  for (size_t i = 0; i < printer_fonts.size(); ++i) {
    if (skip_unusable) {
      // is_font_usable judges fonts.current and fonts.font.entry, not an argument, so both have to
      // be set for each candidate.
      fonts.current = static_cast<int>(i);
      fonts.font.entry = printer_fonts[i].entry;
      if (!is_font_usable()) continue;
    }
    const MatchScore s = score_font(printer_fonts[i].entry, typeface, set, pitch, size, weight, style, quality);
    if (better(s, best)) {
      best = s;
      chosen = static_cast<int>(i);
    }
    bool zero = true;
    // The eighth value is left out: a font that differs only in a switchable set still counts as
    // exact and ends the walk.
    for (int k = 0; k < 7; ++k) zero = zero && s.value[k] == 0;
    if (zero) {
      chosen = static_cast<int>(i);
      exact = true;
      break;
    }
  }
  if (chosen < 0) {
    select_default_font();
    return 7;
  }
  fonts.current = chosen;
  fonts.font.entry = printer_fonts[static_cast<size_t>(chosen)].entry;
  if (!skip_unusable && !is_font_usable())
    return match_walk(typeface, set, pitch, size, weight, style, quality, true);
  // load_current_font copies the entry from the list again, so the requested size has to be
  // written there. It stays in the list for later selections of this font.
  if (fonts.font.entry.flags & FONT_SCALABLE) printer_fonts[static_cast<size_t>(chosen)].entry.point_size = size;
  load_current_font();
  int16_t result = exact ? 0 : 7;
  // Must follow the load, which would overwrite a switched set in the entry. A set that cannot be
  // had turns an exact match into 7.
  if (feature_hooks.symbol_set_switch && feature_hooks.symbol_set_switch(set) < 0) result = 7;
  return result;
}

// ---- Slots ----

void restore_slot(const FontSlotRecord& slot) {
  // The font counts as not yet selected, while a downloaded mark kept with the slot survives.
  page.layout_flags = static_cast<uint16_t>(slot.output_flags | OUTPUT_NOT_SELECTED);
  FontState copy;
  read_memory_block(slot.block, 0, SLOT_BLOCK_SIZE, 0, &copy);
  fonts.font = copy;
  // The slot keeps the font's id, not its index, so the place in the list is searched anew. With
  // no such font the index stays -1, though the stored state is still used.
  fonts.current = -1;
  for (size_t i = 0; i < printer_fonts.size(); ++i)
    if (printer_fonts[i].entry.font_id == slot.font_id) {
      fonts.current = static_cast<int>(i);
      break;
    }
  clear_spacing();
  derive_sizes();
  publish_font_strings();
  // The stored state already holds its computed sizes, and from here on the current entry is
  // treated as a font of fixed size.
  fonts.font.entry.flags &= static_cast<uint16_t>(~FONT_SCALABLE);
  compute_motion_model();
}

// Stores the current font under a key. A record with the same key is overwritten; failing that, a
// free record that still owns a block is preferred to one without, which saves an allocation.
// Returns 11 when no record is free and 10 when memory runs out.
int16_t save_slot(int16_t key) {
  FontSlotRecord* record = nullptr;
  for (FontSlotRecord& s : fonts.slots)
    if (s.key == key) record = &s;
  if (!record)
    for (FontSlotRecord& s : fonts.slots)
      if (s.key == 0 && s.block) {
        record = &s;
        break;
      }
  if (!record)
    for (FontSlotRecord& s : fonts.slots)
      if (s.key == 0) {
        record = &s;
        break;
      }
  if (!record) return drv.last_error = 11;
  if (!record->block) {
    record->block = alloc_memory_block(SLOT_BLOCK_SIZE, 1, 8, 1, 0);
    // The key has not been written yet, so a new record stays free after this failure.
    if (!record->block) return drv.last_error = 10;
  }
  record->key = key;
  record->font_id = fonts.font.entry.font_id;
  record->output_flags = page.layout_flags;
  write_memory_block(&fonts.font, record->block, 0, SLOT_BLOCK_SIZE, 0);
  fonts.slot_cleanup_registered = true;
  if (page.state == DRIVER_OPEN) page.state = DRIVER_CONFIGURED;
  return drv.last_error = 0;
}

// The key must not be 0, which would match a free record. Callers pass 1 to 1000 for slots and
// negative numbers for pushes.
FontSlotRecord* find_slot(int16_t key) {
  for (FontSlotRecord& s : fonts.slots)
    if (s.key == key) return &s;
  return nullptr;
}

bool slot_state_ok() { return is_setup_state(page.state) || is_printing_state(page.state); }

constexpr uint8_t SET_RANGES_0[] = {32, 126};
struct Range {
  uint8_t low, high;
};
// Both ends are included; a single character such as 191 is a range with equal ends.
constexpr Range SET_5[] = {{32, 126},  {161, 175}, {177, 180}, {182, 189}, {191, 191}, {193, 200},
                           {202, 203}, {205, 208}, {225, 225}, {227, 227}, {232, 235}, {241, 241},
                           {245, 245}, {248, 251}};

}  // namespace

// ---- Tables ----

bool symbol_set_holds(uint16_t set, uint8_t c) {
  auto in = [c](int low, int high) { return c >= low && c <= high; };
  // Set numbers without a case, 0 among them, hold just 32 to 126. Character 160, for example, is
  // in set 1 but not in set 4.
  switch (set) {
    case 1: return in(32, 126) || in(160, 254);
    case 2: return in(32, 126) || in(128, 254);
    case 3: return in(32, 126) || in(128, 159);
    case 4: return in(32, 127) || in(161, 254);
    case 5:
      for (const Range& r : SET_5)
        if (in(r.low, r.high)) return true;
      return false;
    case 6: return in(32, 126) || in(145, 151) || in(161, 255);
    default: return in(SET_RANGES_0[0], SET_RANGES_0[1]);
  }
}

// Turns a pitch code from -2 to 8 into a rank that falls as the code rises: -2 gives 24, 0 gives
// 12 and 8 gives 0. Codes outside give -1, since 0 is a real rank.
int pitch_rank(int16_t code) {
  static constexpr int ranks[11] = {24, 18, 12, 9, 6, 5, 4, 3, 2, 1, 0};
  if (code < -2 || code > 8) return -1;
  return ranks[code + 2];
}

// Places the weight codes on a scale where near numbers are near substitutes: codes 3 and 4 are 1
// apart, codes 0 and 3 are 10 apart. Unknown codes rank 0.
int weight_rank(uint16_t code) {
  static constexpr int ranks[8] = {10, 1, 2, 20, 21, 13, 11, 14};
  return code < 8 ? ranks[code] : 0;
}

// The width as a multiple of the font's pitch. Without a width table a character of the symbol set
// counts 1 and any other 0.
uint8_t char_width_units(uint8_t c) {
  if (active_features() & FEATURE_WIDTH_TABLE) return fonts.font.widths[c];
  return symbol_set_holds(fonts.font.entry.symbol_set, c) ? 1 : 0;
}

// ---- Install routines ----

void install_font_download() {
  // load_current_font calls the download hooks on the strength of this bit alone, so the bit and
  // the hooks must be set together.
  fonts.features |= FEATURE_DOWNLOAD;
  register_font_feature_buffers(FEATURE_DOWNLOAD);
  feature_hooks.font_download = download_font;
  feature_hooks.font_end = hook_nothing;
  feature_hooks.download_check = check_download_file;
}

void install_width_table() {
  fonts.features |= FEATURE_WIDTH_TABLE;
  register_font_feature_buffers(FEATURE_WIDTH_TABLE);
}

void install_scalable_fonts() {
  fonts.features |= FEATURE_SCALABLE;
  register_font_feature_buffers(FEATURE_SCALABLE);
  // Scaled character widths are kept in the font's width table, so scalable fonts need that
  // feature as well.
  install_width_table();
}

// Set switching has no database record of its own, hence the two buffers for three features. Its
// bit also changes how score_font weighs a different symbol set.
void install_symbol_sets() {
  fonts.features |= FEATURE_MAPPING | FEATURE_COMPOSITES | FEATURE_SET_SWITCH;
  register_font_feature_buffers(FEATURE_MAPPING | FEATURE_COMPOSITES);
  feature_hooks.map_character = map_through_table;
  feature_hooks.after_character = print_composite;
  feature_hooks.symbol_set_switch = switch_symbol_set;
}

// ---- Scalable sizes ----

int32_t scale_design_value(int32_t value, const ScalableRecord& r, uint16_t parameter) {
  if (r.divisor == 0) return 0;
  // A 16-bit value, a 32-bit multiplier and a 16-bit parameter: the product
  // needs more than 64 bits at its extremes.
  const bool negative = value < 0;
  // Works on the magnitude, so rounding treats negative and positive values alike.
  const unsigned __int128 p = static_cast<unsigned __int128>(negative ? -static_cast<int64_t>(value) : value) *
                              r.multiplier * parameter;
  const unsigned __int128 d = r.divisor;
  unsigned __int128 q = p / d;
  const unsigned __int128 rest = p % d;
  // Mode 0 rounds a half up, mode 1 rounds it down, and other modes cut the fraction off. With a
  // product of 5 and a divisor of 2 they give 3, 2 and 2; for -5 the results are -3, -2 and -2.
  if (r.rounding == 0 && rest * 2 >= d) ++q;
  if (r.rounding == 1 && rest * 2 > d) ++q;
  // Too large a quotient is held at the largest 32-bit value instead of wrapping.
  const int64_t limited = q > 0x7fffffff ? 0x7fffffff : static_cast<int64_t>(q);
  return static_cast<int32_t>(negative ? -limited : limited);
}

// Sets metrics, spacing and widths of the current font for one size. The size is held within the
// record's limits, where a limit of 0 means none, and is turned into a count of size steps by
// which the design values are scaled.
void compute_scalable_size(ScaledPoint s) {
  const ScalableRecord& r = fonts.scalable;
  auto clamp = [&](ScaledPoint v) {
    if (r.smallest && v < r.smallest) v = r.smallest;
    if (r.largest && v > r.largest) v = r.largest;
    return v;
  };
  s = clamp(s);
  // Rounds to whole points, a half going down: 688128, which is 10.5 points, gives 10.
  fonts.font.entry.point_size = static_cast<uint16_t>((static_cast<int64_t>(s) + 32767) / 65536);
  // The size plus its line gap in percent: 655360 with a gap of 20 gives 6553 * 120 = 786360.
  // Dividing first drops the remainder below 100.
  ScaledPoint h = static_cast<ScaledPoint>(static_cast<int64_t>(s / 100) * (r.line_gap + 100));
  h = round_to_multiple(clamp(h), r.size_step);
  // The steps are counted in this height, not in the plain size. Without a step the parameter is
  // 0, and all the scaled values below become 0.
  const uint16_t parameter = r.size_step ? static_cast<uint16_t>(h / r.size_step) : 0;
  fonts.font.select_parameter = parameter;
  FontMetrics& m = fonts.font.metrics;
  // scale_design_value yields a count of design units; the multiplication turns it into a length.
  m.ascent = r.design_unit * scale_design_value(r.ascent, r, parameter);
  m.descent = r.design_unit * scale_design_value(r.descent, r, parameter);
  fonts.font.fine.spacing = r.design_unit * scale_design_value(r.spacing[0], r, parameter);
  fonts.font.fine.spacing2 = r.design_unit * scale_design_value(r.spacing[1], r, parameter);
  fonts.font.fine.spacing3 = r.design_unit * scale_design_value(r.spacing[2], r, parameter);
  fonts.font.fine.baseline_offset = r.design_unit * scale_design_value(r.baseline_offset, r, parameter);
  if (fonts.features & FEATURE_WIDTH_TABLE) {
    // With the design unit as pitch, each width is a count of such units and must fit a byte, so
    // 300 is stored as 255.
    m.pitch = r.design_unit;
    for (size_t c = 0; c < 256; ++c) {
      const int32_t w = scale_design_value(r.widths[c], r, parameter);
      fonts.font.widths[c] = static_cast<uint8_t>(w > 255 ? 255 : (w < 0 ? 0 : w));
    }
  } else {
    m.pitch = r.design_unit * scale_design_value(r.fixed_width, r, parameter);
  }
}

// ---- Stored records ----

namespace {
// A stored length takes four bytes, as the offsets in the routines below show.
ScaledPoint sp_at(const uint8_t* p) { return stored_length(p); }
}  // namespace

void unpack_font_entry(const uint8_t* b, FontEntry& e) {
  e.font_id = read_le16(b);
  e.typeface = read_le16(b + 2);
  // Signed, because codes below zero have meanings of their own in pitch_rank and score_font.
  e.pitch_code = static_cast<int16_t>(read_le16(b + 4));
  e.weight = read_le16(b + 6);
  e.style = read_le16(b + 8);
  e.quality = read_le16(b + 10);
  e.point_size = read_le16(b + 12);
  e.symbol_set = read_le16(b + 14);
  e.flags = read_le16(b + 16);
  e.printer_class = read_le16(b + 18);
}

void unpack_font_metrics(const uint8_t* b, FontMetrics& m) {
  m.pitch = sp_at(b);
  m.ascent = sp_at(b + 4);
  m.descent = sp_at(b + 8);
  m.select_sequence = read_le16(b + 12);
  m.deselect_sequence = read_le16(b + 14);
}

void unpack_horizontal_motion(const uint8_t* b, HorizontalMotion& h) {
  h.mode = read_le16(b);
  h.step_sequence = read_le16(b + 2);
  h.step_width = sp_at(b + 4);
  h.largest_count = read_le16(b + 8);
  h.return_sequence = read_le16(b + 10);
}

void unpack_vertical_motion(const uint8_t* b, VerticalMotion& v) {
  v.mode = read_le16(b);
  v.feed_sequence = read_le16(b + 2);
  v.line_unit = sp_at(b + 4);
  v.largest_count = read_le16(b + 8);
  v.reverse_sequence = read_le16(b + 10);
  v.reverse_unit = sp_at(b + 12);
  v.reverse_largest_count = read_le16(b + 16);
  v.largest_reverse_step = sp_at(b + 18);
}

void unpack_fine_motion(const uint8_t* b, FineMotion& f) {
  f.mode = read_le16(b);
  f.spacing = sp_at(b + 2);
  f.sequence = read_le16(b + 6);
  f.unit = sp_at(b + 8);
  f.largest_count = read_le16(b + 12);
  f.spacing2 = sp_at(b + 14);
  f.spacing3 = sp_at(b + 18);
  f.baseline_offset = sp_at(b + 22);
}

void unpack_download_record(const uint8_t* b, DownloadRecord& d) {
  d.start_sequence = read_le16(b);
  d.end_sequence = read_le16(b + 2);
  d.file_name = read_le16(b + 4);
  d.spare = read_le16(b + 6);
  d.moment = read_le16(b + 8);
  d.format = read_le16(b + 10);
}

void unpack_composite_table(const uint8_t* b, std::array<CompositeEntry, 128>& table) {
  // Reads 128 entries of four bytes, 512 in all, whatever they hold. Only the last byte of an
  // entry is signed.
  for (size_t i = 0; i < table.size(); ++i) {
    const uint8_t* e = b + 4 * i;
    table[i] = CompositeEntry{e[0], e[1], e[2], static_cast<int8_t>(e[3])};
  }
}

// Needs 42 bytes of record and, when widths is not null, two bytes for each character. Ascent,
// descent and widths are unsigned; spacing and baseline offset may be negative.
void unpack_scalable_record(const uint8_t* b, const uint8_t* widths, ScalableRecord& r) {
  r.rounding = read_le16(b);
  r.multiplier = read_le32(b + 2);
  r.divisor = read_le32(b + 6);
  r.smallest = sp_at(b + 10);
  r.largest = sp_at(b + 14);
  r.size_step = sp_at(b + 18);
  r.ascent = read_le16(b + 22);
  r.descent = read_le16(b + 24);
  r.fixed_width = read_le16(b + 26);
  r.design_unit = sp_at(b + 28);
  for (int i = 0; i < 3; ++i) r.spacing[static_cast<size_t>(i)] = static_cast<int16_t>(read_le16(b + 32 + 2 * i));
  r.baseline_offset = static_cast<int16_t>(read_le16(b + 38));
  r.line_gap = read_le16(b + 40);
  for (size_t c = 0; c < r.widths.size(); ++c) r.widths[c] = widths ? read_le16(widths + 2 * c) : 0;
}

// ---- Loading ----

int16_t load_current_font() {
  // Starts the output flags afresh, dropping a downloaded mark; fonts.downloaded still remembers
  // the font for download_font.
  page.layout_flags = OUTPUT_NOT_SELECTED;
  FontState& f = fonts.font;
  f.strings.fill(0);
  f.select_parameter = 0;
  drv.last_error = 0;
  const FontDefinition* def = current_definition();
  if (def) {
    f.entry = def->entry;
    if (def->has_metrics) {
      f.metrics = def->metrics;
      f.strings = def->strings;
    } else {
      f.metrics = FontMetrics{};
      // The font is loaded all the same, with the default pitch, ascent and descent set below; the
      // caller learns of it through the result 8.
      drv.last_error = 8;
    }
  } else {
    f.entry = FontEntry{};
    f.entry.point_size = 10;
    f.metrics = FontMetrics{};
  }
  if (f.metrics.pitch == 0) f.metrics.pitch = DEFAULT_PITCH;
  if (f.metrics.ascent == 0) f.metrics.ascent = DEFAULT_ASCENT;
  if (f.metrics.descent == 0) f.metrics.descent = DEFAULT_DESCENT;

  // A font without a horizontal record of its own steps with the printer's
  // default record, whose step is a blank of this font (so that a 12 cpi
  // font does not move in steps of the record's 0.1 in).
  if (def && def->has_horizontal) {
    f.horizontal = def->horizontal;
    if (f.horizontal.step_width == 0) f.horizontal.step_width = DEFAULT_PITCH;
  } else {
    f.horizontal = printer_layout.horizontal;
    if (f.horizontal.step_sequence == 0) f.horizontal.step_width = 0;  // the blank's width, when computed
  }
  if (f.horizontal.largest_count == 0) f.horizontal.largest_count = 1;
  f.vertical = def && def->has_vertical ? def->vertical : printer_layout.vertical;
  if (f.vertical.line_unit == 0) f.vertical.line_unit = DEFAULT_LINE_UNIT;
  if (f.vertical.largest_count == 0) f.vertical.largest_count = 1;
  f.fine = def && def->has_fine ? def->fine : printer_layout.fine;
  // Fine motion needs its sequence, unit and count together; if one is missing it is switched off.
  if (f.fine.sequence == 0 || f.fine.unit == 0 || f.fine.largest_count == 0) f.fine.mode = 0;
  // Comes before the scalable step, which writes spacing of its own that must not be cleared
  // again.
  clear_spacing();

  const uint16_t features = active_features();
  if (features & FEATURE_WIDTH_TABLE) {
    if (def && def->has_widths)
      f.widths = def->widths;
    else
      for (int c = 0; c < 256; ++c) f.widths[static_cast<size_t>(c)] = symbol_set_holds(f.entry.symbol_set, static_cast<uint8_t>(c)) ? 1 : 0;
  }
  if (features & FEATURE_MAPPING) {
    if (def && def->has_mapping)
      f.mapping = def->mapping;
    else
      for (int c = 0; c < 256; ++c) f.mapping[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
  }
  if (features & FEATURE_COMPOSITES) {
    if (def && def->has_composites)
      f.composites = def->composites;
    else
      f.composites.fill(CompositeEntry{});
  }
  if (features & FEATURE_DOWNLOAD) f.download = def && def->has_download ? def->download : DownloadRecord{};
  // Runs after the plain copies because it replaces the metrics, the spacing and the width table
  // with values for the entry's size.
  if ((f.entry.flags & FONT_SCALABLE) && (features & FEATURE_SCALABLE) && def && def->has_scalable) {
    fonts.scalable = def->scalable;
    compute_scalable_size(points_to_sp(f.entry.point_size));
  }
  if ((features & FEATURE_DOWNLOAD) && feature_hooks.download_check() != 0) drv.last_error = 8;
  if (features & FEATURE_DOWNLOAD) feature_hooks.font_download(1);
  // From here on the order matters: the em width and the motion model depend on the final metrics
  // and widths.
  derive_sizes();
  publish_font_strings();
  compute_motion_model();
  return drv.last_error;
}

// Judges the entry in fonts.font, so callers set it and fonts.current first. For a font that needs
// a download it also overwrites fonts.font.download.
bool is_font_usable() {
  const FontEntry& e = fonts.font.entry;
  if (drv.device.font_class == 0xFFFF) return true;
  // Class 0 fits any printer and class 1 also fits device class 0; other classes must equal one of
  // the device's two.
  const uint16_t pc = e.printer_class;
  if (!(pc == 0 || (pc == 1 && drv.device.font_class == 0) || pc == drv.device.font_class ||
        pc == drv.device.font_class2))
    return false;
  const uint16_t features = active_features();
  if ((e.flags & FONT_NEEDS_DOWNLOAD) && !(features & FEATURE_DOWNLOAD)) return false;
  if ((e.flags & FONT_HAS_WIDTHS) && !(features & FEATURE_WIDTH_TABLE)) return false;
  if ((e.flags & FONT_SCALABLE) && !(features & FEATURE_SCALABLE)) return false;
  if (!(e.flags & FONT_NEEDS_DOWNLOAD)) return true;
  const FontDefinition* def = current_definition();
  // The check reads the current record, which would otherwise still belong to the font loaded
  // before.
  if (def) fonts.font.download = def->has_download ? def->download : DownloadRecord{};
  return feature_hooks.download_check() == 0;
}

namespace {
// Loads the first usable font, by id or in list order. When none qualifies it loads the defaults
// with no current font and returns 6, set last because the load resets the error.
int16_t select_first_matching(bool by_id, uint16_t id) {
  end_font_output();
  for (size_t i = 0; i < printer_fonts.size(); ++i) {
    if (by_id && printer_fonts[i].entry.font_id != id) continue;
    fonts.current = static_cast<int>(i);
    fonts.font.entry = printer_fonts[i].entry;
    if (!is_font_usable()) continue;
    return load_current_font();
  }
  fonts.current = -1;
  load_current_font();
  page.layout_flags = OUTPUT_NOT_SELECTED;
  return drv.last_error = 6;
}
}  // namespace

int16_t select_first_usable_font() { return select_first_matching(false, 0); }

int16_t select_font_by_id(uint16_t id) { return select_first_matching(true, id); }

int16_t select_default_font() {
  // The first pass offers only fonts that need neither a download nor a width table. A result
  // other than 0 leads to a second pass with every installed feature; the flag must be cleared
  // before that.
  fonts.download_features_hidden = true;
  int16_t result = select_first_usable_font();
  fonts.download_features_hidden = false;
  if (result != 0) result = select_first_usable_font();
  return result;
}

// Returns 0 for an exact match, 7 for a substitute, 8 when the printer has no fonts and -1 in the
// wrong driver state.
int16_t match_font(uint16_t typeface, uint16_t symbol_set, int16_t pitch_code, uint16_t point_size,
                   uint16_t weight, uint16_t style, uint16_t quality) {
  if (!slot_state_ok()) return drv.last_error = -1;
  end_font_output();
  if (printer_fonts.empty()) {
    fonts.current = -1;
    load_current_font();
    drv.last_error = 8;
    return 8;
  }
  return match_walk(typeface, symbol_set, pitch_code, point_size, weight, style, quality, false);
}

int16_t define_font_slot(uint16_t slot) {
  if (!slot_state_ok() || slot >= 1000) return drv.last_error = -1;
  // Slots 0 to 999 become keys 1 to 1000, because key 0 marks a free record.
  return save_slot(static_cast<int16_t>(slot + 1));
}

int16_t select_font_slot(uint16_t slot) {
  if (page.state <= DRIVER_OPEN || slot >= 1000) return drv.last_error = -1;
  end_font_output();
  const FontSlotRecord* record = find_slot(static_cast<int16_t>(slot + 1));
  if (!record) {
    select_default_font();
    // Set after the default font is chosen, since that choice writes its own error.
    return drv.last_error = 6;
  }
  restore_slot(*record);
  return drv.last_error = 0;
}

int16_t push_font() {
  if (!slot_state_ok()) return drv.last_error = -1;
  if (fonts.push_depth <= -MAX_PUSH) return drv.last_error = -1;
  // The depth counts downwards and doubles as the key of the newest push: the first push stores
  // under -1. It moves only when saving worked.
  const int16_t result = save_slot(static_cast<int16_t>(fonts.push_depth - 1));
  if (result == 0) --fonts.push_depth;
  return result;
}

int16_t pop_font() {
  if (page.state <= DRIVER_OPEN) return drv.last_error = -1;
  end_font_output();
  if (fonts.push_depth < 0) {
    FontSlotRecord* record = find_slot(fonts.push_depth);
    if (record) {
      restore_slot(*record);
      // Frees the record but keeps its memory block, which save_slot reuses for the next push.
      record->key = 0;
      record->output_flags = 0;
    }
    ++fonts.push_depth;
    return drv.last_error = 0;
  }
  select_default_font();
  return drv.last_error = 6;
}

void save_font_state(FontState& copy) { copy = fonts.font; }

void restore_font_state(const FontState& copy) {
  fonts.font = copy;
  // The point size and em width live outside FontState and must be derived again. Unlike
  // restore_slot, this leaves the spacing, the flags and the current index alone.
  derive_sizes();
  publish_font_strings();
  compute_motion_model();
}

void reset_fonts_for_job_end() {
  for (FontSlotRecord& s : fonts.slots) {
    if (s.block) free_memory_block(s.block);
    s = FontSlotRecord{};
  }
  fonts.push_depth = 0;
  fonts.slot_cleanup_registered = false;
  // Forgets what was sent, so the next job downloads its fonts again.
  fonts.downloaded.fill(0);
}

void reset_fonts() {
  // Clears the feature bits too, so the install routines have to run again before fonts are
  // loaded.
  fonts = FontCode{};
  printer_fonts.clear();
}
