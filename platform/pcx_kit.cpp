/*
 * Keeps the display kit's state and carries out its calls on top of the PCX decoder and the active
 * back end. The graphics mode has to be set before a file can be displayed; leaving it hands the
 * screen back. The back end is given the address of the one picture held here, which later calls
 * clear or decode into. A refused call returns -1 and leaves its reason in the shared state.
 */
#include "platform/pcx_kit.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/dos_whole_files.h"
#include "platform/pcx.h"

namespace {

struct KitState {
  int16_t chipset = -1;  // not set
  int16_t type = 0;
  bool graphics = false;
  RgbPicture picture;
  std::string error;
};
KitState kit;

constexpr int16_t KIT_OK = 0;
constexpr int16_t KIT_FAILED = -1;

// Types 0 to 9 are open under any setting. Chipset 5 adds 10 to 13 and 26, while chipset 0 adds
// nothing, just like a chipset that was never set.
bool type_open(int16_t type) {
  if (type < 0 || type > PCX_KIT_LAST_TYPE) return false;
  if (type <= 9) return true;
  switch (kit.chipset) {
    case 1: return type <= 13;
    case 2: return type >= 14 && type <= 17;
    case 3: return type >= 18 && type <= 21;
    case 4: return type >= 22 && type <= 25;
    case 5: return type <= 13 || type == 26;
    default: return false;
  }
}

// The reason stays until the next failure replaces it or the kit is reset; a successful call does
// not clear it.
int16_t failed(const std::string& why) {
  kit.error = why;
  return KIT_FAILED;
}

// No picture file of a screen comes near this; a larger one is refused
// unread.
constexpr std::size_t PCX_FILE_LIMIT = std::size_t{64} << 20;

bool read_dos_file(const char* path, std::vector<uint8_t>& bytes) {
  return dos_read_whole_file(path, bytes, PCX_FILE_LIMIT) == DOS_OK;
}

}  // namespace

int16_t pcx_set_chipset(int16_t chipset) {
  if (chipset < 0 || chipset > 5) return failed("no such chipset");
  kit.chipset = chipset;
  return KIT_OK;
}

int16_t pcx_check_display_type(int16_t type) { return type_open(type) ? KIT_OK : failed("display type not available"); }

int16_t pcx_select_display_type(int16_t type) {
  if (!type_open(type)) return failed("display type not available");
  kit.type = type;
  return KIT_OK;
}

int16_t pcx_set_mode(int16_t mode) {
  if (mode != 1) return failed("no such mode");
  kit.graphics = true;
  kit.picture = RgbPicture{};
  active_backend().show_picture(&kit.picture);  // a blank graphics screen
  return KIT_OK;
}

int16_t pcx_read_header(int16_t type, const char* dos_path, uint8_t* buffer) {
  if (!type_open(type)) return failed("display type not available");
  std::vector<uint8_t> bytes;
  if (!read_dos_file(dos_path, bytes)) return failed("cannot read the file");
  PcxHeader header;
  std::string why;
  if (!parse_pcx_header(bytes, header, &why)) return failed(why);
  // The buffer must hold all 1024 bytes. It is untouched when a check above fails, and without a
  // palette the bytes after the header stay zero.
  std::memset(buffer, 0, PCX_KIT_HEADER_BUFFER);
  std::memcpy(buffer, bytes.data(), PCX_HEADER_SIZE);
  // The size test comes first, so the marker's index cannot wrap below zero and the palette cannot
  // overlap the header.
  if (bytes.size() >= PCX_HEADER_SIZE + PCX_PALETTE_256_SIZE && bytes[bytes.size() - PCX_PALETTE_256_SIZE] == 0x0C)
    std::memcpy(buffer + PCX_HEADER_SIZE, bytes.data() + bytes.size() - PCX_PALETTE_256_SIZE + 1, 768);
  return KIT_OK;
}

int16_t pcx_set_palette(const uint8_t* buffer) {
  // The decoder takes the palette from the file itself; the header read
  // before must have been one.
  return buffer != nullptr && buffer[0] == 0x0A ? KIT_OK : failed("no PCX header in the buffer");
}

int16_t pcx_display_file(const char* dos_path, int16_t x, int16_t y, int16_t page) {
  if (!kit.graphics) return failed("not in graphics mode");
  if (x != 0 || y != 0 || page != 0) return failed("only the whole screen is shown");
  std::vector<uint8_t> bytes;
  if (!read_dos_file(dos_path, bytes)) return failed("cannot read the file");
  std::string why;
  try {
    if (!decode_pcx(bytes, kit.picture, &why)) return failed(why);
  } catch (const std::bad_alloc&) {
    // The decoder sets width and height before it allocates the pixels, so running out of memory
    // there would leave a size without pixels in the shared picture.
    kit.picture = RgbPicture{};
    return failed("not enough memory for the picture");
  }
  active_backend().show_picture(&kit.picture);
  return KIT_OK;
}

// Does nothing outside graphics mode, so text mode sets can call it freely. The picture itself is
// kept and can still be read afterwards.
void pcx_kit_leave_graphics() {
  if (!kit.graphics) return;
  kit.graphics = false;
  active_backend().show_picture(nullptr);
}

bool pcx_kit_in_graphics() { return kit.graphics; }
const RgbPicture& pcx_kit_last_picture() { return kit.picture; }
const std::string& pcx_kit_last_error() { return kit.error; }
void reset_pcx_kit() { kit = KitState{}; }
