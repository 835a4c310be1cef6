// The tape calculator on a headless screen with the calculator window
// current: the lines the keys print (in the tape and on the paper), the
// accumulator, the 200-line limit, the tape written to a file and printed
// to PRN.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/key_loops.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "calculator/tape.h"
#include "platform/dos_files.h"
#include "platform/printer_ports.h"
#include "runtime/screen_setup_fixture.h"

namespace {

const std::string SEPARATOR(21, '\xc4');

// "%20s %c" of a value shown with 4 digits.
std::string number_line(const std::string& shown, char op) {
  return std::string(20 - shown.size(), ' ') + shown + " " + op;
}

class CalcTapeTest : public RuntimeScreenTest {
 protected:
  void SetUp() override {
    RuntimeScreenTest::SetUp();
    start(headless::Script{});
  }
  void TearDown() override {
    clear_tape();
    reset_calc_state();
    if (!dir_.empty()) {
      for (const char* name : {"SUMS.TXT", "LPT1.OUT"}) ::unlink((dir_ + "/" + name).c_str());
      ::rmdir(dir_.c_str());
    }
    unsetenv("PVX_KERNEL_DIR");
    RuntimeScreenTest::TearDown();
  }

  // A fresh machine and the tape calculator started by its key loop, which
  // then runs the keys of the script; an error takes it back into the loop
  // as the program's recovery point does. Returns the errors reported.
  int16_t run(const headless::Script& script) {
    begin(script);
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_TAPE;
    return run_loop();
  }
  static int16_t run_loop() {
    int16_t errors = 0;
    try {
      for (;;) {
        errors = static_cast<int16_t>(errors + run_calculation([] {
                                        if (calc.calculator_type == CALC_TYPE_TAPE)
                                          run_tape_loop();
                                        else
                                          run_rpn_loop();
                                      }));
      }
    } catch (const headless::ScriptEnded&) {
    }
    return errors;
  }
  void start(const headless::Script& script) {
    run(headless::Script{});
    // The script of the dialogs that follow (the screen starts blank).
    headless::install(script);
  }

  // One more key as the tape loop handles it; 1 when an error was
  // reported.
  static int16_t key(KeyCode k) {
    calc.error_text[0] = 0;
    int16_t failed = run_calculation([k] {
      calc.pending_error = 0;
      if (!tape_key(k)) {
        if ((k >= '0' && k <= '9') || k == '.')
          calc.stack.x = enter_digit(k);
        else
          scientific_key(k);
      }
      if (calc.pending_error != 0) report_error();
    });
    if (failed) {
      calc.entry_active = 0;  // the loop's re-entry after an error
      calc.pending_error = 0;
    }
    return failed;
  }
  // Each character one key; '=' is the total.
  static int16_t type(const std::string& keys) {
    int16_t errors = 0;
    for (char c : keys) errors = static_cast<int16_t>(errors + key(static_cast<KeyCode>(c)));
    return errors;
  }
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; i < tape.count; ++i) out.emplace_back(tape.lines[static_cast<std::size_t>(i)].get());
    return out;
  }
  // The paper's text columns 56-77 of window row r.
  static std::string paper(int row) { return headless::screen_line(row + 1).substr(56, 22); }

  // A temporary host folder reached as a DOS path.
  std::string make_dir() {
    char templ[] = "/tmp/ptXXXXXX";
    dir_ = mkdtemp(templ);
    return dir_;
  }
  std::string dos_path(const std::string& name) const {
    std::string path = "C:" + dir_ + "/" + name;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  std::string host_file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(CalcTapeTest, KeysAndTheLinesTheyPrint) {
  struct Case {
    const char* name;
    const char* keys;
    double x;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a sum", "5+3=", 8,
       {number_line("5.0000", '+'), number_line("3.0000", ' '), SEPARATOR, number_line("8.0000", 'T'), ""}},
      {"no second number", "5+=", 5, {number_line("5.0000", ' '), SEPARATOR, number_line("5.0000", 'T'), ""}},
      {"percentage as the last operand", "200+10%", 220,
       {number_line("200.0000", '+'), number_line("20.0000", ' '), SEPARATOR, number_line("220.0000", 'T'), ""}},
      {"a replaced operator", "5+*3=", 15,
       {number_line("5.0000", '*'), number_line("3.0000", ' '), SEPARATOR, number_line("15.0000", 'T'), ""}},
      {"a column", "12.5+7.25-1.75=", 18,
       {number_line("12.5000", '+'), number_line("7.2500", '-'), number_line("1.7500", ' '), SEPARATOR,
        number_line("18.0000", 'T'), ""}},
      {"division and a change of sign", "9/4C=", -2.25,
       {number_line("9.0000", '/'), number_line("-4.0000", ' '), SEPARATOR, number_line("-2.2500", 'T'), ""}},
      {"a total alone", "7=", 7, {SEPARATOR, number_line("7.0000", 'T'), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(headless::Script{}.text(c.keys)), 0) << calc.error_text.data();
    EXPECT_DOUBLE_EQ(calc.stack.x, c.x);
    EXPECT_EQ(lines(), c.lines);
    // The paper shows the same lines, the newest on row 21.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int row = 21 - static_cast<int>(c.lines.size() - 1 - i);
      std::string shown = c.lines[i] == SEPARATOR ? paper(row).substr(1, 21) : paper(row).substr(0, c.lines[i].size());
      EXPECT_EQ(shown, c.lines[i]) << "row " << row;
    }
  }
}

TEST_F(CalcTapeTest, ThePaperAndItsEdges) {
  auto edge_row = [](int row) { return headless::screen_line(row + 1).substr(55, 25); };
  const std::string top = "\xd5" + std::string(23, '\xcd') + "\xb8";
  run(headless::Script{});
  EXPECT_EQ(edge_row(21), top);
  EXPECT_EQ(edge_row(22), std::string(25, '\xdf'));
  type("5+");
  EXPECT_EQ(edge_row(20), top);
  EXPECT_EQ(edge_row(21), "\xb3" + number_line("5.0000", '+') + " \xb3");
  // Once the lines fill the paper the top edge stays on row 0.
  for (int i = 0; i < 30; ++i) type("1+");
  EXPECT_EQ(edge_row(0), top);
  EXPECT_EQ(edge_row(1).substr(0, 1), "\xb3");
}

TEST_F(CalcTapeTest, AccumulatorAndFunctionResults) {
  type("10+");
  EXPECT_EQ(calc.stack.y, 10);
  EXPECT_EQ(calc.stack.x, 10);
  type("5*");
  EXPECT_EQ(calc.stack.y, 15);
  EXPECT_EQ(calc.stack.last_x, 5);
  // The square root's result is the operand; the digit after it starts anew.
  type("9");
  key(KEY_F2);
  EXPECT_EQ(calc.stack.x, 3);
  type("=");
  EXPECT_EQ(calc.stack.x, 45);
  type("16");
  key(KEY_F2);
  type("7+");
  EXPECT_EQ(lines().back(), number_line("7.0000", '+'));
  // x squared, then an operator.
  type("3");
  key(KEY_F3);
  type("=");
  EXPECT_EQ(calc.stack.x, 16);
  // The stack never moves.
  EXPECT_EQ(calc.stack.z, 0);
  EXPECT_EQ(calc.stack.t, 0);
}

TEST_F(CalcTapeTest, AnErrorLeavesNothingPending) {
  // The error box waits for Enter.
  EXPECT_EQ(run(headless::Script{}.text("5/0=").key("Enter")), 1);
  EXPECT_EQ(std::string(calc.error_text.data()), "Attempt to divide by zero!");
  EXPECT_EQ(calc.stack.x, 0);
  EXPECT_EQ(tape_loop.pending_operator, 0);
  // The next sum starts from the number typed.
  EXPECT_EQ(run(headless::Script{}.text("5/0=").key("Enter").text("2+3=")), 1);
  EXPECT_EQ(calc.stack.x, 5);
  EXPECT_EQ(lines().back(), "");
  EXPECT_EQ(lines()[lines().size() - 2], number_line("5.0000", 'T'));
}

TEST_F(CalcTapeTest, TheTwoHundredAndFirstLineDropsTheOldest) {
  for (int i = 1; i <= 201; ++i) tape_add_line(std::to_string(i).c_str());
  EXPECT_EQ(tape.count, 200);
  EXPECT_EQ(lines().front(), "2");
  EXPECT_EQ(lines().back(), "201");
}

TEST_F(CalcTapeTest, StartingAgainEmptiesTheTape) {
  run(headless::Script{}.text("5+3=").key("Alt-C").text("S").text("12").key("Alt-C").text("T"));
  EXPECT_EQ(tape.count, 0);
  EXPECT_EQ(calc.stack.x, 0);
  EXPECT_EQ(calc.stack.y, 0);
  EXPECT_EQ(calc.calculator_type, CALC_TYPE_TAPE);
  // Reset empties the tape and the user registers.
  calc.regs.registers[20] = 4;
  type("5+");
  key(KEY_F4);
  EXPECT_EQ(tape.count, 0);
  EXPECT_EQ(calc.regs.registers[20], 0);
  EXPECT_EQ(tape_loop.pending_operator, 0);
}

TEST_F(CalcTapeTest, WrittenToAFileAndReadBack) {
  make_dir();
  type("5+3=");
  write_tape_to(dos_path("SUMS.TXT").c_str());
  std::string expected;
  for (const std::string& line : lines()) expected += line + "\r\n";
  EXPECT_EQ(host_file("SUMS.TXT"), expected);

  // An existing file: Append adds the lines at its end.
  start(headless::Script{}.key("Enter"));
  type("1+1=");
  std::string second;
  for (const std::string& line : lines()) second += line + "\r\n";
  write_tape_to(dos_path("SUMS.TXT").c_str());
  EXPECT_EQ(host_file("SUMS.TXT"), expected + second);

  // Overwrite replaces it; Cancel leaves it.
  start(headless::Script{}.key("Right").key("Enter"));
  type("2*2=");
  std::string third;
  for (const std::string& line : lines()) third += line + "\r\n";
  write_tape_to(dos_path("SUMS.TXT").c_str());
  EXPECT_EQ(host_file("SUMS.TXT"), third);

  start(headless::Script{}.key("Esc"));
  type("9=");
  write_tape_to(dos_path("SUMS.TXT").c_str());
  EXPECT_EQ(host_file("SUMS.TXT"), third);
}

TEST_F(CalcTapeTest, AFailedOverwriteKeepsTheOldFile) {
  make_dir();
  {
    std::ofstream(dir_ + "/SUMS.TXT") << "old\r\n";
  }
  start(headless::Script{}.key("Right").key("Enter"));  // Overwrite
  DosFile* file = open_tape_file(dos_path("SUMS.TXT").c_str());
  ASSERT_NE(file, nullptr);
  dos_fprintf(file, "%s\n", "part of the tape");
  // The drive fails before the lines reach it: the old file stays.
  dos_inject_drive_error(2, 0x02, 5);
  EXPECT_NE(dos_fclose(file), 0);
  EXPECT_EQ(host_file("SUMS.TXT"), "old\r\n");
}

TEST_F(CalcTapeTest, UnopenableFileIsReported) {
  make_dir();
  type("5=");
  // The error box waits for its key; the script ends while it is shown.
  EXPECT_THROW(write_tape_to(dos_path("NOSUCH\\SUMS.TXT").c_str()), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Unable to open/create '" + dos_path("NOSUCH\\SUMS.TXT") + "'!"));
  EXPECT_EQ(tape.count, 3);
}

// A write the disk does not take, at any point of the file, is told, and
// the file the tape was to replace stays as it was.
TEST_F(CalcTapeTest, FailedWritesAreReported) {
  struct Case {
    const char* name;
    std::function<void()> fail;
  };
  const Case cases[] = {
      {"disk full in the first line", [] { dos_inject_write_failure(3, ENOSPC); }},
      {"disk full in the middle", [] { dos_inject_write_failure(60, ENOSPC); }},
      {"a quota reached", [] { dos_inject_write_failure(0, EDQUOT); }},
      {"a failing flush at the close", [] { dos_inject_close_failure(EIO); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_dir();
    std::ofstream(dir_ + "/SUMS.TXT") << "old\r\n";
    start(headless::Script{}.key("Right").key("Enter"));  // Overwrite, then the box waits
    type("5+3=");
    c.fail();
    EXPECT_THROW(write_tape_to(dos_path("SUMS.TXT").c_str()), headless::ScriptEnded);
    EXPECT_TRUE(headless::screen_contains("Disk full! Unable to write all tape to file."));
    EXPECT_EQ(host_file("SUMS.TXT"), "old\r\n");
    TearDown();
    SetUp();
  }
}

TEST_F(CalcTapeTest, PrintedToPrn) {
  make_dir();
  setenv("PVX_KERNEL_DIR", dir_.c_str(), 1);
  start(headless::Script{}.key("Enter"));
  type("5+3=");
  print_tape();
  reset_printer_ports();
  std::string expected;
  for (const std::string& line : lines()) expected += line + "\r\n";
  EXPECT_EQ(host_file("LPT1.OUT"), expected);
}

TEST_F(CalcTapeTest, PrintTapeMenuChoices) {
  // An empty tape: the error box (the script ends while it is shown).
  start(headless::Script{});
  EXPECT_THROW(choose_tape_output(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("No lines in tape!"));
}

TEST_F(CalcTapeTest, PrintTapeOnTheScreen) {
  // Screen: the history viewer from the newest line.
  run(headless::Script{}.text("5+3="));
  headless::install(headless::Script{}.key("Down").key("Down").key("Enter"));
  EXPECT_THROW(choose_tape_output(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Tape History "));
  EXPECT_TRUE(headless::screen_contains(number_line("8.0000", 'T')));
}

}  // namespace
