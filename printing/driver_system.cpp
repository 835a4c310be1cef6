// The print driver's system layer on the DOS and BIOS services of the PC.
#include "printing/driver_system.h"

#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/memory.h"

// Wraps the platform's DOS and BIOS calls so that failures come back as plain values: -1 from the
// file calls, 0 or null from the memory calls. File handles pass straight through to DOS, while
// memory blocks are tracked in a table whose index plus a base makes the segment number. That
// table, the last key polled and the idle routine are the state kept between calls, and
// reset_driver_system puts all three back. A segment must come from alloc_paragraphs before the
// other memory calls can resolve it.
DriverKeyState driver_key;
DriverIdleRoutine driver_idle_routine = idle_through_dos;

namespace {

// DOS memory blocks. The stand-in DOS hands out conventional memory from the
// far heap; each block is named by a segment number of its own.
constexpr uint16_t FIRST_SEGMENT = 0x1000;
// Keeps the highest segment number at 1000h + DFFFh = EFFFh, inside 16 bits. A block uses up one
// number whatever its length, so adding paragraphs to a segment does not reach further into the
// block; go through paragraph_address instead.
constexpr std::size_t MAX_SEGMENT_BLOCKS = 0xE000;
std::vector<uint8_t*> dos_blocks;  // index = segment - FIRST_SEGMENT; null = free

bool leap_year(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days before the first of each month, in common and in leap years.
constexpr uint16_t DAYS_BEFORE_MONTH[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

}  // namespace

// ---------------------------------------------------------------- files

int16_t driver_open_file(const char* name, uint16_t flags, uint16_t attributes) {
  if (!name) return -1;
  const uint16_t access = flags & DRV_FILE_ACCESS_MASK;
  // DOS gets the low byte without the append bit, which is the driver's own: flags 109h (create,
  // append, write) open with mode 01h.
  const auto mode = static_cast<uint8_t>(flags & 0xFF & ~DRV_FILE_APPEND);
  uint16_t handle = 0;
  if (dos_open(name, mode, handle) != DOS_OK) {
    const bool may_create = (flags & DRV_FILE_CREATE) && (access == DRV_FILE_WRITE || access == DRV_FILE_READ_WRITE);
    if (!may_create || dos_create(name, static_cast<uint8_t>(attributes), handle) != DOS_OK) return -1;
  } else if (flags & DRV_FILE_NEW_ONLY) {
    // Reached only when the plain open succeeded, so a file created just above passes the new-only
    // test.
    dos_close(handle);  // the file exists: give the handle back
    return -1;
  }
  if (flags & DRV_FILE_TRUNCATE) {
    // A DOS write of zero bytes cuts the file at the current position, which is still 0 here. It
    // has to come before the append seek, which would move that position to the end.
    uint16_t done = 0;
    const uint8_t none = 0;
    dos_write(handle, &none, 0, done);
  }
  if (flags & DRV_FILE_APPEND) {
    uint32_t position = 0;
    dos_seek(handle, 0, DOS_SEEK_END, position);
  }
  // A character device would be switched to raw mode here; the stand-in
  // DOS passes device bytes through untranslated already.
  return static_cast<int16_t>(handle);
}

int16_t driver_close_file(int16_t handle) {
  if (handle < 0) return -1;
  return dos_close(static_cast<uint16_t>(handle)) == DOS_OK ? 0 : -1;
}

int32_t driver_read_file(int16_t handle, void* buffer, uint16_t count) {
  if (handle < 0 || !buffer) return -1;
  uint16_t done = 0;
  if (dos_read(static_cast<uint16_t>(handle), buffer, count, done) != DOS_OK) return -1;
  // The 32-bit result keeps large counts apart from failure: 65535 bytes read stays 65535, where
  // 16 signed bits would make it -1.
  return done;
}

int32_t driver_write_file(int16_t handle, const void* buffer, uint16_t count) {
  // A null buffer is accepted with a count of 0, since no byte is then fetched from it.
  if (handle < 0 || (!buffer && count > 0)) return -1;
  uint16_t done = 0;
  if (dos_write(static_cast<uint16_t>(handle), buffer, count, done) != DOS_OK) return -1;
  return done;
}

int32_t driver_seek_file(int16_t handle, int32_t offset, uint8_t method) {
  if (handle < 0 || method > DOS_SEEK_END) return -1;
  uint32_t position = 0;
  if (dos_seek(static_cast<uint16_t>(handle), offset, method, position) != DOS_OK) return -1;
  return static_cast<int32_t>(position);
}

uint16_t driver_file_attributes(const char* path) {
  // DOS attributes fit in the low byte and the failure codes start at 100h, so the caller can test
  // one result for both.
  uint8_t attributes = 0;
  switch (dos_get_attributes(path ? path : "", attributes)) {
    case DOS_OK: return attributes;
    case DOS_ERR_FILE_NOT_FOUND: return DRV_ATTR_NOT_FOUND;
    case DOS_ERR_PATH_NOT_FOUND: return DRV_ATTR_PATH_NOT_FOUND;
    default: return DRV_ATTR_OTHER_ERROR;
  }
}

// ---------------------------------------------------------------- clock

void driver_clock(uint32_t* time, uint16_t* day) {
  if (time) {
    const DosTime t = dos_get_time();
    // Through the packed DOS time, which keeps seconds in steps of two.
    const uint16_t packed = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
    uint32_t hundredths = ((packed >> 11) * 60u + ((packed >> 5) & 0x3F)) * 6000u;
    // Packing drops the odd second, so it is added back from the unpacked time. 13:45:31.27 gives
    // 825 minutes x 6000 + 15 x 200 + 100 + 27 = 4953127.
    hundredths += (packed & 0x1F) * 200u + (t.second & 1 ? 100u : 0u) + t.hundredths;
    *time = hundredths;
  }
  if (day) {
    const DosDate d = dos_get_date();
    const uint16_t packed = static_cast<uint16_t>((d.year - 1980) << 9 | d.month << 5 | d.day);
    const unsigned year = 1980 + (packed >> 9);
    const unsigned month = (packed >> 5) & 0x0F;
    const unsigned day_of_month = packed & 0x1F;
    unsigned days = 0;
    // Whole years first, then the months, then the day counted from 0: 1 March 1984 is 1461 + 60 +
    // 0 = 1521.
    for (unsigned y = 1980; y < year; ++y) days += leap_year(y) ? 366 : 365;
    if (month >= 1 && month <= 12) days += DAYS_BEFORE_MONTH[leap_year(year) ? 1 : 0][month - 1];
    if (day_of_month > 0) days += day_of_month - 1;
    *day = static_cast<uint16_t>(days);
  }
}

// ---------------------------------------------------------------- keyboard

int poll_driver_key() {
  driver_key.shift = bios_shift_state();
  if (!bios_key_available()) {
    // The scan code keeps its value from the last key read; only the character and shift state are
    // renewed. Function keys also deliver character 0, so the return value, not the character,
    // tells whether a key came.
    driver_key.character = 0;
    return 0;
  }
  const uint16_t word = bios_read_key();
  driver_key.character = static_cast<uint8_t>(word & 0xFF);
  driver_key.scan = static_cast<uint8_t>(word >> 8);
  return 1;
}

// ---------------------------------------------------------------- DOS memory

uint16_t alloc_paragraphs(uint32_t paragraphs) {
  if (paragraphs > 0xFFFF) return 0;  // DOS counts paragraphs in one register
  // The lowest free slot is reused, so a freed segment number may soon name a different block.
  std::size_t slot = 0;
  while (slot < dos_blocks.size() && dos_blocks[slot]) ++slot;
  if (slot >= MAX_SEGMENT_BLOCKS) return 0;
  auto* block = static_cast<uint8_t*>(far_calloc(paragraphs ? paragraphs : 1, 16));
  if (!block) return 0;
  // The table grows only after the allocation succeeded, so a refusal leaves it unchanged.
  if (slot == dos_blocks.size()) dos_blocks.push_back(nullptr);
  dos_blocks[slot] = block;
  return static_cast<uint16_t>(FIRST_SEGMENT + slot);
}

void free_paragraphs(uint16_t segment) {
  if (segment < FIRST_SEGMENT) return;
  const std::size_t slot = segment - FIRST_SEGMENT;
  if (slot >= dos_blocks.size()) return;
  far_free(dos_blocks[slot]);
  dos_blocks[slot] = nullptr;
}

uint8_t* paragraph_address(uint16_t segment) {
  if (segment < FIRST_SEGMENT) return nullptr;
  const std::size_t slot = segment - FIRST_SEGMENT;
  return slot < dos_blocks.size() ? dos_blocks[slot] : nullptr;
}

uint16_t segment_of_address(const void* address) {
  if (!address) return 0;
  for (std::size_t slot = 0; slot < dos_blocks.size(); ++slot) {
    // Only a block's first byte matches; an address further inside it yields 0.
    if (dos_blocks[slot] == address) return static_cast<uint16_t>(FIRST_SEGMENT + slot);
  }
  return 0;
}

// ---------------------------------------------------------------- texts

void get_env_text(const char* name, char* destination, uint16_t size) {
  if (!name || !destination || size == 0) return;
  const char* value = dos_getenv(name);
  if (!value) return;
  uint16_t i = 0;
  // Size 4 and the value "ABCDE" store "ABC" and the NUL.
  for (; i + 1 < size && value[i]; ++i) destination[i] = value[i];
  destination[i] = '\0';
}

char* copy_field_text(const char* source, char* destination, uint16_t size, char stop) {
  if (!source || !destination) return destination;
  char* out = destination;
  for (uint16_t room = size; room > 1; --room) {
    const char c = *source++;
    *out = c;
    // The source's own NUL is below 32 and ends the copy here too. With stop ',' the text "AB,CD"
    // becomes "AB".
    if (static_cast<uint8_t>(c) < 32 || c == stop) {
      *out = '\0';
      return destination;
    }
    ++out;
  }
  if (size >= 1) *out = '\0';
  return destination;
}

// ---------------------------------------------------------------- idle

void idle_through_dos() {
  // DOS keyboard status: DOS looks at the keyboard (and so notices
  // Ctrl-Break), resident programs get their turn.
  (void)bios_key_available();
}

void driver_idle() {
  if (driver_idle_routine) driver_idle_routine();
}

void note_driver_work() { note_machine_activity(); }

void reset_driver_system() {
  driver_key = DriverKeyState{};
  driver_idle_routine = idle_through_dos;
  // Frees blocks still in use as well, so addresses obtained from paragraph_address are invalid
  // afterwards.
  for (uint8_t*& block : dos_blocks) {
    far_free(block);
    block = nullptr;
  }
  dos_blocks.clear();
}
