// The printer database as the print driver reads it: opened for a device
// entry (its device record, maker, model, printer record and fonts), and
// the device list walked as the printer set-up dialog lists it.
#include "printing/device_selection.h"
#include "tests/fuzz/print_driver_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::write_host_file("PRINTERS.DB", std::span<const uint8_t>(data + 1, size - 1));
  fuzz::fresh_print_driver();
  fuzz::with_job([&] {
    set_printer_database_path("D:\\PRINTERS.DB");
    if (open_printer_database(static_cast<uint16_t>(data[0] % 4)) == 0) {
      select_default_font();
      load_current_font();
    }
    int listed = 0;
    for (int16_t r = find_first_device(); r == 0 && listed < 1000; r = find_next_device()) ++listed;
  });
  fuzz::release_print_driver();
  return 0;
}
