/*
 * Carries the image table between memory and the user's database file. A load replaces the table
 * with the file's records; a save first rereads the file, takes in records added by others and
 * then writes the whole file again. grab.file_numbers makes that merge possible: it tells a record
 * added since the last read or write from one deleted here. One hold, kept for the whole run,
 * makes later grabbers read-only, and a second covers just the reread and write of a save. A file
 * without the right signature is renamed out of the way when a load or save meets it.
 */
#include "grabber/image_database.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "grabber/grabber_state.h"
#include "grabber/grabber_versions.h"
#include "platform/dos_files.h"
#include "platform/dos_hold_wait.h"
#include "platform/dos_whole_files.h"
#include "platform/screen_capture.h"
#include "platform/task_switcher.h"
#include "platform/little_endian.h"
#include "runtime/common_boxes.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"

namespace {

constexpr const char* SAVE_FAILED = "Unable to save image database!";
constexpr const char* SET_ASIDE = "Image database not recognised: kept as '%s'.";
constexpr const char* NOT_RECOGNISED = "Image database '%s' not recognised!";
constexpr const char* IN_USE = "Image database '%s' is in use by another grabber!";
constexpr uint8_t OPEN_READ_WRITE = 2;

char g_set_aside[IMAGE_PATH_SIZE] = {};
bool g_keep_unrecognised = false;  // a file that could not be set aside is never written over

// Without a kernel block the user number is 0, and the file names end in .000.
uint16_t user_number() { return kernel_link.block ? kb_user_number(kernel_link.block) : 0; }

void work_path(const char* name, char* out) {
  char directory[IMAGE_PATH_SIZE] = {};
  if (kernel_link.block) kb_copy_work_dir(kernel_link.block, std::span<char>(directory, sizeof directory));
  // Guarantees a terminator even if the directory fills the whole buffer.
  directory[sizeof directory - 1] = 0;
  join_path(directory, name, out);
}

// "NAME.%03X" with the user number, in the work directory.
void user_file_path(const char* stem, char* out) {
  char name[16];
  // The mask keeps the extension to three hex digits: user 18 gives "grabber.012".
  std::snprintf(name, sizeof name, "%s.%03X", stem, user_number() & 0xFFF);
  work_path(name, out);
}

bool file_exists(const char* path) {
  uint8_t attributes = 0;
  return dos_get_attributes(path, attributes) == DOS_OK;
}

// Renames an unrecognised database to the lowest free "GRABBADn.%03X".
bool set_database_aside(const char* path) {
  // With GRABBAD0 and GRABBAD1 taken the file becomes GRABBAD2. When all ten exist, or the rename
  // itself fails, the result is false and the file keeps its name.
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

// The file's bytes as far as it reaches (the rest zero).
enum class FileRead : uint8_t { whole, missing, unrecognised };
FileRead read_database_file(const char* path, std::span<uint8_t, IMAGE_DATABASE_SIZE> image) {
  std::memset(image.data(), 0, image.size());
  uint16_t handle = 0;
  if (dos_open(path, OPEN_READ_WRITE, handle) != DOS_OK) return FileRead::missing;
  uint32_t got = 0;
  while (got < image.size()) {
    uint16_t done = 0;
    // dos_read takes a 16-bit length, so the file is read in pieces of at most 0x8000 bytes.
    const uint16_t want = static_cast<uint16_t>(std::min<uint32_t>(static_cast<uint32_t>(image.size()) - got, 0x8000));
    // A read of no bytes is the end of the file; without that test a short file would keep the
    // loop going for ever.
    if (dos_read(handle, image.data() + got, want, done) != DOS_OK || done == 0) break;
    got += done;
  }
  dos_close(handle);
  // Only the signature is required. A signed file that is too short still counts as whole, and its
  // missing records are zero and therefore blank.
  if (got < 4 || std::memcmp(image.data(), IMAGE_DATABASE_SIGNATURE.data(), 4) != 0) return FileRead::unrecognised;
  return FileRead::whole;
}

// The record count of a file image, bounded to the table.
int16_t stored_count(std::span<const uint8_t, IMAGE_DATABASE_SIZE> image) {
  // The count is taken as signed before it is bounded: 0xFFFF reads as -1 and becomes 0, while one
  // that is too large becomes IMAGE_TABLE_SLOTS.
  const auto count = static_cast<int16_t>(read_le16(image.data() + 4));
  return std::clamp<int16_t>(count, 0, IMAGE_TABLE_SLOTS);
}

ImageRecord stored_record(std::span<const uint8_t, IMAGE_DATABASE_SIZE> image, int index) {
  // Records start at byte 6, after the four bytes of signature and the two of the count. The index
  // must be below IMAGE_TABLE_SLOTS.
  ImageRecord record;
  decode_image_record(image.data() + 6 + index * IMAGE_RECORD_SIZE, record);
  return record;
}

bool file_number_known(int16_t number) {
  const auto known = std::span(grab.file_numbers).first(static_cast<std::size_t>(grab.file_number_count));
  return std::find(known.begin(), known.end(), number) != known.end();
}

// Skips numbers already noted and stops at the array's end, so callers need not check either.
void note_file_number(int16_t number) {
  if (grab.file_number_count < IMAGE_TABLE_SLOTS && !file_number_known(number))
    grab.file_numbers[static_cast<std::size_t>(grab.file_number_count++)] = number;
}

// The numbers of the records the file holds now: those of the table.
void remember_table_numbers() {
  // Blank records are left out: their number 0 would make a real record with number 0 look known.
  grab.file_number_count = 0;
  for (int i = 0; i < grab.image_count; ++i)
    if (!image_record_blank(grab.images[i])) note_file_number(grab.images[i].image_number);
}

bool table_carries(int16_t number) {
  for (int i = 0; i < grab.image_count; ++i)
    if (grab.images[i].image_number == number && !image_record_blank(grab.images[i])) return true;
  return false;
}

// The records the file gained since this grabber last read or wrote it,
// appended to the table in the file's order.
void take_in_new_records(std::span<const uint8_t, IMAGE_DATABASE_SIZE> image) {
  const int16_t count = stored_count(image);
  for (int i = 0; i < count && grab.image_count < IMAGE_TABLE_SLOTS; ++i) {
    const ImageRecord record = stored_record(image, i);
    // Known numbers are skipped even when the table lacks them, for those records were deleted
    // here. If the file held 1, 2 and 3, 2 was deleted here and 4 was added elsewhere, 2 stays
    // away and 4 is appended.
    if (image_record_blank(record) || file_number_known(record.image_number) || table_carries(record.image_number))
      continue;
    grab.images[grab.image_count++] = record;
    // Noted at once, so that a record taken in by a reload and then deleted by the user does not
    // come back at the next save.
    note_file_number(record.image_number);
  }
}

void tell_save_failed() {
  // While the switcher is ending the program the failure is handed to it as text in place of a
  // box, with the path, since the changes go with the program.
  if (switcher_ending()) {
    char path[IMAGE_PATH_SIZE];
    image_database_path(path);
    char told[IMAGE_PATH_SIZE + 64];
    std::snprintf(told, sizeof told, "%s The changes to %s are lost.", SAVE_FAILED, path);
    switcher_tell_end_failure(told);
    return;
  }
  show_error_box_grabber("%s", SAVE_FAILED);
}

}  // namespace

// Tests the bytes as stored, so padding in the struct cannot matter. A record with image number 0
// but a description or time is not blank.
bool image_record_blank(const ImageRecord& record) {
  uint8_t bytes[IMAGE_RECORD_SIZE];
  encode_image_record(record, bytes);
  return std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; });
}

// The file's text fields have no room set aside for a terminator, so the record's arrays are one
// byte longer and get it here.
void decode_image_record(const uint8_t* bytes, ImageRecord& record) {
  std::memcpy(record.application, bytes + IR_APPLICATION, IR_APPLICATION_SIZE);
  record.application[IR_APPLICATION_SIZE] = 0;
  std::memcpy(record.description, bytes + IR_DESCRIPTION, IR_DESCRIPTION_SIZE);
  record.description[IR_DESCRIPTION_SIZE] = 0;
  record.shot_time = static_cast<int32_t>(read_le32(bytes + IR_SHOT_TIME));
  record.image_number = static_cast<int16_t>(read_le16(bytes + IR_IMAGE_NUMBER));
  std::memcpy(record.reserved_1, bytes + IR_RESERVED_1, sizeof record.reserved_1);
  record.display_type = static_cast<int16_t>(read_le16(bytes + IR_DISPLAY_TYPE));
  std::memcpy(record.reserved_2, bytes + IR_RESERVED_2, sizeof record.reserved_2);
}

// Mirrors decode_image_record and must change together with it. The reserved bytes are carried
// through too, so a load and save keeps them.
void encode_image_record(const ImageRecord& record, uint8_t* bytes) {
  std::memcpy(bytes + IR_APPLICATION, record.application, IR_APPLICATION_SIZE);
  std::memcpy(bytes + IR_DESCRIPTION, record.description, IR_DESCRIPTION_SIZE);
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
  // Writes the slots behind the count as well, which gives the file a fixed size. A null table
  // gives zeroed slots.
  for (int i = 0; i < IMAGE_TABLE_SLOTS; ++i) {
    uint8_t* slot = out.data() + 6 + i * IMAGE_RECORD_SIZE;
    if (table != nullptr)
      encode_image_record(table[i], slot);
    else
      std::memset(slot, 0, IMAGE_RECORD_SIZE);
  }
}

void image_database_path(char* out) { user_file_path("grabber", out); }

// Image 7 of user 18 is "GRAB0007.012". Returning out lets the call stand directly as an argument,
// as in delete_image.
char* image_file_path(int16_t image_number, char* out) {
  char name[16];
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
  // Everything is cleared before the file is looked at, so a missing or unrecognised one leaves an
  // empty table. Unsaved changes are lost here, which is why reload_image_database tests for them
  // first.
  if (grab.images != nullptr) std::memset(grab.images, 0, sizeof(ImageRecord) * IMAGE_TABLE_SLOTS);
  grab.image_count = 0;
  grab.file_number_count = 0;
  grab.unsaved = false;

  static uint8_t image[IMAGE_DATABASE_SIZE];
  switch (read_database_file(path, image)) {
    case FileRead::missing: return ImageDatabaseLoad::missing;
    case FileRead::unrecognised:
      // Another grabber keeps the file as it is.
      if (!grab.read_only && set_database_aside(path)) return ImageDatabaseLoad::set_aside;
      // Makes save_image_database refuse until a later read clears the flag, so the kept file is
      // not replaced.
      g_keep_unrecognised = true;
      return ImageDatabaseLoad::unrecognised_kept;
    case FileRead::whole: break;
  }
  if (grab.images == nullptr) return ImageDatabaseLoad::loaded;
  for (int i = 0; i < IMAGE_TABLE_SLOTS; ++i) grab.images[i] = stored_record(image, i);
  grab.image_count = stored_count(image);
  // Sets the baseline against which later merges tell new records from known ones.
  remember_table_numbers();
  return ImageDatabaseLoad::loaded;
}

void load_image_database() {
  switch (read_image_database()) {
    case ImageDatabaseLoad::set_aside: show_error_box_grabber(SET_ASIDE, set_aside_database_path()); break;
    case ImageDatabaseLoad::unrecognised_kept: {
      char path[IMAGE_PATH_SIZE];
      image_database_path(path);
      show_error_box_grabber(NOT_RECOGNISED, path);
      break;
    }
    default: break;
  }
}

// With unsaved changes a full load would discard them, so only the records new in the file are
// added. A missing or unrecognised file then leaves the table alone.
void reload_image_database() {
  if (!grab.unsaved) {
    load_image_database();
    return;
  }
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  static uint8_t image[IMAGE_DATABASE_SIZE];
  if (read_database_file(path, image) == FileRead::whole) take_in_new_records(image);
}

bool save_image_database() {
  if (grab.read_only) return true;  // nothing here can have changed
  if (g_keep_unrecognised) {
    tell_save_failed();
    return false;
  }
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  int hold = 0;
  const std::string update_hold = image_database_update_hold_path(user_number());
  // Only a hold still kept by another program after the wait stops the save. With any other error
  // it goes on, and hold stays 0 if none was made.
  if (dos_hold_file_waiting(update_hold.c_str(), hold, IMAGE_DATABASE_UPDATE_WAIT_MS) == DOS_ERR_SHARING_VIOLATION) {
    tell_save_failed();
    return false;
  }
  static uint8_t image[IMAGE_DATABASE_SIZE];
  bool set_aside = false;
  switch (read_database_file(path, image)) {
    // The merge happens under the update hold, so another program that takes the same hold cannot
    // add a record between this read and the write.
    case FileRead::whole: take_in_new_records(image); break;
    case FileRead::unrecognised: set_aside = set_database_aside(path); break;
    case FileRead::missing: break;
  }
  // Reuses the buffer just read, which is possible because the new records are already in the
  // table.
  build_image_database_image(grab.images, grab.image_count, image);
  // The atomic save: a failure leaves the old file whole.
  const bool saved = dos_write_whole_file(path, image) == DOS_OK;
  // Released before any box is shown, or other programs would wait until the user had answered it.
  if (hold != 0) dos_release_hold(hold);
  if (set_aside && !switcher_ending()) show_error_box_grabber(SET_ASIDE, set_aside_database_path());
  if (!saved) {
    tell_save_failed();
    return false;
  }
  // Reached only after a successful write: after a failure the old baseline still describes the
  // file, and grab.unsaved stays set for another try.
  remember_table_numbers();
  grab.unsaved = false;
  return true;
}

void hold_image_database() {
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  int hold = 0;
  const uint16_t held = dos_hold_file(path, hold);
  if (held == DOS_OK) {
    grab.database_hold = hold;
    return;
  }
  // Any other failure (a folder this user may not write) means no hold
  // could be made, not another grabber.
  if (held != DOS_ERR_SHARING_VIOLATION) return;
  // Only a sharing violation leads here. From now on saves do nothing and refuse_database_change
  // turns the user's changes away.
  grab.read_only = true;
  show_error_box_grabber(IN_USE, path);
}

void release_image_database() {
  if (grab.database_hold != 0) dos_release_hold(grab.database_hold);
  // Zeroed so that a second call does not release the hold again.
  grab.database_hold = 0;
}

// True means refused, with the message already shown, so callers go ahead on false. Asking has a
// visible effect and belongs last in a condition.
bool refuse_database_change() {
  if (!grab.read_only) return false;
  char path[IMAGE_PATH_SIZE];
  image_database_path(path);
  show_error_box_grabber(IN_USE, path);
  return true;
}

int16_t lowest_free_image_number() {
  int16_t candidate = 0;
  for (int i = 0; i < grab.image_count;) {
    // The numbers are in no order, so each match moves to the next candidate and restarts the
    // scan. With 1, 0 and 3 in use, 0 and then 1 are found and 2 is returned; an empty table gives
    // 0.
    if (grab.images[i].image_number == candidate) {
      ++candidate;
      i = 0;
    } else {
      ++i;
    }
  }
  return candidate;
}
