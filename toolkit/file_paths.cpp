// Path helpers of the file selector: typed names made absolute, directory
// search steps, the drive list, filespecs and the record sort.
#include "toolkit/file_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "platform/memory.h"
#include "toolkit/toolkit_state.h"

namespace {

bool is_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr would find the closing NUL of the list, so a zero byte is ruled out first.
  return c != 0 && std::strchr("$&#@!%`'()-_^~", c) != nullptr;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// One component: checks its characters and cuts the name to 8 and the
// extension to 3. `last` allows a closing ':' (a device name).
bool clean_component(const std::string& raw, bool last, std::string& out) {
  // The result is lower-case, and a long name is cut, not refused: "LongFileName.text" becomes
  // "longfile.tex". A second dot, a character outside the allowed set or an empty name fails.
  std::string part = raw;
  bool device = false;
  if (last && !part.empty() && part.back() == ':') {
    device = true;
    part.pop_back();
  }
  std::string name, ext;
  bool in_ext = false;
  for (char c : part) {
    if (c == '.') {
      if (in_ext) return false;  // a second dot
      in_ext = true;
      continue;
    }
    if (!is_name_char(static_cast<unsigned char>(c))) return false;
    (in_ext ? ext : name) += lower(c);
  }
  if (name.empty()) return false;
  if (name.size() > 8) name.resize(8);
  if (ext.size() > 3) ext.resize(3);
  out = name;
  if (!ext.empty()) out += "." + ext;
  if (device) out += ':';
  return true;
}

}  // namespace

// Returns 0 with a lower-case absolute path in out, or 1 with out left as an empty string. out
// needs room for FULL_PATH_MAX characters and the NUL. The path is checked for form alone; whether
// it exists isn't tested.
int make_full_path(const char* typed, char* out) {
  out[0] = '\0';
  if (typed == nullptr || typed[0] == '\0') return 1;

  std::string rest = typed;
  char drive;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    drive = lower(rest[0]);
    rest.erase(0, 2);
  } else {
    drive = static_cast<char>('a' + dos_get_current_drive());
  }
  for (char& c : rest)
    if (c == '/') c = '\\';

  std::string raw;
  if (!rest.empty() && rest[0] == '\\') {
    raw = rest;
  } else {
    char current[64] = {};
    // DOS counts drives from 1 here, while the current drive number counts from 0. The directory
    // comes without its leading backslash and is empty for the root, which is why one is put in
    // front and a closing one added only if needed.
    if (!dos_get_current_directory(static_cast<uint8_t>(drive - 'a' + 1), current)) return 1;
    raw.push_back('\\');
    raw.append(current);
    if (raw.back() != '\\') raw += '\\';
    raw += rest;
  }
  // The 2 is for the drive letter and colon. The test runs before ".." is applied, so a long path
  // is refused even if it would shrink enough to fit.
  if (raw.size() + 2 > FULL_PATH_MAX) return 1;

  // Split into components and apply "." and "..".
  std::vector<std::string> parts;
  std::vector<std::string> raw_parts;
  // Skips the leading backslash. For a bare "\" the loop yields one empty component, which is then
  // dropped, and the result is the root.
  size_t start = 1;
  while (start <= raw.size()) {
    size_t end = raw.find('\\', start);
    if (end == std::string::npos) end = raw.size();
    raw_parts.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  // A single trailing '\' is dropped; an empty component elsewhere is invalid.
  if (!raw_parts.empty() && raw_parts.back().empty()) raw_parts.pop_back();
  for (size_t i = 0; i < raw_parts.size(); ++i) {
    const std::string& p = raw_parts[i];
    // Two backslashes in a row, as in "\a\\b".
    if (p.empty()) return 1;
    if (p == ".") continue;
    if (p == "..") {
      // A ".." that would climb above the root is an error.
      if (parts.empty()) return 1;
      parts.pop_back();
      continue;
    }
    if (p[0] == '.') return 1;
    std::string clean;
    if (!clean_component(p, i + 1 == raw_parts.size(), clean)) return 1;
    parts.push_back(clean);
  }

  std::string result{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '\\';
    result += parts[i];
  }
  if (result.size() > FULL_PATH_MAX) return 1;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 0;
}

// ---------------------------------------------------------------- searches

int16_t find_dir_entry(int16_t first, const char* pattern, uint16_t attributes, FindRecord* record) {
  // Pass first as non-zero to start a search and 0 to continue it. DOS keeps the position of a
  // search in the DTA, so the caller must leave that alone between calls. Entries that don't
  // qualify are passed over here; 0 means that DOS reported an error, which includes running out
  // of entries.
  for (;;) {
    const uint16_t error = first ? dos_find_first(pattern, attributes) : dos_find_next();
    if (error != DOS_OK) return 0;
    first = 0;
    const auto* dta = static_cast<const uint8_t*>(dos_get_dta());
    std::memcpy(record->reserved, dta + DTA_RESERVED, sizeof record->reserved);
    record->attribute = dta[DTA_ATTRIBUTE];
    record->time = read_le16(dta + DTA_TIME);
    record->date = read_le16(dta + DTA_DATE);
    record->size = read_le32(dta + DTA_SIZE);
    std::memcpy(record->name, dta + DTA_NAME, sizeof record->name);
    record->name[sizeof record->name - 1] = '\0';

    // Drops the "." and ".." entries of a subdirectory.
    if (record->name[0] == '.') continue;
    // DOS returns ordinary files along with directories, so a search for directories or volume
    // labels alone has to filter them out. If any other attribute bit is asked for, everything DOS
    // finds is passed on.
    const bool special_search = (attributes & (DOS_ATTR_DIRECTORY | DOS_ATTR_VOLUME)) != 0 &&
                                (attributes & (DOS_ATTR_ARCHIVE | DOS_ATTR_SYSTEM | DOS_ATTR_HIDDEN |
                                               DOS_ATTR_READ_ONLY)) == 0;
    if (special_search && (record->attribute & attributes) == 0) continue;
    return 1;
  }
}

// ---------------------------------------------------------------- drives

DriveList* list_drives(int16_t plain) {
  if (tk.running_dos_version < 300) return nullptr;
  // Zero-filled, so the entries after the last drive stay null. The entries point into the slots
  // of the same block, so the list must not be copied bytewise to another place.
  auto* list = static_cast<DriveList*>(far_calloc(1, sizeof(DriveList)));
  if (list == nullptr) return nullptr;
  const bool old_dos = tk.running_dos_version < 310;
  // The remote-drive query came with DOS 3.1. Before that the removable-media query serves to show
  // that a drive exists, and its answer can't tell the kinds apart.
  if (old_dos) plain = 1;

  int used = 0;
  for (uint8_t drive = 1; drive <= DOS_DRIVE_COUNT; ++drive) {
    uint16_t answer = 0;
    const uint16_t error = old_dos ? dos_ioctl_removable(drive, answer) : dos_ioctl_remote(drive, answer);
    if (error != DOS_OK) continue;  // no such drive
    const char* kind = "]";
    if (!plain) {
      // The network bit is tested first, so it wins when both are set. Drive 3 reads "[C: DRIVE]"
      // when neither is, and "[C:]" in the plain form.
      if (answer & 0x1000) kind = " NETWORK]";
      else if (answer & 0x8000) kind = " SUBST]";
      else kind = " DRIVE]";
    }
    char* slot = list->slots[used];
    std::snprintf(slot, DRIVE_TEXT_SIZE, "[%c:%s", 'A' + drive - 1, kind);
    list->entries[used++] = slot;
  }
  return list;
}

char get_current_drive() { return static_cast<char>('A' + dos_get_current_drive()); }

int16_t get_current_drive_number() { return dos_get_current_drive(); }

// ---------------------------------------------------------------- filespecs

namespace {

// Appends text to a buffer of `size` bytes, cutting what does not fit.
void append_bounded(char* buffer, std::size_t size, std::string_view text) {
  // The buffer must already hold a NUL-ended text. With 5 bytes holding "ab", appending "xyz"
  // leaves "abxy"; a full buffer is left as it is.
  const std::size_t used = std::strlen(buffer);
  if (used + 1 >= size) return;
  const std::size_t n = std::min(text.size(), size - 1 - used);
  std::memcpy(buffer + used, text.data(), n);
  buffer[used + n] = '\0';
}

void copy_bounded(char* buffer, std::size_t size, std::string_view text) {
  // Clears the buffer first, so text must not lie inside it, and size must be at least 1.
  buffer[0] = '\0';
  append_bounded(buffer, size, text);
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Removes the last component of a directory "\A\B\" (needs two backslashes).
void directory_up(char* dir) {
  // "\A\B\" becomes "\A\", while the root "\" has a single backslash and stays.
  std::size_t n = std::strlen(dir);
  int slashes = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (dir[i] == '\\') ++slashes;
  if (slashes < 2) return;
  // Drop the closing backslash, then everything after the one before it.
  std::size_t cut = n - 1;
  while (cut > 0 && dir[cut - 1] != '\\') --cut;
  dir[cut] = '\0';
}

}  // namespace

// Completes a partial filespec to drive, directory, name and extension, in upper case. The
// returned text is a static buffer that the next call overwrites; each output pointer may be null.
const char* parse_filespec(const char* spec, char* drive_out, char* dir_out, char* name_out, char* ext_out) {
  static char text[FILESPEC_MAX + 80];
  static char result[FILESPEC_MAX];
  copy_bounded(text, sizeof text, spec != nullptr ? spec : "*.*");
  for (char* p = text; *p != '\0'; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);

  char drive[FILESPEC_DRIVE_SIZE];
  char dir[FILESPEC_DIR_SIZE];
  char name[FILESPEC_NAME_SIZE];
  char ext[FILESPEC_EXT_SIZE];

  char* rest = text;
  if (is_drive_letter(text[0]) && text[1] == ':') {
    drive[0] = text[0];
    rest = text + 2;
  } else {
    drive[0] = get_current_drive();
  }
  drive[1] = ':';
  drive[2] = '\0';

  // The extension: the last '.' of the last name, unless it starts the
  // text or follows '\' or another '.'.
  copy_bounded(ext, sizeof ext, ".*");
  char* last_slash = std::strrchr(rest, '\\');
  // Searching from the last backslash keeps a dot in a directory name from being taken for the
  // extension. The test against rest also keeps dot[-1] inside the text.
  char* dot = std::strrchr(last_slash != nullptr ? last_slash : rest, '.');
  if (dot != nullptr && dot != rest && dot[-1] != '\\' && dot[-1] != '.') {
    // 4 counts the dot, so ".TEXT" is cut to ".TEX".
    copy_bounded(ext, sizeof ext, std::string_view(dot, std::min<std::size_t>(std::strlen(dot), 4)));
    *dot = '\0';
  }

  if (rest[0] == '\\') {
    copy_bounded(dir, sizeof dir, "\\");
    ++rest;
  } else {
    char current[DOS_MAX_PATH] = {};
    // If the directory can't be read, the root is used.
    if (!dos_get_current_directory(static_cast<uint8_t>(drive[0] - 'A' + 1), current)) current[0] = '\0';
    copy_bounded(dir, sizeof dir, "\\");
    if (current[0] != '\0') {
      append_bounded(dir, sizeof dir, current);
      append_bounded(dir, sizeof dir, "\\");
    }
  }

  bool maybe_directory = false;
  const char* name_text = rest;
  if (char* slash = std::strrchr(rest, '\\'); slash != nullptr) {
    *slash = '\0';
    name_text = slash + 1;
    // With \A\B current, "..\*.C" gives the directory "\A\", the name "*" and the extension ".C".
    if (std::strcmp(rest, "..") == 0) {
      directory_up(dir);
    } else {
      append_bounded(dir, sizeof dir, rest);
      append_bounded(dir, sizeof dir, "\\");
    }
  } else {
    // A lone name without '*' may mean a directory, which the search below settles.
    maybe_directory = std::strchr(rest, '*') == nullptr;
  }
  copy_bounded(name, sizeof name, name_text);

  if (maybe_directory && name[0] != '\0') {
    char pattern[FILESPEC_MAX];
    copy_bounded(pattern, sizeof pattern, drive);
    append_bounded(pattern, sizeof pattern, dir);
    append_bounded(pattern, sizeof pattern, name);
    FindRecord found;
    // If TOOLS is a directory in the root of C:, typing "TOOLS" gives "C:\TOOLS\*.*". This starts
    // a new DOS search, so one already running on the same DTA can't be continued afterwards.
    if (find_dir_entry(1, pattern, DOS_ATTR_DIRECTORY, &found)) {
      append_bounded(dir, sizeof dir, name);
      append_bounded(dir, sizeof dir, "\\");
      name[0] = '\0';
    }
  }
  if (name[0] == '\0') copy_bounded(name, sizeof name, "*");

  copy_bounded(result, sizeof result, drive);
  append_bounded(result, sizeof result, dir);
  append_bounded(result, sizeof result, name);
  append_bounded(result, sizeof result, ext);
  if (drive_out != nullptr) copy_bounded(drive_out, FILESPEC_DRIVE_SIZE, drive);
  if (dir_out != nullptr) copy_bounded(dir_out, FILESPEC_DIR_SIZE, dir);
  if (name_out != nullptr) copy_bounded(name_out, FILESPEC_NAME_SIZE, name);
  if (ext_out != nullptr) copy_bounded(ext_out, FILESPEC_EXT_SIZE, ext);
  return result;
}

// ---------------------------------------------------------------- sorting

void sort_records(void* base, int16_t count, int16_t size, RecordCompare compare) {
  // A Shell sort in place. compare gets two records and returns more than 0 when the first belongs
  // after the second. Equal records may change their relative order, because the wide gaps move
  // records past one another.
  if (base == nullptr || count < 2 || size <= 0) return;
  auto* bytes = static_cast<uint8_t*>(base);
  auto record = [&](int i) { return bytes + static_cast<std::size_t>(i) * static_cast<std::size_t>(size); };
  int gap = 1;
  while (gap <= count) gap = gap * 3 + 1;
  // The gaps are 1, 4, 13, 40 and so on. For 10 records the loop above stops at 13, so the passes
  // use 4 and then 1; the last pass with gap 1 is what completes the order.
  for (gap /= 3; gap >= 1; gap /= 3) {
    for (int i = gap; i < count; ++i) {
      for (int j = i; j >= gap && compare(record(j - gap), record(j)) > 0; j -= gap) {
        uint8_t* a = record(j - gap);
        uint8_t* b = record(j);
        // Records are swapped byte by byte, so they must not hold pointers into themselves.
        for (int k = 0; k < size; ++k) std::swap(a[k], b[k]);
      }
    }
  }
}
