#include "pvx/colour_schemes.h"

#include "pvx/kernel_config_writer.h"
#include "runtime/kernel_config.h"

namespace {

// Greys on black: the attributes a monochrome screen shows as normal,
// reverse and bright, with the bars and boxes in reverse.
constexpr std::array<uint8_t, 32> MONO_SCHEME = {
    0x07, 0x07, 0x70, 0x0F,  // 0 screen and panes
    0x70, 0x70, 0x07, 0x7F,  // 1 error and message boxes
    0x70, 0x70, 0x07, 0x7F,  // 2 bottom line and hint lines
    0x07, 0x07, 0x70, 0x0F,  // 3
    0x70, 0x70, 0x0F, 0x7F,  // 4 row messages and fields
    0x70, 0x70, 0x07, 0x7F,  // 5 top line and menus
    0x0F, 0x07, 0x70, 0x0F,  // 6 lists and dialogs
    0x70, 0x70, 0x07, 0x7F,  // 7 yes/no questions
};

// Light text on black, the bars black on cyan.
constexpr std::array<uint8_t, 32> DARK_SCHEME = {
    0x0B, 0x07, 0x3F, 0x0E,  // 0 screen and panes: grey on black
    0x4F, 0x4F, 0x70, 0x4E,  // 1 error and message boxes: white on red
    0x30, 0x30, 0x07, 0x3E,  // 2 bottom line and hint lines: black on cyan
    0x07, 0x07, 0x70, 0x0F,  // 3
    0x1F, 0x1F, 0x3F, 0x1E,  // 4 row messages and fields: white on blue
    0x30, 0x30, 0x0F, 0x3E,  // 5 top line and menus: black on cyan
    0x0B, 0x07, 0x3F, 0x0E,  // 6 lists and dialogs: grey on black, cyan frame
    0x2F, 0x2F, 0x70, 0x2E,  // 7 yes/no questions: white on green
};

}  // namespace

std::optional<std::array<uint8_t, 32>> named_colour_scheme(std::string_view name) {
  if (name == "default") return default_colour_scheme();
  if (name == "mono") return MONO_SCHEME;
  if (name == "dark") return DARK_SCHEME;
  return std::nullopt;
}

int colour_class_index(std::string_view name) {
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '7') return name[0] - '0';
  struct Named {
    std::string_view name;
    int index;
  };
  static constexpr Named NAMES[] = {
      {"screen", COLOUR_CLASS_SCREEN},         {"error", COLOUR_CLASS_ERROR},
      {"bottom-line", COLOUR_CLASS_BOTTOM_LINE}, {"row-message", COLOUR_CLASS_ROW_MESSAGE},
      {"top-line", COLOUR_CLASS_TOP_LINE},     {"dialog", COLOUR_CLASS_DIALOG},
      {"question", COLOUR_CLASS_QUESTION},
  };
  for (const Named& n : NAMES) {
    if (n.name == name) return n.index;
  }
  return -1;
}
