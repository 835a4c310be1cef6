// The programs of the kernel's list a task asks for (an alarm's program) or
// the kernel's screen starts.
#include "pvx/applet_runner.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/host_process.h"
#include "platform/kernel_directory.h"
#include "platform/screen_capture.h"
#include "pvx/kernel_config_writer.h"

// Blocks until a line or end of input arrives on standard input, so the text stays on screen until
// then; an empty message prints the prompt alone.
void report_and_wait(const std::string& message) {
  if (message.empty())
    std::fprintf(stderr, "\r\nPress Enter to go back.\r\n");
  else
    std::fprintf(stderr, "\r\npvx: %s\r\nPress Enter to go back.\r\n", message.c_str());
  std::fflush(stderr);
  std::string line;
  std::getline(std::cin, line);
  // End of input leaves the stream failed, and a later call would then return at once instead of
  // waiting.
  std::cin.clear();
}

std::string own_executable_directory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

std::string applet_directory() {
  const std::filesystem::path own = own_executable_directory();
  std::error_code ec;
  // A regular file "scheduler" beside this executable decides for its own directory; otherwise the
  // configured path is taken relative to that directory.
  if (std::filesystem::is_regular_file(own / "scheduler", ec)) return own.string();
  const std::filesystem::path installed = std::filesystem::weakly_canonical(own / PIVORA_APPLETS_FROM_PVX, ec);
  // On failure the joined path is returned unnormalised, so the caller gets a path either way.
  return ec ? (own / PIVORA_APPLETS_FROM_PVX).string() : installed.string();
}

std::string run_listed_program(const std::string& kernel_dir, int index) {
  KernelConfigOptions options;
  std::string error;
  const std::string config = (std::filesystem::path(kernel_dir) / KERNEL_CONFIG_NAME).string();
  if (!read_kernel_config_options(config, options, &error)) return error;
  // The index counts from 0 but the message from 1: index 3 in a list of three reports "no program
  // 4".
  if (index < 0 || static_cast<std::size_t>(index) >= options.programs.size())
    return "there is no program " + std::to_string(index + 1) + " in the program list";
  const KernelProgram& program = options.programs[static_cast<std::size_t>(index)];
  HostProcessPlan plan;
  plan.args = host_command_words(program.command_line);
  if (plan.args.empty()) return "the program '" + program.name + "' has no command line";
  plan.program = plan.args[0];
  plan.search_path = true;
  plan.own_terminal = true;
  plan.environment.emplace_back("PVX_KERNEL_DIR", kernel_dir);
  const HostExit how = run_host_process(plan);
  // Only a failure to start yields a message; a program that started gives an empty string,
  // however it ended.
  return how.kind == HostExit::Kind::NotStarted ? how.error : std::string();
}
