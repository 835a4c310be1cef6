// The stand-in kernel's directory: a host folder (named by PVX_KERNEL_DIR)
// that DOS drive K: maps to. It holds the kernel's own settings file
// KERNEL.INI, the configuration file PVX.CFG, the clipboard file and the
// home, work and export folders. The data block the applets read is filled
// from KERNEL.INI with paths on drive K:, so they stay short.
//
// KERNEL.INI is a text file of "name = value" lines; blank lines and lines
// starting with ';' or '#' are comments, unknown names are ignored, numbers
// are decimal or 0x-prefixed hexadecimal:
//   user = 1          user number carried by every per-user file name (0-255:
//                     the scheduler's files carry it as two hex digits)
//   kind = 0          kind byte of the data block
//   tasks = 2         task count (1..21)
//   current = 1       the applet's own slot (0..20)
//   task1 = 2, 0      slot 1: task id, caller id (0 = started from the menu)
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int KERNEL_TASK_SLOTS = 21;

constexpr const char* KERNEL_INI_NAME = "KERNEL.INI";
constexpr const char* KERNEL_CONFIG_NAME = "PVX.CFG";
constexpr const char* KERNEL_CLIPBOARD_NAME = "CLIPBRD.TXT";
constexpr const char* KERNEL_RETURNED_TEXT_NAME = "RETURNED.TXT";
constexpr const char* KERNEL_HOME_NAME = "HOME";
constexpr const char* KERNEL_WORK_NAME = "WORK";
constexpr const char* KERNEL_EXPORT_NAME = "EXPORT";

// The DOS paths the block hands out (drive K: is the kernel directory).
constexpr const char* KERNEL_DRIVE_CONFIG_PATH = "K:\\PVX.CFG";
constexpr const char* KERNEL_DRIVE_CLIPBOARD_PATH = "K:\\CLIPBRD.TXT";
constexpr const char* KERNEL_DRIVE_HOME_PATH = "K:\\HOME";
constexpr const char* KERNEL_DRIVE_WORK_PATH = "K:\\WORK";
constexpr const char* KERNEL_DRIVE_EXPORT_PATH = "K:\\EXPORT";

struct KernelTaskEntry {
  uint32_t task_id = 0;
  uint32_t caller_id = 0;  // 0: started from the kernel's menu
};

constexpr uint16_t KERNEL_MAX_USER_NUMBER = 255;

struct KernelIni {
  uint16_t user_number = 1;  // at most KERNEL_MAX_USER_NUMBER
  uint8_t kind = 0;
  uint8_t task_count = 2;
  uint8_t current_task = 1;
  std::array<KernelTaskEntry, KERNEL_TASK_SLOTS> tasks{};
};

// User number 1, kind 0, two tasks: the kernel's menu in slot 0 (task id 1)
// and the applet in slot 1 (task id 2, caller id 0).
KernelIni default_kernel_ini();

// Reads settings from text into ini (fields the text does not name keep
// their values). Out-of-range values are ignored.
void parse_kernel_ini(std::string_view text, KernelIni& ini);
std::string format_kernel_ini(const KernelIni& ini);

// Host folder named by PVX_KERNEL_DIR; empty when unset or not a folder.
std::string kernel_directory();
// Where pvx keeps the kernel directory unless told otherwise:
// $XDG_DATA_HOME/pvx, else $HOME/.local/share/pvx.
std::string default_kernel_directory_location();

// Reads <dir>/KERNEL.INI over the defaults. False when the file is missing
// or unreadable (ini then holds the defaults).
bool read_kernel_ini(const std::string& dir, KernelIni& ini);
// Replaces <dir>/KERNEL.INI whole (host_save.h); false with the host's
// errno in *host_errno when it could not.
bool write_kernel_ini(const std::string& dir, const KernelIni& ini, int* host_errno = nullptr);
// True when text reads as a whole KERNEL.INI: it ends with a line end,
// holds only text, names at least one setting, and every line that is not
// blank or a comment is "name = value". A file a full disk cut short, or
// one that is not text, is not.
bool kernel_ini_text_whole(std::string_view text);

// Writes every field the stand-in kernel hands out into a block image of
// KERNEL_BLOCK_SIZE bytes (zeroed first), with the given kind byte.
void fill_kernel_block(uint8_t* block, const KernelIni& ini, uint8_t kind);
// Writes only the task table of a block image: the task count, the current
// task and every slot's task id and caller id.
void write_kernel_task_table(uint8_t* block, const KernelIni& ini);
// True when a task switch to slot can be done: a slot 1 .. task count - 1
// that holds a task (task id nonzero) other than the current one.
bool kernel_block_switch_target_ok(const uint8_t* block, int slot);
// The current-task byte: the slot of the task that runs.
int kernel_block_current_task(const uint8_t* block);

// Prepares a kernel directory: the folder itself, KERNEL.INI (kept when
// there and whole; a damaged one is set aside as KERNEL.~00, the first free
// number, and written anew from what it still holds, *mended then says
// so), the HOME, WORK and EXPORT folders and an empty clipboard file (kept
// when there). The configuration file is written by the caller. False with
// a message in *error when a step fails (the host's reason, "No space left
// on device" for a full disk).
bool create_kernel_directory(const std::string& dir, std::string* error, std::string* mended = nullptr);
