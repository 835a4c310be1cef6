// Printed schedule pages, byte for byte, on the shipped printers.
#include <string>

#include "sched_print_fixture.h"

namespace {

TEST_F(SchedPrintRun, DumpGeneric) {
  write_book({make_appointment("Dentist", 2026, 1, 5, 9, 30)}, {make_todo("Call Bob", 2026, 1, 5)});
  headless::Script script;
  script.keys("Alt-F P F9");
  auto result = run_keys(let_print(script));
  ASSERT_TRUE(result.script_ended);
  std::printf("%s\n", show_codes(printed()).c_str());
}

}  // namespace
