// The kernel's configuration file (PVX.CFG) as every applet reads it at
// start-up: header and body checked, colours, formats and the program list
// taken into the applet.
#include <cstring>
#include <vector>

#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "toolkit/toolkit_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
void no_box(const char*) {}
// Throwing keeps the noreturn promise without ending the process: run_guarded catches ProgramExit,
// and the clean-up after it still runs.
[[noreturn]] void leave(const char*, int16_t code) { throw ProgramExit{static_cast<uint8_t>(code)}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  // The low bit of the first byte chooses whether the sum is made right. The size test comes first
  // because subspan needs the whole header and body to be there.
  if ((data[0] & 1) != 0 && file.size() >= KERNEL_CONFIG_FILE_SIZE) {
    const auto body = std::span<const uint8_t>(file).subspan(KERNEL_CONFIG_HEADER_SIZE, KERNEL_CONFIG_BODY_SIZE);
    fuzz::put_le32(file.data() + KCH_CHECKSUM, fuzz::sum16(body));
  }
  fuzz::write_host_file("PVX.CFG", file);

  fuzz::fresh_machine();
  reset_toolkit_state();
  reset_kernel_config_globals();
  reset_kernel_link();
  kernel_config_hooks.show_error_box = no_box;
  kernel_config_hooks.exit_program = leave;
  std::vector<uint8_t> block(0x1500, 0);
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_CONFIG_PATH), "D:\\PVX.CFG");
  kernel_link.block = block.data();

  ProgramListEntry programs[PROGRAM_LIST_ENTRIES];
  fuzz::run_guarded([&] { read_kernel_config(programs); });
  // The link is global and the block is a local vector, so the pointer is cleared before the
  // vector goes away.
  kernel_link.block = nullptr;
  headless::uninstall();
  return 0;
}
