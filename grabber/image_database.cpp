/*
 * Moves the image list between grab and one fixed-size file in the kernel's work directory, and
 * builds the file names that go with it. A load empties the list, reads the whole file, checks its
 * signature and only then decodes the slots; a save encodes all the slots again. The two are
 * linked by a flag: when an unrecognised file could not be renamed, the load raises it and later
 * saves refuse to write until another load clears it.
 */
#include "grabber/image_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "grabber/grabber_state.h"
#include "grabber/grabber_versions.h"
#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "runtime/common_boxes.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"

namespace {

constexpr const char* SAVE_FAILED = "Unable to save image database!";
constexpr const char* SET_ASIDE = "Image database not recognised: kept as '%s'.";
constexpr uint8_t ATTR_ARCHIVE = 0x20;
constexpr uint8_t OPEN_READ_WRITE = 2;

char g_set_aside[IMAGE_PATH_SIZE] = {};
bool g_keep_unrecognised = false;  // a file that could not be set aside is never written over

// User 0 stands in when there is no kernel block, so a path can still be built.
uint16_t user_number() { return kernel_link.block ? kb_user_number(kernel_link.block) : 0; }

void work_path(const char* name, char* out) {
  char directory[IMAGE_PATH_SIZE] = {};
  if (kernel_link.block) kb_copy_work_dir(kernel_link.block, std::span<char>(directory, sizeof directory));
  // The last byte is forced to NUL so that join_path gets an ended string even if the directory
  // fills the buffer.
  directory[sizeof directory - 1] = 0;
  join_path(directory, name, out);
}

// "NAME.%03X" with the user number, in the work directory.
void user_file_path(const char* stem, char* out) {
  char name[16];
  // The mask keeps the extension to three hex digits, as a DOS name requires. User 26 gives "01A".
  std::snprintf(name, sizeof name, "%s.%03X", stem, user_number() & 0xFFF);
  work_path(name, out);
}

bool file_exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

// Renames an unrecognised database to the lowest free "GRABBADn.%03X".
bool set_database_aside(const char* path) {
  // Names already taken are skipped, so an earlier set-aside file is not touched. The result is
  // false when all ten are taken or the rename fails; g_set_aside then stays empty.
  for (int n = 0; n < 10; ++n) {
    char stem[12];
    std::snprintf(stem, sizeof stem, "GRABBAD%d", n);
    char target[IMAGE_PATH_SIZE];
    user_file_path(stem, target);
    if (file_exists(target)) continue;
    if (dos_rename(path, target) != DOS_OK) return false;
    std::snprintf(g_set_aside, sizeof g_set_aside, "%s", target);
    return true;
  }
  return false;
}

bool write_all(uint16_t handle, const uint8_t* bytes, uint16_t length) {
  uint16_t done = 0;
  // DOS can report success and still write fewer bytes when the disk is full, so the length is
  // compared as well.
  return dos_write(handle, bytes, length, done) == DOS_OK && done == length;
}

// The DOS layer writes a created file under a temporary name and puts it
// in place at the close, so a failed save leaves the old file whole.
bool replace_file_safely(const char* path, const uint8_t* bytes, uint16_t length) {
  uint16_t handle = 0;
  if (dos_create(path, ATTR_ARCHIVE, handle) != DOS_OK) return false;
  const bool written = write_all(handle, bytes, length);
  // The close runs even after a failed write, so the handle is released in both cases; success
  // needs both results.
  const bool closed = dos_close(handle) == DOS_OK;
  return written && closed;
}

void copy_text(char* to, const uint8_t* from, std::size_t size) {
  std::memcpy(to, from, size);
}

}  // namespace

// Fields are copied one by one because the file packs them without gaps: shot_time sits at byte
// 49, where a compiler would normally insert padding. The texts are taken as they are, and
// read_image_database adds their closing NUL.
void decode_image_record(const uint8_t* bytes, ImageRecord& record) {
  copy_text(record.application, bytes + IR_APPLICATION, sizeof record.application);
  copy_text(record.description, bytes + IR_DESCRIPTION, sizeof record.description);
  record.shot_time = static_cast<int32_t>(read_le32(bytes + IR_SHOT_TIME));
  record.image_number = static_cast<int16_t>(read_le16(bytes + IR_IMAGE_NUMBER));
  std::memcpy(record.reserved_1, bytes + IR_RESERVED_1, sizeof record.reserved_1);
  record.display_type = static_cast<int16_t>(read_le16(bytes + IR_DISPLAY_TYPE));
  std::memcpy(record.reserved_2, bytes + IR_RESERVED_2, sizeof record.reserved_2);
}

// The reverse of decode_image_record, with the same offsets. The reserved bytes are written back
// as they were read, so a load and save does not lose them.
void encode_image_record(const ImageRecord& record, uint8_t* bytes) {
  std::memcpy(bytes + IR_APPLICATION, record.application, sizeof record.application);
  std::memcpy(bytes + IR_DESCRIPTION, record.description, sizeof record.description);
  write_le32(bytes + IR_SHOT_TIME, static_cast<uint32_t>(record.shot_time));
  write_le16(bytes + IR_IMAGE_NUMBER, static_cast<uint16_t>(record.image_number));
  std::memcpy(bytes + IR_RESERVED_1, record.reserved_1, sizeof record.reserved_1);
  write_le16(bytes + IR_DISPLAY_TYPE, static_cast<uint16_t>(record.display_type));
  std::memcpy(bytes + IR_RESERVED_2, record.reserved_2, sizeof record.reserved_2);
}

void build_image_database_image(const ImageRecord* table, int16_t count,
                                std::span<uint8_t, IMAGE_DATABASE_SIZE> out) {
  std::memcpy(out.data(), IMAGE_DATABASE_SIGNATURE.data(), IMAGE_DATABASE_SIGNATURE.size());
  write_le16(out.data() + 4, static_cast<uint16_t>(count));
  for (int i = 0; i < IMAGE_TABLE_SLOTS; ++i) {
    // Six bytes of signature and count come first. Slot 2 starts at 6 + 200 = 206, and the last
    // one, 249, ends at 25006, the size of the file.
    uint8_t* slot = out.data() + 6 + i * IMAGE_RECORD_SIZE;
    if (table != nullptr)
      encode_image_record(table[i], slot);
    else
      std::memset(slot, 0, IMAGE_RECORD_SIZE);
  }
}

void image_database_path(char* out) { user_file_path("grabber", out); }

char* image_file_path(int16_t image_number, char* out) {
  char name[16];
  // Image 7 of user 26 becomes "GRAB0007.01A". The buffer for out must hold the joined directory
  // and name.
  std::snprintf(name, sizeof name, "GRAB%04d.%03X", image_number, user_number() & 0xFFF);
  work_path(name, out);
  return out;
}

const char* set_aside_database_path() { return g_set_aside; }

ImageDatabaseLoad read_image_database() {
  g_set_aside[0] = 0;
  g_keep_unrecognised = false;
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  // The list is emptied before the file is opened, so each early return below leaves no records of
  // the previous load behind.
  if (grab.images != nullptr) std::memset(grab.images, 0, sizeof(ImageRecord) * IMAGE_TABLE_SLOTS);
  grab.image_count = 0;

  uint16_t handle = 0;
  // Any failure to open counts as a missing file, not only its absence.
  if (dos_open(path, OPEN_READ_WRITE, handle) != DOS_OK) return ImageDatabaseLoad::missing;
  static uint8_t image[IMAGE_DATABASE_SIZE];
  // The buffer is static and keeps the bytes of the last load; without this a short file would be
  // completed with old records instead of zeros.
  std::memset(image, 0, sizeof image);
  uint32_t got = 0;
  while (got < sizeof image) {
    uint16_t done = 0;
    // A DOS read takes a 16-bit length, hence the cap of 32768. The file fits in one request, and
    // the loop goes on only after a short read.
    const uint16_t want = static_cast<uint16_t>(std::min<uint32_t>(sizeof image - got, 0x8000));
    if (dos_read(handle, image + got, want, done) != DOS_OK || done == 0) break;
    got += done;
  }
  dos_close(handle);

  if (got < 4 || std::memcmp(image, IMAGE_DATABASE_SIGNATURE.data(), 4) != 0) {
    // The file has been closed by now, so it can be renamed. If that fails, the flag stops
    // save_image_database from overwriting it.
    if (set_database_aside(path)) return ImageDatabaseLoad::set_aside;
    g_keep_unrecognised = true;
    return ImageDatabaseLoad::unrecognised_kept;
  }

  int16_t count = static_cast<int16_t>(read_le16(image + 4));
  // The count is brought into the range of the table: a stored 300 becomes 250, and 0xFFFF, read
  // as -1, becomes 0.
  if (count < 0) count = 0;
  if (count > IMAGE_TABLE_SLOTS) count = IMAGE_TABLE_SLOTS;
  if (grab.images == nullptr) return ImageDatabaseLoad::loaded;
  // Slots beyond the count are decoded too, because a save writes them all back.
  for (int i = 0; i < IMAGE_TABLE_SLOTS; ++i) {
    ImageRecord& record = grab.images[i];
    decode_image_record(image + 6 + i * IMAGE_RECORD_SIZE, record);
    record.application[sizeof record.application - 1] = 0;
    record.description[sizeof record.description - 1] = 0;
  }
  grab.image_count = count;
  return ImageDatabaseLoad::loaded;
}

void load_image_database() {
  // A missing file is not reported: the user simply starts with an empty list.
  switch (read_image_database()) {
    case ImageDatabaseLoad::set_aside: show_error_box_grabber(SET_ASIDE, set_aside_database_path()); break;
    case ImageDatabaseLoad::unrecognised_kept: {
      char path[IMAGE_PATH_SIZE];
      image_database_path(path);
      show_error_box_grabber("Image database '%s' not recognised!", path);
      break;
    }
    default: break;
  }
}

void save_image_database() {
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  static uint8_t image[IMAGE_DATABASE_SIZE];
  // This check comes before any file is created, so the unrecognised database stays on disk as it
  // is.
  if (g_keep_unrecognised) {
    show_error_box_grabber("%s", SAVE_FAILED);
    return;
  }
  build_image_database_image(grab.images, grab.image_count, image);
  if (!replace_file_safely(path, image, sizeof image)) show_error_box_grabber("%s", SAVE_FAILED);
}

int16_t lowest_free_image_number() {
  int16_t candidate = 0;
  for (int i = 0; i < grab.image_count;) {
    if (grab.images[i].image_number == candidate) {
      ++candidate;
      // The records are in no particular number order, so a match sends the scan back to the
      // start. With numbers 1, 0, 2 the candidate goes from 0 to 1, 2 and 3, and 3 is returned
      // after a full pass without a match. An empty list gives 0.
      i = 0;
    } else {
      ++i;
    }
  }
  return candidate;
}
