// A printer control sequence from the database, interpreted with its
// parameter and sent through the output device (a file on drive D:).
#include <string>

#include "printing/command_language.h"
#include "tests/fuzz/print_driver_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t parameter = static_cast<uint16_t>(data[0] | data[1] << 8);
  const std::string sequence(reinterpret_cast<const char*>(data + 2), size - 2);  // ends at its first NUL
  fuzz::fresh_print_driver();
  fuzz::with_job([&] {
    drv.device.output_type = OUTPUT_FILE;
    drv.device_file_name = "D:\\OUT.PRN";
    open_output_device();
    send_sequence(sequence.c_str(), parameter);
    close_output_device();
  });
  fuzz::release_print_driver();
  return 0;
}
