#include "platform/end_report.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::vector<std::string> reports;
bool printing_at_exit = false;

// Runs when the process exits, after run_program has put the terminal back.
void print_reports() {
  for (const std::string& line : reports) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  reports.clear();
}

}  // namespace

void report_at_end(const std::string& line) {
  reports.push_back(line);
  if (!printing_at_exit) printing_at_exit = std::atexit(&print_reports) == 0;
}

const std::vector<std::string>& end_reports() { return reports; }

void forget_end_reports() { reports.clear(); }
