// The grabber's globals, alive for the whole run and shared by its start-up,
// its menu, the Grab Folder and the viewer. One object; tests reset it.
#pragma once
#include <array>
#include <cstdint>

#include "grabber/image_database.h"
#include "platform/interrupts.h"

constexpr int16_t GRABBER_EXIT_OK = 0;
constexpr int16_t GRABBER_EXIT_FATAL = 255;

struct GrabberState {
  ImageRecord* images = nullptr;  // IMAGE_TABLE_SLOTS records, zero-filled at start-up
  int16_t image_count = 0;        // records in use, 0 .. IMAGE_TABLE_SLOTS
  InterruptHandler old_task_switch_vector = nullptr;
  bool task_switch_hooked = false;
  int16_t break_flag = 0;  // set by the Ctrl-Break trap
  uint16_t text_mode = 3;    // from the kernel's configuration file
  uint16_t screen_rows = 25;
  const char* help_file = nullptr;
  const char* help_topic = "";
  int16_t usage_shown = 0;
  bool unsaved = false;    // the table holds changes the file does not
  bool read_only = false;  // another grabber holds the database
  int database_hold = 0;   // this grabber's hold on it (0: none)
  // Image numbers of the records the file held when this grabber last read
  // or wrote it: a record of the file with another number was added since.
  std::array<int16_t, IMAGE_TABLE_SLOTS> file_numbers{};
  int16_t file_number_count = 0;
  int16_t reloads = 0;  // counted by every reload after a suspension
};
extern GrabberState grab;

void reset_grabber_state();
