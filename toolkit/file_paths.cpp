#include "toolkit/file_paths.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace {

bool is_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("$&#@!%`'()-_^~", c) != nullptr;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// One component: checks its characters and cuts the name to 8 and the
// extension to 3. `last` allows a closing ':' (a device name).
bool clean_component(const std::string& raw, bool last, std::string& out) {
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
    if (!dos_get_current_directory(static_cast<uint8_t>(drive - 'a' + 1), current)) return 1;
    raw.push_back('\\');
    raw.append(current);
    if (raw.back() != '\\') raw += '\\';
    raw += rest;
  }
  if (raw.size() + 2 > FULL_PATH_MAX) return 1;

  // Split into components and apply "." and "..".
  std::vector<std::string> parts;
  std::vector<std::string> raw_parts;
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
    if (p.empty()) return 1;
    if (p == ".") continue;
    if (p == "..") {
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
