// run_program: a program's entry on the stand-in PC with the terminal back
// end, and the terminal given back on every way out.
//
// Standard output a terminal: the full-screen terminal back end, keys from
// standard input. Otherwise (output to a file or a pipe) the stream back
// end: nothing is drawn, standard input is read as key bytes (LF is Enter),
// and the last screen's text is written to standard output at the end.
// With either, the end of input ends the program as a hang-up does: the
// applet is asked to suspend (it saves its data) and ends with exit code
// 129. SIGTERM, SIGHUP and SIGINT do the same at the next key poll, with
// exit codes 143, 129 and 130.
#include "platform/program.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/mouse_driver.h"
#include "platform/task_switcher.h"
#include "platform/terminal_backend.h"

namespace {

// The glyphs go out as UTF-8 whatever the environment's locale says: every
// terminal this runs on reads UTF-8.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
}

}  // namespace

int run_program(ProgramEntry entry, int argc, char** argv) {
  use_utf8_locale();
  reset_machine();
  install_terminal_signals();

  TerminalBackend screen_backend(TerminalBackend::Mode::Screen);
  TerminalBackend stream_backend(TerminalBackend::Mode::Stream);
  TerminalBackend* backend = &screen_backend;
  if (!isatty(STDOUT_FILENO) || !screen_backend.start()) {
    backend = &stream_backend;
    backend->start();
  }
  mouse_driver_set_installed(backend->has_mouse());
  set_active_backend(backend);

  int code = 0;
  const char* failure = nullptr;
  try {
    entry(argc, argv);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& error) {
    failure = error.what();
    code = 255;
  } catch (...) {
    failure = "unknown error";
    code = 255;
  }

  backend->shut_down();
  set_active_backend(nullptr);
  remove_terminal_signals();
  // The files this program held are free for the next one.
  dos_release_all_holds();
  const char* name = argc > 0 && argv[0] ? argv[0] : "program";
  if (failure != nullptr) std::fprintf(stderr, "%s: ended by an unexpected error: %s\n", name, failure);
  // Saves that failed at an end from outside, told now that the terminal
  // is the shell's again.
  for (const std::string& text : switcher_end_failures()) {
    std::string shown;
    for (unsigned char c : text) {
      if (c < 0x80) {
        shown.push_back(static_cast<char>(c));
        continue;
      }
      char glyph[4];
      shown.append(glyph, cp437_to_utf8(c, glyph));
    }
    std::fprintf(stderr, "%s: %s\n", name, shown.c_str());
  }
  if (code == 0 && !switcher_end_failures().empty()) code = 1;
  return code;
}
