// Screen capture in the stand-in kernel: the text screen the applet shows
// now, drawn in the 16 PC colours with a VGA console font (8x16 for 25
// rows, 8x14 for 28, 8x8 for 43 and 50), written as a 16-colour PCX
// picture "GRAB%04d.%03X" with the lowest number that neither a picture
// file nor a record of the image database carries, and recorded in the
// user's image database "grabber.%03X" in the kernel's work folder (K:).
//
// A running grabber holds the database for itself; the capture adds its
// record all the same, under a second, short hold (GRABUPDT.%03X) that the
// grabber also takes while it reads the database again and writes it, so
// neither writes over what the other added.
//
// The capture is taken in the applet's own process, which holds the video
// memory, at a safe point between keys: the capture key (F12) is taken out
// of the terminal's input before it reaches the BIOS buffer, and
// `pvx capture` sends SIGUSR1, which the back end answers at its next key
// poll. The running applet is first asked to suspend (the grabber saves
// its database) and counts a suspension, so that its idle hook picks up
// the new record, as after a task switch.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/psf_font.h"

constexpr uint16_t CAPTURE_KEY_WORD = 0x8600;  // F12 as the enhanced keyboard reports it
constexpr const char* CAPTURE_OUTCOME_NAME = "CAPTURE.OUT";  // in the kernel directory
constexpr const char* CAPTURE_OUTCOME_PATH = "K:\\CAPTURE.OUT";
constexpr const char* APPLET_PID_NAME = "APPLET.PID";        // the running applet's process id
constexpr const char* APPLET_PID_PATH = "K:\\APPLET.PID";
// How long a capture or a grabber's save waits for the other to finish.
constexpr int IMAGE_DATABASE_UPDATE_WAIT_MS = 3000;
constexpr int16_t CAPTURE_DISPLAY_TYPE = 7;                  // VGA 640x480x16

// The 256 glyphs of code page 437 at one size, 8 pixels wide: each looked
// up by its Unicode character in the VGA console fonts of that height
// (FullGreek, Uni2, Lat15 first, then any other of the height), and failing
// those drawn from a 16-line font by leaving out lines.
struct ScreenFont {
  int width = 8;
  int height = 16;
  std::array<std::array<uint8_t, 32>, 256> rows{};  // one byte per glyph line
  std::array<bool, 256> found{};

  bool pixel(uint8_t ch, int x, int y) const { return (rows[ch][static_cast<std::size_t>(y)] & (0x80 >> x)) != 0; }
};

// The font for a screen of the given rows (16 lines for 25 rows, 14 for 28,
// 8 for 43 and 50), built once; null with a reason in *error when no
// console font can be read.
const ScreenFont* capture_font_for_rows(int rows, std::string* error);

// Draws a text screen (character, attribute pairs) into colour indexes
// 0-15, one byte per pixel: columns * 8 by rows * font height. Attribute
// bit 7 is the bright background.
std::vector<uint8_t> render_text_screen(std::span<const uint8_t> cells, int rows, int columns, const ScreenFont& font);

struct CaptureOutcome {
  bool ok = false;
  std::string message;       // what happened, for the user
  std::string picture_path;  // host path of the picture written
  int16_t image_number = -1;
};

// Writes the picture and the record in the kernel directory's work folder
// (PVX_KERNEL_DIR, drive K:) for the screen given. The picture is created
// new (an existing file or link is never written); the database is replaced
// through the atomic save, so a failure leaves it as it was. A full
// database (250 records) or one that is not recognised is left alone and
// nothing is written.
CaptureOutcome write_capture(std::span<const uint8_t> cells, int rows, int columns, const char* application,
                             int32_t shot_time);

// The DOS path of the short hold on the user's image database.
std::string image_database_update_hold_path(uint16_t user_number);

// The applet under a kernel directory writes its process id into
// APPLET.PID there once it answers SIGUSR1, and removes the file (when it
// still names it) as it ends; `pvx capture` reads it.
void announce_capture_target();
void withdraw_capture_target();

// The capture of the applet's screen now (video memory of the current
// mode), with the applet's suspend notification first; the outcome is also
// written to CAPTURE.OUT in the kernel directory for `pvx capture`.
CaptureOutcome capture_applet_screen();
