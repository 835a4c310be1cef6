// The stand-in kernel's configuration file, written field by field in the
// layout the applets read (little-endian, checksum over the body).
#include "pvx/kernel_config_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/host_save.h"
#include "platform/little_endian.h"
#include "runtime/kernel_config.h"

namespace {

// Copies text NUL-ended into room bytes, cutting it to room - 1.
void put_text(std::vector<uint8_t>& image, std::size_t at, std::size_t room, const std::string& text) {
  // One byte of room is kept for the NUL, so room must be at least 1. A 230-byte command line in
  // its 224-byte room is cut to 223 bytes, with the NUL in the last place.
  std::size_t n = std::min(text.size(), room - 1);
  std::copy_n(text.begin(), n, image.begin() + static_cast<std::ptrdiff_t>(at));
  image[at + n] = 0;
}

// Stops at the first NUL or at the end of the room, whichever comes first, so a field with no NUL
// cannot run into the next one.
std::string get_text(const std::vector<uint8_t>& image, std::size_t at, std::size_t room) {
  std::string text;
  for (std::size_t i = 0; i < room && image[at + i]; ++i) text.push_back(static_cast<char>(image[at + i]));
  return text;
}

// Callers that want no reason pass null.
void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

// Used both by build_kernel_config when the options carry no scheme and by named_colour_scheme for
// "default", so a change here reaches both.
std::array<uint8_t, 32> default_colour_scheme() {
  return {
      0x1F, 0x1F, 0x71, 0x1E,  // 0 screen and panes: white on blue
      0x4F, 0x4F, 0x70, 0x4E,  // 1 error and message boxes: white on red
      0x70, 0x70, 0x07, 0x74,  // 2 bottom line and hint lines: black on grey
      0x07, 0x07, 0x70, 0x0F,  // 3
      0x3F, 0x30, 0x1F, 0x3E,  // 4 row messages and fields: black on cyan
      0x70, 0x70, 0x0F, 0x74,  // 5 top line and menus: black on grey
      0x3F, 0x30, 0x1F, 0x3F,  // 6 lists and dialogs: black on cyan
      0x2F, 0x2F, 0x70, 0x2E,  // 7 yes/no questions: white on green
  };
}

std::vector<uint8_t> build_kernel_config(const KernelConfigOptions& options) {
  // Starts all zero: bytes that no option sets, such as unused program definitions and the rest of
  // a text field after its NUL, stay 0.
  std::vector<uint8_t> image(KERNEL_CONFIG_FILE_SIZE, 0);
  const std::size_t body = KERNEL_CONFIG_HEADER_SIZE;

  image[body + KCB_SOUND] = options.sound ? 1 : 0;
  std::array<uint8_t, 32> colours = options.colour_scheme.value_or(default_colour_scheme());
  std::copy(colours.begin(), colours.end(), image.begin() + static_cast<std::ptrdiff_t>(body + KCB_COLOUR_SCHEME));
  image[body + KCB_DATE_FORMAT] = options.date_format;
  image[body + KCB_FILL_CHAR] = options.fill_char;
  image[body + KCB_SCREEN_ROWS] = options.screen_rows;
  image[body + KCB_TEXT_MODE] = options.text_mode;
  image[body + KCB_CGA_RETRACE] = options.cga_retrace ? 1 : 0;
  image[body + KCB_TIME_FORMAT] = options.time_format;

  // Programs past the limit are dropped here, before ids are handed out, so their ids reserve
  // nothing.
  std::size_t count = std::min(options.programs.size(), MAX_PROGRAMS);
  std::set<uint16_t> used;
  // Ids given by the caller are gathered first, so that an automatic id cannot take one that a
  // later program names. Ids 0, 1, 0 become 2, 1, 3.
  for (std::size_t i = 0; i < count; ++i) {
    if (options.programs[i].id != 0) used.insert(options.programs[i].id);
  }
  uint16_t next_id = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const KernelProgram& program = options.programs[i];
    uint16_t id = program.id;
    // The search goes on from the last id given. It ends well before 16 bits run out, since used
    // never holds more than MAX_PROGRAMS ids.
    if (id == 0) {
      while (used.count(next_id)) ++next_id;
      id = next_id;
      used.insert(id);
    }
    std::size_t def = body + KCB_PROGRAMS + PROGRAM_DEFINITION_SIZE * i;
    put_text(image, def + PD_NAME, PD_NAME_ROOM, program.name);
    write_le16(image.data() + def + PD_PROGRAM_ID, id);
    put_text(image, def + PD_COMMAND_LINE, PD_COMMAND_LINE_ROOM, program.command_line);
  }
  write_le16(image.data() + body + KCB_PROGRAM_COUNT, static_cast<uint16_t>(count));

  write_le16(image.data() + KCH_MAGIC, KERNEL_CONFIG_MAGIC);
  write_le16(image.data() + KCH_VERSION, KERNEL_CONFIG_VERSION);
  write_le32(image.data() + KCH_KERNEL, static_cast<uint32_t>(KERNEL_CONFIG_FILE_SIZE));
  // The sum covers the body alone, so it has to come after the last write to the body; the header
  // fields are outside it.
  write_le32(image.data() + KCH_CHECKSUM, sum_bytes(image.data() + body, KERNEL_CONFIG_BODY_SIZE));
  return image;
}

bool write_default_kernel_config(const std::string& path, const KernelConfigOptions& options, std::string* error) {
  const std::vector<uint8_t> image = build_kernel_config(options);
  // save_host_file gives 0 or an errno value, which strerror turns into the reason.
  const int e = save_host_file(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  if (e != 0) set_error(error, "cannot write " + path + ": " + std::strerror(e));
  return e == 0;
}

bool read_kernel_config_options(const std::string& path, KernelConfigOptions& options, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    set_error(error, "cannot open " + path);
    return false;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Must come before the subspans below, which need the full size. Bytes past the fixed size are
  // ignored.
  if (image.size() < KERNEL_CONFIG_FILE_SIZE) {
    set_error(error, path + " is too short");
    return false;
  }
  std::span<const uint8_t> all(image);
  auto data = parse_kernel_config(all.subspan(0, KERNEL_CONFIG_HEADER_SIZE),
                                  all.subspan(KERNEL_CONFIG_HEADER_SIZE, KERNEL_CONFIG_BODY_SIZE));
  if (!data) {
    set_error(error, path + " is damaged");
    return false;
  }
  // Filled apart from the caller's options, which stay untouched when a check above fails.
  KernelConfigOptions read;
  read.sound = data->sound != 0;
  // Set even when the file holds the default colours, so writing the options back keeps the file's
  // scheme.
  read.colour_scheme = colour_scheme_bytes(data->colour_scheme);
  read.date_format = data->date_format;
  read.time_format = data->time_format;
  read.fill_char = data->fill_char;
  read.screen_rows = data->screen_rows;
  read.text_mode = data->text_mode;
  read.cga_retrace = data->cga_retrace != 0;
  // Brought into range because the loop below uses it to index the image.
  std::size_t count = static_cast<std::size_t>(std::clamp<int>(data->program_count, 0, static_cast<int>(MAX_PROGRAMS)));
  const std::size_t body = KERNEL_CONFIG_HEADER_SIZE;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t def = body + KCB_PROGRAMS + PROGRAM_DEFINITION_SIZE * i;
    KernelProgram program;
    program.name = get_text(image, def + PD_NAME, PD_NAME_ROOM);
    // Low byte first, as write_le16 stored it: bytes 02 01 give 0x0102. A nonzero id counts as
    // given by the caller on the next write, so programs keep their ids when the list changes.
    program.id = static_cast<uint16_t>(image[def + PD_PROGRAM_ID] | image[def + PD_PROGRAM_ID + 1] << 8);
    program.command_line = get_text(image, def + PD_COMMAND_LINE, PD_COMMAND_LINE_ROOM);
    read.programs.push_back(program);
  }
  options = read;
  return true;
}
