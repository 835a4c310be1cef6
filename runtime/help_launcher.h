// The help launcher: F1, registered as a hot key at start-up, runs the help
// viewer PXPHELP as a child program with the applet's help file and the
// current help topic. Around the child the applet takes itself out of the
// DOS task-switcher chain and saves and restores the screen, the current
// window, the cursor and the mouse.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

// The viewer's DOS name.
constexpr const char* HELP_VIEWER_NAME = "PXPHELP.EXE";
// The viewer's command line "PXPHELP <help file> "<topic>"" fits 130 bytes,
// so help file and topic together take at most 118 characters.
constexpr int HELP_COMMAND_SIZE = 130;
constexpr int HELP_ARGUMENTS_MAX = 118;

// Where the applet keeps its help file name and current help topic (the
// scheduler: sched.help_file and sched.help_topic, which its views and
// dialogs set). A null location or text counts as empty.
struct HelpLauncher {
  const char* const* help_file = nullptr;
  const char* const* help_topic = nullptr;
};
extern HelpLauncher help_launcher;
void reset_help_launcher();

// The viewer's two arguments: the help file, then the topic, each as it is
// (a topic may hold blanks and quotes). When both together are longer than
// HELP_ARGUMENTS_MAX, the topic is cut first, then the help file.
struct HelpArguments {
  std::array<char, HELP_ARGUMENTS_MAX + 1> file{};
  std::array<char, HELP_ARGUMENTS_MAX + 1> topic{};
  std::array<const char*, 2> list() const { return {file.data(), topic.data()}; }
};
HelpArguments build_help_arguments(const char* help_file, const char* help_topic);

// The F1 hot-key handler. Shows "Help module not found (PXPHELP.EXE)!" when
// there is no viewer, "Not enough memory to load help module!" when the
// screen cannot be saved and "Unable to load help system." when the viewer
// cannot be started; always 1 (the key was used).
int16_t launch_help(KeyCode key);
// The swap-spawn kit's set-up at start-up: no directory of the applet's
// own, mode value 2.
void set_up_swap_spawn();
