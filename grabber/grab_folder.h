// The Grab Folder: the list of captured images with View, Export, Delete,
// Move, EdDesc and Sort on the function keys. Changes live in memory; the
// database is written when the list is left.
#pragma once
#include <cstdint>

struct ImageRecord;

void run_grab_folder();
int16_t delete_image(int16_t index);
void edit_image_description(int16_t index);
int16_t move_image(int16_t index);
int16_t sort_images();

// Sorting by choice 1 (description), 2 (application) or 3 (shot time).
void sort_image_table(ImageRecord* table, int16_t count, int16_t choice);
// Moves the record at from to place to, the records between shifting by one.
void move_image_record(ImageRecord* table, int16_t from, int16_t to);
// Removes the record at index: the ones behind move down, the freed slot
// is zeroed. Returns the new cursor.
int16_t remove_image_record(ImageRecord* table, int16_t& count, int16_t index);
// "05 Mar 1992 02:30PM": the capture time in local time (20 bytes).
char* format_shot_time(int32_t shot_time, char* out);
