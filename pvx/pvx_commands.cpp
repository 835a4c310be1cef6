/*
 * Turns the argument vector into a CommandLine and carries out the one command it names. pvx_main
 * answers help and version without touching the disk; init and set work on the files of the kernel
 * directory, the applets and the bare command go on to run_task_session, and capture talks to an
 * applet that another pvx already started. Nothing is kept in globals: the commands meet only
 * through files in the directory that choose_kernel_directory picks, so each command must resolve
 * it the same way. Messages of failure go to standard error, with 2 for a bad command line and 1
 * for a file or process that could not be used.
 */
#include "pvx/pvx_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <unistd.h>
#include <thread>
#include <string_view>
#include <system_error>

#include "platform/host_save.h"
#include "platform/kernel_directory.h"
#include "platform/screen_capture.h"
#include "pvx/applet_runner.h"
#include "pvx/kernel_config_writer.h"
#include "printing/printer_db_writer.h"
#include "pvx/setting_options.h"
#include "pvx/task_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* USAGE =
    "usage: pvx [COMMAND] [--dir DIR] [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "The stand-in for the Pivora Professional kernel: it keeps the kernel\n"
    "directory (settings, configuration file, home, work and export folders)\n"
    "and runs the applets under it.\n"
    "\n"
    "With no command pvx opens the kernel's screen: start an applet or a\n"
    "program of the program list, go back to a running task, or Quit.\n"
    "\n"
    "Commands:\n"
    "  init [SETTINGS]  prepare the kernel directory (existing files are kept,\n"
    "                   a printer database PRINTERS.DB is put in the home\n"
    "                   folder when none is there), then change the settings\n"
    "  init --printers  also write PRINTERS.DB anew (the old one is replaced\n"
    "                   only once the new one is written whole)\n"
    "  set SETTINGS     change settings of a prepared kernel directory; every\n"
    "                   other setting is kept\n"
    "  scheduler        start the scheduler as the first task; the directory is\n"
    "                   prepared on first use (so with every applet)\n"
    "  calculator       run the calculator; the directory is prepared on first use\n"
    "  editor [-clipboard]\n"
    "                   run the editor; with -clipboard it edits the kernel's\n"
    "                   clipboard file\n"
    "  grabber          run the grabber (Pivora Grab Menu): the captured screens\n"
    "  capture          capture the screen of the applet running under pvx now\n"
    "                   (as its capture key F12 does) into a PCX picture\n"
    "                   WORK/GRAB%04d.%03X and the image database the grabber\n"
    "                   shows\n"
    "  --help           show this text\n"
    "  --version        print pvx's version\n"
    "\n"
    "Options:\n"
    "  --dir DIR    the kernel directory; default $PVX_KERNEL_DIR, else\n"
    "               $XDG_DATA_HOME/pvx, else ~/.local/share/pvx\n"
    "\n"
    "Settings (a value follows as the next argument or after '='):\n"
    "  --user N             user number carried by the applets' file names, 0-255\n"
    "  --date-format N      0 month name first, 1 day first, 2 year first, 3 none\n"
    "  --time-format N      0 12-hour with seconds, 1 12-hour, 2 24-hour with\n"
    "                       seconds, 3 24-hour, 4 none\n"
    "  --rows N             screen rows of the editor and grabber: 25, 43 or 50\n"
    "  --sound on|off       tones and beeps\n"
    "  --colours NAME       colour scheme: default, mono or dark\n"
    "  --colour CLASS=B,N,H,K\n"
    "                       one colour class's border, normal, highlight and hot\n"
    "                       attribute (0-255 or 0x00-0xFF); CLASS is 0-7 or\n"
    "                       screen, error, bottom-line, row-message, top-line,\n"
    "                       dialog, question; applied after --colours\n"
    "  --program \"NAME=COMMAND LINE\"\n"
    "                       add a program to the kernel's program list (50 fit;\n"
    "                       the applets show 20 characters of the name)\n"
    "\n"
    "Keys: F9 in an applet started from the kernel's screen goes back to it.\n"
    "While an applet runs under pvx, F11 (the kernel key) puts it aside\n"
    "and shows the kernel's screen; an applet started from there has the one\n"
    "put aside as its caller (F9 and \"Return X to program\" go back to it),\n"
    "a task resumed from there keeps the caller it had. F12 captures the\n"
    "screen (on the Linux console, where F11 and F12 are Shift-F1 and\n"
    "Shift-F2, use pvx capture). Quit, a closed terminal or SIGTERM ends\n"
    "every task; each saves first. A task that crashes or ends with a code\n"
    "other than 0 is told of on the kernel's screen.\n"
    "\n"
    "The kernel's own settings (user number, kind) are in KERNEL.INI in the\n"
    "kernel directory (its task table serves only an applet run without pvx:\n"
    "pvx keeps the table of the tasks it runs in TASKS.<its process id>\n"
    "there), the applets' settings in PVX.CFG. A damaged or\n"
    "missing PVX.CFG is reported and left alone; init writes one only when\n"
    "there is none. A damaged KERNEL.INI (cut short by a full disk) is set\n"
    "aside by init as KERNEL.~00 and written anew.\n"
    "\n"
    "Exit codes: 0 done (Quit on the kernel's screen), 1 a file could not be\n"
    "read or written, 2 a bad command line or value, 128 + the signal after\n"
    "SIGTERM or a hang-up; pvx APPLET ends with the code of the last task\n"
    "when no other is left.\n";

constexpr const char* SEE_HELP = "pvx --help lists the commands and settings.\n";

// When error is set, parsing stopped at that argument and the other fields hold only what came
// before it, so error has to be looked at first.
struct CommandLine {
  std::string command;
  // Empty when --dir was not given; choose_kernel_directory then falls back to the environment.
  std::string dir;
  std::vector<std::string> rest;  // passed on to the applet
  SettingChanges settings;        // of init and set
  bool printers = false;          // init --printers: PRINTERS.DB written anew
  std::string error;
};

// For other commands a word such as --rows is not read as a setting but lands in rest, and so
// reaches the applet.
bool takes_settings(const std::string& command) { return command == "init" || command == "set"; }

// One pass from left to right in which each branch moves i past what it used. The first word that
// is not --dir becomes the command, even one like --help, so settings count only after init or
// set. For "init --dir /k --rows 43", i goes 0, 1, 3: init is the command, /k the directory, and
// the setting parser takes the last two words.
CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size();) {
    std::string_view a = args[i];
    // Tested before everything else, so --dir works before or after the command and an applet
    // never gets it as an argument. The next word is taken whatever it looks like, and a later
    // --dir replaces an earlier one.
    if (a == "--dir") {
      if (i + 1 >= args.size()) {
        cl.error = "--dir needs a directory";
        return cl;
      }
      cl.dir = args[i + 1];
      i += 2;
      continue;
    }
    if (a.starts_with("--dir=")) {
      // The prefix is 6 characters long: "--dir=/tmp/k" gives "/tmp/k", and a bare "--dir=" gives
      // an empty string, which counts as no option.
      cl.dir = std::string(a.substr(6));
      ++i;
      continue;
    }
    if (cl.command == "init" && a == "--printers") {
      cl.printers = true;
      ++i;
      continue;
    }
    if (takes_settings(cl.command)) {
      // A taken option has already moved i, so the loop goes on without another step. A word that
      // is no setting leaves i alone and falls through to rest, where pvx_main refuses it for init
      // and set.
      SettingOption taken = parse_setting_option(args, i, cl.settings, &cl.error);
      if (taken == SettingOption::bad) return cl;
      if (taken == SettingOption::taken) continue;
    }
    if (cl.command.empty())
      cl.command = std::string(a);
    else
      cl.rest.emplace_back(a);
    ++i;
  }
  return cl;
}

// Replaces the file whole (the platform's one save): a failed write leaves
// the old file as it was.
bool replace_file(const fs::path& path, std::string_view bytes, std::string* error) {
  // The result is 0 or an errno value, which is why it can go straight to strerror.
  const int e = save_host_file(path.string(), bytes);
  if (e != 0 && error != nullptr) *error = "cannot write " + path.string() + ": " + std::strerror(e);
  return e == 0;
}

// A file that cannot be opened leaves text untouched; an empty file succeeds with empty text, so a
// caller that needs content must check for it.
bool read_whole_file(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Looks only at the two settings files, not at the printer database, and not at whether they can
// be parsed. An error while looking counts as not prepared, which leads the caller to
// prepare_kernel_directory and its error message.
bool directory_is_prepared(const std::string& dir) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(dir) / KERNEL_INI_NAME, ec) &&
         fs::is_regular_file(fs::path(dir) / KERNEL_CONFIG_NAME, ec);
}

// The task switcher, opened on the named applet (empty: on the kernel's
// screen).
int run_named_applet(const std::string& name, const CommandLine& cl) {
  std::string dir = choose_kernel_directory(cl.dir);
  std::string error;
  if (dir.empty()) {
    std::fprintf(stderr, "pvx: no kernel directory (set HOME, XDG_DATA_HOME or use --dir)\n");
    return 2;
  }
  // A directory that is already prepared skips the preparation, so an ordinary start writes none
  // of these files.
  if (!directory_is_prepared(dir) && !prepare_kernel_directory(dir, &error)) {
    std::fprintf(stderr, "pvx: %s\n", error.c_str());
    return 1;
  }
  // The session keeps a reference to this record, so it must live until run_task_session returns.
  TaskSessionStart start;
  // Tasks receive this path in their environment; made absolute, it names the same folder whatever
  // their working directory is.
  start.kernel_dir = fs::absolute(dir).string();
  start.applet_dir = applet_directory();
  // With an empty name the session starts no task and opens on the kernel's screen; it then lasts
  // until Quit or an end signal instead of ending with its last task.
  start.first_applet = name;
  start.first_args = cl.rest;
  return run_task_session(start);
}

// Asks the applet running under pvx (its process id in APPLET.PID) to
// capture its screen, and reports what it did.
int capture_running_applet(const CommandLine& cl) {
  const std::string dir = choose_kernel_directory(cl.dir);
  std::string text;
  if (dir.empty() || !read_whole_file(fs::path(dir) / APPLET_PID_NAME, text)) {
    std::fprintf(stderr, "pvx: no applet is running under pvx\n");
    return 1;
  }
  char* end = nullptr;
  // Reading stops at the first character that is no digit, so a newline after the number does no
  // harm; end still at the start of the text means there was no number.
  const long pid = std::strtol(text.c_str(), &end, 10);
  // The process must still be one of the applets beside pvx: a file left
  // by an applet that did not end normally names a process id that may
  // have been given to another program since.
  std::error_code exe_error;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", exe_error);
  // The range test comes first because kill treats 0 and negative numbers as process groups, and 1
  // is the system's first process. Signal 0 sends nothing and only asks whether the process exists
  // and may be signalled.
  if (pid <= 1 || end == text.c_str() || exe_error || exe.parent_path() != fs::path(applet_directory()) ||
      kill(static_cast<pid_t>(pid), 0) != 0) {
    std::fprintf(stderr, "pvx: no applet is running under pvx\n");
    return 1;
  }
  const fs::path outcome = fs::path(dir) / CAPTURE_OUTCOME_NAME;
  std::error_code ec;
  // Must come before the signal: an outcome left by an earlier capture would otherwise be read
  // below as the answer to this one. It is no error when there is none.
  fs::remove(outcome, ec);
  if (kill(static_cast<pid_t>(pid), SIGUSR1) != 0) {
    std::fprintf(stderr, "pvx: cannot reach the applet\n");
    return 1;
  }
  // The applet captures at its next key poll; a busy one may take a while.
  for (int wait = 0; wait < 100; ++wait) {
    // 100 rounds of 50 ms give the applet about 5 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The closing newline marks a complete answer. If the file holds only "captured GR" when it is
    // read, the loop waits another round rather than report half a line.
    if (read_whole_file(outcome, text) && !text.empty() && text.back() == '\n') {
      // The first word decides both the stream and the exit code. The text brings its own newline,
      // so the format adds none.
      const bool ok = text.starts_with("captured ");
      std::fprintf(ok ? stdout : stderr, "pvx: %s", text.c_str());
      return ok ? 0 : 1;
    }
  }
  std::fprintf(stderr, "pvx: the applet did not answer\n");
  return 1;
}

}  // namespace

std::string choose_kernel_directory(const std::string& dir_option) {
  // The option is returned unchecked; whether the directory exists is left to the caller.
  if (!dir_option.empty()) return dir_option;
  const char* env = std::getenv("PVX_KERNEL_DIR");
  // A variable that is set but empty counts as not set.
  if (env != nullptr && env[0] != 0) return env;
  return default_kernel_directory_location();
}

bool prepare_kernel_directory(const std::string& dir, std::string* error, bool new_printers, std::string* mended) {
  // The directory comes first because the printer database goes into its home folder. A failure
  // part way leaves the earlier steps done, and running it again carries on, since existing files
  // are kept.
  if (!create_kernel_directory(dir, error, mended)) return false;
  if (!write_printer_database((fs::path(dir) / KERNEL_HOME_NAME).string(), new_printers, error)) return false;
  std::error_code ec;
  fs::path config = fs::path(dir) / KERNEL_CONFIG_NAME;
  // Only existence is tested, so a damaged file passes here; pvx_main reads it afterwards for
  // init.
  if (fs::exists(config, ec)) return true;
  return write_default_kernel_config(config.string(), KernelConfigOptions{}, error);
}

int change_kernel_settings(const std::string& dir, const SettingChanges& changes) {
  const fs::path config = fs::path(dir) / KERNEL_CONFIG_NAME;
  const fs::path ini = fs::path(dir) / KERNEL_INI_NAME;
  std::error_code ec;
  std::string error;

  // Everything is read and checked before anything is written.
  KernelConfigOptions options;
  // A change of the user number alone skips this block, so "set --user 5" works even when PVX.CFG
  // is missing or damaged.
  if (changes_kernel_config(changes)) {
    if (!fs::exists(config, ec)) {
      std::fprintf(stderr, "pvx: there is no %s (pvx init writes one)\n", config.string().c_str());
      return 1;
    }
    if (!read_kernel_config_options(config.string(), options, &error)) {
      std::fprintf(stderr, "pvx: %s; it is left as it is (move it away and run pvx init for a new one)\n",
                   error.c_str());
      return 1;
    }
    if (!apply_setting_changes(changes, options, &error)) {
      std::fprintf(stderr, "pvx: %s\n", error.c_str());
      return 2;
    }
  }
  std::string ini_text;
  // Read before PVX.CFG is written, so that a missing KERNEL.INI stops the command while both
  // files are still unchanged.
  if (changes.user_number && !read_whole_file(ini, ini_text)) {
    std::fprintf(stderr, "pvx: cannot read %s (pvx init writes one)\n", ini.string().c_str());
    return 1;
  }

  if (changes_kernel_config(changes)) {
    // The file is built anew from options rather than patched, so a setting survives only if
    // read_kernel_config_options has put it there. The view below points into image, which must
    // outlive the save.
    std::vector<uint8_t> image = build_kernel_config(options);
    std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!replace_file(config, bytes, &error)) {
      std::fprintf(stderr, "pvx: %s\n", error.c_str());
      return 1;
    }
  }
  // PVX.CFG has been replaced by now if it had changes; a failure here leaves those in force with
  // the old user number. The new text is a temporary that lasts until the whole condition is
  // evaluated, long enough for the save.
  if (changes.user_number && !replace_file(ini, set_kernel_ini_user(ini_text, *changes.user_number), &error)) {
    std::fprintf(stderr, "pvx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int pvx_main(int argc, char** argv) {
  CommandLine cl = parse_command_line(argc, argv);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "pvx: %s\n%s", cl.error.c_str(), SEE_HELP);
    return 2;
  }
  if (cl.command == "--help" || cl.command == "-h" || cl.command == "help") {
    // Printed with fputs because the text contains "%04d.%03X", which printf would take for
    // conversions.
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (cl.command == "--version") {
    std::printf("pvx %s\n", PIVORA_VERSION);
    return 0;
  }
  if (takes_settings(cl.command)) {
    if (!cl.rest.empty()) {
      std::fprintf(stderr, "pvx: %s does not take '%s'\n%s", cl.command.c_str(), cl.rest[0].c_str(), SEE_HELP);
      return 2;
    }
    // init may come without settings, but set would have nothing to do; this is refused before a
    // directory is even looked for.
    if (cl.command == "set" && !has_setting_changes(cl.settings)) {
      std::fprintf(stderr, "pvx: set needs a setting to change\n%s", SEE_HELP);
      return 2;
    }
    std::string dir = choose_kernel_directory(cl.dir);
    std::string error;
    if (dir.empty()) {
      std::fprintf(stderr, "pvx: no kernel directory (set HOME, XDG_DATA_HOME or use --dir)\n");
      return 2;
    }
    std::string mended;
    if (cl.command == "init" && !prepare_kernel_directory(dir, &error, cl.printers, &mended)) {
      std::fprintf(stderr, "pvx: %s\n", error.c_str());
      return 1;
    }
    // A mended KERNEL.INI is a notice, not a failure, so the command goes on.
    if (!mended.empty()) std::fprintf(stderr, "pvx: %s\n", mended.c_str());
    // A PVX.CFG that was there already must be readable: a damaged one is
    // reported and left as it is.
    KernelConfigOptions existing;
    // The options read here are thrown away; only success matters. It runs after the preparation,
    // so a file just written is checked as well.
    if (cl.command == "init" &&
        !read_kernel_config_options((fs::path(dir) / KERNEL_CONFIG_NAME).string(), existing, &error)) {
      std::fprintf(stderr, "pvx: %s; it is left as it is (move it away and run pvx init for a new one)\n",
                   error.c_str());
      return 1;
    }
    // set comes here without any preparation, so in an unprepared directory it reports the missing
    // file instead of creating it.
    if (has_setting_changes(cl.settings)) {
      int code = change_kernel_settings(dir, cl.settings);
      if (code != 0) return code;
    }
    // Reached only when the settings were stored too; set stays silent on success.
    if (cl.command == "init") std::printf("Kernel directory ready: %s\n", dir.c_str());
    return 0;
  }
  // The name becomes a program's file name in the applet directory, so only these fixed words are
  // passed on, not the user's own text.
  if (cl.command == "scheduler") return run_named_applet("scheduler", cl);
  if (cl.command == "calculator") return run_named_applet("calculator", cl);
  if (cl.command == "editor") return run_named_applet("editor", cl);
  if (cl.command == "grabber") return run_named_applet("grabber", cl);
  // Neither prepares the directory nor needs a terminal, so it can be run from another console or
  // a script.
  if (cl.command == "capture") return capture_running_applet(cl);
  if (cl.command.empty()) {
    if (!cl.rest.empty()) {
      std::fprintf(stderr, "pvx: unknown command '%s'\n%s", cl.rest[0].c_str(), SEE_HELP);
      return 2;
    }
    // The kernel's screen is shown and read on a terminal only.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "pvx: the kernel's screen needs a terminal\n%s", SEE_HELP);
      return 2;
    }
    return run_named_applet("", cl);
  }
    std::fprintf(stderr, "pvx: unknown command '%s'\n%s", cl.command.c_str(), SEE_HELP);
  return 2;
}
