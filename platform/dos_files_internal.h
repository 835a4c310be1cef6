// What the pieces of the stand-in DOS file layer share among themselves:
// the handle table, the critical-error gates, the device road, host file
// helpers and each piece's reset. Nothing above platform/ includes this;
// the DOS services themselves are declared in dos_files.h.
//
//   dos_files.cpp           handles and names (open, read, write, close, ...)
//   dos_save.cpp            creating files and the whole-file save
//   dos_holds.cpp           damaged files set aside, advisory holds
//   dos_search.cpp          find first / find next
//   dos_devices.cpp         NUL, CON, and the ports' devices (PRN, LPTn,
//                           AUX, COMn), which printer_ports.cpp serves
//   dos_critical_error.cpp  INT 24h and the failures tests inject
//   dos_streams.cpp         the C runtime's buffered streams
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/dos_files.h"

namespace dos_detail {

// ---- handles (dos_files.cpp)
struct HandleEntry {
  enum class Kind : uint8_t { Free, File, Device };
  Kind kind = Kind::Free;
  int fd = -1;
  uint8_t access = DOS_OPEN_READ;
  uint8_t drive = 0;
  std::string device;       // canonical device name
  bool written = false;     // stamp the DOS time on close
  bool time_set = false;    // the program set the time itself
  // A file created to be written whole: the bytes go to temp_path, and
  // the close renames it over target_path (see dos_files.h).
  std::string temp_path;
  std::string target_path;
  uint16_t failure = DOS_OK;  // the first failed or short write
};

extern std::array<HandleEntry, DOS_MAX_HANDLES> handles;
HandleEntry* entry_of(uint16_t handle);
// Puts the entry in the lowest free handle; 4 when none is free (the
// entry's host file is then closed and its temporary file removed).
uint16_t allocate(HandleEntry entry, uint16_t& handle);
uint16_t open_device(const std::string& device, uint8_t access, uint16_t& handle);

// ---- host files (dos_files.cpp)
bool host_read_only(const struct stat& st);
bool host_name_hidden(const std::string& host_path);
// A host time as DOS time and date words (1980-2107).
void dos_stamp(time_t t, uint16_t& time_word, uint16_t& date_word);
uint8_t attributes_of(const struct stat& st, bool hidden);
std::string host_dir_of(const std::string& host_path);
std::string host_base_of(const std::string& host_path);

// ---- critical errors (dos_critical_error.cpp)
constexpr uint8_t CE_WRITE_PROTECT = 0x00;
constexpr uint8_t CE_NOT_READY = 0x02;
constexpr uint8_t CE_WRITE_FAULT = 0x0A;
constexpr uint8_t CE_READ_FAULT = 0x0B;
constexpr uint8_t CE_GENERAL_FAILURE = 0x0C;
constexpr uint8_t ANSWER_IGNORE = 0, ANSWER_RETRY = 1;
// The answers DOS allows (the flag bits of AH).
constexpr uint8_t ALLOW_FAIL = 0x08, ALLOW_RETRY = 0x10, ALLOW_IGNORE = 0x20;
constexpr uint8_t ALLOW_ALL = ALLOW_FAIL | ALLOW_RETRY | ALLOW_IGNORE;

// Raises INT 24h for a disk (device empty) or a character device, offering
// the allowed answers, and returns the handler's answer; fail (3) without a
// handler.
uint8_t raise_critical_error(uint8_t drive, const std::string& device, bool write, uint8_t code,
                             uint8_t allowed = ALLOW_ALL);
// The failures tests injected for a drive or a device, served before an
// operation: 0 to carry on, else the DOS error to return.
uint16_t drive_gate(uint8_t drive, bool write);
uint16_t device_gate(const std::string& device, bool write);

// ---- devices (dos_devices.cpp)
uint16_t device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done);
uint16_t device_read(const std::string& device, uint16_t& done);
// A handle on the device is closed (a port's job ends then).
uint16_t device_close(const std::string& device);

// ---- whole-file saves (dos_save.cpp)
// The host write of a file handle, with the fault a test injected.
ssize_t host_write(int fd, const uint8_t* data, std::size_t count);
// Flushes a file made to be written whole, closes it and renames it over
// the file it stands for; on any failure the old file stays as it was.
uint16_t finish_whole_file(HandleEntry& e);

// ---- each piece's part of dos_reset_files
void reset_critical_errors();
void reset_devices();
void reset_saves();
void reset_holds();
void reset_searches();
void reset_streams();

}  // namespace dos_detail
