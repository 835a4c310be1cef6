/*
 * Turns the settings text of a host folder into the byte image of the kernel's data block, and
 * sets that folder up. Text goes through parse_kernel_ini into a KernelIni, which
 * fill_kernel_block lays out at fixed offsets; format_kernel_ini goes the other way for saving.
 * create_kernel_directory makes the folders and files and has a damaged settings file mended, so
 * it belongs before read_kernel_ini on a new folder. Nothing is cached here: state lives in the
 * files, the KernelIni and the caller's block.
 */
#include "platform/kernel_directory.h"

#include <charconv>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/host_save.h"
#include "platform/kernel.h"
#include "platform/little_endian.h"

namespace fs = std::filesystem;

namespace {

// Where the kernel keeps what it hands out in its data block. The applets
// hold the same layout on their side; both are pinned by byte-level tests.
constexpr uint32_t BLOCK_KIND = 0x000;
constexpr uint32_t BLOCK_CONFIG_PATH = 0x098;
// Each room reaches exactly to the next field: 0x098 + 76 = 0x0E4, and 0x0E4 + 100 = 0x148.
// Enlarging one would let put_text run into its neighbour.
constexpr uint32_t BLOCK_CONFIG_PATH_ROOM = 76;
constexpr uint32_t BLOCK_CUT_FILE_PATH = 0x0E4;
constexpr uint32_t BLOCK_CUT_FILE_PATH_ROOM = 100;
constexpr uint32_t BLOCK_HOME_DIR = 0x148;
constexpr uint32_t BLOCK_HOME_DIR_ROOM = 0x38B - 0x148;
constexpr uint32_t BLOCK_TASK_COUNT = 0x43B;
constexpr uint32_t BLOCK_WORK_DIR = 0x696;
constexpr uint32_t BLOCK_WORK_DIR_ROOM = 0x907 - 0x696;
constexpr uint32_t BLOCK_CURRENT_TASK = 0x907;
constexpr uint32_t BLOCK_EXPORT_DIR = 0x908;
constexpr uint32_t BLOCK_EXPORT_DIR_ROOM = 66;
constexpr uint32_t BLOCK_TASK_TABLE = 0x94A;
// The table starts at 0x94A and must end before the user number at 0x14E5, which leaves space for
// 21 records of 140 bytes at most.
constexpr uint32_t TASK_RECORD_SIZE = 140;
constexpr uint32_t TASK_CALLER_ID = 0x7C;
constexpr uint32_t TASK_ID = 0x80;
constexpr uint32_t BLOCK_USER_NUMBER = 0x14E5;

// NUL-ended copy that never writes more than room bytes.
void put_text(uint8_t* p, uint32_t room, const char* text) {
  size_t n = std::strlen(text);
  // Longer text is cut: with a room of 76, at most 75 bytes are copied and the NUL lands at offset
  // 75. The room must be at least 1, because the subtraction is unsigned.
  if (n > room - 1) n = room - 1;
  std::memcpy(p, text, n);
  p[n] = 0;
}

// The result points into the caller's text, which must outlive it. Dropping a trailing CR lets
// files with CRLF line ends parse the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads decimal or 0x-prefixed hex, so "0x1F" gives 31. On failure out keeps its old value.
bool parse_number(std::string_view s, uint32_t& out) {
  s = trim(s);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // The whole text must be digits that fit 32 bits: "12x", "-1" and "5000000000" are all refused.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = value;
  return true;
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// Also the baseline for format_kernel_ini, which leaves out spare slots that match it; changing
// these ids changes what an existing file without those lines means.
KernelIni default_kernel_ini() {
  KernelIni ini;
  ini.tasks[0].task_id = 1;
  ini.tasks[1].task_id = 2;
  return ini;
}

// Overlays the text on whatever ini already holds. Unknown names and bad or out-of-range values
// are skipped without a report, and a later line for the same name wins.
void parse_kernel_ini(std::string_view text, KernelIni& ini) {
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name(trim(line.substr(0, eq)));
    // Names match in any case. The cast matters because tolower is undefined for negative char
    // values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = trim(line.substr(eq + 1));
    uint32_t n = 0;
    if (name == "user") {
      if (parse_number(value, n) && n <= KERNEL_MAX_USER_NUMBER) ini.user_number = static_cast<uint16_t>(n);
    } else if (name == "kind") {
      if (parse_number(value, n) && n <= 0xFF) ini.kind = static_cast<uint8_t>(n);
    } else if (name == "tasks") {
      if (parse_number(value, n) && n >= 1 && n <= KERNEL_TASK_SLOTS) ini.task_count = static_cast<uint8_t>(n);
    } else if (name == "current") {
      // This is an index counted from 0, while "tasks" is a count from 1, hence the different
      // bounds.
      if (parse_number(value, n) && n < KERNEL_TASK_SLOTS) ini.current_task = static_cast<uint8_t>(n);
    } else if (name.size() > 4 && name.compare(0, 4, "task") == 0) {
      uint32_t slot = 0;
      // "tasks" was matched above, so what follows "task" here is a slot number.
      if (!parse_number(std::string_view(name).substr(4), slot) || slot >= KERNEL_TASK_SLOTS) continue;
      size_t comma = value.find(',');
      uint32_t id = 0, caller = 0;
      // Both numbers are parsed before either is stored, so a bad caller id leaves the slot as it
      // was. "task3 = 7" without a comma stores caller id 0.
      if (!parse_number(value.substr(0, comma), id)) continue;
      if (comma != std::string_view::npos && !parse_number(value.substr(comma + 1), caller)) continue;
      ini.tasks[slot].task_id = id;
      ini.tasks[slot].caller_id = caller;
    }
  }
}

std::string format_kernel_ini(const KernelIni& ini) {
  std::ostringstream out;
  out << "; Settings of the stand-in kernel.\n"
      << "; taskN = task id, caller id (caller id 0: started from the kernel's menu)\n"
      << "user = " << ini.user_number << "\n"
      << "kind = " << unsigned(ini.kind) << "\n"
      << "tasks = " << unsigned(ini.task_count) << "\n"
      << "current = " << unsigned(ini.current_task) << "\n";
  // A slot past the count is written only where it differs from what a
  // reader starts with, so the file reads back to the same table.
  const KernelIni defaults = default_kernel_ini();
  for (int slot = 0; slot < KERNEL_TASK_SLOTS; ++slot) {
    const KernelTaskEntry& t = ini.tasks[slot];
    const KernelTaskEntry& d = defaults.tasks[slot];
    // With a count of 1 and slot 1 cleared to id 0, "task1 = 0, 0" is still written; otherwise
    // reading back would revive the default id 2.
    if (slot >= ini.task_count && t.task_id == d.task_id && t.caller_id == d.caller_id) continue;
    out << "task" << slot << " = " << t.task_id << ", " << t.caller_id << "\n";
  }
  return out.str();
}

std::string kernel_directory() {
  const char* dir = std::getenv("PVX_KERNEL_DIR");
  if (dir == nullptr || !is_folder(dir)) return {};
  return dir;
}

// Only names a place, without checking or creating it. A relative XDG_DATA_HOME is passed over,
// and the result is empty when HOME is no help either.
std::string default_kernel_directory_location() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pvx";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.local/share/pvx";
  return {};
}

bool read_kernel_ini(const std::string& dir, KernelIni& ini) {
  // Resetting first means a caller that gets false still holds usable defaults.
  ini = default_kernel_ini();
  std::ifstream in(fs::path(dir) / KERNEL_INI_NAME, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  parse_kernel_ini(text.str(), ini);
  return true;
}

bool write_kernel_ini(const std::string& dir, const KernelIni& ini, int* host_errno) {
  const int error = save_host_file((fs::path(dir) / KERNEL_INI_NAME).string(), format_kernel_ini(ini));
  if (host_errno != nullptr) *host_errno = error;
  return error == 0;
}

// Judges only the shape: any "name = value" line counts as a setting, even one that
// parse_kernel_ini would skip.
bool kernel_ini_text_whole(std::string_view text) {
  // A file cut short (a full disk) ends inside a line, or before any setting.
  if (text.empty() || text.back() != '\n') return false;
  bool any_setting = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = trim(text.substr(0, eol));
    // The final newline checked above guarantees that find succeeds on each pass, so eol + 1
    // cannot wrap.
    text.remove_prefix(eol + 1);
    for (char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 && c != '\t') return false;  // no text holds these
    }
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.find('=') == std::string_view::npos) return false;
    any_setting = true;
  }
  return any_setting;
}

// The kind comes from the parameter; ini.kind is not consulted. The whole block is cleared first,
// so calling this on a block in use wipes everything else in it.
void fill_kernel_block(uint8_t* block, const KernelIni& ini, uint8_t kind) {
  std::memset(block, 0, KERNEL_BLOCK_SIZE);
  block[BLOCK_KIND] = kind;
  put_text(block + BLOCK_CONFIG_PATH, BLOCK_CONFIG_PATH_ROOM, KERNEL_DRIVE_CONFIG_PATH);
  put_text(block + BLOCK_CUT_FILE_PATH, BLOCK_CUT_FILE_PATH_ROOM, KERNEL_DRIVE_CLIPBOARD_PATH);
  put_text(block + BLOCK_HOME_DIR, BLOCK_HOME_DIR_ROOM, KERNEL_DRIVE_HOME_PATH);
  put_text(block + BLOCK_WORK_DIR, BLOCK_WORK_DIR_ROOM, KERNEL_DRIVE_WORK_PATH);
  put_text(block + BLOCK_EXPORT_DIR, BLOCK_EXPORT_DIR_ROOM, KERNEL_DRIVE_EXPORT_PATH);
  write_kernel_task_table(block, ini);
  write_le16(block + BLOCK_USER_NUMBER, ini.user_number);
}

// Touches only the count, the current slot and the two ids of each record, so it can refresh a
// live block without disturbing other fields.
void write_kernel_task_table(uint8_t* block, const KernelIni& ini) {
  block[BLOCK_TASK_COUNT] = ini.task_count;
  block[BLOCK_CURRENT_TASK] = ini.current_task;
  for (int slot = 0; slot < KERNEL_TASK_SLOTS; ++slot) {
    uint8_t* record = block + BLOCK_TASK_TABLE + TASK_RECORD_SIZE * slot;
    write_le32(record + TASK_CALLER_ID, ini.tasks[slot].caller_id);
    write_le32(record + TASK_ID, ini.tasks[slot].task_id);
  }
}

bool kernel_block_switch_target_ok(const uint8_t* block, int slot) {
  // Slot 0 is never a target. With 3 tasks and slot 1 current, only slot 2 can pass, and then only
  // if its task id is nonzero.
  if (slot < 1 || slot >= KERNEL_TASK_SLOTS || slot >= block[BLOCK_TASK_COUNT] || slot == block[BLOCK_CURRENT_TASK])
    return false;
  return read_le32(block + BLOCK_TASK_TABLE + TASK_RECORD_SIZE * static_cast<uint32_t>(slot) + TASK_ID) != 0;
}

int kernel_block_current_task(const uint8_t* block) { return block[BLOCK_CURRENT_TASK]; }

namespace {

// A KERNEL.INI that is there but damaged is set aside and written anew
// from what can still be read of it (the lines up to the last whole one).
// True when there was nothing to mend; false with *error when the mend
// failed.
bool mend_kernel_ini(const fs::path& path, std::string* error, std::string* mended) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // not for us to read (its permissions): left as it is
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || kernel_ini_text_whole(text)) return true;
  KernelIni ini = default_kernel_ini();
  const std::size_t whole = text.rfind('\n');
  // The unfinished last line is dropped because it could still parse: "tasks = 12" cut to "tasks =
  // 1" would be taken as a valid count. With no newline at all, the defaults stand.
  parse_kernel_ini(std::string_view(text).substr(0, whole == std::string::npos ? 0 : whole + 1), ini);
  std::string kept_as;
  // Setting the file aside must come before the write, which goes to the same path; otherwise the
  // damaged text would be lost.
  if (const int e = set_host_file_aside(path.string(), &kept_as)) {
    if (error != nullptr) *error = "cannot set the damaged " + path.string() + " aside: " + std::strerror(e);
    return false;
  }
  int e = 0;
  if (!write_kernel_ini(path.parent_path().string(), ini, &e)) {
    if (error != nullptr) *error = "cannot write " + path.string() + ": " + std::strerror(e);
    return false;
  }
  if (mended != nullptr) *mended = path.string() + " was damaged: kept as " + kept_as + ", written anew";
  return true;
}

}  // namespace

// Can be run again on an existing folder: a clipboard file or whole settings file already there is
// kept. Both string pointers may be null, and mended is set only when a repair was made.
bool create_kernel_directory(const std::string& dir, std::string* error, std::string* mended) {
  auto fail = [&](const std::string& what, const std::error_code& ec) {
    if (error != nullptr) *error = what + ": " + ec.message();
    return false;
  };
  auto fail_errno = [&](const std::string& what, int host_errno) {
    return fail(what, std::error_code(host_errno, std::generic_category()));
  };
  std::error_code ec;
  fs::path root(dir);
  fs::create_directories(root, ec);
  if (ec || !fs::is_directory(root, ec)) return fail("cannot create " + root.string(), ec);
  for (const char* name : {KERNEL_HOME_NAME, KERNEL_WORK_NAME, KERNEL_EXPORT_NAME}) {
    fs::create_directories(root / name, ec);
    if (ec) return fail("cannot create " + (root / name).string(), ec);
  }
  int e = 0;
  if (!fs::exists(root / KERNEL_INI_NAME, ec)) {
    if (!write_kernel_ini(dir, default_kernel_ini(), &e))
      return fail_errno("cannot write " + (root / KERNEL_INI_NAME).string(), e);
  } else if (!mend_kernel_ini(root / KERNEL_INI_NAME, error, mended)) {
    return false;
  }
  if (!fs::exists(root / KERNEL_CLIPBOARD_NAME, ec)) {
    e = save_host_file((root / KERNEL_CLIPBOARD_NAME).string(), "");
    if (e != 0) return fail_errno("cannot write " + (root / KERNEL_CLIPBOARD_NAME).string(), e);
  }
  return true;
}
