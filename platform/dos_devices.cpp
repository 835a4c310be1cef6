// The character devices of the stand-in DOS: NUL discards, CON writes to
// the screen and reads as empty, and the ports (PRN = LPT1, LPT1-3, AUX =
// COM1, COM1-4) are the printer ports' own devices (printer_ports.h), so
// that a DOS handle on PRN and the BIOS printer services print through the
// same host side.
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos_files_internal.h"
#include "platform/kernel_directory.h"
#include "platform/printer_ports.h"

using namespace dos_detail;

namespace dos_detail {

uint16_t device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t e = device_gate(device, true)) return e;
  if (is_port_device(device)) return port_device_write(device, data, count, done);
  if (device == "CON") {
    std::string text;
    for (uint16_t i = 0; i < count; ++i) {
      if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
    }
    if (!text.empty()) dos_write_stdout(text.c_str());
  }
  done = count;  // NUL takes everything
  return DOS_OK;
}

uint16_t device_read(const std::string& device, uint16_t& done) {
  done = 0;
  return device_gate(device, false);  // every device reads as empty
}

uint16_t device_close(const std::string& device) {
  return is_port_device(device) ? port_device_close(device) : DOS_OK;
}

void reset_devices() {}  // the ports' host sides are reset with the ports

}  // namespace dos_detail

std::string dos_device_destination(const std::string& device) {
  std::string env_name = "PVX_" + device;
  if (const char* dest = std::getenv(env_name.c_str()); dest && *dest) return dest;
  if (!is_port_device(device)) return {};
  std::string dir = kernel_directory();
  if (dir.empty()) return {};
  return dir + "/" + device + ".OUT";
}
