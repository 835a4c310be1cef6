// The one whole-file save on host files, in pieces shared by the stand-in
// DOS (dos_create ... dos_close, dos_save.cpp) and by the host-path form
// below that pvx uses for its own files (KERNEL.INI, PVX.CFG, PRINTERS.DB).
//
// The new bytes go to a temporary file beside the old one, created
// exclusively (never through a link someone put there) under a name nobody
// can know before: DOS_SAVE_TEMP_PREFIX, this process's id, random digits
// and the file's name. They are flushed to the disk and only then renamed
// over the old file; the folder is flushed after the rename. A failure at
// any step leaves the old file as it was and no temporary file behind.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

// A temporary file of a save in progress.
struct SaveTemporary {
  int fd = -1;
  std::string path;
};

// Creates the temporary file for a save of target (a host path whose links
// the caller has resolved), in target's folder: with mode as a new file has
// it (the umask applies), or with keep_mode exactly mode (an old file's
// permissions, none lost to the umask). Temporary files of target that a
// killed process left behind go first. 0, or the host's errno.
int create_save_temporary(const std::string& target, mode_t mode, bool keep_mode, SaveTemporary& out);
// A temporary name for target, in its folder, for a step that makes the
// file itself exclusively (a link, or a copy created with O_EXCL), so that
// a name someone put there fails that step instead of being used. Stale
// temporary files of target go first.
std::string fresh_save_temporary_name(const std::string& target);
// The flush of the temporary file's bytes to the disk, before the rename:
// 0, or the host's errno.
int flush_save_temporary(const SaveTemporary& temporary);
// The temporary file (closed) takes target's place: 0, or the host's errno.
int rename_save_temporary(const SaveTemporary& temporary, const std::string& target);
// After the rename: target's folder flushed, so that the rename is on the
// disk too (a failure here changes nothing the caller could mend).
void flush_saved_folder(const std::string& target);
// Closes (when open) and removes the temporary file.
void discard_save_temporary(SaveTemporary& temporary);

// The whole save in one call: bytes replace host_path. A link at host_path
// is followed and the file it names is replaced (a link that names nothing
// is replaced itself); an old file's permissions are kept. 0, or the host's
// errno of the step that failed (ENOSPC for a full disk), host_path then as
// it was.
int save_host_file(const std::string& host_path, std::string_view bytes);

// The name a damaged file is set aside under: its name's stem (up to the
// first '.') and the extension "~" with two digits, 0-99 (DIARY.A0a ->
// DIARY.~00).
std::string set_aside_name(const std::string& name, int number);
// Sets a damaged host file aside in its folder under the first free
// set_aside_name, never replacing a file: 0 and the new path in *kept_as,
// or the host's errno (EEXIST when every number is taken).
int set_host_file_aside(const std::string& host_path, std::string* kept_as);

// ---- Tests: the steps of every save ----
enum class SaveStep : uint8_t {
  Flushed,        // the temporary file's bytes are on the disk (its path)
  Renamed,        // the temporary file took the target's place (the target)
  FolderFlushed,  // the target's folder is on the disk (the target)
};
// Called at each step done, with the path it concerns; nullptr: none.
void watch_save_steps(void (*watch)(SaveStep step, const std::string& path));
// The next flush of a temporary file fails with host_errno, once; 0: none.
void inject_save_flush_failure(int host_errno);
