// The character devices of the stand-in DOS: NUL discards, CON writes to
// the screen and reads as empty, and the ports (PRN = LPT1, LPT1-3, AUX =
// COM1, COM1-4) write to the host destination dos_device_destination names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/dos_files_internal.h"
#include "platform/kernel_directory.h"

using namespace dos_detail;

namespace {

std::map<std::string, int> device_fds;

bool is_port(const std::string& device) {
  return device.rfind("LPT", 0) == 0 || device.rfind("COM", 0) == 0;
}

int port_fd(const std::string& device) {
  auto it = device_fds.find(device);
  if (it != device_fds.end()) return it->second;
  std::string dest = dos_device_destination(device);
  if (dest.empty()) return -1;
  int fd = ::open(dest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) device_fds[device] = fd;
  return fd;
}

}  // namespace

namespace dos_detail {

uint16_t device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t e = device_gate(device, true)) return e;
  if (device == "NUL") {
    done = count;
    return DOS_OK;
  }
  if (device == "CON") {
    std::string text;
    for (uint16_t i = 0; i < count; ++i) {
      if (data[i] != 0) text.push_back(static_cast<char>(data[i]));
    }
    if (!text.empty()) dos_write_stdout(text.c_str());
    done = count;
    return DOS_OK;
  }
  for (;;) {
    int fd = port_fd(device);
    uint8_t code = CE_NOT_READY;
    if (fd >= 0) {
      uint16_t written = 0;
      while (written < count) {
        ssize_t n = ::write(fd, data + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written = static_cast<uint16_t>(written + n);
      }
      if (written == count) {
        done = count;
        return DOS_OK;
      }
      code = CE_WRITE_FAULT;
    }
    uint8_t answer = raise_critical_error(0, device, true, code);
    if (answer == ANSWER_RETRY) continue;
    if (answer == ANSWER_IGNORE) {
      done = count;
      return DOS_OK;
    }
    return DOS_ERR_FAIL_ON_INT24;
  }
}

uint16_t device_read(const std::string& device, uint16_t& done) {
  done = 0;
  return device_gate(device, false);  // every device reads as empty
}
void reset_devices() {
  for (auto& [name, fd] : device_fds) ::close(fd);
  device_fds.clear();
}

}  // namespace dos_detail

std::string dos_device_destination(const std::string& device) {
  std::string env_name = "PVX_" + device;
  if (const char* dest = std::getenv(env_name.c_str()); dest && *dest) return dest;
  if (!is_port(device)) return {};
  std::string dir = kernel_directory();
  if (dir.empty()) return {};
  return dir + "/" + device + ".OUT";
}
