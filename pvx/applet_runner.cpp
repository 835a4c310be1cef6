#include "pvx/applet_runner.h"

#include <filesystem>

#include "platform/host_process.h"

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
  const HostExit how = run_job_child(plan);
  if (!how.error.empty() && error != nullptr) *error = how.error;
  return how.status();
}
