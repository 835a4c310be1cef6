// The stand-in machine has no resident video extension: the query answers
// AL = 0, the mode list holds only its end record, and setting a mode or
// resetting changes nothing.
#include "platform/video_extension.h"

namespace {

// Just the end record: first word FFFFh, the rest of the 8 bytes 0.
constexpr uint8_t EMPTY_MODE_LIST[VIDEO_EXT_MODE_RECORD_SIZE] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};

}  // namespace

void video_ext_set_mode(uint8_t) {}

const uint8_t* video_ext_mode_list() { return EMPTY_MODE_LIST; }

uint8_t video_ext_query() { return 0; }

void video_ext_reset() {}
