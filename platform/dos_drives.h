// Drives of the stand-in DOS: drive letters mapped onto host directories,
// the current drive, the current directory of every drive, and the
// translation of DOS paths into host paths.
//
// By default C: is the host root and K: the kernel directory (env
// PVX_KERNEL_DIR), so that the paths the kernel block holds stay short. At
// start the current drive and directory are where the program was started,
// seen from C:. Names are looked up without regard to case; a host name that
// is not a valid 8.3 name is shown through a stable 8.3 alias (see
// dos_short_name) that opens the same file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int DOS_DRIVE_COUNT = 26;  // A: to Z:
constexpr uint8_t DOS_KERNEL_DRIVE = 10;  // K: (0 = A)
constexpr uint8_t DOS_HOST_ROOT_DRIVE = 2;  // C:
constexpr std::size_t DOS_MAX_PATH = 64;   // current directory buffer, with its NUL

// What the IOCTL drive calls report about a drive.
enum class DosDriveKind : uint8_t {
  Fixed,      // a local hard disk
  Removable,  // a floppy: IOCTL 4408h answers 0
  Network,    // a redirected drive: IOCTL 4409h sets bit 12 of DX
  Subst,      // a substituted drive: IOCTL 4409h sets bit 15 of DX
};

// Maps drive (0 = A) onto a host directory, with the current directory at
// its root; an empty host directory removes the drive. Tests map temporary
// directories this way.
void dos_map_drive(uint8_t drive, const std::string& host_dir, DosDriveKind kind = DosDriveKind::Fixed);
bool dos_drive_valid(uint8_t drive);  // 0 = A
DosDriveKind dos_drive_kind(uint8_t drive);
const std::string& dos_drive_host_root(uint8_t drive);  // empty for an unmapped drive

// Drives as at start: C: the host root, K: the kernel directory when
// PVX_KERNEL_DIR names one, current drive and directory from the host's
// working directory. Part of dos_reset_files().
void dos_reset_drives();

// AH=0Eh: makes drive (0 = A) current when it exists, else leaves the
// current drive alone. Returns the number of drive letters (26).
uint8_t dos_set_current_drive(uint8_t drive);
// AH=3Bh, 39h, 3Ah: change, make and remove a directory. Return 0 or a DOS
// error code (3 path not found, 5 access denied, 15 invalid drive, 16 the
// current directory).
uint16_t dos_chdir(const char* path);
uint16_t dos_mkdir(const char* path);
uint16_t dos_rmdir(const char* path);

// Disk free space (AH=36h), drive 0 = current, 1 = A.
struct DosDiskFree {
  uint16_t sectors_per_cluster = 0;
  uint16_t free_clusters = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};
// 0 or 15 (invalid drive). Counts are clamped to what 16 bits can hold.
uint16_t dos_get_disk_free(uint8_t drive, DosDiskFree& out);

// IOCTL 4408h (drive 0 = current, 1 = A): ax 0 = removable, 1 = fixed.
// IOCTL 4409h: dx with bit 12 for a remote drive, bit 15 for a substituted
// one. Both return 0 or 15 (invalid drive).
uint16_t dos_ioctl_removable(uint8_t drive, uint16_t& ax);
uint16_t dos_ioctl_remote(uint8_t drive, uint16_t& dx);

// ---- Names and paths, for the file layer (dos_files_internal.h) and tests ----

// True when name, upper-cased, is a valid DOS 8.3 name: 1 to 8 name
// characters, optionally a '.' and 1 to 3 extension characters, only
// characters DOS allows in names.
bool dos_is_83_name(std::string_view name);
// The name under which a host entry of the given directory is shown: the
// upper-cased host name when that is a valid 8.3 name not already taken in
// the directory, else an alias "XXhhhh~n.EXT" (two characters of the name, a
// hash of the whole host name, a number that keeps it unique) that does not
// change from run to run.
constexpr std::string_view DOS_HOST_OWN_PREFIX = ".pvx-";
constexpr std::string_view DOS_SAVE_TEMP_PREFIX = ".pvx-save-";
constexpr std::string_view DOS_HOLD_PREFIX = ".pvx-hold-";
struct DosDirEntry {
  std::string host_name;  // as on the host
  std::string dos_name;   // 8.3, upper case
};
// Every entry of a host directory (without "." and "..", and without the
// stand-in's own files: those of saves in progress and of holds, named
// with DOS_HOST_OWN_PREFIX), with its DOS name, sorted by host name.
// Empty when the directory cannot be read.
std::vector<DosDirEntry> dos_list_host_directory(const std::string& host_dir);

// A DOS path taken apart: drive, the absolute DOS path ("C:\A\B.TXT", upper
// case, names cut to 8.3 as DOS does) and the host path it stands for.
struct DosResolvedPath {
  uint16_t error = 0;        // 0, 3 (a directory on the way is missing) or 15
  uint8_t drive = 0;         // 0 = A
  std::string dos_path;      // absolute, with drive
  std::string host_path;     // host path; the last part is the DOS name when absent
  std::string host_parent;   // host directory that holds the last part
  std::string last_name;     // the last part's DOS name (empty for a root)
  bool exists = false;       // the last part exists on the host
  bool is_root = false;
};
DosResolvedPath dos_resolve_path(const char* path);

// Device names (PRN, AUX, NUL, CON, LPT1-3, COM1-4), with or without an
// extension or a trailing ':' and in any directory: the device's canonical
// name ("LPT1" for PRN, "COM1" for AUX), or empty when path names no device.
std::string dos_device_name(std::string_view path);

// A host errno as a DOS error code; ENOENT gives 2 when file_missing, else 3.
uint16_t dos_error_from_errno(int host_errno, bool file_missing);
// True when a resolved last name may be given to a new file or directory
// (no wildcards or other characters DOS refuses in names).
bool dos_name_valid_for_create(const std::string& dos_name);
