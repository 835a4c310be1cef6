// KERNEL.INI, the stand-in kernel's own settings, as pvx and every applet
// read it, and the kernel block built from what it says.
#include <string_view>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KernelIni ini = default_kernel_ini();
  parse_kernel_ini(text, ini);
  // What is written is read back to the same settings.
  const std::string written = format_kernel_ini(ini);
  KernelIni again = default_kernel_ini();
  parse_kernel_ini(written, again);
  if (format_kernel_ini(again) != written) abort();
  std::vector<uint8_t> block(KERNEL_BLOCK_SIZE, 0);
  fill_kernel_block(block.data(), ini, ini.kind);
  return 0;
}
