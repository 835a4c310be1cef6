// The appointment file: everything the scheduler keeps for one user in one
// file of 35718 bytes in the kernel's home directory, named by a base name,
// ".A" and the user number in two lower-case hexadecimal digits. It holds a
// header, then the appointment table, the memo index and the to-do table,
// each as a count and all its fixed-size records. The tables live in
// `sched`; every change there raises sched.dirty, and the whole file is
// rewritten when it is saved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "scheduler/appointment_records.h"

// ---- The file image ----
constexpr uint32_t APPOINTMENT_FILE_MAGIC = 0x12041991;
constexpr std::size_t APPOINTMENT_FILE_SIZE = 35718;
constexpr std::size_t APPOINTMENT_TABLE_BYTES = MAX_APPOINTMENTS * APPOINTMENT_SIZE;  // 27500
constexpr std::size_t MEMO_TABLE_BYTES = MAX_MEMOS * MEMO_INDEX_ENTRY_SIZE;           // 600
constexpr std::size_t TODO_TABLE_BYTES = MAX_TODO_ITEMS * TODO_ITEM_SIZE;             // 7600
// Offsets in the file.
constexpr std::size_t AF_HEADER = 0;
constexpr std::size_t AF_APPOINTMENT_COUNT = 12;
constexpr std::size_t AF_APPOINTMENTS = 14;
constexpr std::size_t AF_MEMO_COUNT = 27514;
constexpr std::size_t AF_MEMOS = 27516;
constexpr std::size_t AF_TODO_COUNT = 28116;
constexpr std::size_t AF_TODOS = 28118;
static_assert(AF_APPOINTMENTS + APPOINTMENT_TABLE_BYTES == AF_MEMO_COUNT);
static_assert(AF_MEMOS + MEMO_TABLE_BYTES == AF_TODO_COUNT);
static_assert(AF_TODOS + TODO_TABLE_BYTES == APPOINTMENT_FILE_SIZE);

// The file's checksum: the 16-bit byte sums of the three table images,
// added into 32 bits (the counts are not covered).
uint32_t appointment_file_checksum(std::span<const uint8_t> image);
// The image of the tables in sched: header, counts and every record of the
// three tables (also those past the counts). image holds
// APPOINTMENT_FILE_SIZE bytes.
void build_appointment_file_image(std::span<uint8_t> image);
// Takes a file image into the tables of sched: 1, or 0 (the tables are
// left alone) when it is shorter than the file, its magic or checksum
// differs, or a count lies outside its table. The stored size is not read.
int16_t load_appointment_file_image(std::span<const uint8_t> image);
// Counts 0 and every table zero-filled.
void clear_appointment_tables();

// ---- Limits: shown when a table is full (the count goes in for %d) ----
constexpr const char* APPOINTMENT_LIMIT_MESSAGE = "Chronel only supports %d appointments per scheduler file!";
constexpr const char* MEMO_LIMIT_MESSAGE = "Chronel only supports %d memos per scheduler file!";
constexpr const char* TODO_LIMIT_MESSAGE = "Chronel only supports %d items per To-Do list!";

// ---- Names ----
// "*.A" and the user number ("%02x") in the home directory: what the file
// selectors list. out holds APPOINTMENT_PATH_BUFFER bytes.
constexpr std::size_t APPOINTMENT_PATH_BUFFER = 96;
void make_appointment_file_pattern(char* out);
// The home directory, the base name and ".A" with the user number.
void make_appointment_file_path(const char* base_name, char* out);
// ".A" and the user number ("%02x"); out holds 8 bytes.
void make_appointment_file_extension(char* out);

// ---- The file routines ----
// Writes the tables when sched.dirty is set, replacing the file whole;
// dirty is 0 afterwards. On failure the old file stays as it was, the
// error box tells so (at an end from outside, the way out does:
// switcher_tell_end_failure) and dirty stays set.
void save_appointment_file();
// Saves the open file, then opens the file at path (null or empty: chosen
// with the file selector, or a new one named in the new-file dialog). A
// missing file gives empty tables; a corrupt one is set aside
// (dos_set_aside), never deleted, and the message says where it was kept.
// A folder or a file that cannot be read is refused with a message, and so
// is a file another scheduler holds open; the selector then comes (again).
// A read-only file (or one this user may not write, or one in a folder that
// cannot be written) opens, and the user is told that its changes cannot be
// saved. The file opened is held against other schedulers until another one
// is opened. 1 when a file is
// now open, 0 when nothing was chosen or the open file's changes could not
// be saved (it then stays open).
int16_t open_appointment_file(const char* path);
// True when path names an appointment file of this user in the home
// directory (the home directory, 1 to 8 name characters, ".A" and the
// user number): what the settings' last file must be to be opened.
bool is_own_appointment_file_path(const char* path);
// The File menu's Delete command: chooses files of this user to delete.
void delete_appointment_file();
// Deletes one appointment file and every note file it names.
void delete_file_and_notes(const char* path);
// The used appointment entries by start, earliest first.
void sort_appointments();

// Texts.
constexpr const char* SAVING_APPOINTMENTS_TEXT = "Saving scheduler information...";
constexpr const char* SAVE_FAILED_MESSAGE = "Unable to save appointments (disk full?" "?)!";
constexpr const char* CORRUPT_FILE_MESSAGE = "Appointment file '%s' is corrupt!";
constexpr const char* UNOPENABLE_FILE_MESSAGE = "Unable to open appointment file '%s'!";
constexpr const char* FILE_IN_USE_MESSAGE = "Appointment file '%s' is in use by another scheduler!";
constexpr const char* READ_ONLY_FILE_MESSAGE = "Appointment file '%s' is read-only! Changes cannot be saved.";
constexpr const char* LOAD_SELECTOR_TITLE = " Select Appointment File to Load ";
constexpr const char* DELETE_SELECTOR_TITLE = " Select Appointment File to Delete ";
constexpr const char* NEW_FILE_TITLE = " New Appointment File! ";
constexpr const char* DELETE_ACTIVE_MESSAGE = "You cannot delete the active scheduler file!";
constexpr const char* DELETE_QUESTION_TITLE = " Delete Scheduler File ";
constexpr const char* DELETE_QUESTION = "Do you wish to delete '%s'?";
constexpr const char* NO_FILES_TO_DELETE_MESSAGE = "No scheduler files for user %d to delete!!";
constexpr const char* DELETING_FILES_TEXT = "Deleting scheduler file system... please wait!";
