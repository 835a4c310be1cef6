// Drive letters on host directories, current drive and directories, and the
// translation of DOS names into host names (case-insensitive, with stable
// 8.3 aliases for host names DOS could not show).
#include "platform/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/kernel_directory.h"

namespace {

// host_root, cwd and follows_kernel_dir belong together: cwd names directories below host_root in
// their DOS form, aliases included, so it is cleared whenever the root changes. It is stored
// without its "X:\" prefix and stays shorter than DOS_MAX_PATH, so a drive at its root has an
// empty cwd.
struct Drive {
  std::string host_root;  // empty: no such drive
  DosDriveKind kind = DosDriveKind::Fixed;
  std::string cwd;        // DOS form without drive and leading '\', e.g. "HOME\USER"
  bool follows_kernel_dir = false;  // K: until a test maps it: PVX_KERNEL_DIR as it is now
};

// Indexed by drive number, 0 = A. Public functions call ensure_drives before reading the table or
// current_drive, since both are filled in on first use.
std::array<Drive, DOS_DRIVE_COUNT> drives;
uint8_t current_drive = DOS_HOST_ROOT_DRIVE;
bool drives_ready = false;

std::string kernel_drive_root() {
  std::string dir = kernel_directory();
  if (dir.empty()) return dir;
  char real[PATH_MAX];
  // realpath removes symbolic links, as getcwd does for the working directory; without it
  // path_is_below could miss that the program runs inside this directory. When realpath fails the
  // name is kept as it was given.
  if (::realpath(dir.c_str(), real)) dir = real;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The kernel drive goes where PVX_KERNEL_DIR points, also when that is set
// after the machine was reset.
void refresh_kernel_drive() {
  Drive& k = drives[DOS_KERNEL_DRIVE];
  if (!k.follows_kernel_dir) return;
  std::string root = kernel_drive_root();
  if (root != k.host_root) {
    k.host_root = root;
    // The old current directory was a path below the old root and means nothing under the new one.
    k.cwd.clear();
  }
}

// Runs at the start of the public drive calls. The reset must come first, because
// refresh_kernel_drive looks at follows_kernel_dir, which the reset sets.
void ensure_drives() {
  if (!drives_ready) dos_reset_drives();
  refresh_kernel_drive();
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool is_dos_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of its list, so a zero byte has to be ruled out
  // separately. Lower-case letters are refused, so callers upper-case first.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string join_host(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool host_is_directory(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DOS cuts every name it is given to 8.3 and upper-cases it.
std::string normalise_component(std::string_view c) {
  // The name ends at the first dot and the extension at the second: "read.me.txt" becomes
  // "READ.ME", "longfilename.text" becomes "LONGFILE.TEX" and "name." becomes "NAME". Characters
  // are not checked here; a name with nothing before the dot, such as ".PRO", is left for
  // valid_component_for_create to refuse.
  std::string upper;
  for (char ch : c) upper.push_back(upper_ascii(ch));
  std::size_t dot = upper.find('.');
  std::string name = upper.substr(0, dot);
  std::string ext;
  if (dot != std::string::npos) {
    ext = upper.substr(dot + 1);
    std::size_t next = ext.find('.');
    if (next != std::string::npos) ext.resize(next);
  }
  if (name.size() > 8) name.resize(8);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() ? name : name + "." + ext;
}

std::vector<std::string> split_dos(std::string_view path) {
  // Both slashes separate, and empty parts are dropped, so leading, doubled and trailing
  // separators vanish: "\A\\B\" gives A and B. Whether the path was absolute must therefore be
  // tested before the split.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string join_dos(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

// 32-bit FNV-1a; the multiplication is meant to wrap. Aliases are built from this value, so a
// change here renames every aliased file as the programs see it. Taking bytes as unsigned keeps
// the result the same where char is signed.
uint32_t fnv1a(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Dots and other characters DOS refuses are dropped rather than replaced, so the result may be
// empty. '~' goes too, which keeps it for the number that make_alias appends.
std::string clean_for_alias(std::string_view text) {
  std::string out;
  for (char c : text) {
    char u = upper_ascii(c);
    if (is_dos_name_char(static_cast<unsigned char>(u)) && u != '~') out.push_back(u);
  }
  return out;
}

// "XXhhhh~n.EXT": characters of the name, a 16-bit hash of the whole host
// name and the smallest number that is not taken yet.
std::string make_alias(const std::string& host_name, const std::set<std::string>& taken) {
  std::string_view base = host_name;
  while (!base.empty() && base.front() == '.') base.remove_prefix(1);
  // The last dot separates the extension, unlike in normalise_component: "archive.tar.gz" gives
  // stem "ARCHIVETAR" and extension "GZ", hence "ARhhhh~1.GZ". Leading dots are skipped first, so
  // ".bashrc" has the stem "BASHRC" and no extension.
  std::size_t dot = base.rfind('.');
  std::string stem = clean_for_alias(base.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? std::string() : clean_for_alias(base.substr(dot + 1));
  if (ext.size() > 3) ext.resize(3);
  uint32_t h = fnv1a(host_name);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(((h >> 16) ^ h) & 0xFFFF));
  for (int n = 1; n < 1000; ++n) {
    std::string number = "~" + std::to_string(n);
    // Eight characters less four hash digits and the number: "~1" leaves room for two of the stem,
    // "~10" for one and "~100" for none. The loop must stop before 1000, where this unsigned
    // subtraction would wrap.
    std::size_t room = 8 - 4 - number.size();
    std::string name = stem.substr(0, std::min(room, stem.size())) + hex + number;
    std::string alias = ext.empty() ? name : name + "." + ext;
    if (!taken.count(alias)) return alias;
  }
  return std::string(hex) + ".~~~";  // not reached for a directory of sane size
}

bool valid_component_for_create(const std::string& name) {
  if (name.empty()) return false;
  std::size_t dot = name.find('.');
  // A leading dot means an empty name before the extension. Other dots are passed over because
  // normalise_component leaves at most one; lengths are not checked here for the same reason.
  if (dot == 0) return false;
  for (char c : name) {
    if (c == '.') continue;
    if (!is_dos_name_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The DOS form of a host directory below a drive root, or false when a
// part of it cannot be found.
bool dos_form_below(const std::string& root, const std::string& host_dir, std::string& out) {
  // Requires host_dir to start with root; callers see to that. Each host part is looked up in the
  // listing of its parent, since that listing decides the alias. A directory that cannot be read,
  // or a part the listing leaves out, gives false with out untouched. The root itself gives an
  // empty string and true.
  std::string rest = host_dir.substr(root.size());
  std::vector<std::string> host_parts;
  std::string part;
  for (char c : rest) {
    if (c == '/') {
      if (!part.empty()) host_parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) host_parts.push_back(part);
  std::vector<std::string> dos_parts;
  std::string host = root;
  for (const auto& hp : host_parts) {
    bool found = false;
    for (const auto& e : dos_list_host_directory(host)) {
      if (e.host_name == hp) {
        dos_parts.push_back(e.dos_name);
        found = true;
        break;
      }
    }
    if (!found) return false;
    host = join_host(host, hp);
  }
  out = join_dos(dos_parts);
  return true;
}

bool path_is_below(const std::string& root, const std::string& path) {
  // The root "/" already ends in the separator that the general test looks for after the prefix.
  // That test keeps "/work/kit" from counting as below "/work/k".
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string strip_trailing_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

uint8_t drive_argument(uint8_t drive) {  // 0 = current, 1 = A
  // The result is not range-checked: 255 becomes 254, which the callers' dos_drive_valid test then
  // refuses.
  return drive == 0 ? current_drive : static_cast<uint8_t>(drive - 1);
}

}  // namespace

uint16_t dos_error_from_errno(int host_errno, bool file_missing) {
  switch (host_errno) {
    case 0: return DOS_OK;
    case ENOENT: return file_missing ? DOS_ERR_FILE_NOT_FOUND : DOS_ERR_PATH_NOT_FOUND;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DOS_ERR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case ENOTEMPTY: case EBUSY: case ETXTBSY: return DOS_ERR_ACCESS_DENIED;
    case EROFS: return DOS_ERR_WRITE_PROTECT;
    case EMFILE: case ENFILE: return DOS_ERR_TOO_MANY_OPEN_FILES;
    case EBADF: return DOS_ERR_INVALID_HANDLE;
    case EEXIST: return DOS_ERR_FILE_EXISTS;
    case EXDEV: return DOS_ERR_NOT_SAME_DEVICE;
    case ENOSPC: case EDQUOT: return DOS_ERR_DISK_FULL;
    case ENOMEM: return DOS_ERR_INSUFFICIENT_MEMORY;
    case EINVAL: return DOS_ERR_INVALID_ACCESS;
    case EIO: return DOS_ERR_GENERAL_FAILURE;
    default: return DOS_ERR_ACCESS_DENIED;
  }
}

bool dos_is_83_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  // A second dot lands in the extension and fails the character test, so "a.b.c" is refused
  // although "b.c" is only three long. Lower case is accepted, since such a name can be shown
  // upper-cased.
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  for (std::string_view part : {stem, ext}) {
    for (char c : part) {
      if (!is_dos_name_char(static_cast<unsigned char>(upper_ascii(c)))) return false;
    }
  }
  return true;
}

std::vector<DosDirEntry> dos_list_host_directory(const std::string& host_dir) {
  std::vector<DosDirEntry> entries;
  DIR* dir = ::opendir(host_dir.c_str());
  // A directory that cannot be opened looks the same as an empty one, so callers that care test it
  // with host_is_directory.
  if (!dir) return entries;
  while (struct dirent* d = ::readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    if (std::string_view(d->d_name).starts_with(DOS_HOST_OWN_PREFIX)) continue;
    entries.push_back(DosDirEntry{d->d_name, {}});
  }
  ::closedir(dir);
  // readdir promises no order. Sorting makes the choice between clashing names, and the alias
  // numbers, the same on each listing of an unchanged directory.
  std::sort(entries.begin(), entries.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.host_name < b.host_name; });
  std::set<std::string> taken;
  // Names DOS can show as they are come first, so an alias never takes
  // the place of a real name.
  for (auto& e : entries) {
    if (!dos_is_83_name(e.host_name)) continue;
    std::string upper;
    for (char c : e.host_name) upper.push_back(upper_ascii(c));
    // Host names that differ only in case clash here: "README" sorts before "readme" and keeps its
    // name, while "readme" stays without one and gets an alias such as "REhhhh~1" in the second
    // pass.
    if (taken.insert(upper).second) e.dos_name = upper;
  }
  for (auto& e : entries) {
    if (!e.dos_name.empty()) continue;
    e.dos_name = make_alias(e.host_name, taken);
    taken.insert(e.dos_name);
  }
  return entries;
}

void dos_map_drive(uint8_t drive, const std::string& host_dir, DosDriveKind kind) {
  if (drive >= DOS_DRIVE_COUNT) return;
  // Must run before the mapping is stored; otherwise the next call's first-use reset would wipe
  // it.
  ensure_drives();
  Drive& d = drives[drive];
  d.host_root = host_dir.empty() ? std::string() : strip_trailing_slash(host_dir);
  d.kind = kind;
  d.cwd.clear();
  d.follows_kernel_dir = false;
}

bool dos_drive_valid(uint8_t drive) {
  ensure_drives();
  return drive < DOS_DRIVE_COUNT && !drives[drive].host_root.empty();
}

DosDriveKind dos_drive_kind(uint8_t drive) {
  ensure_drives();
  return drive < DOS_DRIVE_COUNT ? drives[drive].kind : DosDriveKind::Fixed;
}

const std::string& dos_drive_host_root(uint8_t drive) {
  // Gives the reference something lasting to refer to for a drive out of range. For a real drive
  // the reference is to the table's own string, which changes with a later mapping or reset.
  static const std::string none;
  ensure_drives();
  return drive < DOS_DRIVE_COUNT ? drives[drive].host_root : none;
}

void dos_reset_drives() {
  // Set before the table is filled, so that ensure_drives does not start a second reset.
  drives_ready = true;
  for (auto& d : drives) d = Drive{};
  drives[DOS_HOST_ROOT_DRIVE].host_root = "/";
  drives[DOS_KERNEL_DRIVE].follows_kernel_dir = true;
  drives[DOS_KERNEL_DRIVE].host_root = kernel_drive_root();
  current_drive = DOS_HOST_ROOT_DRIVE;

  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return;
  std::string host_cwd = cwd;
  std::string dos_cwd;
  // The limit leaves room for the terminating zero that dos_get_current_directory adds within
  // DOS_MAX_PATH bytes.
  if (dos_form_below("/", host_cwd, dos_cwd) && dos_cwd.size() < DOS_MAX_PATH) {
    drives[DOS_HOST_ROOT_DRIVE].cwd = dos_cwd;
    return;
  }
  // Too deep for a DOS current directory: start on the kernel drive when
  // the program runs inside it, else on a substituted drive of its own.
  const std::string& kroot = drives[DOS_KERNEL_DRIVE].host_root;
  if (!kroot.empty() && path_is_below(kroot, host_cwd) && dos_form_below(kroot, host_cwd, dos_cwd) &&
      dos_cwd.size() < DOS_MAX_PATH) {
    drives[DOS_KERNEL_DRIVE].cwd = dos_cwd;
    current_drive = DOS_KERNEL_DRIVE;
    return;
  }
  // Starts at D:. The working directory becomes the root of the new drive, so its DOS path is
  // empty however deep it lies on the host.
  for (uint8_t letter = 3; letter < DOS_DRIVE_COUNT; ++letter) {
    if (drives[letter].host_root.empty()) {
      drives[letter].host_root = host_cwd;
      drives[letter].kind = DosDriveKind::Subst;
      current_drive = letter;
      return;
    }
  }
}

DosResolvedPath dos_resolve_path(const char* path) {
  // Works in two stages: the path is first reduced to a list of 8.3 names by text alone, then that
  // list is walked through the host directories. A missing last name is no error, so that callers
  // can create it; a missing directory before it is.
  ensure_drives();
  DosResolvedPath r;
  if (!path || !*path) {
    r.error = DOS_ERR_PATH_NOT_FOUND;
    return r;
  }
  std::string_view p(path);
  uint8_t drive = current_drive;
  if (p.size() >= 2 && p[1] == ':') {
    char letter = upper_ascii(p[0]);
    if (letter < 'A' || letter > 'Z') {
      r.error = DOS_ERR_PATH_NOT_FOUND;
      return r;
    }
    drive = static_cast<uint8_t>(letter - 'A');
    p.remove_prefix(2);
  }
  r.drive = drive;
  if (!dos_drive_valid(drive)) {
    r.error = DOS_ERR_INVALID_DRIVE;
    return r;
  }
  std::vector<std::string> parts;
  // A path without a leading slash starts at the named drive's own current directory, also after a
  // drive letter: with "HOME\USER" current, "C:X" on that drive means HOME\USER\X.
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) parts = split_dos(drives[drive].cwd);
  for (const std::string& comp : split_dos(p)) {
    if (comp == ".") continue;
    // Taken back by text, before the host is consulted: from HOME\USER, "..\DOCS\a.txt" becomes
    // HOME, DOCS, A.TXT. Climbing above the drive root is an error, which keeps paths from leaving
    // host_root this way.
    if (comp == "..") {
      if (parts.empty()) {
        r.error = DOS_ERR_PATH_NOT_FOUND;
        return r;
      }
      parts.pop_back();
      continue;
    }
    // Three or more dots would be normalised to an empty name, which must not enter the list.
    if (comp.find_first_not_of('.') == std::string::npos) {
      r.error = DOS_ERR_PATH_NOT_FOUND;
      return r;
    }
    parts.push_back(normalise_component(comp));
  }
  std::string host = drives[drive].host_root;
  // The prefix is exactly three characters; dos_chdir, dos_mkdir and dos_rmdir cut it off by that
  // count.
  r.dos_path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + join_dos(parts);
  if (parts.empty()) {
    r.is_root = true;
    r.exists = host_is_directory(host);
    r.host_path = host;
    r.host_parent = host;
    return r;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    bool found = false;
    for (const auto& e : dos_list_host_directory(host)) {
      if (e.dos_name == parts[i]) {
        std::string next = join_host(host, e.host_name);
        if (host_is_directory(next)) {
          host = next;
          found = true;
        }
        // DOS names are unique within a listing, so once the name matches something that is not a
        // directory there is no point in looking further.
        break;
      }
    }
    if (!found) {
      r.error = DOS_ERR_PATH_NOT_FOUND;
      return r;
    }
  }
  r.host_parent = host;
  r.last_name = parts.back();
  // Matters for a path of one part, where the loop above did not run and the drive root itself may
  // be gone.
  if (!host_is_directory(host)) {
    r.error = DOS_ERR_PATH_NOT_FOUND;
    return r;
  }
  for (const auto& e : dos_list_host_directory(host)) {
    if (e.dos_name == r.last_name) {
      r.exists = true;
      r.host_path = join_host(host, e.host_name);
      return r;
    }
  }
  // The name a new file would get on the host is the normalised one, so creating "new.txt" makes
  // "NEW.TXT".
  r.host_path = join_host(host, r.last_name);
  return r;
}

bool dos_name_valid_for_create(const std::string& dos_name) { return valid_component_for_create(dos_name); }

std::string dos_device_name(std::string_view path) {
  std::string_view p = path;
  // Drive, directory, trailing colon and extension are all ignored, so "C:\DIR\prn.txt" and "PRN:"
  // both give "LPT1". An empty result means no device.
  if (p.size() >= 2 && p[1] == ':') p.remove_prefix(2);
  std::size_t slash = p.find_last_of("\\/");
  if (slash != std::string_view::npos) p.remove_prefix(slash + 1);
  if (!p.empty() && p.back() == ':') p.remove_suffix(1);
  std::size_t dot = p.find('.');
  if (dot != std::string_view::npos) p = p.substr(0, dot);
  std::string name;
  for (char c : p) name.push_back(upper_ascii(c));
  if (name == "PRN") return "LPT1";
  if (name == "AUX") return "COM1";
  static const char* const devices[] = {"CON", "NUL", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};
  for (const char* d : devices) {
    if (name == d) return name;
  }
  return {};
}

uint8_t dos_set_current_drive(uint8_t drive) {
  // An invalid drive is ignored without an error, since the return value is the drive count either
  // way; a caller learns the outcome from dos_get_current_drive.
  if (dos_drive_valid(drive)) current_drive = drive;
  return DOS_DRIVE_COUNT;
}

uint8_t dos_get_current_drive() {
  ensure_drives();
  return current_drive;
}

bool dos_get_current_directory(uint8_t drive, char* buffer64) {
  ensure_drives();
  uint8_t d = drive_argument(drive);
  if (!dos_drive_valid(d)) return false;
  const std::string& cwd = drives[d].cwd;
  std::size_t n = std::min(cwd.size(), DOS_MAX_PATH - 1);
  std::memcpy(buffer64, cwd.data(), n);
  buffer64[n] = '\0';
  return true;
}

uint16_t dos_chdir(const char* path) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (!r.exists || !host_is_directory(r.host_path)) return DOS_ERR_PATH_NOT_FOUND;
  // Changes the directory of the path's drive only; current_drive and the host process's working
  // directory stay as they are. For a root the remainder is empty.
  std::string rest = r.dos_path.substr(3);
  if (rest.size() >= DOS_MAX_PATH) return DOS_ERR_PATH_NOT_FOUND;
  drives[r.drive].cwd = rest;
  return DOS_OK;
}

uint16_t dos_mkdir(const char* path) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root || r.exists) return DOS_ERR_ACCESS_DENIED;
  if (!valid_component_for_create(r.last_name)) return DOS_ERR_PATH_NOT_FOUND;
  if (r.dos_path.size() - 3 >= DOS_MAX_PATH) return DOS_ERR_PATH_NOT_FOUND;
  if (::mkdir(r.host_path.c_str(), 0777) != 0) {
    // The host may still find the name taken, for instance by an entry the listing hides. The
    // answer is then the same as for a directory seen to exist, not the file-exists code of the
    // general table.
    int e = errno;
    return e == EEXIST ? DOS_ERR_ACCESS_DENIED : dos_error_from_errno(e, false);
  }
  return DOS_OK;
}

uint16_t dos_rmdir(const char* path) {
  DosResolvedPath r = dos_resolve_path(path);
  if (r.error) return r.error;
  if (r.is_root) return DOS_ERR_ACCESS_DENIED;
  if (!r.exists || !host_is_directory(r.host_path)) return DOS_ERR_PATH_NOT_FOUND;
  // Both sides are normalised DOS paths without the prefix, so a plain comparison is enough. A
  // directory that still has contents is refused by the host's rmdir instead.
  if (r.dos_path.substr(3) == drives[r.drive].cwd) return DOS_ERR_REMOVE_CURRENT_DIR;
  if (::rmdir(r.host_path.c_str()) != 0) return dos_error_from_errno(errno, false);
  return DOS_OK;
}

uint16_t dos_get_disk_free(uint8_t drive, DosDiskFree& out) {
  ensure_drives();
  uint8_t d = drive_argument(drive);
  if (!dos_drive_valid(d)) return DOS_ERR_INVALID_DRIVE;
  struct statvfs vfs;
  out.bytes_per_sector = 512;
  out.sectors_per_cluster = 64;  // 32 KiB clusters: up to 2 GiB shows
  if (::statvfs(drives[d].host_root.c_str(), &vfs) != 0) {
    out.free_clusters = 0;
    out.total_clusters = 0;
    return DOS_OK;
  }
  const uint64_t cluster = 512ull * 64ull;
  uint64_t free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  uint64_t total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  // Counts are 16 bits wide and are capped, not wrapped: 1 GiB free gives 32768 clusters, while
  // anything from 65535 clusters of 32 KiB up shows as just under 2 GiB. A failing statvfs reports
  // a full disk of size zero, not an error.
  out.free_clusters = static_cast<uint16_t>(std::min<uint64_t>(free_bytes / cluster, 0xFFFF));
  out.total_clusters = static_cast<uint16_t>(std::min<uint64_t>(total_bytes / cluster, 0xFFFF));
  return DOS_OK;
}

uint16_t dos_ioctl_removable(uint8_t drive, uint16_t& ax) {
  ensure_drives();
  uint8_t d = drive_argument(drive);
  if (!dos_drive_valid(d)) return DOS_ERR_INVALID_DRIVE;
  ax = drives[d].kind == DosDriveKind::Removable ? 0 : 1;
  return DOS_OK;
}

uint16_t dos_ioctl_remote(uint8_t drive, uint16_t& dx) {
  ensure_drives();
  uint8_t d = drive_argument(drive);
  if (!dos_drive_valid(d)) return DOS_ERR_INVALID_DRIVE;
  // Bit 12 marks a remote drive and bit 15 a substituted one; other kinds return no bits.
  switch (drives[d].kind) {
    case DosDriveKind::Network: dx = 0x1000; break;
    case DosDriveKind::Subst: dx = 0x8000; break;
    default: dx = 0; break;
  }
  return DOS_OK;
}
