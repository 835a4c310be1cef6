// The stand-in printer ports, spooler and NetWare that the output devices
// sit on: destinations, scripted statuses, absent services, and the pace of
// a job's checks for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "print_fixture.h"

namespace {

class PrintPorts : public PrintFixture {};

// Keeps how long each look for input may wait.
class PumpRecorder : public Backend {
 public:
  std::vector<int> pumps;
  void flush_screen() override {}
  void pump_input(int timeout_ms) override { pumps.push_back(timeout_ms); }
  void tone(uint32_t, uint32_t) override {}
  void suspend() override {}
  void release_terminal() override {}
  void reclaim_terminal() override {}
  void shut_down() override {}
  bool interactive() const override { return false; }
};

// The driver looks at the keyboard at every new line, blank lines too, where
// nothing is printed between two looks. While the printer takes the job's
// bytes no look waits; a busy printer, or a job that has ended, waits as
// an idle program does.
TEST_F(PrintPorts, APrintJobsChecksForAKeyWaitOnlyForTheJobsPrinter) {
  struct Case {
    const char* name;
    std::vector<uint8_t> statuses;  // scripted; none: the port's own answers
    bool job_ended;
    bool waits;
  };
  const Case cases[] = {
      {"printing", {}, false, false},
      {"the printer busy", std::vector<uint8_t>(100, PRINTER_SELECTED), false, true},
      {"the job ended", {}, true, true},
  };
  setenv("PVX_LPT1", host("lpt1.out").c_str(), 1);
  driver_idle_routine = idle_through_dos;
  PumpRecorder recorder;
  set_active_backend(&recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (char ch : std::string("a line")) EXPECT_EQ(bios_printer_write(0, static_cast<uint8_t>(ch)), PRINTER_READY);
    if (c.job_ended) end_printer_port_output(0);
    script_printer_status(0, c.statuses);
    recorder.pumps.clear();
    for (int line = 0; line < 6; ++line) {
      bios_printer_status(0);  // the next byte waits for the printer
      driver_idle();           // a new line
      driver_idle();           // a blank one
    }
    const bool waited = std::any_of(recorder.pumps.begin(), recorder.pumps.end(), [](int t) { return t > 0; });
    EXPECT_EQ(waited, c.waits);
    script_printer_status(0, {});
    end_printer_port_output(0);
  }
  set_active_backend(nullptr);
}

TEST_F(PrintPorts, ParallelDestinationFromTheEnvironmentOrTheKernelDirectory) {
  EXPECT_EQ(bios_printer_status(0), PRINTER_OFF_LINE);  // nowhere to print
  EXPECT_EQ(bios_printer_write(0, 'x'), PRINTER_OFF_LINE);
  end_printer_port_output(0);  // off line until the job on the port ends

  setenv("PVX_LPT1", host("first.out").c_str(), 1);
  EXPECT_EQ(bios_printer_status(0), PRINTER_READY);
  EXPECT_EQ(bios_printer_write(0, 'a'), PRINTER_READY);
  end_printer_port_output(0);
  EXPECT_EQ(bios_printer_write(0, 'b'), PRINTER_READY);  // opened again, appending
  end_printer_port_output(0);
  EXPECT_EQ(get("first.out"), "ab");

  setenv("PVX_KERNEL_DIR", root_.c_str(), 1);  // as DOS device opens find it
  EXPECT_EQ(bios_printer_write(2, 'c'), PRINTER_READY);
  end_printer_port_output(2);
  EXPECT_EQ(get("LPT3.OUT"), "c");

  EXPECT_EQ(bios_printer_status(4), PRINTER_OFF_LINE | PRINTER_TIME_OUT);  // no fifth printer
}

TEST_F(PrintPorts, ScriptedStatusesComeFirstAndHoldBackBytes) {
  setenv("PVX_LPT2", host("lpt2.out").c_str(), 1);
  script_printer_status(1, {0x10, 0x30, PRINTER_READY | PRINTER_TIME_OUT, PRINTER_READY});
  EXPECT_EQ(bios_printer_status(1), 0x10);
  EXPECT_EQ(bios_printer_init(1), 0x30);
  EXPECT_EQ(bios_printer_write(1, 'x'), PRINTER_READY | PRINTER_TIME_OUT);  // not taken
  EXPECT_EQ(bios_printer_write(1, 'y'), PRINTER_READY);
  EXPECT_EQ(bios_printer_status(1), PRINTER_READY);  // the port's own answer again
  end_printer_port_output(1);
  EXPECT_EQ(get("lpt2.out"), "y");
}

TEST_F(PrintPorts, SerialPortStatusInitialisationAndBytes) {
  EXPECT_EQ(bios_serial_status(0) >> 8, SERIAL_TIME_OUT);
  end_serial_port_output(0);
  setenv("PVX_COM1", host("com1.out").c_str(), 1);
  EXPECT_EQ(bios_serial_init(0, 0xE3), SERIAL_READY << 8 | 0xB0);
  EXPECT_EQ(serial_port_parameters(0), 0xE3);
  script_serial_status(0, {0x00, SERIAL_TIME_OUT});
  EXPECT_EQ(bios_serial_status(0) >> 8, 0x00);
  EXPECT_EQ(bios_serial_send(0, 'n'), SERIAL_TIME_OUT << 8 | 'n');  // not sent
  EXPECT_EQ(bios_serial_send(0, 's'), SERIAL_READY << 8 | 's');
  end_serial_port_output(0);
  EXPECT_EQ(get("com1.out"), "s");
}

TEST_F(PrintPorts, PrintCommandIsStartedWithItsArgumentList) {
  // The words go to the program as they are: no shell sees the '$' or '>'.
  setenv("PVX_COM2_COMMAND", ("tee \"" + host("a b.txt") + "\" " + host("$HOME>x")).c_str(), 1);
  for (char c : std::string("hi")) EXPECT_EQ(bios_serial_send(1, static_cast<uint8_t>(c)) >> 8, SERIAL_READY);
  end_serial_port_output(1);
  EXPECT_EQ(get("a b.txt"), "hi");
  EXPECT_EQ(get("$HOME>x"), "hi");
}

TEST_F(PrintPorts, SpoolerAndNetwareAreAbsentUnlessInstalled) {
  EXPECT_EQ(print_spooler_install_check(), 0);
  SpoolSubmitPacket packet;
  packet.path = "C:\\SPL00000";
  EXPECT_NE(print_spooler_submit(packet), 0);
  EXPECT_TRUE(spooled_files().empty());
  EXPECT_EQ(netware_connection_number(), 0);
  const uint8_t request[3] = {1, 0, 1};
  uint8_t reply[2] = {};
  EXPECT_NE(netware_print_request(request, reply), 0);
  EXPECT_TRUE(netware_requests().empty());

  install_test_print_spooler();
  EXPECT_EQ(print_spooler_install_check(), 0xFF);
  EXPECT_EQ(print_spooler_submit(packet), 0);
  install_test_netware(9);
  EXPECT_EQ(netware_connection_number(), 9);
  EXPECT_EQ(netware_print_request(request, reply), 0);
  reset_printer_ports();
  EXPECT_EQ(print_spooler_install_check(), 0);
  EXPECT_EQ(netware_connection_number(), 0);
}

}  // namespace
