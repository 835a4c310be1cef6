// The image database: the file in the work directory where the kernel
// records every screen it captures ("grabber.%03X", 25006 bytes), the
// picture file names ("GRAB%04d.%03X") and the numbering of new images.
#pragma once
#include <array>
#include <cstdint>
#include <span>

constexpr int IMAGE_TABLE_SLOTS = 250;
constexpr int IMAGE_RECORD_SIZE = 100;
constexpr int IMAGE_TABLE_BYTES = IMAGE_TABLE_SLOTS * IMAGE_RECORD_SIZE;  // 25000
constexpr int IMAGE_DATABASE_SIZE = 4 + 2 + IMAGE_TABLE_BYTES;            // 25006
constexpr std::array<uint8_t, 4> IMAGE_DATABASE_SIGNATURE{0x74, 0x10, 0x07, 0x00};
constexpr int IMAGE_PATH_SIZE = 80;
constexpr int IMAGE_DESCRIPTION_MAX = 25;  // characters the grabber lets the user type

// Byte offsets of an ImageRecord.
constexpr int IR_APPLICATION = 0;    // 23 bytes, NUL-ended
constexpr int IR_DESCRIPTION = 23;   // 26 bytes, NUL-ended
constexpr int IR_SHOT_TIME = 49;     // signed 32-bit seconds since 1970 (UTC)
constexpr int IR_IMAGE_NUMBER = 53;  // signed 16-bit
constexpr int IR_RESERVED_1 = 55;    // 4 bytes, kept
constexpr int IR_DISPLAY_TYPE = 59;  // signed 16-bit
constexpr int IR_RESERVED_2 = 61;    // 39 bytes, kept

constexpr int IR_APPLICATION_SIZE = 23;
constexpr int IR_DESCRIPTION_SIZE = 26;

// In memory each text has one byte more than it has in the file, always
// NUL: a text that fills its bytes in the file is read whole and written
// back as it was.
struct ImageRecord {
  char application[IR_APPLICATION_SIZE + 1];
  char description[IR_DESCRIPTION_SIZE + 1];
  int32_t shot_time;
  int16_t image_number;
  uint8_t reserved_1[4];
  int16_t display_type;
  uint8_t reserved_2[39];
};

void decode_image_record(const uint8_t* bytes, ImageRecord& record);
void encode_image_record(const ImageRecord& record, uint8_t* bytes);
// The whole file from the table and the count (every slot, whatever the count).
void build_image_database_image(const ImageRecord* table, int16_t count, std::span<uint8_t, IMAGE_DATABASE_SIZE> out);

// Paths in the kernel's work directory, with the user number.
void image_database_path(char* out);
char* image_file_path(int16_t image_number, char* out);

// A slot that holds no record: all 100 bytes zero (the slots of a file cut
// short, or behind the records when the count is too high).
bool image_record_blank(const ImageRecord& record);

// Fills grab.images and grab.image_count from the file. A missing file
// gives an empty list. A file that does not carry the signature is renamed
// aside (never replaced by an empty one by the next save); a count outside
// 0..250 is bounded.
enum class ImageDatabaseLoad : uint8_t { loaded, missing, set_aside, unrecognised_kept };
ImageDatabaseLoad read_image_database();
// read_image_database, and the user told when a file was set aside.
void load_image_database();
// After a suspension: the file read again. While the table holds changes
// that are not saved (the save before the suspension failed) only the
// records added to the file meanwhile are taken in, behind the others.
void reload_image_database();
// Reads the file again and takes in the records added to it since this
// grabber last read or wrote it (a capture's), then writes the whole table
// through the atomic save, all under the short hold a capture also takes,
// so neither loses what the other added. On a failure the old file stays
// whole, the table stays unsaved and "Unable to save image database!" is
// shown (on standard error at the program's end when it was told to end
// from outside). True when saved, or nothing needs saving.
bool save_image_database();
int16_t lowest_free_image_number();

// The hold of a running grabber on its database: a second grabber is told
// "Image database '%s' is in use by another grabber!" and only shows the
// images (grab.read_only). A folder where no hold can be made (read-only)
// is no clash.
void hold_image_database();
void release_image_database();
// True, after telling the user, when this grabber may not change the
// database (another grabber holds it).
bool refuse_database_change();

// The path an unrecognised database was renamed to by the last load ("" when
// nothing was set aside).
const char* set_aside_database_path();
