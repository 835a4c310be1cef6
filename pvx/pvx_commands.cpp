#include "pvx/pvx_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/kernel_directory.h"
#include "pvx/applet_runner.h"
#include "pvx/kernel_config_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* USAGE =
    "usage: pvx COMMAND [--dir DIR] [ARGUMENTS]\n"
    "\n"
    "The stand-in for the Pivora Professional kernel: it keeps the kernel\n"
    "directory (settings, configuration file, home, work and export folders)\n"
    "and runs the applets under it.\n"
    "\n"
    "Commands:\n"
    "  init         prepare the kernel directory (existing files are kept)\n"
    "  scheduler    run the scheduler; the directory is prepared on first use\n"
    "  --help       show this text\n"
    "\n"
    "Options:\n"
    "  --dir DIR    the kernel directory; default $PVX_KERNEL_DIR, else\n"
    "               $XDG_DATA_HOME/pvx, else ~/.local/share/pvx\n"
    "\n"
    "The kernel's own settings (user number, task table) are in KERNEL.INI\n"
    "in the kernel directory.\n";

struct CommandLine {
  std::string command;
  std::string dir;
  std::vector<std::string> rest;  // passed on to the applet
  std::string error;
};

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--dir") {
      if (i + 1 >= argc) {
        cl.error = "--dir needs a directory";
        return cl;
      }
      cl.dir = argv[++i];
    } else if (a.starts_with("--dir=")) {
      cl.dir = std::string(a.substr(6));
    } else if (cl.command.empty()) {
      cl.command = std::string(a);
    } else {
      cl.rest.emplace_back(a);
    }
  }
  return cl;
}

bool directory_is_prepared(const std::string& dir) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(dir) / KERNEL_INI_NAME, ec) &&
         fs::is_regular_file(fs::path(dir) / KERNEL_CONFIG_NAME, ec);
}

int run_named_applet(const std::string& name, const CommandLine& cl) {
  std::string dir = choose_kernel_directory(cl.dir);
  std::string error;
  if (dir.empty()) {
    std::fprintf(stderr, "pvx: no kernel directory (set HOME, XDG_DATA_HOME or use --dir)\n");
    return 2;
  }
  if (!directory_is_prepared(dir) && !prepare_kernel_directory(dir, &error)) {
    std::fprintf(stderr, "pvx: %s\n", error.c_str());
    return 1;
  }
  std::string program = (fs::path(own_executable_directory()) / name).string();
  std::vector<std::string> args{name};
  args.insert(args.end(), cl.rest.begin(), cl.rest.end());
  int code = run_applet(program, args, fs::absolute(dir).string(), &error);
  if (!error.empty()) std::fprintf(stderr, "pvx: %s\n", error.c_str());
  return code;
}

}  // namespace

std::string choose_kernel_directory(const std::string& dir_option) {
  if (!dir_option.empty()) return dir_option;
  const char* env = std::getenv("PVX_KERNEL_DIR");
  if (env != nullptr && env[0] != 0) return env;
  return default_kernel_directory_location();
}

bool prepare_kernel_directory(const std::string& dir, std::string* error) {
  if (!create_kernel_directory(dir, error)) return false;
  std::error_code ec;
  fs::path config = fs::path(dir) / KERNEL_CONFIG_NAME;
  if (fs::exists(config, ec)) return true;
  return write_default_kernel_config(config.string(), KernelConfigOptions{}, error);
}

int pvx_main(int argc, char** argv) {
  CommandLine cl = parse_command_line(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "pvx: %s\n%s", cl.error.c_str(), USAGE);
    return 2;
  }
  if (cl.command == "--help" || cl.command == "-h" || cl.command == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (cl.command == "init") {
    if (!cl.rest.empty()) {
      std::fprintf(stderr, "pvx: init takes no arguments\n%s", USAGE);
      return 2;
    }
    std::string dir = choose_kernel_directory(cl.dir);
    std::string error;
    if (dir.empty()) {
      std::fprintf(stderr, "pvx: no kernel directory (set HOME, XDG_DATA_HOME or use --dir)\n");
      return 2;
    }
    if (!prepare_kernel_directory(dir, &error)) {
      std::fprintf(stderr, "pvx: %s\n", error.c_str());
      return 1;
    }
    std::printf("Kernel directory ready: %s\n", dir.c_str());
    return 0;
  }
  if (cl.command == "scheduler") return run_named_applet("scheduler", cl);
  if (cl.command.empty())
    std::fputs(USAGE, stderr);
  else
    std::fprintf(stderr, "pvx: unknown command '%s'\n%s", cl.command.c_str(), USAGE);
  return 2;
}
