// The critical-error path of the stand-in DOS: device-level failures raise
// INT 24h with a device header as DOS builds it, and the handler's answer
// (ignore, retry, fail) decides the call's result. Tests inject such
// failures for a drive or a character device.
#include <array>
#include <cstring>
#include <map>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files_internal.h"
#include "platform/interrupts.h"

using namespace dos_detail;

namespace {

struct Injection {
  uint8_t code = 0;
  int count = 0;
};
std::map<uint8_t, Injection> drive_injections;
std::map<std::string, Injection> device_injections;

// Serves the failures tests have injected for this drive or device before
// an operation: 0 to carry on, else the DOS error to return.
uint16_t injection_gate(Injection* injection, uint8_t drive, const std::string& device, bool write) {
  while (injection && injection->count > 0) {
    --injection->count;
    uint8_t answer = raise_critical_error(drive, device, write, injection->code);
    if (answer == ANSWER_RETRY) continue;
    if (answer == ANSWER_IGNORE) return DOS_OK;
    return DOS_ERR_FAIL_ON_INT24;
  }
  return DOS_OK;
}

}  // namespace

namespace dos_detail {

uint8_t raise_critical_error(uint8_t drive, const std::string& device, bool write, uint8_t code, uint8_t allowed) {
  // Device header: next (4), attribute word (4), strategy (6), interrupt (8),
  // name or unit count and signature (10).
  std::array<uint8_t, 18> header{};
  uint8_t ah = static_cast<uint8_t>((allowed & ALLOW_ALL) | (write ? 0x01 : 0x00));
  if (!device.empty()) {
    ah |= 0x80;
    header[4] = 0x00;
    header[5] = 0x80;  // character device
    for (int i = 0; i < 8; ++i) {
      header[10 + i] = i < static_cast<int>(device.size()) ? static_cast<uint8_t>(device[i]) : ' ';
    }
  } else {
    ah |= 0x06;  // data area of the disk
    header[10] = 1;
    std::memcpy(&header[11], "DISK   ", 7);
  }
  Registers regs;
  regs.ax = static_cast<uint16_t>(ah << 8 | drive);
  regs.di = code;
  regs.pointer = header.data();
  if (!raise_interrupt(INT_CRITICAL_ERROR, regs)) return 3;
  return static_cast<uint8_t>(regs.ax & 0xFF);
}

uint16_t drive_gate(uint8_t drive, bool write) {
  auto it = drive_injections.find(drive);
  return injection_gate(it == drive_injections.end() ? nullptr : &it->second, drive, {}, write);
}

uint16_t device_gate(const std::string& device, bool write) {
  auto it = device_injections.find(device);
  return injection_gate(it == device_injections.end() ? nullptr : &it->second, 0, device, write);
}
void reset_critical_errors() {
  drive_injections.clear();
  device_injections.clear();
}

}  // namespace dos_detail

void dos_inject_drive_error(uint8_t drive, uint8_t error_code, int count) {
  drive_injections[drive] = Injection{error_code, count};
}

void dos_inject_device_error(const std::string& device, uint8_t error_code, int count) {
  std::string name = dos_device_name(device);
  device_injections[name.empty() ? device : name] = Injection{error_code, count};
}
