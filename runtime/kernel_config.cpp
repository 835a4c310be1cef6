// Reading the kernel configuration file and taking the applet's settings
// and the kernel's program list out of it.
#include "runtime/kernel_config.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "platform/memory.h"
#include "runtime/kernel_block.h"
#include "toolkit/toolkit_state.h"

KernelConfigGlobals kconfig;

void reset_kernel_config_globals() { kconfig = KernelConfigGlobals{}; }

namespace {

// A null or empty message prints nothing, so the program can end with just a code. That code is
// cut to one byte: 255 passes unchanged and -1 also arrives as 255.
void default_exit_program(const char* message, int16_t code) {
  if (message && *message) {
    dos_write_stdout(message);
    dos_write_stdout("\r\n");
  }
  dos_terminate(static_cast<uint8_t>(code & 0xFF));
}

void default_error_box(const char*) {}

// open_kernel_config_as relies on this never returning: it has no other guard against going on
// with an empty path or an unopened handle.
[[noreturn]] void fail_start(const char* message) {
  kernel_config_hooks.exit_program(message, 255);
  dos_terminate(255);  // the applet's exit routine does not come back
}

}  // namespace

KernelConfigHooks kernel_config_hooks{default_exit_program, default_error_box};

void reset_kernel_config_hooks() { kernel_config_hooks = KernelConfigHooks{default_exit_program, default_error_box}; }

// Class i takes bytes 4i to 4i + 3, so class 5 comes from bytes 20 to 23. colour_scheme_bytes
// writes the same order back; a change to one needs the same change in the other.
ColourScheme colour_scheme_from_bytes(std::span<const uint8_t, 32> bytes) {
  ColourScheme scheme;
  for (std::size_t i = 0; i < scheme.classes.size(); ++i) {
    const uint8_t* b = bytes.data() + 4 * i;
    scheme.classes[i] = ColourClass{b[0], b[1], b[2], b[3]};
  }
  return scheme;
}

std::array<uint8_t, 32> colour_scheme_bytes(const ColourScheme& scheme) {
  std::array<uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < scheme.classes.size(); ++i) {
    const ColourClass& c = scheme.classes[i];
    bytes[4 * i] = c.border;
    bytes[4 * i + 1] = c.normal;
    bytes[4 * i + 2] = c.highlight;
    bytes[4 * i + 3] = c.hot;
  }
  return bytes;
}

uint16_t sum_bytes(const void* buffer, std::size_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint16_t sum = 0;
  // The cast makes the sum wrap: 300 bytes of 255 add up to 76500 and give 10964.
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + p[i]);
  return sum;
}

std::optional<KernelConfigData> parse_kernel_config(std::span<const uint8_t> header, std::span<const uint8_t> body) {
  // The length test must come first, because every read below uses a fixed offset without a check
  // of its own.
  if (header.size() < KERNEL_CONFIG_HEADER_SIZE || body.size() < KERNEL_CONFIG_BODY_SIZE) return std::nullopt;
  const uint8_t* h = header.data();
  if (read_le16(h + KCH_VERSION) != KERNEL_CONFIG_VERSION) return std::nullopt;
  if (read_le16(h + KCH_MAGIC) != KERNEL_CONFIG_MAGIC) return std::nullopt;
  if (read_le16(h + KCH_CHECKSUM + 2) != 0) return std::nullopt;
  if (read_le16(h + KCH_CHECKSUM) != sum_bytes(body.data(), KERNEL_CONFIG_BODY_SIZE)) return std::nullopt;

  const uint8_t* b = body.data();
  KernelConfigData d;
  d.sound = b[KCB_SOUND];
  d.colour_scheme = colour_scheme_from_bytes(std::span<const uint8_t, 32>(b + KCB_COLOUR_SCHEME, 32));
  d.date_format = b[KCB_DATE_FORMAT];
  d.fill_char = b[KCB_FILL_CHAR];
  // The word is signed, so 0xFFFF becomes -1; read_kernel_config_as clamps the count before using
  // it as a loop limit.
  d.program_count = static_cast<int16_t>(read_le16(b + KCB_PROGRAM_COUNT));
  d.screen_rows = b[KCB_SCREEN_ROWS];
  d.text_mode = b[KCB_TEXT_MODE];
  d.cga_retrace = b[KCB_CGA_RETRACE];
  d.time_format = b[KCB_TIME_FORMAT];
  return d;
}

uint16_t open_kernel_config() { return open_kernel_config_as(DOS_OPEN_READ); }

uint16_t open_kernel_config_as(uint8_t open_mode) {
  char path[KB_CONFIG_PATH_ROOM] = {};
  // Without a linked block the path stays empty and ends in the same message as a missing file, so
  // check_kernel has to run first.
  if (kernel_link.block) kb_copy_config_path(kernel_link.block, path);
  uint8_t attributes = 0;
  if (!path[0] || dos_get_attributes(path, attributes) != DOS_OK) {
    fail_start("Unable to find configuration file (has it been deleted?).");
  }
  uint16_t handle = 0;
  if (dos_open(path, open_mode, handle) != DOS_OK) fail_start("Unable to open configuration file.");
  return handle;
}

void close_file(uint16_t handle) { dos_close(handle); }

const KernelConfigReading HOST_KERNEL_CONFIG_READING{DOS_OPEN_READ, "PVX definition file has been corrupted!", false,
                                                     true};

int read_kernel_config(ProgramListEntry* programs) {
  return read_kernel_config_as(HOST_KERNEL_CONFIG_READING, programs);
}

int read_kernel_config_as(const KernelConfigReading& reading, ProgramListEntry* programs) {
  // The buffer goes back to the heap on every way out, the program's end
  // through open_kernel_config included.
  struct FarFree {
    void operator()(uint8_t* p) const { far_free(p); }
  };
  std::unique_ptr<uint8_t, FarFree> buffer(static_cast<uint8_t*>(far_calloc(1, KERNEL_CONFIG_BODY_SIZE)));
  uint8_t* body = buffer.get();
  auto bad_file = [&reading] {
    if (reading.bad_file_ends_program) kernel_config_hooks.exit_program(reading.bad_file_message, 255);
    kernel_config_hooks.show_error_box(reading.bad_file_message);
    return 0;
  };
  if (!body && reading.no_memory_message != nullptr) kernel_config_hooks.exit_program(reading.no_memory_message, 255);
  if (!body) return bad_file();
  uint8_t header[KERNEL_CONFIG_HEADER_SIZE] = {};
  uint16_t handle = open_kernel_config_as(reading.open_mode);
  uint16_t header_read = 0, body_read = 0;
  // A failed read counts as 0 bytes, so read errors and truncated files both fail the length test
  // in parse_kernel_config. The body directly follows the header in the file, so the two reads
  // must keep this order.
  if (dos_read(handle, header, sizeof header, header_read) != DOS_OK) header_read = 0;
  if (dos_read(handle, body, static_cast<uint16_t>(KERNEL_CONFIG_BODY_SIZE), body_read) != DOS_OK) body_read = 0;
  // Closed before the contents are judged, so a bad file does not leave the handle open behind the
  // error box.
  close_file(handle);

  std::optional<KernelConfigData> data =
      parse_kernel_config(std::span<const uint8_t>(header, header_read), std::span<const uint8_t>(body, body_read));
  if (!data) {
    buffer.reset();
    return bad_file();
  }

  // No global is written above this line, which is what keeps the old settings when the file is
  // bad. On adapters other than CGA the stored retrace switch is ignored.
  tk.snow_guard = tk.adapter == ADAPTER_CGA ? data->cga_retrace : 0;
  tk.quiet = data->sound == 0 ? 1 : 0;
  kconfig.fill_char = data->fill_char;
  kconfig.date_format = data->date_format;
  kconfig.time_format = data->time_format;
  kconfig.colour_scheme = data->colour_scheme;
  if (reading.takes_screen_settings) {
    kconfig.screen_rows = data->screen_rows;
    kconfig.text_mode = data->text_mode;
  }

  if (programs) {
    // The stored count is the kernel's; the list has room for 50 programs.
    int count = std::clamp<int>(data->program_count, 0, static_cast<int>(MAX_PROGRAMS));
    // Definitions have a fixed size: entry 2 starts at 403 + 2 * 420 = 1243 in the body. A stored
    // count of 60 is cut to 50, and a negative one to 0, which leaves only the end entry.
    for (int i = 0; i < count; ++i) {
      const uint8_t* def = body + KCB_PROGRAMS + PROGRAM_DEFINITION_SIZE * static_cast<std::size_t>(i);
      ProgramListEntry& entry = programs[i];
      std::memset(entry.name, 0, sizeof entry.name);
      // At most 20 characters are copied, so the last byte of the 21-byte name keeps its 0 from
      // the memset and ends the text.
      for (std::size_t k = 0; k < PROGRAM_NAME_LENGTH && k < PD_NAME_ROOM && def[PD_NAME + k]; ++k) {
        entry.name[k] = static_cast<char>(def[PD_NAME + k]);
      }
      entry.program_id = read_le16(def + PD_PROGRAM_ID);
    }
    // With 50 programs the end entry lands at index 50, the last place in an array of
    // PROGRAM_LIST_ENTRIES.
    programs[count] = ProgramListEntry{};
  }
  return 1;
}
