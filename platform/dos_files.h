// DOS file services (INT 21h) of the stand-in DOS on the host's files, and
// the C runtime's buffered streams over them (text mode: CR LF line ends
// and Ctrl-Z as the end of a file).
//
// The services are built in several files by concern; dos_files_internal.h
// lists them. Paths are DOS paths (see dos_drives.h). Every call returns 0 or a DOS
// error code; host errors are mapped onto them. Device-level failures
// (injected by tests, or a host I/O error) raise the critical-error
// interrupt INT 24h when a handler is registered.
//
// Saves never destroy. A file made with dos_create (and so a stream opened
// "w" or "w+") is written whole under a temporary name in the same host
// directory; the old file, if any, stays untouched until dos_close, which
// flushes the new bytes to the disk and only then renames them over it.
// A write that fails or comes short (disk full, quota, a size limit), a
// failed flush or close, or the program ending or being killed before the
// close leaves the previous file exactly as it was: dos_close then returns
// the error (39 for a short write) and no temporary file stays behind (one
// left by a killed process goes at the next save of that file). The new
// file keeps the old one's permissions; a link is followed, and the file
// it names is replaced. So an applet saves a file whole by the ordinary
// create, write and close, and checks the close; it never deletes the file
// after a failed save. Files opened for update (dos_open, "r+", "a"), new
// files made by dos_create_new, devices and host device files are written
// in place, as DOS
// writes them. The temporary files are made as host_save.h says (created
// exclusively under a name nobody can know before, never through a link);
// their names start with DOS_SAVE_TEMP_PREFIX and are never shown to DOS
// programs.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

// DOS error codes.
constexpr uint16_t DOS_OK = 0;
constexpr uint16_t DOS_ERR_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_ERR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERR_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_ERR_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ERR_ACCESS_DENIED = 5;
constexpr uint16_t DOS_ERR_INVALID_HANDLE = 6;
constexpr uint16_t DOS_ERR_INSUFFICIENT_MEMORY = 8;
constexpr uint16_t DOS_ERR_INVALID_ACCESS = 12;
constexpr uint16_t DOS_ERR_INVALID_DATA = 13;
constexpr uint16_t DOS_ERR_INVALID_DRIVE = 15;
constexpr uint16_t DOS_ERR_REMOVE_CURRENT_DIR = 16;
constexpr uint16_t DOS_ERR_NOT_SAME_DEVICE = 17;
constexpr uint16_t DOS_ERR_NO_MORE_FILES = 18;
constexpr uint16_t DOS_ERR_WRITE_PROTECT = 19;
constexpr uint16_t DOS_ERR_NOT_READY = 21;
constexpr uint16_t DOS_ERR_WRITE_FAULT = 29;
constexpr uint16_t DOS_ERR_READ_FAULT = 30;
constexpr uint16_t DOS_ERR_GENERAL_FAILURE = 31;
constexpr uint16_t DOS_ERR_SHARING_VIOLATION = 32;
constexpr uint16_t DOS_ERR_DISK_FULL = 39;
constexpr uint16_t DOS_ERR_FILE_EXISTS = 80;
constexpr uint16_t DOS_ERR_FAIL_ON_INT24 = 83;

// File attributes.
constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
constexpr uint8_t DOS_ATTR_VOLUME = 0x08;
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;

// Access modes of dos_open (AL low bits).
constexpr uint8_t DOS_OPEN_READ = 0;
constexpr uint8_t DOS_OPEN_WRITE = 1;
constexpr uint8_t DOS_OPEN_READ_WRITE = 2;

// Seek origins (AL of AH=42h).
constexpr uint8_t DOS_SEEK_SET = 0;
constexpr uint8_t DOS_SEEK_CUR = 1;
constexpr uint8_t DOS_SEEK_END = 2;

// Predefined handles.
constexpr uint16_t DOS_STDIN = 0, DOS_STDOUT = 1, DOS_STDERR = 2, DOS_STDAUX = 3, DOS_STDPRN = 4;
constexpr int DOS_MAX_HANDLES = 20;  // per program, the five predefined ones included

// The record find first / find next write into the disk transfer area.
constexpr std::size_t DOS_DTA_SIZE = 43;
constexpr std::size_t DTA_RESERVED = 0;   // 21 bytes of search state
constexpr std::size_t DTA_ATTRIBUTE = 21;
constexpr std::size_t DTA_TIME = 22;      // word: hour << 11 | minute << 5 | second / 2
constexpr std::size_t DTA_DATE = 24;      // word: (year - 1980) << 9 | month << 5 | day
constexpr std::size_t DTA_SIZE = 26;      // dword
constexpr std::size_t DTA_NAME = 30;      // 13 bytes, NUL-ended

// ---- Handles (AH=3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 5Bh) ----
// Create or truncate; attributes: read-only, hidden, system, archive.
// The file is replaced at the close only (see above); an existing
// directory or read-only file is refused (5); a host device or fifo is
// written in place.
uint16_t dos_create(const char* path, uint8_t attributes, uint16_t& handle);
// Create only when the file does not exist yet (80 when it does); the
// name exists from this call on.
uint16_t dos_create_new(const char* path, uint8_t attributes, uint16_t& handle);
// Create a file under a name nothing has yet (80 at once when a file, a
// folder or a link has it), written whole as by dos_create: the close puts
// it under the name only while the name is still free (80 then, and
// nothing is written), so it never replaces a file nor goes through a link.
uint16_t dos_create_new_whole(const char* path, uint8_t attributes, uint16_t& handle);
// For a file made by dos_create: its close keeps the file it replaces
// under backup_path as well. Once the new bytes are on the disk and before
// they take the file's name, the old file gets the backup name too, as a
// hard link or, where the host cannot link, a copy; so the file's name
// holds its old text or its new one at every instant, and the backup the
// old one once the close is done. A symlinked file stays a link (its
// target is replaced) and its backup is a real file with the old target's
// bytes. With replace, whatever has the backup name gives way to the
// backup (a link there is replaced, never followed); without, the name
// must name nothing: 80 at once when a file, a folder or a link has it,
// and the close fails with 80 should one take it before. A backup that
// cannot be made fails the close with its error, the old file untouched.
// Nothing is kept when there is no old file or the backup name is the
// file's own. 0; 6 for a handle not made by dos_create.
uint16_t dos_back_up_at_close(uint16_t handle, const char* backup_path, bool replace);
// Whether a file written whole at path (dos_create ... dos_close) could
// take its place now, without writing anything: 0 when its folder may be
// written and the file, when there, is not read-only and this user may
// write it; else 5 (access denied) or 19 (a file system mounted read-only).
uint16_t dos_check_replace(const char* path);
uint16_t dos_open(const char* path, uint8_t mode, uint16_t& handle);
// For a file made by dos_create: 0 only when every byte written is on the
// disk under the file's name; else the DOS error, the old file untouched.
uint16_t dos_close(uint16_t handle);
uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
// AX=5700h / 5701h: a file's DOS time and date words.
uint16_t dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date);
uint16_t dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date);
// AX=4400h: device information word (bit 7 set for a character device).
uint16_t dos_ioctl_device_info(uint16_t handle, uint16_t& info);

// ---- Names (AH=41h, 43h, 56h) ----
uint16_t dos_delete(const char* path);
uint16_t dos_rename(const char* old_path, const char* new_path);
// Read-only comes from the host permissions, hidden from a leading '.' of
// the host name, directory from the entry's type; archive is set on files.
uint16_t dos_get_attributes(const char* path, uint8_t& attributes);
// Read-only clears or restores the host write permission; other bits are
// accepted and not kept.
uint16_t dos_set_attributes(const char* path, uint8_t attributes);

// ---- Damaged files and files in use (the stand-in's own services) ----
// Sets a damaged file aside instead of deleting it: renames it, in its
// folder, to its name with the extension "~" and two digits (DIARY.A0a ->
// DIARY.~00, the first number free), which no applet's file pattern
// matches. The new DOS path into out (out_size bytes). 0, 5 when every
// number is taken, or the rename's error; the file is never deleted.
uint16_t dos_set_aside(const char* path, char* out, std::size_t out_size);
// An advisory hold on a file against other programs of the stand-in (and
// other holds in this one): 0 and a hold number, or 32 (sharing violation)
// when someone else holds it. Any other error (5 for a folder the user may
// not write) means no hold could be taken, not that the file is in use. The hold is on a hidden file beside it, so that a
// whole-file save, which replaces the file, keeps it. Holds go with
// dos_release_hold and at dos_reset_files.
uint16_t dos_hold_file(const char* path, int& hold);
void dos_release_hold(int hold);
// Lets every hold of this program go (its end: run_program).
void dos_release_all_holds();

// ---- Directory search (AH=4Eh, 4Fh) into the current DTA (dos_get_dta) ----
// Wildcards * and ? with DOS 8.3 semantics. Normal files always match;
// hidden, system and directory entries only when their bits are asked for.
// Returns 0, 2 / 18 (nothing matches), 3 (no such directory).
uint16_t dos_find_first(const char* pattern, uint16_t attributes);
uint16_t dos_find_next();

// ---- Devices ----
// PRN (= LPT1), LPT1-3, AUX (= COM1) and COM1-4 write to a host file:
// env PVX_<DEVICE> (e.g. PVX_LPT1) names it, else <kernel dir>/<DEVICE>.OUT;
// without either the device is not ready. NUL discards, CON writes to the
// screen through dos_write_stdout and reads as an empty file.
std::string dos_device_destination(const std::string& device);

// ---- Tests: device-level failures ----
// The next `count` operations on drive (0 = A) fail with critical error
// `error_code` (0 write protect ... 12 general failure): INT 24h is raised
// with AH bits 3-5 (fail, retry, ignore allowed) and bit 0 for a write, AL
// the drive, DI the error code and `pointer` at an 18-byte device header.
// Its answer in AL: 0 ignore (carry on), 1 retry, 3 fail (the call then
// returns 83). Without a handler the call fails.
void dos_inject_drive_error(uint8_t drive, uint8_t error_code, int count = 1);
// The same for a character device by name ("LPT1", "COM2", ...); AH bit 7 set.
void dos_inject_device_error(const std::string& device, uint8_t error_code, int count = 1);
// ---- Tests: host-level failures of file handles ----
// The next host write to a file that reaches past byte at_byte of the file
// writes up to that byte, and the write after it fails with host_errno
// (ENOSPC, EDQUOT, EFBIG: a short write; EIO: a write fault), once.
void dos_inject_write_failure(uint32_t at_byte, int host_errno);
// The next close of a file made by dos_create fails as the host's flush
// would with host_errno, once.
void dos_inject_close_failure(int host_errno);

// Closes every handle and stream (the five predefined handles reopen),
// forgets searches and injected errors, and resets the drives from the
// environment (dos_reset_drives). Called by reset_machine().
void dos_reset_files();
// Handles in use, the predefined five included (for tests).
int dos_open_handle_count();

// ---- The C runtime's streams ----
// Modes "r", "w", "a" with an optional '+' and 'b' (binary) or 't' (text,
// the default); "w" with 'x' opens a file by dos_create_new_whole. Text mode reads CR LF as '\n' and stops at Ctrl-Z, and
// writes '\n' as CR LF; "a+" in text mode removes a Ctrl-Z that ends the
// file. Null on failure, with the DOS error in dos_stream_error().
struct DosFile;
DosFile* dos_fopen(const char* path, const char* mode);
int dos_fclose(DosFile* file);  // 0 or -1 (EOF)
int dos_fgetc(DosFile* file);   // a byte 0-255 or -1 at the end or on error
int dos_fputc(int c, DosFile* file);  // c or -1
char* dos_fgets(char* buffer, int size, DosFile* file);  // null at the end
int dos_fputs(const char* text, DosFile* file);  // >= 0 or -1
int dos_fprintf(DosFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int dos_vfprintf(DosFile* file, const char* format, va_list args);
std::size_t dos_fread(void* buffer, std::size_t size, std::size_t count, DosFile* file);
std::size_t dos_fwrite(const void* buffer, std::size_t size, std::size_t count, DosFile* file);
int dos_fflush(DosFile* file);
// Byte positions in the file (no translation), as the C runtime gives them.
int dos_fseek(DosFile* file, int32_t offset, int origin);
int32_t dos_ftell(DosFile* file);
int dos_feof(DosFile* file);
int dos_ferror(DosFile* file);
uint16_t dos_fileno(DosFile* file);
uint16_t dos_stream_error();  // DOS error of the last failed stream call
