// The printer setup dialog over the shipped database, and the settings
// that reach the driver's DeviceRecord.
#include "scheduler/print_driver_load.h"
#include "scheduler/printer_setup.h"
#include "sched_print_fixture.h"

namespace {

TEST(SchedPrintDevice, SettingsMapToTheDeviceRecord) {
  struct Case {
    int16_t device, parity;
    uint16_t type, port, parity_code;
  };
  const Case cases[] = {
      {0, 2, OUTPUT_PARALLEL, 1, 9}, {2, 0, OUTPUT_PARALLEL, 3, 9}, {3, 1, OUTPUT_SERIAL, 1, 1},
      {4, 2, OUTPUT_SERIAL, 2, 3},   {4, 0, OUTPUT_SERIAL, 2, 0},
  };
  for (const Case& c : cases) {
    SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
    config.device = c.device;
    config.parity = c.parity;
    config.baud_rate = 7;
    config.time_out = 25;
    DeviceRecord device;
    device.parity_code = 9;  // a parallel device keeps the database's serial fields
    apply_port_settings(config, device);
    EXPECT_EQ(device.output_type, c.type) << c.device;
    EXPECT_EQ(device.port, c.port) << c.device;
    EXPECT_EQ(device.parity_code, c.parity_code) << c.device;
    EXPECT_EQ(device.time_out, 25);
    EXPECT_EQ(device.baud_code, c.type == OUTPUT_SERIAL ? 7 : 0);
  }
}

TEST(SchedPrintDevice, NamesSortWithoutRegardToCase) {
  char a[] = "alpha", b[] = "Beta", c[] = "ALPHA";
  char* list[] = {b, a, c};
  std::qsort(list, 3, sizeof list[0], compare_printer_names);
  EXPECT_STREQ(list[2], "Beta");
  EXPECT_EQ(compare_printer_names(&list[0], &list[1]), 0);
}

class SchedPrintSetup : public SchedPrintRun {};

TEST_F(SchedPrintSetup, ChoosesAPrinterAndPortFromTheDatabase) {
  configure("");
  headless::Script script;
  script.keys("Alt-O P");
  ASSERT_TRUE(run_keys(script).script_ended);
  EXPECT_TRUE(headless::screen_contains(" Printer Setup "));
  EXPECT_TRUE(headless::screen_contains("Printer: ESC/P dot-matrix"));  // sorted first; none configured
  EXPECT_TRUE(headless::screen_contains("Timeout: 10"));
  headless::uninstall();

  // Right moves the printer choice on (Generic printer), Tab to the
  // device: COM 2; F9 saves.
  ASSERT_TRUE(run_keys(headless::Script{}.keys("Alt-O P Right Tab Right Right Right Right F9")).script_ended);
  SchedulerConfig saved = saved_settings();
  EXPECT_STREQ(saved.printer_name, GENERIC_PRINTER_NAME);
  EXPECT_EQ(saved.device, 4);
  headless::uninstall();

  // F10 changes nothing.
  ASSERT_TRUE(run_keys(headless::Script{}.keys("Alt-O P Right Tab Left F10")).script_ended);
  saved = saved_settings();
  EXPECT_STREQ(saved.printer_name, GENERIC_PRINTER_NAME);
  EXPECT_EQ(saved.device, 4);
}

}  // namespace
