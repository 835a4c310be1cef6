// PRN, LPTn and COMn as DOS opens them: the printer ports' own devices,
// one host side with the BIOS printer services, opened per job, with the
// critical error asked once per job.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/interrupts.h"
#include "print_fixture.h"

namespace {

// What the critical-error handler saw, and what it answers (the last
// answer repeats).
struct CriticalCalls {
  std::vector<uint16_t> ax;
  std::vector<uint16_t> codes;
  std::vector<uint8_t> answers;
};
CriticalCalls critical;

void answer_critical_error(Registers& regs) {
  critical.ax.push_back(regs.ax);
  critical.codes.push_back(regs.di);
  const std::size_t i = std::min(critical.ax.size(), critical.answers.size()) - 1;
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | critical.answers[i]);
}

constexpr uint8_t IGNORE = 0, RETRY = 1, FAIL = 3;
constexpr uint16_t NOT_READY = 0x02, WRITE_FAULT = 0x0A;

class PrintDosDevices : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    critical = CriticalCalls{};
    set_vector(INT_CRITICAL_ERROR, answer_critical_error);
  }
  void TearDown() override {
    set_vector(INT_CRITICAL_ERROR, nullptr);
    PrintFixture::TearDown();
  }
  // One DOS job on the device: open, the texts written one call each, close.
  // The results of the writes, then of the close.
  std::vector<uint16_t> dos_job(const char* device, const std::vector<std::string>& texts) {
    std::vector<uint16_t> results;
    uint16_t h = 0, done = 0;
    EXPECT_EQ(dos_open(device, DOS_OPEN_WRITE, h), DOS_OK);
    for (const std::string& t : texts) results.push_back(dos_write(h, t.data(), static_cast<uint16_t>(t.size()), done));
    results.push_back(dos_close(h));
    return results;
  }
};

// The editor's PRN, the tape's predefined printer handle and the print
// driver's BIOS printer are one port: each job is one run of its print
// program, which gets the job's bytes.
TEST_F(PrintDosDevices, PrnIsLpt1ForEveryRoadOneProgramRunPerJob) {
  const std::string out = host("jobs.out");
  setenv("PVX_LPT1_COMMAND", ("sh -c \"cat >> " + out + "; printf '|' >> " + out + "\"").c_str(), 1);
  EXPECT_EQ(dos_job("PRN", {"editor"}), (std::vector<uint16_t>{DOS_OK, DOS_OK}));
  uint16_t done = 0;
  EXPECT_EQ(dos_write(DOS_STDPRN, "tape", 4, done), DOS_OK);
  EXPECT_TRUE(end_printer_port_output(0));
  for (char c : std::string("driver")) EXPECT_EQ(bios_printer_write(0, static_cast<uint8_t>(c)), PRINTER_READY);
  EXPECT_TRUE(end_printer_port_output(0));
  EXPECT_EQ(dos_job("LPT1:", {"lpt"}), (std::vector<uint16_t>{DOS_OK, DOS_OK}));
  EXPECT_EQ(get("jobs.out"), "editor|tape|driver|lpt|");
  EXPECT_TRUE(critical.ax.empty());
}

// The file is opened for each job and closed at its end: a file moved away
// between two jobs keeps the first, the second makes the file anew. Within
// a job the bytes go out a block at a time.
TEST_F(PrintDosDevices, EachJobOpensTheFileAgainAndWritesInBlocks) {
  setenv("PVX_LPT2", host("lpt2.out").c_str(), 1);
  EXPECT_EQ(dos_job("LPT2", {"first job"}), (std::vector<uint16_t>{DOS_OK, DOS_OK}));
  std::filesystem::rename(host("lpt2.out"), host("moved.out"));
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_open("LPT2", DOS_OPEN_WRITE, h), DOS_OK);
  const std::string big(5000, 'x');
  EXPECT_EQ(dos_write(h, big.data(), static_cast<uint16_t>(big.size()), done), DOS_OK);
  EXPECT_EQ(done, big.size());
  EXPECT_EQ(get("lpt2.out").size(), 4096u);  // one block so far
  EXPECT_EQ(dos_close(h), DOS_OK);
  EXPECT_EQ(get("moved.out"), "first job");
  EXPECT_EQ(get("lpt2.out"), big);
}

// A port that cannot print asks once for the job: Fail fails the job's
// later writes without asking again, Ignore drops them; the next job asks
// again.
TEST_F(PrintDosDevices, TheCriticalErrorIsAskedOncePerJob) {
  struct Case {
    const char* name;
    std::vector<uint8_t> answers;
    std::vector<uint16_t> results;  // three writes, the close
    std::size_t asked;
  };
  const Case cases[] = {
      {"fail", {FAIL}, {DOS_ERR_FAIL_ON_INT24, DOS_ERR_FAIL_ON_INT24, DOS_ERR_FAIL_ON_INT24, DOS_OK}, 1},
      {"ignore", {IGNORE}, {DOS_OK, DOS_OK, DOS_OK, DOS_OK}, 1},
      {"retry, then ignore", {RETRY, IGNORE}, {DOS_OK, DOS_OK, DOS_OK, DOS_OK}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    critical = CriticalCalls{};
    critical.answers = c.answers;
    // Nowhere to print: no kernel directory, no destination.
    EXPECT_EQ(dos_job("PRN", {"a", "b", "c"}), c.results);
    ASSERT_EQ(critical.ax.size(), c.asked);
    EXPECT_EQ(critical.ax[0] >> 8, 0x80 | 0x38 | 0x01);  // a device, writing, all three answers
    EXPECT_EQ(critical.codes[0], NOT_READY);
    dos_job("PRN", {"d"});
    EXPECT_EQ(critical.ax.size(), c.asked + 1) << "a new job asks again";
  }
}

// A print program that fails once its input has ended is told at the
// close, once, with Ignore and Fail to choose from.
TEST_F(PrintDosDevices, AProgramThatFailsAtTheEndIsToldAtTheClose) {
  struct Case {
    uint8_t answer;
    uint16_t close;
  };
  const Case cases[] = {{FAIL, DOS_ERR_WRITE_FAULT}, {IGNORE, DOS_OK}};
  setenv("PVX_LPT1_COMMAND", "sh -c \"cat >/dev/null; exit 1\"", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    critical = CriticalCalls{};
    critical.answers = {c.answer};
    EXPECT_EQ(dos_job("PRN", {"page"}), (std::vector<uint16_t>{DOS_OK, c.close}));
    ASSERT_EQ(critical.ax.size(), 1u);
    EXPECT_EQ(critical.ax[0] >> 8, 0x80 | 0x28 | 0x01);  // no Retry: the job cannot be sent again
    EXPECT_EQ(critical.codes[0], WRITE_FAULT);
  }
}

// A print program that stops reading holds DOS up only a moment: the port
// is not ready, and Fail ends the job and the program with it.
TEST_F(PrintDosDevices, AProgramThatStopsReadingIsNotReadyAndFailEndsIt) {
  setenv("PVX_LPT1_COMMAND", "sh -c \"sleep 1000; true\"", 1);
  critical.answers = {FAIL};
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_open("PRN", DOS_OPEN_WRITE, h), DOS_OK);
  const std::string page(60000, 'p');
  EXPECT_EQ(dos_write(h, page.data(), static_cast<uint16_t>(page.size()), done), DOS_ERR_FAIL_ON_INT24);
  EXPECT_LT(done, page.size());
  ASSERT_EQ(critical.codes, (std::vector<uint16_t>{NOT_READY}));
  const pid_t group = printer_port_command(0);
  ASSERT_GT(group, 0);
  EXPECT_EQ(dos_write(h, "more", 4, done), DOS_ERR_FAIL_ON_INT24);
  EXPECT_EQ(critical.codes.size(), 1u);
  EXPECT_EQ(dos_close(h), DOS_OK);
  EXPECT_TRUE(process_group_gone(group));
}

}  // namespace
