/*
 * Turns a text screen into a stored picture in stages: cells become colour indexes through a glyph
 * table built from console fonts, the indexes are encoded as PCX, and the picture and its database
 * record are then added as one step. Drawing and encoding come before the hold on the database,
 * which keeps that hold short. Problems travel as text in a CaptureOutcome, which turns ok once
 * both picture and database are written. Glyph tables stay in a static map, one per height.
 */
#include "platform/screen_capture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/dos_hold_wait.h"
#include "platform/dos_whole_files.h"
#include "platform/kernel_directory.h"
#include "platform/little_endian.h"
#include "platform/pc_memory.h"
#include "platform/pcx.h"
#include "platform/task_switcher.h"

namespace fs = std::filesystem;

namespace {

// The image database as the grabber keeps it (grabber/image_database.h).
constexpr uint8_t DATABASE_SIGNATURE[4] = {0x74, 0x10, 0x07, 0x00};
// The sizes depend on each other: 6 header bytes (signature 4, count 2) and 250 records of 100
// bytes make 25006.
constexpr std::size_t DATABASE_SIZE = 25006;
constexpr std::size_t DATABASE_COUNT = 4;
constexpr std::size_t DATABASE_TABLE = 6;
constexpr int DATABASE_SLOTS = 250;
constexpr std::size_t RECORD_SIZE = 100;
constexpr std::size_t RECORD_APPLICATION = 0;  // 23 bytes
// Includes the closing zero byte, so a name has room for 22 characters.
constexpr std::size_t RECORD_APPLICATION_SIZE = 23;
constexpr std::size_t RECORD_SHOT_TIME = 49;
constexpr std::size_t RECORD_IMAGE_NUMBER = 53;
constexpr std::size_t RECORD_DISPLAY_TYPE = 59;
constexpr int MAX_PICTURE_NUMBER = 9999;

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

std::string host_path_of(const std::string& dos_path) { return dos_resolve_path(dos_path.c_str()).host_path; }

void write_outcome(const CaptureOutcome& outcome) {
  std::vector<uint8_t> text(outcome.message.begin(), outcome.message.end());
  text.push_back('\n');
  dos_write_whole_file(CAPTURE_OUTCOME_PATH, text);
}

// The record's number of slot i of a database image.
int16_t record_number(const std::vector<uint8_t>& image, int i) {
  // Slot 2, for example, has its number at 6 + 200 + 53 = 259. Nothing is checked here: the caller
  // passes an image of full size and a slot below the record count.
  return static_cast<int16_t>(
      read_le16(image.data() + DATABASE_TABLE + static_cast<std::size_t>(i) * RECORD_SIZE + RECORD_IMAGE_NUMBER));
}

// Adds the picture and its record to the database; holds nothing itself.
void add_capture(const std::string& suffix, const std::vector<uint8_t>& pcx, const char* application,
                 int32_t shot_time, CaptureOutcome& outcome) {
  // The database as it is: missing (a new one), or whole with its signature.
  const std::string database = std::string(KERNEL_DRIVE_WORK_PATH) + "\\GRABBER." + suffix;
  std::vector<uint8_t> image;
  const uint16_t read = dos_read_whole_file(database.c_str(), image, DATABASE_SIZE);
  // A missing file goes on as an empty database. Any other read error stops here, since writing
  // back would replace records that could not be read.
  if (read != DOS_OK && read != DOS_ERR_FILE_NOT_FOUND) {
    outcome.message = "the image database " + host_path_of(database) + " cannot be read: nothing was captured";
    return;
  }
  if (read == DOS_OK && (image.size() < 4 || std::memcmp(image.data(), DATABASE_SIGNATURE, 4) != 0)) {
    outcome.message = "the image database " + host_path_of(database) + " is not recognised: nothing was captured";
    return;
  }
  // Zero bytes fill up a new or short image, so a new one has a count of 0 and the fixed offsets
  // below stay inside the buffer.
  image.resize(DATABASE_SIZE, 0);
  std::memcpy(image.data(), DATABASE_SIGNATURE, 4);
  int count = static_cast<int16_t>(read_le16(image.data() + DATABASE_COUNT));
  if (count < 0) count = 0;
  // Tested before any file is made, so there is nothing to undo. It also bounds the new record:
  // the last slot, 249, starts at 6 + 24900 = 24906 and ends exactly at 25006.
  if (count >= DATABASE_SLOTS) {
    outcome.message = "the image database is full (250 images): nothing was captured";
    return;
  }

  // The lowest number that no record and no picture file carries; the
  // picture is made new, so an existing file (or a link) is never written.
  for (int number = 0; number <= MAX_PICTURE_NUMBER; ++number) {
    bool used = false;
    // With records 0 and 1 and a leftover file for number 2, this loop rules out 0 and 1, creating
    // the file rules out 2, and 3 is taken.
    for (int i = 0; i < count && !used; ++i) used = record_number(image, i) == number;
    if (used) continue;
    char name[20];
    std::snprintf(name, sizeof name, "\\GRAB%04d.%s", number, suffix.c_str());
    const std::string picture = std::string(KERNEL_DRIVE_WORK_PATH) + name;
    const uint16_t made = dos_write_new_file(picture.c_str(), pcx);
    if (made == DOS_ERR_FILE_EXISTS) continue;
    if (made != DOS_OK) {
      outcome.message = "cannot write " + host_path_of(picture) + ": DOS error " + std::to_string(made);
      return;
    }
    uint8_t* record = image.data() + DATABASE_TABLE + static_cast<std::size_t>(count) * RECORD_SIZE;
    std::memset(record, 0, RECORD_SIZE);
    std::snprintf(reinterpret_cast<char*>(record + RECORD_APPLICATION), RECORD_APPLICATION_SIZE, "%s", application);
    write_le32(record + RECORD_SHOT_TIME, static_cast<uint32_t>(shot_time));
    write_le16(record + RECORD_IMAGE_NUMBER, static_cast<uint16_t>(number));
    write_le16(record + RECORD_DISPLAY_TYPE, static_cast<uint16_t>(CAPTURE_DISPLAY_TYPE));
    write_le16(image.data() + DATABASE_COUNT, static_cast<uint16_t>(count + 1));
    // The database is written after the picture, so a saved record names a picture that was
    // already written. If this write fails, deleting the picture undoes the capture.
    if (dos_write_whole_file(database.c_str(), image) != DOS_OK) {
      dos_delete(picture.c_str());  // our own new picture, never an old one
      outcome.message = "cannot write the image database: nothing was captured";
      return;
    }
    outcome.ok = true;
    outcome.image_number = static_cast<int16_t>(number);
    outcome.picture_path = host_path_of(picture);
    outcome.message = "captured " + outcome.picture_path;
    return;
  }
  outcome.message = "no free picture number: nothing was captured";
}

// The PC's clock counts local time; the record holds seconds since 1970 UTC.
int32_t utc_seconds_now() {
  // gmtime_r splits the local seconds into wall-clock fields without shifting them, and mktime
  // reads those fields in the host's time zone. A clock at 12:00 in a zone two hours ahead of UTC
  // gives 10:00 UTC. The -1 lets mktime decide about summer time; the 0 that gmtime_r leaves would
  // put summer shots an hour off.
  const time_t local = static_cast<time_t>(clock_now_ms() / 1000);
  std::tm broken{};
  gmtime_r(&local, &broken);
  broken.tm_isdst = -1;
  return static_cast<int32_t>(mktime(&broken));
}

std::string own_program_name() {
  // Linux keeps this link to the running executable, so the name does not depend on how the
  // program was called.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("PROGRAM") : upper(self.filename().string());
}

}  // namespace

std::vector<uint8_t> render_text_screen(std::span<const uint8_t> cells, int rows, int columns, const ScreenFont& font) {
  const int width = columns * font.width;
  const int height = rows * font.height;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Two bytes per cell: on an 80-column screen, row 1 starts at byte 160. Cells beyond the end
      // of a short span are skipped and stay colour 0.
      const std::size_t at = (static_cast<std::size_t>(r) * columns + c) * 2;
      if (at + 1 >= cells.size()) continue;
      const uint8_t ch = cells[at];
      const uint8_t attr = cells[at + 1];
      const uint8_t fg = attr & 0x0F;
      // Attribute 0x9F gives foreground 15 and background 9.
      const uint8_t bg = (attr >> 4) & 0x0F;
      for (int y = 0; y < font.height; ++y) {
        uint8_t* line = pixels.data() + static_cast<std::size_t>(r * font.height + y) * width + c * font.width;
        for (int x = 0; x < font.width; ++x) line[x] = font.pixel(ch, x, y) ? fg : bg;
      }
    }
  }
  return pixels;
}

namespace {

// Fills the glyphs not found yet from font (8 pixels wide), scaling its
// lines to the screen font's height.
void take_glyphs(ScreenFont& screen, const PsfFont& font) {
  // At this width a glyph line is one byte, which the copy below and ScreenFont::pixel rely on.
  if (font.width != 8) return;
  for (int b = 1; b < 256; ++b) {
    if (screen.found[static_cast<std::size_t>(b)]) continue;
    const int g = font.glyph_for(cp437_to_unicode(static_cast<uint8_t>(b)));
    if (g < 0) continue;
    auto& rows = screen.rows[static_cast<std::size_t>(b)];
    for (int y = 0; y < screen.height; ++y) {
      const int from = y * font.height / screen.height;
      rows[static_cast<std::size_t>(y)] = font.glyphs[static_cast<std::size_t>(g * font.bytes_per_glyph() + from)];
    }
    screen.found[static_cast<std::size_t>(b)] = true;
  }
}

// Bytes 0x20 and 0xFF may be missing because an unfilled glyph is blank anyway; byte 0 is not
// looked up at all.
bool complete(const ScreenFont& font) {
  for (int b = 1; b < 256; ++b)
    if (b != 0x20 && b != 0xFF && !font.found[static_cast<std::size_t>(b)]) return false;
  return true;
}

// Fonts of one height in the folder: the preferred ones first, then the
// others in name order.
std::vector<std::string> fonts_of_height(const std::string& dir, int height) {
  const std::string h = std::to_string(height);
  std::vector<std::string> names = {"FullGreek-VGA" + h + ".psf.gz", "Uni2-VGA" + h + ".psf.gz",
                                    "Lat15-VGA" + h + ".psf.gz"};
  std::vector<std::string> others;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The 7 is the length of ".psf.gz". The character before the height must not be a digit, or a
    // search for height 8 would also accept a name ending in 18.
    if (name.size() > h.size() + 7 && name.ends_with(h + ".psf.gz") &&
        !std::isdigit(static_cast<unsigned char>(name[name.size() - h.size() - 8])))
      others.push_back(name);
  }
  // Directory order is not defined, so sorting makes the choice of glyphs repeatable. A preferred
  // font can appear a second time here, which changes nothing because glyphs already found are
  // kept.
  std::sort(others.begin(), others.end());
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

}  // namespace

const ScreenFont* capture_font_for_rows(int rows, std::string* error) {
  const int height = rows <= 25 ? 16 : rows <= 28 ? 14 : 8;
  static std::map<int, std::unique_ptr<ScreenFont>> built;
  auto it = built.find(height);
  if (it != built.end()) return it->second.get();
  auto screen = std::make_unique<ScreenFont>();
  screen->height = height;
  const std::string dir = console_font_directory();
  bool any = false;
  // Fonts of the wanted height come first, so their glyphs win; 16-line fonts fill what is left.
  for (int h : {height, 16}) {
    for (const std::string& name : fonts_of_height(dir, h)) {
      if (complete(*screen)) break;
      PsfFont font;
      // The preferred names are listed without checking that they exist, so a failed load here is
      // ordinary.
      if (!load_psf_font(dir + "/" + name, font, nullptr)) continue;
      any = true;
      take_glyphs(*screen, font);
    }
  }
  if (!any) {
    if (error != nullptr)
      *error = "no console font in " + dir + " (the Debian package console-setup-linux has them)";
    return nullptr;
  }
  // The map owns the font through a pointer, so the returned address stays valid when other
  // heights are added. A failed search is not stored, and the next call looks again.
  return built.emplace(height, std::move(screen)).first->second.get();
}

CaptureOutcome write_capture(std::span<const uint8_t> cells, int rows, int columns, const char* application,
                             int32_t shot_time) {
  CaptureOutcome outcome;
  const std::string kernel_dir = kernel_directory();
  if (kernel_dir.empty()) {
    outcome.message = "no kernel directory: the screen was not captured";
    return outcome;
  }
  KernelIni ini = default_kernel_ini();
  read_kernel_ini(kernel_dir, ini);
  char suffix[8];
  // User number 26 gives "01A". The hold's path uses the same mask and format, so the hold and the
  // database match.
  std::snprintf(suffix, sizeof suffix, "%03X", ini.user_number & 0xFFF);

  std::string error;
  const ScreenFont* font = capture_font_for_rows(rows, &error);
  if (font == nullptr) {
    outcome.message = error;
    return outcome;
  }
  const std::vector<uint8_t> pixels = render_text_screen(cells, rows, columns, *font);
  const std::vector<uint8_t> pcx = encode_pcx_16(columns * font->width, rows * font->height, pixels, PC_COLOURS);

  // A grabber that saves meanwhile reads the database again under the same
  // hold, so the record added here is never written over.
  const std::string update_hold = image_database_update_hold_path(ini.user_number);
  int hold = 0;
  if (dos_hold_file_waiting(update_hold.c_str(), hold, IMAGE_DATABASE_UPDATE_WAIT_MS) == DOS_ERR_SHARING_VIOLATION) {
    outcome.message = "the image database is kept busy by another program: nothing was captured";
    return outcome;
  }
  add_capture(suffix, pcx, application, shot_time, outcome);
  // Every early return in add_capture comes back to this release.
  if (hold != 0) dos_release_hold(hold);
  return outcome;
}

std::string image_database_update_hold_path(uint16_t user_number) {
  char name[20];
  std::snprintf(name, sizeof name, "\\GRABUPDT.%03X", user_number & 0xFFFu);
  return std::string(KERNEL_DRIVE_WORK_PATH) + name;
}

CaptureOutcome capture_applet_screen() {
  const int rows = video_rows();
  const int columns = video_columns();
  const uint8_t* video = segment_base(video_active_segment());
  // The cells and the time are copied before the applet is notified, so nothing its handlers draw
  // or delay gets into the record.
  std::vector<uint8_t> cells(video, video + static_cast<std::size_t>(rows) * columns * 2);
  const int32_t now = utc_seconds_now();
  // The applet saves what it holds (the grabber its database) and will
  // reload once it runs on, as around a task switch.
  switcher_query_suspend();
  const std::string dir = kernel_directory();
  std::string name = own_program_name();
  // Matches the record's name field: 22 characters and a zero byte.
  if (name.size() > 22) name.resize(22);
  CaptureOutcome outcome = write_capture(cells, rows, columns, name.c_str(), now);
  if (!dir.empty()) write_outcome(outcome);
  return outcome;
}

void announce_capture_target() {
  if (kernel_directory().empty()) return;
  const std::string text = std::to_string(getpid()) + "\n";
  dos_write_whole_file(APPLET_PID_PATH, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void withdraw_capture_target() {
  if (kernel_directory().empty()) return;
  std::vector<uint8_t> bytes;
  if (dos_read_whole_file(APPLET_PID_PATH, bytes, 32) != DOS_OK) return;
  // The whole text is compared, newline included, so it must stay in step with what
  // announce_capture_target writes. An id file that another applet has since written is left in
  // place.
  if (std::string(bytes.begin(), bytes.end()) == std::to_string(getpid()) + "\n") dos_delete(APPLET_PID_PATH);
}
