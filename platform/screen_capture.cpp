/*
 * Draws a text screen with glyphs taken from console fonts and files it as a PCX picture plus a
 * record in a database in the work folder. capture_applet_screen copies the video memory, has the
 * applet notified and calls write_capture, which checks the database, gets the font, renders and
 * encodes before it writes anything. The picture goes to disk first and the database second, so
 * when the second step fails only the new picture has to be removed. Fonts once built are shared
 * by later captures. The announce and withdraw functions keep the process id file by which the
 * applet can be found.
 */
#include "platform/screen_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/kernel_directory.h"
#include "platform/little_endian.h"
#include "platform/pc_memory.h"
#include "platform/pcx.h"
#include "platform/task_switcher.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t DATABASE_SIGNATURE[4] = {0x74, 0x10, 0x07, 0x00};
// Four signature bytes, a 16-bit record count, then the slots: 6 + 250 * 100 = 25006.
constexpr std::size_t DATABASE_SIZE = 25006;
constexpr int DATABASE_SLOTS = 250;
constexpr std::size_t RECORD_SIZE = 100;

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// The host file in dir whose name is `name` regardless of case, or dir/name.
fs::path find_name(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // A folder that cannot be opened gives an empty loop through ec, and the name is then used as
  // given.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (upper(entry.path().filename().string()) == upper(name)) return entry.path();
  }
  return dir / name;
}

bool read_file(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes bytes to a new file; false when it exists already or cannot be written.
bool write_new_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // O_EXCL makes the existence test and the creation one step, so two processes cannot both take
  // the same name.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the rest is sent again from done; an interrupted
  // call is simply repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The flush belongs before success is reported: replace_file renames the file next, and the
  // final name should not stand for data still waiting to reach the disk.
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// A temporary file beside path, flushed, then renamed over it.
bool replace_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Being in the same folder keeps the rename within one file system, where it swaps the files in
  // one step. A leftover temporary file is removed first because write_new_file refuses an
  // existing one.
  fs::path temporary = path;
  temporary += ".new";
  ::unlink(temporary.c_str());
  if (!write_new_file(temporary, bytes)) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void write_outcome(const std::string& kernel_dir, const CaptureOutcome& outcome) {
  if (kernel_dir.empty()) return;
  std::vector<uint8_t> text(outcome.message.begin(), outcome.message.end());
  text.push_back('\n');
  // The result is not looked at: a capture that worked stays a success even if this report cannot
  // be written.
  replace_file(fs::path(kernel_dir) / CAPTURE_OUTCOME_NAME, text);
}

// The PC's clock counts local time; the record holds seconds since 1970 UTC.
int32_t utc_seconds_now() {
  // gmtime_r splits the local count into its wall-clock fields without shifting it, and mktime
  // then reads those fields as local time. In a zone one hour ahead of UTC, 13:00 on the clock
  // becomes 12:00 UTC.
  const time_t local = static_cast<time_t>(clock_now_ms() / 1000);
  std::tm broken{};
  gmtime_r(&local, &broken);
  // -1 lets mktime work out from the date whether summer time applies.
  broken.tm_isdst = -1;
  return static_cast<int32_t>(mktime(&broken));
}

std::string own_program_name() {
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
      const std::size_t at = (static_cast<std::size_t>(r) * columns + c) * 2;
      // Cells missing from a short buffer keep colour 0, the value the picture was filled with.
      if (at + 1 >= cells.size()) continue;
      const uint8_t ch = cells[at];
      const uint8_t attr = cells[at + 1];
      // Attribute 1Eh draws colour 14 on colour 1.
      const uint8_t fg = attr & 0x0F;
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
  // ScreenFont holds one byte per glyph line, so a wider or narrower font cannot be used.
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

// Codes 0, 20h and FFh (the no-break space) may be missing, since a glyph left at zero is already
// blank.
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
    // search for height 8 would also accept a name ending in "VGA28.psf.gz".
    if (name.size() > h.size() + 7 && name.ends_with(h + ".psf.gz") &&
        !std::isdigit(static_cast<unsigned char>(name[name.size() - h.size() - 8])))
      others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  // A preferred font that is in the folder appears twice in the list. This does no harm, as
  // take_glyphs leaves glyphs already found alone.
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

}  // namespace

const ScreenFont* capture_font_for_rows(int rows, std::string* error) {
  const int height = rows <= 25 ? 16 : rows <= 28 ? 14 : 8;
  // The unique_ptr keeps each font at a fixed address, so returned pointers stay valid as the map
  // grows. A failure is not stored, so the next call tries the folder again.
  static std::map<int, std::unique_ptr<ScreenFont>> built;
  auto it = built.find(height);
  if (it != built.end()) return it->second.get();
  auto screen = std::make_unique<ScreenFont>();
  screen->height = height;
  const std::string dir = console_font_directory();
  bool any = false;
  // Fonts of the exact height come first, then 16-line fonts fill the gaps by scaling. The break
  // leaves only the inner loop, but a complete font ends the next round before it loads a file.
  for (int h : {height, 16}) {
    for (const std::string& name : fonts_of_height(dir, h)) {
      if (complete(*screen)) break;
      PsfFont font;
      if (!load_psf_font(dir + "/" + name, font, nullptr)) continue;
      any = true;
      take_glyphs(*screen, font);
    }
  }
  // One font that loads is enough to go on; characters that none of them has are drawn blank.
  if (!any) {
    if (error != nullptr)
      *error = "no console font in " + dir + " (the Debian package console-setup-linux has them)";
    return nullptr;
  }
  return built.emplace(height, std::move(screen)).first->second.get();
}

CaptureOutcome write_capture(const std::string& kernel_dir, std::span<const uint8_t> cells, int rows, int columns,
                             const char* application, int32_t shot_time) {
  CaptureOutcome outcome;
  if (kernel_dir.empty()) {
    outcome.message = "no kernel directory: the screen was not captured";
    return outcome;
  }
  KernelIni ini = default_kernel_ini();
  read_kernel_ini(kernel_dir, ini);
  const fs::path work = fs::path(kernel_dir) / KERNEL_WORK_NAME;
  char suffix[8];
  // Three hex digits serve as the file extension, so user number 26 gives "01A"; the mask keeps
  // larger numbers to three digits.
  std::snprintf(suffix, sizeof suffix, "%03X", ini.user_number & 0xFFF);

  // The database as it is: missing (a new one), or whole with its signature.
  const fs::path database = find_name(work, std::string("GRABBER.") + suffix);
  std::vector<uint8_t> image;
  std::error_code ec;
  if (fs::exists(database, ec)) {
    if (!read_file(database, image) || image.size() < 4 || std::memcmp(image.data(), DATABASE_SIGNATURE, 4) != 0) {
      outcome.message = "the image database " + database.string() + " is not recognised: nothing was captured";
      return outcome;
    }
  }
  // This must follow the signature check, as it would make any file look valid. A missing database
  // becomes an empty one with count 0, a short one is padded with zeros and a longer one is cut to
  // the fixed size.
  image.resize(DATABASE_SIZE, 0);
  std::memcpy(image.data(), DATABASE_SIGNATURE, 4);
  int count = static_cast<int16_t>(read_le16(image.data() + 4));
  if (count < 0) count = 0;
  // Stopping here also keeps the new record inside image: the last slot, 249, ends exactly at byte
  // 25006.
  if (count >= DATABASE_SLOTS) {
    outcome.message = "the image database is full (250 images): nothing was captured";
    return outcome;
  }

  std::string error;
  const ScreenFont* font = capture_font_for_rows(rows, &error);
  if (font == nullptr) {
    outcome.message = error;
    return outcome;
  }
  const std::vector<uint8_t> pixels = render_text_screen(cells, rows, columns, *font);
  const std::vector<uint8_t> pcx = encode_pcx_16(columns * font->width, rows * font->height, pixels, PC_COLOURS);

  // The lowest number that no record and no picture file carries.
  for (int number = 0; number < 10000; ++number) {
    bool used = false;
    for (int i = 0; i < count && !used; ++i)
      used = static_cast<int16_t>(read_le16(image.data() + 6 + i * RECORD_SIZE + 53)) == number;
    if (used) continue;
    char name[20];
    std::snprintf(name, sizeof name, "GRAB%04d.%s", number, suffix);
    const fs::path picture = find_name(work, name);
    // find_name ignores case, so a picture stored as "grab0001" also blocks number 1.
    if (fs::exists(picture, ec)) continue;
    if (!write_new_file(work / name, pcx)) {
      if (fs::exists(work / name, ec)) continue;  // taken meanwhile
      outcome.message = "cannot write " + (work / name).string() + ": " + std::strerror(errno);
      return outcome;
    }
    // The record is filled in memory only; the database on disk stays unchanged until
    // replace_file.
    uint8_t* record = image.data() + 6 + static_cast<std::size_t>(count) * RECORD_SIZE;
    std::memset(record, 0, RECORD_SIZE);
    // The name field takes 22 characters and a closing zero; snprintf cuts a longer name.
    std::snprintf(reinterpret_cast<char*>(record), 23, "%s", application);
    write_le32(record + 49, static_cast<uint32_t>(shot_time));
    write_le16(record + 53, static_cast<uint16_t>(number));
    write_le16(record + 59, static_cast<uint16_t>(CAPTURE_DISPLAY_TYPE));
    write_le16(image.data() + 4, static_cast<uint16_t>(count + 1));
    // An existing database keeps the spelling of its name, so no second file differing only in
    // case appears beside it.
    if (!replace_file(fs::exists(database, ec) ? database : work / (std::string("GRABBER.") + suffix), image)) {
      ::unlink((work / name).c_str());  // our own new picture, never an old one
      outcome.message = "cannot write the image database: nothing was captured";
      return outcome;
    }
    outcome.ok = true;
    outcome.image_number = static_cast<int16_t>(number);
    outcome.picture_path = (work / name).string();
    outcome.message = "captured " + outcome.picture_path;
    return outcome;
  }
  outcome.message = "no free picture number: nothing was captured";
  return outcome;
}

CaptureOutcome capture_applet_screen() {
  const int rows = video_rows();
  const int columns = video_columns();
  const uint8_t* video = segment_base(video_active_segment());
  // The copy is taken before the applet is notified, so whatever it draws in response does not get
  // into the picture. The time is taken at this point for the same reason.
  std::vector<uint8_t> cells(video, video + static_cast<std::size_t>(rows) * columns * 2);
  const int32_t now = utc_seconds_now();
  // The applet saves what it holds (the grabber its database) and will
  // reload once it runs on, as around a task switch.
  switcher_query_suspend();
  const std::string dir = kernel_directory();
  std::string name = own_program_name();
  if (name.size() > 22) name.resize(22);
  // This has to come after the suspend call: write_capture reads the database from disk and must
  // see what the applet has just saved. The answer to that call is not used, so a refusal does not
  // stop the capture.
  CaptureOutcome outcome = write_capture(dir, cells, rows, columns, name.c_str(), now);
  write_outcome(dir, outcome);
  return outcome;
}

void announce_capture_target() {
  const std::string dir = kernel_directory();
  if (dir.empty()) return;
  // withdraw_capture_target compares the whole text, newline included, so both must build it the
  // same way.
  const std::string text = std::to_string(getpid()) + "\n";
  replace_file(fs::path(dir) / APPLET_PID_NAME, std::vector<uint8_t>(text.begin(), text.end()));
}

void withdraw_capture_target() {
  const std::string dir = kernel_directory();
  if (dir.empty()) return;
  const fs::path path = fs::path(dir) / APPLET_PID_NAME;
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) return;
  // Another applet may have written its own id since, and its file has to stay.
  if (std::string(bytes.begin(), bytes.end()) == std::to_string(getpid()) + "\n") ::unlink(path.c_str());
}
