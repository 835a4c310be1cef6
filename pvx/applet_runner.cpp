#include "pvx/applet_runner.h"

#include <filesystem>
#include <fstream>

#include "platform/host_process.h"
#include "platform/screen_capture.h"

std::string own_executable_directory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

int run_applet(const std::string& program, const std::vector<std::string>& args,
               const std::string& kernel_dir, std::string* error) {
  HostProcessPlan plan;
  plan.program = program;
  plan.args = args;
  plan.environment.emplace_back("PVX_KERNEL_DIR", kernel_dir);
  // `pvx capture` finds the running applet through this file.
  const std::filesystem::path pid_file = std::filesystem::path(kernel_dir) / APPLET_PID_NAME;
  const HostExit how = run_job_child(plan, [&](pid_t child) { std::ofstream(pid_file) << child << "\n"; });
  std::error_code ec;
  std::filesystem::remove(pid_file, ec);
  if (!how.error.empty() && error != nullptr) *error = how.error;
  return how.status();
}
