// The colour schemes pvx can put into the configuration file by name, and
// the names of the eight colour classes for changing one class.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// "default" (white on blue panes), "mono" (greys on black, for monochrome
// screens) and "dark" (light text on black with cyan bars). The 32 bytes
// are eight classes of border, normal, highlight and hot attribute.
std::optional<std::array<uint8_t, 32>> named_colour_scheme(std::string_view name);
// The scheme names, comma-separated, for messages and help.
constexpr const char* COLOUR_SCHEME_NAMES = "default, mono, dark";

// A class by number (0-7) or by name: screen, error, bottom-line,
// row-message, top-line, dialog, question. -1 for anything else.
int colour_class_index(std::string_view name);
