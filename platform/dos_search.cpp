// Directory searches (find first / find next): a search takes a snapshot of
// the directory, and the DTA keeps the pattern and the index of the next
// entry, as DOS keeps its search state there.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"
#include "platform/little_endian.h"
#include "platform/machine.h"

using namespace dos_detail;

namespace {

struct FoundEntry {
  std::string dos_name;
  uint8_t attributes = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
};
// The entries are fixed when dos_find_first runs, so an index into them stays valid while files
// come and go between calls.
struct Snapshot {
  std::vector<FoundEntry> entries;
};
std::map<uint32_t, Snapshot> snapshots;
uint32_t next_snapshot_id = 1;
// A search abandoned before its end never reaches the erase in search_on, so this cap keeps such
// snapshots from piling up.
constexpr std::size_t MAX_SNAPSHOTS = 32;

// The state takes 1 + 11 + 1 + 2 + 4 = 19 bytes and must stay within the 21 that dos_find_first
// clears ahead of the found file's fields.
constexpr std::size_t DTA_STATE_DRIVE = 0;
constexpr std::size_t DTA_STATE_PATTERN = 1;   // 11 bytes, FCB form
constexpr std::size_t DTA_STATE_ATTRIBUTES = 12;
constexpr std::size_t DTA_STATE_INDEX = 13;    // word: the next entry to look at
constexpr std::size_t DTA_STATE_SNAPSHOT = 15; // dword

// A name in the 11-character FCB form: name padded to 8, extension to 3,
// '*' filled out with '?'.
std::array<char, 11> fcb_form(const std::string& name) {
  std::array<char, 11> out;
  out.fill(' ');
  // Splitting at the first dot would leave both of these with a blank name field.
  if (name == "." || name == "..") {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = '.';
    return out;
  }
  std::size_t dot = name.find('.');
  std::string stem = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto fill = [&](const std::string& part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      char c = part[i];
      if (c == '*') {
        for (std::size_t j = i; j < width; ++j) out[start + j] = '?';
        return;
      }
      out[start + i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
  };
  fill(stem, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool fcb_match(const std::array<char, 11>& pattern, const std::array<char, 11>& name) {
  for (int i = 0; i < 11; ++i) {
    // '?' also matches the padding blank: A?.TXT finds both A.TXT and AB.TXT.
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool attributes_match(uint8_t entry, uint8_t search) {
  // Asking for the volume bit alone finds labels only; any other search skips them.
  if (search == DOS_ATTR_VOLUME) return (entry & DOS_ATTR_VOLUME) != 0;
  if (entry & DOS_ATTR_VOLUME) return false;
  uint8_t special = entry & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY);
  // Hidden, system and directory entries show up only if the search names each of these bits they
  // carry: a hidden directory needs both. Read-only and archive bits never exclude an entry.
  return (special & ~search) == 0;
}

FoundEntry found_from_stat(const std::string& dos_name, const struct stat& st, bool hidden) {
  FoundEntry f;
  f.dos_name = dos_name;
  f.attributes = attributes_of(st, hidden);
  // Directories keep size 0, and a file too large for the 32-bit field reports 0xFFFFFFFF.
  if (!S_ISDIR(st.st_mode)) f.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  dos_stamp(st.st_mtime, f.time, f.date);
  return f;
}


// Looks for the next match from the index kept in the DTA.
uint16_t search_on(uint8_t* dta) {
  uint32_t id = read_le32(dta + DTA_STATE_SNAPSHOT);
  auto it = snapshots.find(id);
  // The id is gone once the search has run to its end or its snapshot was evicted; the caller sees
  // both as a normal end.
  if (it == snapshots.end()) return DOS_ERR_NO_MORE_FILES;
  std::array<char, 11> pattern;
  std::memcpy(pattern.data(), dta + DTA_STATE_PATTERN, 11);
  uint8_t search = dta[DTA_STATE_ATTRIBUTES];
  const auto& entries = it->second.entries;
  for (std::size_t i = read_le16(dta + DTA_STATE_INDEX); i < entries.size(); ++i) {
    const FoundEntry& f = entries[i];
    if (!attributes_match(f.attributes, search) || !fcb_match(pattern, fcb_form(f.dos_name))) continue;
    write_le16(dta + DTA_STATE_INDEX, static_cast<uint16_t>(i + 1));
    dta[DTA_ATTRIBUTE] = f.attributes;
    write_le16(dta + DTA_TIME, f.time);
    write_le16(dta + DTA_DATE, f.date);
    write_le32(dta + DTA_SIZE, f.size);
    // At most 12 characters (8 + dot + 3) go into 13 cleared bytes, so the name always ends in a
    // NUL.
    std::memset(dta + DTA_NAME, 0, 13);
    std::memcpy(dta + DTA_NAME, f.dos_name.data(), std::min<std::size_t>(f.dos_name.size(), 12));
    return DOS_OK;
  }
  write_le16(dta + DTA_STATE_INDEX, static_cast<uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
  // The entries reference points into this snapshot, so the erase comes after its last use.
  snapshots.erase(it);
  return DOS_ERR_NO_MORE_FILES;
}
}  // namespace

void dos_detail::reset_searches() {
  snapshots.clear();
  next_snapshot_id = 1;
}

uint16_t dos_find_first(const char* pattern, uint16_t attributes) {
  note_machine_activity();
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  if (!dta || !pattern) return DOS_ERR_INVALID_FUNCTION;
  std::string p = pattern;
  std::string prefix;  // "X:" when given
  if (p.size() >= 2 && p[1] == ':') {
    prefix = p.substr(0, 2);
    p = p.substr(2);
  }
  std::size_t slash = p.find_last_of("\\/");
  std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  DosResolvedPath r = dos_resolve_path((prefix + (dir.empty() ? std::string(".") : dir)).c_str());
  if (r.error == DOS_ERR_INVALID_DRIVE) return DOS_ERR_PATH_NOT_FOUND;
  if (r.error) return r.error;
  if (!r.exists) return DOS_ERR_PATH_NOT_FOUND;
  struct stat dir_st;
  if (::stat(r.host_path.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) return DOS_ERR_PATH_NOT_FOUND;
  if (uint16_t e = drive_gate(r.drive, false)) return e;
  if (name.empty()) return DOS_ERR_NO_MORE_FILES;

  Snapshot snap;
  if (!r.is_root) {
    // Subdirectories hold "." and ".." as DOS shows them.
    snap.entries.push_back(found_from_stat(".", dir_st, false));
    struct stat parent_st;
    std::string parent = r.host_parent;
    if (::stat(parent.c_str(), &parent_st) != 0) parent_st = dir_st;
    snap.entries.push_back(found_from_stat("..", parent_st, false));
  }
  for (const DosDirEntry& e : dos_list_host_directory(r.host_path)) {
    struct stat st;
    std::string host = r.host_path == "/" ? "/" + e.host_name : r.host_path + "/" + e.host_name;
    if (::stat(host.c_str(), &st) != 0) continue;  // a dangling link
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    snap.entries.push_back(found_from_stat(e.dos_name, st, e.host_name[0] == '.'));
  }
  uint32_t id = next_snapshot_id++;
  // Id 0 is skipped on wraparound, so a DTA with a zeroed id never names a snapshot.
  if (next_snapshot_id == 0) next_snapshot_id = 1;
  snapshots[id] = std::move(snap);
  while (snapshots.size() > MAX_SNAPSHOTS) snapshots.erase(snapshots.begin());

  // This function writes to the DTA only from here on, so the error returns above leave an earlier
  // search's state in place.
  std::memset(dta, 0, 21);
  dta[DTA_STATE_DRIVE] = static_cast<uint8_t>('A' + r.drive);
  std::array<char, 11> fcb = fcb_form(name);
  std::memcpy(dta + DTA_STATE_PATTERN, fcb.data(), 11);
  dta[DTA_STATE_ATTRIBUTES] = static_cast<uint8_t>(attributes);
  write_le16(dta + DTA_STATE_INDEX, 0);
  write_le32(dta + DTA_STATE_SNAPSHOT, id);
  uint16_t result = search_on(dta);
  // A first look without a match reports file not found, while dos_find_next passes on no more
  // files.
  return result == DOS_ERR_NO_MORE_FILES ? DOS_ERR_FILE_NOT_FOUND : result;
}

uint16_t dos_find_next() {
  note_machine_activity();
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  if (!dta) return DOS_ERR_NO_MORE_FILES;
  return search_on(dta);
}
