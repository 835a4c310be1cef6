/*
 * Resolves and checks both paths before touching anything, then gives the source the permissions
 * of a regular file it replaces, flushes it and renames it over the target. The flush comes before
 * the rename so that the new name cannot reach the disk ahead of the bytes. Until the rename the
 * target is only looked at.
 */
#include "platform/dos_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/dos_files_internal.h"
#include "platform/host_save.h"
#include "platform/machine.h"

uint16_t dos_replace_file(const char* from, const char* to) {
  note_machine_activity();
  const DosResolvedPath source = dos_resolve_path(from);
  if (source.error) return source.error;
  const DosResolvedPath target = dos_resolve_path(to);
  if (target.error) return target.error;
  // Tested before existence, so a missing source on another drive gives 17, not 2.
  if (source.drive != target.drive) return DOS_ERR_NOT_SAME_DEVICE;
  if (const uint16_t e = dos_detail::drive_gate(source.drive, true)) return e;
  if (source.is_root || !source.exists) return DOS_ERR_FILE_NOT_FOUND;
  if (target.is_root) return DOS_ERR_ACCESS_DENIED;
  struct stat st;
  // lstat looks at a link itself, so a source that is a link is refused as no regular file.
  if (::lstat(source.host_path.c_str(), &st) != 0) return dos_error_from_errno(errno, true);
  if (!S_ISREG(st.st_mode)) return DOS_ERR_ACCESS_DENIED;
  if (target.exists) {
    struct stat old;
    if (::lstat(target.host_path.c_str(), &old) != 0) return dos_error_from_errno(errno, true);
    if (S_ISDIR(old.st_mode)) return DOS_ERR_ACCESS_DENIED;
    // A link at the target is neither a directory nor a regular file: it passes with no mode
    // copied.
    if (S_ISREG(old.st_mode)) {
      if (dos_detail::host_read_only(old)) return DOS_ERR_ACCESS_DENIED;
      ::chmod(source.host_path.c_str(), old.st_mode & 07777);
    }
  } else if (!dos_name_valid_for_create(target.last_name)) {
    return DOS_ERR_PATH_NOT_FOUND;
  }
  // The copy is put in place as the one whole-file save puts its
  // temporary file: flushed, renamed, the folder flushed.
  SaveTemporary copy{::open(source.host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC), source.host_path};
  if (copy.fd < 0) return dos_error_from_errno(errno, true);
  const int flushed = flush_save_temporary(copy);
  ::close(copy.fd);
  if (flushed != 0) return dos_error_from_errno(flushed, false);
  if (const int e = rename_save_temporary(copy, target.host_path)) return dos_error_from_errno(e, false);
  flush_saved_folder(target.host_path);
  return DOS_OK;
}
