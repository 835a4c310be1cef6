// Shared set-up for the kernel tests: a temporary kernel directory named by
// PVX_KERNEL_DIR, and a fresh stand-in kernel and kernel link.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_process.h"
#include "platform/kernel.h"
#include "runtime/kernel_services.h"

class TempKernelDir {
 public:
  TempKernelDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-kernel-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made != nullptr ? made : "";
  }
  ~TempKernelDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempKernelDir(const TempKernelDir&) = delete;
  TempKernelDir& operator=(const TempKernelDir&) = delete;
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << text;
  }

 private:
  std::string path_;
};

// Points PVX_KERNEL_DIR at dir (empty: unsets it) and starts the kernel
// afresh, this process's link to a pvx above it included: a test that made
// the stand-in look for pvx (or played pvx itself) leaves no descriptor
// behind for the next test, which may name another in its environment.
inline void use_kernel_directory(const std::string& dir) {
  if (dir.empty())
    unsetenv("PVX_KERNEL_DIR");
  else
    setenv("PVX_KERNEL_DIR", dir.c_str(), 1);
  reset_kernel();
  reset_kernel_link();
  forget_parent_notice_fd();
}
