// The calculator program run headless: its ways out, the start menu, the
// state file across runs, and key scripts through the real key loop.
#include <cerrno>
#include <cstring>

#include "calc_program_fixture.h"
#include "platform/dos_files.h"
#include "platform/task_switcher.h"

namespace {

using Perms = std::filesystem::perms;

TEST_F(CalcProgramRun, ExitPaths) {
  struct Case {
    const char* name;
    std::function<void(const std::string& config)> prepare;
    bool with_kernel;
    const char* keys;
    uint8_t code;
    const char* message;  // on standard output; null: none
    bool state_written;
  };
  const Case cases[] = {
      {"no kernel", [](const std::string&) {}, false, "", 0, "Must be run from within PVX Pro kernel!", false},
      {"wrong version", [](const std::string&) { kernel_settings().version = 199; }, true, "", 255,
       "Wrong version of Pivora Professional!", false},
      {"configuration missing", [](const std::string& config) { std::filesystem::remove(config); }, true, "", 255,
       "Unable to find configuration file (has it been deleted?).", false},
      {"configuration read-only", [](const std::string& config) {
         std::filesystem::permissions(config, Perms::owner_write | Perms::group_write | Perms::others_write,
                                      std::filesystem::perm_options::remove);
       },
       true, "", 255, "Unable to open configuration file.", false},
      {"configuration damaged", [](const std::string& config) { std::ofstream(config) << "not a configuration"; },
       true, "", 255, "PVX definition file has been corrupted or deleted!", false},
      {"Esc at the start menu", [](const std::string&) {}, true, "Esc", 255, "No calculator was selected!", false},
      {"F10 in a calculator", [](const std::string&) {}, true, "Down Down Enter F10", 0, nullptr, true},
      {"Esc in a calculator", [](const std::string&) {}, true, "Down Down Enter Esc", 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    headless::RunResult result = run(headless::Script{}.keys(c.keys), c.with_kernel, [&] { c.prepare(config_path()); });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, c.code);
    if (c.message != nullptr) {
      EXPECT_NE(headless::stdout_text().find(c.message), std::string::npos) << headless::stdout_text();
      EXPECT_TRUE(headless::screen_contains("Pivora Professional Version 2.00"));  // the fatal banner
    } else {
      EXPECT_EQ(headless::stdout_text(), "");
      EXPECT_EQ(headless::screen_line(3).find_first_not_of(' '), std::string::npos);  // screen cleared
    }
    EXPECT_EQ(std::filesystem::exists(state_path()), c.state_written);
    if (c.state_written) {
      EXPECT_EQ(read_state().size(), CALC_STATE_SIZE);
    }
  }
}

TEST_F(CalcProgramRun, NumLockIsOnWhileRunningAndPutBackAfter) {
  struct Case {
    uint8_t at_start, after;
  };
  for (Case c : {Case{0x00, 0x00}, Case{0x20, 0x20}, Case{0x03, 0x03}}) {
    SCOPED_TRACE(int(c.at_start));
    auto before = [&] { poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, c.at_start); };
    headless::RunResult running = run(headless::Script{}, true, before);
    EXPECT_TRUE(running.script_ended);
    EXPECT_EQ(shift_flags() & 0x20, 0x20);  // the start menu waits with Num Lock on
    headless::RunResult ended = run(headless::Script{}.key("Esc"), true, before);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(shift_flags(), c.after);
  }
}

TEST_F(CalcProgramRun, FirstRunShowsTheStartMenuWithOnlyTheCalculatorItem) {
  run(headless::Script{});
  EXPECT_TRUE(headless::screen_contains("Select desired calculator or Press ESC to return to DOS"));
  EXPECT_TRUE(headless::screen_contains("Scientific/statistical calculator"));
  // Function is disabled: Right stays on the Calculator pull-down.
  run(headless::Script{}.keys("Right Right"));
  EXPECT_TRUE(headless::screen_contains("Tape calculator"));
}

// The next run comes straight back to the calculator, mode, stack and
// registers of the last one; each user has a file of his own.
TEST_F(CalcProgramRun, StateComesBackPerUser) {
  struct Case {
    int user;
    const char* typed;
    double x;
  };
  for (Case c : {Case{1, "5", 5}, Case{12, "12", 12}}) {
    SCOPED_TRACE(c.user);
    write_kernel_ini(c.user, false);
    run(headless::Script{}.keys("Down Down Enter").text(c.typed).keys("Enter 2 F10"));
    ASSERT_TRUE(std::filesystem::exists(state_path(c.user)));
  }
  EXPECT_EQ(read_state(1).size(), CALC_STATE_SIZE);
  EXPECT_EQ(read_state(12).size(), CALC_STATE_SIZE);
  for (Case c : {Case{1, "5", 5}, Case{12, "12", 12}}) {
    SCOPED_TRACE(c.user);
    write_kernel_ini(c.user, false);
    headless::RunResult again = run(headless::Script{});
    EXPECT_TRUE(again.script_ended);
    EXPECT_FALSE(headless::screen_contains("Select desired calculator"));
    EXPECT_EQ(calc.calculator_type, CALC_TYPE_RPN);
    EXPECT_EQ(calc.rpn_mode, RPN_MODE_SCIENTIFIC);
    EXPECT_DOUBLE_EQ(calc.stack.y, c.x);
    EXPECT_DOUBLE_EQ(calc.stack.x, 2);
    EXPECT_TRUE(headless::screen_contains("Stat Registers"));
  }
}

// A state file whose type means nothing asks for a calculator; its other
// bad fields take their defaults.
TEST_F(CalcProgramRun, DamagedStateFieldsTakeTheirDefaults) {
  CalcStateImage image{};
  const std::pair<std::size_t, uint16_t> fields[] = {
      {0, 7}, {282, 40}, {284, 3}, {292, 'Q'}, {294, 'Z'}, {298, 99}, {520, 2}, {522, 9}};
  for (auto [offset, value] : fields) {
    image[offset] = static_cast<uint8_t>(value);
    image[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  write_state(image);
  run(headless::Script{});
  EXPECT_TRUE(headless::screen_contains("Select desired calculator"));
  EXPECT_EQ(calc.digits, 4);
  EXPECT_EQ(calc.base, 10);
  EXPECT_EQ(calc.display_format, 'F');
  EXPECT_EQ(calc.angle_mode, 'D');
  EXPECT_EQ(calc.cash_flows.current, 0);
  EXPECT_EQ(calc.rpn_mode, RPN_MODE_SCIENTIFIC);
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_USER);
}

// Key scripts through the real key loop of the scientific calculator.
TEST_F(CalcProgramRun, KeyScripts) {
  struct Case {
    const char* name;
    const char* keys;
    double x, y, t, last_x;
  };
  const Case cases[] = {
      {"3 Enter 4 +", "3 Enter 4 +", 7, 0, 0, 4},
      {"stack drop keeps T", "1 Enter 2 Enter 3 Enter 4 + + +", 10, 1, 1, 9},
      {"5 Enter Enter *", "5 Enter Enter *", 25, 5, 0, 5},
      {"sine of 30 degrees", "3 0 Ctrl-F3", 0.5, 0, 0, 0.5235988},
      {"grey + and -", "9 Enter 4 Grey- 3 Grey+", 8, 0, 0, 3},
      {"lower-case e starts an exponent", "2 e 3 Enter", 2000, 2000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_scientific_state();
    headless::RunResult result = run(headless::Script{}.keys(c.keys));
    EXPECT_TRUE(result.script_ended);
    EXPECT_NEAR(calc.stack.x, c.x, 1e-7);
    EXPECT_NEAR(calc.stack.y, c.y, 1e-7);
    EXPECT_NEAR(calc.stack.t, c.t, 1e-7);
    EXPECT_NEAR(calc.stack.last_x, c.last_x, 1e-7);
  }
}

// A division by zero shows its box; the calculator goes on, and a second
// error in a row is reported again.
TEST_F(CalcProgramRun, ErrorsAreReportedAndTheCalculatorGoesOn) {
  struct Case {
    const char* keys;
    int boxes;  // error boxes shown (each rings the refusal tone)
  };
  const Case cases[] = {{"0 Enter 0 /", 1}, {"1 Enter 0 /", 1}, {"1 Enter 0 / Enter 1 Enter 0 /", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write_scientific_state();
    run(headless::Script{}.keys(c.keys));
    EXPECT_TRUE(headless::screen_contains("Attempt to divide by zero!"));
    EXPECT_EQ(static_cast<int>(headless::tones().size()), c.boxes);
    EXPECT_EQ(calc.stack.x, 0);
    EXPECT_DOUBLE_EQ(calc.stack.y, 1.0 * (c.keys[0] - '0'));  // not dropped
  }
  // After the box the next number starts afresh and the stack still works.
  write_scientific_state();
  run(headless::Script{}.keys("1 Enter 0 / Enter 6 Enter 2 *"));
  EXPECT_DOUBLE_EQ(calc.stack.x, 12);
  EXPECT_FALSE(headless::screen_contains("Attempt to divide by zero!"));
}

// After an error the key loop takes up where it was without rebuilding its
// screen, even though the clock cleared the pending error while the box
// waited: a rebuild would run set_rpn_mode again, which puts the financial
// calculator's payment mode back to END.
TEST_F(CalcProgramRun, AnErrorDoesNotRebuildTheScreen) {
  reset_calc_state();
  calc.calculator_type = CALC_TYPE_RPN;
  calc.rpn_mode = RPN_MODE_FINANCIAL;
  calc.shown_register_set = REGISTER_SET_FINANCIAL;
  write_state(calculator_state_image());
  run(headless::Script{}.keys("Ctrl-F1"));
  EXPECT_EQ(calc.payment_mode, 1) << "before";
  run(headless::Script{}.keys("Ctrl-F1 1 Enter 0 / Enter 1 Enter 0 / Enter"));
  EXPECT_EQ(static_cast<int>(headless::tones().size()), 2);
  EXPECT_EQ(calc.payment_mode, 1);
  EXPECT_NE(headless::screen_line(2).find("BEGIN"), std::string::npos) << headless::screen_line(2);
}

// An error ends the command that met it, its menu and its status box
// included: under the error box the top and bottom lines are the key
// loop's, and the Esc that closes the box leaves the calculator running.
TEST_F(CalcProgramRun, AfterAnErrorTheScreenIsTheKeyLoops) {
  const std::string hint = "Press Alt+<First Letter> to activate pulldown menus!";
  struct Case {
    const char* name;
    const char* keys;
  };
  const Case cases[] = {
      {"IRR of empty registers from the menu", "Alt-F F A G"},
      {"IRR of empty registers by its key", "Alt-F2"},
      {"a date from the menu", "Alt-F F A M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    calc.rpn_mode = RPN_MODE_FINANCIAL;
    write_state(calculator_state_image());
    run(key_script(c.keys));
    EXPECT_TRUE(headless::screen_contains(" Error "));
    EXPECT_FALSE(headless::screen_contains("Calculating IRR"));
    EXPECT_NE(headless::screen_line(24).find(hint), std::string::npos) << headless::screen_line(24);
    EXPECT_EQ(headless::screen_line(0).rfind("Calculator  Function  Options", 0), 0u) << headless::screen_line(0);

    headless::RunResult after = run(key_script(std::string(c.keys) + " Esc 5"));
    EXPECT_FALSE(after.exited);
    EXPECT_FALSE(headless::screen_contains(" Error "));
    EXPECT_NE(headless::screen_line(24).find(hint), std::string::npos) << headless::screen_line(24);
    EXPECT_EQ(calc.stack.x, 5);
  }
}

// Menu commands through Alt letters and through mouse clicks do what
// their keys do.
TEST_F(CalcProgramRun, MenuCommandsByAltLettersAndClicks) {
  struct Case {
    const char* name;
    headless::Script script;
    double x;
  };
  const Case cases[] = {
      {"Function, Other, Absolute value", headless::Script{}.keys("5 C Alt-F O A"), 5},
      {"Function, Other, Fraction", headless::Script{}.keys("2 . 2 5 C Alt-F O D"), 0.75},
      {"Function, Exponential, Squared", headless::Script{}.keys("7 Alt-F E B"), 49},
      {"keypad clicks: 7 ENT 8 +", headless::Script{}.click(7, 29).click(13, 47).click(7, 35).click(10, 47), 15},
      {"key panel click: Shift-F9 clears X", headless::Script{}.keys("4 2").click(10, 15), 0},
      {"hint line click: !", headless::Script{}.keys("4").click(20, 27), 24},
      {"menu bar click: Function, Other, Integer", headless::Script{}.keys("2 . 5").click(0, 13).keys("O E"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_scientific_state();
    run(c.script);
    EXPECT_NEAR(calc.stack.x, c.x, 1e-9);
  }
}

TEST_F(CalcProgramRun, CalculatorMenuSwitchesModeAndTheirScreens) {
  struct Case {
    const char* keys;
    RpnMode mode;
    const char* status;  // on the status line
    const char* registers;
  };
  const Case cases[] = {
      {"Alt-C F", RPN_MODE_FINANCIAL, "  END  MDY  S", "Business Regs"},
      {"Alt-C P", RPN_MODE_PROGRAMMER, "DEC", "User Registers"},
      {"Alt-C F Alt-C S", RPN_MODE_SCIENTIFIC, "", "Stat Registers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write_scientific_state();
    run(headless::Script{}.keys(c.keys));
    EXPECT_EQ(calc.calculator_type, CALC_TYPE_RPN);
    EXPECT_EQ(calc.rpn_mode, c.mode);
    EXPECT_NE(headless::screen_line(2).find(c.status), std::string::npos) << headless::screen_line(2);
    EXPECT_TRUE(headless::screen_contains(c.registers));
  }
  // The tape calculator: its own screen, and back to the scientific one.
  write_scientific_state();
  run(headless::Script{}.keys("Alt-C T"));
  EXPECT_EQ(calc.calculator_type, CALC_TYPE_TAPE);
  EXPECT_TRUE(headless::screen_contains("Commands"));
  EXPECT_TRUE(headless::screen_contains("SavTap"));
  run(headless::Script{}.keys("Alt-C T Alt-C S"));
  EXPECT_EQ(calc.calculator_type, CALC_TYPE_RPN);
  EXPECT_TRUE(headless::screen_contains("Stat Registers"));
}

// Without a calling task the bar has no Return X item, F9 reads RetPVX
// and Alt-R only beeps; with one, Alt-R returns X at once and switches.
TEST_F(CalcProgramRun, ReturnXToTheCallingProgram) {
  write_scientific_state();
  write_kernel_ini(1, false);
  run(headless::Script{}.keys("4 2 Alt-R"));
  EXPECT_FALSE(headless::screen_contains("Return X to program"));
  EXPECT_TRUE(headless::screen_contains("RetPVX"));
  EXPECT_EQ(kernel_returned_text(), "");
  EXPECT_EQ(headless::tones().size(), 1u);

  // X as the display shows it: a number being typed as typed, a result in
  // the display format.
  struct Case {
    const char* keys;
    const char* returned;
  };
  for (Case c : {Case{"4 2 . 5 Alt-R", "42.5"}, Case{"4 2 . 1 2 3 4 5 6 Alt-R", "42.123456"},
                 Case{"4 2 . 1 2 3 4 5 6 Enter Alt-R", "42.1235"}}) {
    SCOPED_TRACE(c.keys);
    write_scientific_state();
    write_kernel_ini(1, true);
    run(headless::Script{}.keys(c.keys));
    EXPECT_TRUE(headless::screen_contains("Return X to program"));
    EXPECT_TRUE(headless::screen_contains("RetPgm"));
    EXPECT_EQ(kernel_returned_text(), c.returned);
    EXPECT_EQ(kernel_switch_count(), 1);
  }
}

// Quit with a disk that fails: the calculator says so in its error box and
// stays, its state unsaved and the old file as it was; the next F10 tries
// again. Told to end from outside, it cannot ask: the failure goes to
// standard error and the end's code is not 0.
TEST_F(CalcProgramRun, QuitAfterAFailedSaveStays) {
  struct Case {
    const char* name;
    CalculatorType type;
    std::function<void(const std::filesystem::path& state)> fail;
    bool lasting;         // the second F10 fails too
    const char* message;  // in the error box
    const char* choose;   // the start menu's keys when the state cannot be read
  };
  const Case cases[] = {
      {"disk full while writing", CALC_TYPE_RPN, [](const auto&) { dos_inject_write_failure(100, ENOSPC); }, false,
       "Unable to save calculator state: disk full!", ""},
      {"disk full at the close", CALC_TYPE_RPN, [](const auto&) { dos_inject_close_failure(ENOSPC); }, false,
       "Unable to save calculator state: disk full!", ""},
      {"the tape calculator, disk full", CALC_TYPE_TAPE, [](const auto&) { dos_inject_write_failure(0, ENOSPC); },
       false, "Unable to save calculator state: disk full!", ""},
      {"a folder in the file's place", CALC_TYPE_RPN,
       [](const auto& state) {
         std::filesystem::remove(state);
         std::filesystem::create_directory(state);
       },
       true, "Unable to save calculator state: access denied!", "Down Down Enter "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_calc_state();
    calc.calculator_type = c.type;
    calc.shown_register_set = REGISTER_SET_STATISTICAL;
    const CalcStateImage image = calculator_state_image();
    write_state(image);
    const std::vector<uint8_t> old_state = read_state();
    const auto fail = [&] { c.fail(state_path()); };

    const std::string keys = std::string(c.choose) + "7";
    headless::RunResult first = run(headless::Script{}.keys(keys + " F10"), true, fail);
    EXPECT_FALSE(first.exited);
    EXPECT_TRUE(headless::screen_contains(c.message));
    if (!c.lasting) {
      EXPECT_EQ(read_state(), old_state);
    }

    headless::RunResult again = run(headless::Script{}.keys(keys + " F10 Enter F10 Enter"), true, fail);
    EXPECT_EQ(again.exited, !c.lasting);
    if (!c.lasting) {
      EXPECT_EQ(again.exit_code, CALC_EXIT_OK);
      EXPECT_EQ(read_state().size(), CALC_STATE_SIZE);
      EXPECT_EQ(calc.stack.x, 7);  // what was saved
      EXPECT_NE(read_state(), old_state);
    } else {
      EXPECT_FALSE(headless::screen_contains(c.message));  // the second box closed, the calculator still there
      EXPECT_TRUE(headless::screen_contains("Stat Registers"));
    }

    // SIGTERM with the disk failing.
    if (!c.lasting) write_state(image);
    headless::RunResult ended = run(headless::Script{}.keys(keys).terminate(), true, fail);
    EXPECT_TRUE(ended.exited);
    EXPECT_NE(ended.exit_code, 0);
    ASSERT_EQ(switcher_end_failures().size(), 1u);
    const std::string told = switcher_end_failures()[0];
    EXPECT_NE(told.find(c.message), std::string::npos) << told;
    EXPECT_NE(told.find("CALCDATA.001"), std::string::npos);
    if (!c.lasting) {
      EXPECT_EQ(read_state(), old_state);
    }
    std::error_code ec;
    std::filesystem::remove(state_path(), ec);
  }
  // A good disk: nothing to tell.
  write_scientific_state();
  headless::RunResult ended = run(headless::Script{}.keys("7").terminate());
  EXPECT_TRUE(ended.exited);
  EXPECT_TRUE(switcher_end_failures().empty());
  EXPECT_EQ(read_state().size(), CALC_STATE_SIZE);
}

TEST_F(CalcProgramRun, QuerySuspendSavesTheState) {
  write_scientific_state();
  std::filesystem::remove(state_path());
  run(headless::Script{}.keys("7").suspend().keys("8"));
  ASSERT_TRUE(std::filesystem::exists(state_path()));
  EXPECT_EQ(read_state().size(), CALC_STATE_SIZE);
}

}  // namespace
