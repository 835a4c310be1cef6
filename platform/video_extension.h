// The resident video extension (INT 10h functions CCh and CDh): a TSR that
// some installations load to offer text modes of its own. The stand-in
// machine has none, so every call answers "not present".
#pragma once
#include <cstdint>

// One entry of the extension's mode list: 8 bytes, the first word the mode.
// The list ends with an entry whose first word is FFFFh.
constexpr uint16_t VIDEO_EXT_LIST_END = 0xFFFF;
constexpr int VIDEO_EXT_MODE_RECORD_SIZE = 8;

// AH = CDh, AL = mode: switch to one of the extension's modes.
void video_ext_set_mode(uint8_t mode);
// AX = CD0Fh: DS:DI, the extension's mode list (never null).
const uint8_t* video_ext_mode_list();
// AX = CC00h: AL as it comes back (0 when no extension is resident).
uint8_t video_ext_query();
// AX = CC02h: reset the extension's video state.
void video_ext_reset();
