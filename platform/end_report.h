// What a program told to end from outside (a closed terminal, SIGTERM, its
// kernel gone) could not keep: it cannot ask the user any more, so it leaves
// a line for the host's standard error, written once the program has ended
// and given the terminal back.
#pragma once
#include <string>
#include <vector>

void report_at_end(const std::string& line);
// The lines reported since the machine was reset (for tests).
const std::vector<std::string>& end_reports();
// Part of reset_machine().
void forget_end_reports();
