// Output devices: the exact bytes each device delivers to its host
// destination, the open/close messages, and the busy prompt with its answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "platform/memory.h"
#include "print_fixture.h"

namespace {

const std::string SAMPLE = std::string("AB\x1b(s3B\r\n", 9) + std::string("\x00\xff\x0c", 3);

std::string pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 1));
  return s;
}

class PrintDevices : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    record_hooks();
  }

  void use_device(uint16_t type, uint16_t port, const char* file_name = nullptr) {
    drv.device = DeviceRecord{};
    drv.device.output_type = type;
    drv.device.port = port;
    drv.device_file_name = file_name;
  }
  void send(const std::string& bytes) {
    for (char c : bytes) output_byte(static_cast<uint8_t>(c));
  }
  // One job: open, the bytes, a page end, close. The unwind value, 0 when
  // the job ran to its end.
  uint16_t print_job(const std::string& bytes) {
    return run_job([&] {
      open_output_device();
      send(bytes);
      flush_output_device();
      close_output_device();
    });
  }
  // A job that a fatal message ended still closes its device, as the job's
  // end does.
  uint16_t print_job_and_close(const std::string& bytes) {
    const uint16_t value = print_job(bytes);
    if (value != 0) close_output_device();
    return value;
  }
  void port_to_file(const char* device, const std::string& file) { setenv(device, host(file).c_str(), 1); }

  std::vector<uint16_t> flags_shown() const {
    std::vector<uint16_t> out;
    for (const ShownMessage& m : hooks_seen.shown) out.push_back(m.flags);
    return out;
  }
};

// ---------------------------------------------------------------- each device's bytes

TEST_F(PrintDevices, ParallelPortWritesTheBytesToItsDestination) {
  port_to_file("PVX_LPT2", "lpt2.out");
  use_device(OUTPUT_PARALLEL, 2);
  EXPECT_EQ(print_job(SAMPLE), 0);
  EXPECT_EQ(get("lpt2.out"), SAMPLE);
  EXPECT_TRUE(hooks_seen.shown.empty());
}

TEST_F(PrintDevices, SerialPortIsSetUpFromTheDeviceRecordAndWritesTheBytes) {
  struct Case {
    uint16_t baud, parity, stop, data;
    uint8_t parameters;
  };
  const Case cases[] = {
      {4, 1, 0, 0, 0x8A},  // 1200 baud, odd, 1 stop bit, 7 data bits
      {7, 3, 1, 1, 0xFF},  // 9600 baud, even, 2 stop bits, 8 data bits
      {0, 0, 0, 1, 0x03},  // 110 baud, none, 1 stop bit, 8 data bits
  };
  port_to_file("PVX_COM2", "com2.out");
  std::string expected;
  for (const Case& c : cases) {
    use_device(OUTPUT_SERIAL, 2);
    drv.device.baud_code = c.baud;
    drv.device.parity_code = c.parity;
    drv.device.stop_bits_code = c.stop;
    drv.device.data_bits_code = c.data;
    EXPECT_EQ(print_job(SAMPLE), 0);
    EXPECT_EQ(serial_port_parameters(1), c.parameters);
    expected += SAMPLE;
  }
  EXPECT_EQ(get("com2.out"), expected);
}

TEST_F(PrintDevices, FileDeviceReplacesOrAppendsAndPassesTheBufferOnAtPageEnds) {
  put("OUT.PRN", "old;");
  const std::string bytes = pattern(150);  // more than the 64-byte buffer holds
  use_device(OUTPUT_FILE, 0, "D:\\OUT.PRN");
  drv.device.stop_bits_code = 1;  // append
  run_job([&] {
    open_output_device();
    send(bytes);
    EXPECT_EQ(get("OUT.PRN"), "old;" + bytes.substr(0, 128));  // two full buffers so far
    flush_output_device();
    EXPECT_EQ(get("OUT.PRN"), "old;" + bytes);
    close_output_device();
  });
  EXPECT_EQ(get("OUT.PRN"), "old;" + bytes);

  drv.device.stop_bits_code = 0;  // replace
  EXPECT_EQ(print_job(SAMPLE), 0);
  EXPECT_EQ(get("OUT.PRN"), SAMPLE);
  EXPECT_TRUE(hooks_seen.shown.empty());
}

TEST_F(PrintDevices, FileDeviceReachesDosDevicesAndRetriesANameWithoutItsColon) {
  port_to_file("PVX_LPT1", "prn.out");
  use_device(OUTPUT_FILE, 0, "PRN");
  EXPECT_EQ(print_job("to the printer"), 0);
  EXPECT_EQ(get("prn.out"), "to the printer");

  use_device(OUTPUT_FILE, 0, "D:\\COLON.PRN:");
  EXPECT_EQ(print_job(SAMPLE), 0);
  EXPECT_EQ(get("COLON.PRN"), SAMPLE);
  EXPECT_TRUE(hooks_seen.shown.empty());
}

TEST_F(PrintDevices, SpoolDeviceWritesTheNextFreeSplFileAndHandsItToTheSpooler) {
  make_dir("SPOOL");
  put("SPOOL/SPL00000", "taken");
  install_test_print_spooler();
  const std::string bytes = pattern(200);
  use_device(OUTPUT_SPOOL, 0, "D:\\SPOOL");
  EXPECT_EQ(print_job(bytes), 0);
  EXPECT_EQ(dos_slurp("D:\\SPOOL\\SPL00001"), bytes);
  EXPECT_EQ(dos_slurp("D:\\SPOOL\\SPL00000"), "taken");
  EXPECT_EQ(spooled_files(), (std::vector<std::string>{"D:\\SPOOL\\SPL00001"}));

  // A directory that ends in a backslash gets no second one.
  use_device(OUTPUT_SPOOL, 0, "D:\\SPOOL\\");
  EXPECT_EQ(print_job("second"), 0);
  EXPECT_EQ(spooled_files().back(), "D:\\SPOOL\\SPL00002");
  EXPECT_TRUE(hooks_seen.shown.empty());
}

TEST_F(PrintDevices, SpoolerNotInstalledLeavesTheFileAndSaysSo) {
  make_dir("SPOOL");
  use_device(OUTPUT_SPOOL, 0, "D:\\SPOOL");
  EXPECT_EQ(print_job(SAMPLE), MSG_FATAL);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to Spool Printer File D:\\SPOOL"}));
  EXPECT_EQ(dos_slurp("D:\\SPOOL\\SPL00000"), SAMPLE);

  install_test_print_spooler(false);  // there, but refusing the file
  hooks_seen.shown.clear();
  EXPECT_EQ(print_job(SAMPLE), MSG_FATAL);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to Spool Printer File D:\\SPOOL"}));
}

TEST_F(PrintDevices, NetworkQueueGetsTheSetUpThenDataInRequestsOfAtMost509Bytes) {
  install_test_netware(5);
  const std::string bytes = pattern(1020);
  use_device(OUTPUT_NETWORK, 3);
  EXPECT_EQ(print_job(bytes), 0);
  EXPECT_TRUE(hooks_seen.shown.empty());

  const auto& requests = netware_requests();
  ASSERT_EQ(requests.size(), 6u);
  std::vector<uint8_t> set_flags = {21, 0, 2, 0x28, 1, 3, 1, 0, 0};
  set_flags.resize(23, 0);  // the empty banner text
  EXPECT_EQ(requests[0], set_flags);
  EXPECT_EQ(requests[1], (std::vector<uint8_t>{1, 0, 0}));  // the empty spool-data block
  std::string data;
  for (std::size_t i = 2; i < 5; ++i) {
    const auto& r = requests[i];
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(read_le16(r.data()), r.size() - 2);
    EXPECT_EQ(r[2], 0) << "spool data";
    EXPECT_LE(r.size() - 3, 509u);
    data.append(r.begin() + 3, r.end());
  }
  EXPECT_EQ(requests[2].size(), 512u);
  EXPECT_EQ(requests[4].size(), 5u);
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(requests[5], (std::vector<uint8_t>{1, 0, 1}));  // close and queue
}

TEST_F(PrintDevices, NetworkFailures) {
  use_device(OUTPUT_NETWORK, 3);
  EXPECT_EQ(print_job_and_close(SAMPLE), MSG_FATAL);  // no NetWare shell
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to Open Network Printer 3"}));

  install_test_netware(5);
  hooks_seen.shown.clear();
  fail_allocation_after(1, true);
  EXPECT_EQ(print_job_and_close(SAMPLE), MSG_FATAL);
  fail_allocation_after(0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to get Buffer Space"}));

  // The first full data block is refused: the job is closed on the server
  // and ends with a write error.
  install_test_netware(5, 3);
  hooks_seen.shown.clear();
  EXPECT_EQ(print_job_and_close(pattern(600)), MSG_FATAL);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Write Error."}));
  ASSERT_EQ(netware_requests().size(), 4u);
  EXPECT_EQ(netware_requests()[3], (std::vector<uint8_t>{1, 0, 1}));

  // The last data cannot be sent: reported, not queued as if complete.
  install_test_netware(5, 3);
  hooks_seen.shown.clear();
  EXPECT_EQ(print_job_and_close("tail"), MSG_FATAL);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Unable to Spool Printer 3"}));
}

TEST_F(PrintDevices, NullDeviceTakesEverythingAndSendsNothing) {
  use_device(OUTPUT_NULL, 1);
  EXPECT_EQ(print_job(pattern(300)), 0);
  EXPECT_TRUE(hooks_seen.shown.empty());
  EXPECT_TRUE(std::filesystem::is_empty(root_));
}

TEST_F(PrintDevices, PrintCommandGetsTheJobOnItsInput) {
  setenv("PVX_LPT2_COMMAND", ("tee \"" + host("cmd out.txt") + "\"").c_str(), 1);
  use_device(OUTPUT_PARALLEL, 2);
  EXPECT_EQ(print_job(SAMPLE), 0);
  EXPECT_EQ(get("cmd out.txt"), SAMPLE);  // the job's end let the command finish
  EXPECT_EQ(print_job("again"), 0);
  EXPECT_EQ(get("cmd out.txt"), "again");  // one run of the command per job
}

// ---------------------------------------------------------------- open and close failures

TEST_F(PrintDevices, OpenFailuresAreFatalWithTheirTexts) {
  struct Case {
    uint16_t type, port;
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {OUTPUT_PARALLEL, 0, nullptr, "Unable to Open Parallel Printer Port 0"},
      {OUTPUT_PARALLEL, 5, nullptr, "Unable to Open Parallel Printer Port 5"},
      {OUTPUT_SERIAL, 5, nullptr, "Unable to Open Serial Printer Port 5"},
      {OUTPUT_FILE, 0, "D:\\NODIR\\OUT.PRN", "Unable to Open File/Device D:\\NODIR\\OUT.PRN"},
      {OUTPUT_FILE, 0, nullptr, "Unable to Open File/Device "},
      {OUTPUT_SPOOL, 0, "D:\\NOPE", "Unable to Open File/Device D:\\NOPE"},
      {9, 1, nullptr, "Unknown Printer Open Error 9"},
  };
  for (const Case& c : cases) {
    hooks_seen = HookRecorder{};
    use_device(c.type, c.port, c.file);
    EXPECT_EQ(print_job_and_close(SAMPLE), MSG_FATAL) << c.text;
    ASSERT_EQ(hooks_seen.shown.size(), 1u) << c.text;
    EXPECT_EQ(hooks_seen.shown[0].prefix, "FATAL ERROR - ");
    EXPECT_EQ(hooks_seen.shown[0].text, c.text);
    EXPECT_EQ(hooks_seen.shown[0].flags, MSG_FATAL);
    EXPECT_EQ(hooks_seen.cleanups, 1);
  }
}

TEST_F(PrintDevices, OpenIsTriedOncePerJob) {
  use_device(OUTPUT_SERIAL, 7);
  EXPECT_EQ(run_job([] { open_output_device(); }), MSG_FATAL);
  EXPECT_EQ(run_job([&] {
              open_output_device();  // not tried again: no message, no bytes
              send(SAMPLE);
            }),
            0);
  EXPECT_EQ(hooks_seen.shown.size(), 1u);
  close_output_device();  // the job's end
  EXPECT_EQ(run_job([] { open_output_device(); }), MSG_FATAL);
  EXPECT_EQ(hooks_seen.shown.size(), 2u);
}

TEST_F(PrintDevices, WriteErrorOnTheFileIsFatal) {
  use_device(OUTPUT_FILE, 0, "D:\\OUT.PRN");
  const uint16_t value = run_job([&] {
    open_output_device();
    send("page one");
    dos_inject_drive_error(DRIVE_D, 0x0A, 1);  // write fault, no handler: the write fails
    flush_output_device();
  });
  EXPECT_EQ(value, MSG_FATAL);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Write Error."}));
  // The device counts as closed: no close message, and its handle is given back.
  const int handles = dos_open_handle_count();
  close_output_device();
  EXPECT_EQ(hooks_seen.shown.size(), 1u);
  EXPECT_EQ(dos_open_handle_count(), handles - 1);
}

TEST_F(PrintDevices, SpoolSlotsComeBackAfterFailedJobs) {
  make_dir("SPOOL");
  install_test_print_spooler();
  use_device(OUTPUT_SPOOL, 0, "D:\\SPOOL");
  for (int job = 0; job < 7; ++job) {  // more jobs than there are slots
    hooks_seen.shown.clear();
    const uint16_t value = run_job([&] {
      open_output_device();
      send(pattern(64));
      dos_inject_drive_error(DRIVE_D, 0x0A, 1);
      send("x");  // the full buffer cannot be written
    });
    EXPECT_EQ(value, MSG_FATAL) << job;
    EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Write Error."})) << job;
    close_output_device();
  }
  EXPECT_EQ(print_job("works"), 0);
  EXPECT_EQ(spooled_files().size(), 1u);
}

// ---------------------------------------------------------------- busy, paper, off line

class PrintPrompt : public PrintDevices {
 protected:
  void SetUp() override {
    PrintDevices::SetUp();
    port_to_file("PVX_LPT1", "lpt1.out");
    use_device(OUTPUT_PARALLEL, 1);
  }
  // The printer answers `status` to the next many requests.
  static void printer_stays(uint8_t status) { script_printer_status(0, std::vector<uint8_t>(100000, status)); }
};

TEST_F(PrintPrompt, IgnoreDropsThisAndEveryLaterByteOfTheJob) {
  drv.device.time_out = 1;
  int64_t started = 0;
  EXPECT_EQ(run_job([&] {
              open_output_device();
              send("ok ");
              printer_stays(0x10);  // selected, busy
              hooks_seen.keys = {'x', ' ', 'I'};
              started = clock_now_ms();
              send("lost");
              script_printer_status(0, {});
              send(" also lost");
              close_output_device();
            }),
            0);
  EXPECT_EQ(get("lpt1.out"), "ok ");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Busy. ('A' to Abort, 'I' to Ignore)", "", "Printer Ignored"}));
  EXPECT_EQ(flags_shown(), (std::vector<uint16_t>{0x110, 0, 0x10}));
  EXPECT_EQ(hooks_seen.shown[0].prefix, "WARNING - ");
  EXPECT_EQ(hooks_seen.key_polls, 3);
  // Quick retries, then the time-out (1 s) and half a second more.
  const int64_t waited = hooks_seen.shown[0].at_ms - started;
  EXPECT_GE(waited, 1500);
  EXPECT_LT(waited, 1700);
}

TEST_F(PrintPrompt, AbortKeysEndTheJobThroughTheContext) {
  for (int key : {int{'A'}, int{'a'}, 26}) {
    hooks_seen = HookRecorder{};
    EXPECT_EQ(run_job([&] {
                open_output_device();
                printer_stays(0x08);  // off line
                hooks_seen.keys = {'q', key};
                send("never");
                ADD_FAILURE() << "the job went on after Abort";
              }),
              MSG_FATAL);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Printer not On Line. ('A' to Abort, 'I' to Ignore)", "",
                                                 "Printer Abort"}))
        << key;
    EXPECT_EQ(flags_shown(), (std::vector<uint16_t>{0x110, 0, 0x30}));
    EXPECT_EQ(hooks_seen.cleanups, 1);
    close_output_device();  // counted as closed already: nothing to report
    EXPECT_EQ(hooks_seen.shown.size(), 3u);
  }
  EXPECT_EQ(get("lpt1.out"), "");
}

TEST_F(PrintPrompt, StatusChoosesTheMessage) {
  struct Case {
    uint8_t status;
    const char* text;
  };
  const Case cases[] = {
      {0x10, "Printer Busy. ('A' to Abort, 'I' to Ignore)"},
      {0x30, "Printer Out of Paper. ('A' to Abort, 'I' to Ignore)"},
      {0x00, "Printer not On Line. ('A' to Abort, 'I' to Ignore)"},
      {0x08, "Printer not On Line. ('A' to Abort, 'I' to Ignore)"},
      // Not busy, yet not ready: said as well, never dropped in silence.
      {0xB0, "Printer Out of Paper. ('A' to Abort, 'I' to Ignore)"},
      {0x80, "Printer not On Line. ('A' to Abort, 'I' to Ignore)"},
  };
  for (const Case& c : cases) {
    hooks_seen = HookRecorder{};
    run_job([&] {
      open_output_device();
      printer_stays(c.status);
      hooks_seen.keys = {'i'};
      send("x");
      close_output_device();
    });
    ASSERT_FALSE(hooks_seen.shown.empty());
    EXPECT_EQ(hooks_seen.shown[0].text, c.text) << std::hex << int(c.status);
  }
  EXPECT_EQ(get("lpt1.out"), "");
}

TEST_F(PrintPrompt, PrinterBecomingReadyEndsThePromptWithPrinterOk) {
  EXPECT_EQ(run_job([&] {
              open_output_device();
              printer_stays(0x30);
              hooks_seen.keys = {'z', KEY_MAKE_READY};
              send("paper");
              send(" back");
              close_output_device();
            }),
            0);
  EXPECT_EQ(get("lpt1.out"), "paper back");
  EXPECT_EQ(texts(),
            (std::vector<std::string>{"Printer Out of Paper. ('A' to Abort, 'I' to Ignore)", "Printer OK", ""}));
  EXPECT_EQ(flags_shown(), (std::vector<uint16_t>{0x110, 0, 0}));
}

TEST_F(PrintPrompt, WaitBeforeThePrompt) {
  struct Case {
    const char* clock;
    int64_t extra_ms;
    uint16_t time_out;
    int64_t least_ms, below_ms;
  };
  const Case cases[] = {
      {"2026-01-05 09:00:00", 0, 0, 500, 600},  // a time-out of 0 still waits half a second
      {"2026-01-05 09:00:00", 0, 3, 3500, 3600},
      {"2026-01-05 23:59:59", 600, 0, 0, 1},  // the wait would cross midnight: none
      {"2026-01-05 23:59:59", 500, 0, 0, 1},  // nor when it would end at midnight exactly
      {"2026-01-05 23:59:58", 400, 0, 500, 600},
  };
  for (const Case& c : cases) {
    hooks_seen = HookRecorder{};
    clock_set_virtual(*parse_clock_time(c.clock) + c.extra_ms);
    drv.device.time_out = c.time_out;
    int64_t started = 0;
    run_job([&] {
      open_output_device();
      printer_stays(0x10);
      hooks_seen.keys = {'I'};
      started = clock_now_ms();
      send("x");
      close_output_device();
    });
    ASSERT_FALSE(hooks_seen.shown.empty());
    const int64_t waited = hooks_seen.shown[0].at_ms - started;
    EXPECT_GE(waited, c.least_ms) << c.clock << " " << c.time_out;
    EXPECT_LT(waited, c.below_ms) << c.clock << " " << c.time_out;
  }
}

TEST_F(PrintPrompt, ABusyMomentIsRetriedWithoutAPrompt) {
  EXPECT_EQ(run_job([&] {
              open_output_device();
              // Busy for ten status reads, then a write that times out once.
              std::vector<uint8_t> statuses(10, 0x10);
              statuses.push_back(PRINTER_READY);
              statuses.push_back(PRINTER_READY | PRINTER_TIME_OUT);
              script_printer_status(0, statuses);
              send("one");
              close_output_device();
            }),
            0);
  EXPECT_EQ(get("lpt1.out"), "one");  // written once, in order
  EXPECT_TRUE(hooks_seen.shown.empty());
}

// A print program that fails ends the job with the driver's fatal message
// and the program's own first line of error output (or its exit status).
TEST_F(PrintPrompt, FailingPrintProgramEndsTheJobInItsOwnWords) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"/nonexistent/print-command -x",
       "Printer Write Error: cannot start /nonexistent/print-command: No such file or directory"},
      {"sh -c \"cat >/dev/null; echo 'lp: no such queue' >&2; echo more >&2; exit 1\"",
       "Unable to Close Parallel Printer Port 1: lp: no such queue"},
      {"sh -c \"cat >/dev/null; exit 3\"", "Unable to Close Parallel Printer Port 1: exit status 3"},
  };
  // One that reads nothing: the job ends at the first byte it refuses, or
  // at the close.
  for (int run = 0; run < 5; ++run) {
    hooks_seen.shown.clear();
    setenv("PVX_LPT1_COMMAND", "sh -c \"echo 'lp: no such queue' >&2; exit 1\"", 1);
    const uint16_t unwound = run_job([&] {
      open_output_device();
      send(std::string(20000, 'x'));
      close_output_device();
    });
    EXPECT_EQ(unwound, MSG_FATAL);
    ASSERT_FALSE(hooks_seen.shown.empty());
    const std::string text = hooks_seen.shown.back().text;
    EXPECT_EQ(text.substr(text.size() - 19), ": lp: no such queue") << text;
    close_output_device();
    reset_printer_ports();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    hooks_seen.shown.clear();
    setenv("PVX_LPT1_COMMAND", c.command, 1);
    const uint16_t unwound = run_job([&] {
      open_output_device();
      send("x");
      close_output_device();
    });
    EXPECT_EQ(unwound, MSG_FATAL);
    ASSERT_FALSE(hooks_seen.shown.empty());
    EXPECT_EQ(hooks_seen.shown.back().text, c.message);
    close_output_device();  // the job's end after its unwind
    reset_printer_ports();
  }
}

// A print program that stops reading makes the port busy: the wait ends
// after the time-out with the Busy prompt instead of a frozen program.
// Abort ends the program and everything it started at once; Ignore lets the
// job go on without it and asks no more.
TEST_F(PrintPrompt, PrintProgramThatStopsReadingIsBusy) {
  struct Case {
    int key;
    uint16_t unwound;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {'A', MSG_FATAL, {"Printer Busy. ('A' to Abort, 'I' to Ignore)", "", "Printer Abort"}},
      {'I', 0, {"Printer Busy. ('A' to Abort, 'I' to Ignore)", "", "Printer Ignored"}},
  };
  setenv("PVX_LPT1_COMMAND", "sh -c \"sleep 1000; true\"", 1);
  drv.device.time_out = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    hooks_seen.shown.clear();
    pid_t group = -1;
    const uint16_t unwound = run_job([&] {
      open_output_device();
      hooks_seen.keys = {c.key};
      output_byte('x');
      group = printer_port_command(0);
      for (int i = 0; i < 4 * 1024 * 1024 && hooks_seen.shown.empty(); ++i) output_byte('x');
      for (int i = 0; i < 100000; ++i) output_byte('y');  // after Ignore: dropped, no prompt
      close_output_device();
    });
    EXPECT_EQ(unwound, c.unwound);
    EXPECT_EQ(texts(), c.texts);
    ASSERT_GT(group, 0);
    if (c.key == 'A') {
      EXPECT_TRUE(process_group_gone(group)) << "right after Abort";
      close_output_device();
    }
    reset_printer_ports();  // and a program left over ends with the program
    EXPECT_TRUE(process_group_gone(group));
  }
}

TEST_F(PrintPrompt, SerialPortThatStaysFullPromptsBusy) {
  port_to_file("PVX_COM1", "com1.out");
  use_device(OUTPUT_SERIAL, 1);
  run_job([&] {
    open_output_device();
    script_serial_status(0, std::vector<uint8_t>(100000, 0x00));  // holding register never empties
    hooks_seen.keys = {'y', KEY_MAKE_READY};
    send("serial");
    close_output_device();
  });
  EXPECT_EQ(get("com1.out"), "serial");
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Busy. ('A' to Abort, 'I' to Ignore)", "Printer OK", ""}));
}

// The built-in default device's PRN is LPT1: its bytes go where LPT1's go,
// to its print program too.
TEST_F(PrintDevices, DefaultDevicePrnGoesWhereLpt1Goes) {
  const std::string out = host("queue.out");
  setenv("PVX_LPT1_COMMAND", ("sh -c \"cat > " + out + "\"").c_str(), 1);
  use_device(OUTPUT_FILE, 0, "PRN");
  EXPECT_EQ(print_job("to the queue"), 0);
  EXPECT_EQ(get("queue.out"), "to the queue");
  unsetenv("PVX_LPT1_COMMAND");
  port_to_file("PVX_LPT1", "lpt1.out");
  use_device(OUTPUT_FILE, 0, "lpt1:");
  EXPECT_EQ(print_job("to the file"), 0);
  EXPECT_EQ(get("lpt1.out"), "to the file");
}

}  // namespace
