// The grabber on a damaged image database or picture: the database (bit 0
// of the selector clear) or the first picture (set) is overwritten or cut
// short where the input says, and the grabber starts on it, opens its Grab
// Folder, views the picture and leaves, as a user would.
//
// Input: a selector byte (bit 6: cut the file at the offset), a 16-bit
// offset scaled to the file's size, then the bytes written there.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "grabber/grabber_main.h"
#include "grabber/grabber_state.h"
#include "grabber/image_database.h"
#include "platform/pcx.h"
#include "tests/fuzz/kernel_dir_support.h"
#include "tests/support/fresh_program.h"

namespace fs = std::filesystem;
using fuzz::Bytes;

namespace {

Bytes database_file() {
  std::vector<ImageRecord> table(IMAGE_TABLE_SLOTS);
  for (int16_t i = 0; i < 2; ++i) {
    ImageRecord& r = table[static_cast<std::size_t>(i)];
    std::snprintf(r.application, sizeof r.application, "%s", i == 0 ? "SCHEDULER" : "EDIT");
    std::snprintf(r.description, sizeof r.description, "%s", i == 0 ? "" : "Test shot");
    r.shot_time = 699805800 + i;
    r.image_number = i;
    r.display_type = 3;
  }
  Bytes image(IMAGE_DATABASE_SIZE);
  build_image_database_image(table.data(), 2, std::span<uint8_t, IMAGE_DATABASE_SIZE>(image.data(), IMAGE_DATABASE_SIZE));
  return image;
}

Bytes picture_file() {
  constexpr int W = 64, H = 40;
  std::vector<uint8_t> indexes(W * H);
  for (int i = 0; i < W * H; ++i) indexes[static_cast<std::size_t>(i)] = static_cast<uint8_t>((i / 7 + i / W) % 16);
  return encode_pcx_16(W, H, indexes, PC_COLOURS);
}

void write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const fs::path dir = fuzz::kernel_directory();
  static const Bytes config = fuzz::kernel_config_file();
  static const Bytes database = database_file();
  static const Bytes picture = picture_file();
  std::error_code ec;
  fs::remove_all(dir / "WORK", ec);
  fs::create_directories(dir / "WORK");
  write(dir / "PVX.CFG", config);

  const bool damage_picture = (data[0] & 1) != 0;
  Bytes file = damage_picture ? picture : database;
  const std::size_t offset = (std::size_t{data[1]} | std::size_t{data[2]} << 8) * file.size() / 65536;
  if (data[0] & 0x40) file.resize(offset);
  for (std::size_t j = 3; j < size; ++j) {
    if (offset + j - 3 >= file.size()) file.push_back(data[j]);  // a picture may grow
    else file[offset + j - 3] = data[j];
  }
  write(dir / "WORK" / "grabber.001", damage_picture ? database : file);
  write(dir / "WORK" / "GRAB0000.001", damage_picture ? file : picture);
  write(dir / "WORK" / "GRAB0001.001", picture);

  headless::Script script;
  script.keys("Enter Down Up F2 Esc Down F2 Esc Esc Esc Esc");
  fresh_program(script);
  reset_grabber_state();
  headless::run(&grabber_main, {"grabber"});
  headless::uninstall();
  return 0;
}
