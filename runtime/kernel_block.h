// The kernel's data block (KernelBlock) and its task slots (TaskRecord):
// shared memory with the kernel, reached through the block pointer that
// check_kernel keeps. Every accessor reads or writes the field in the block
// itself (the kernel changes fields behind the applet's back), little-endian.
// Bytes not named here belong to the kernel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/little_endian.h"

// KernelBlock offsets. The room of a text field runs up to the next field.
constexpr uint16_t KB_KIND = 0x000;
constexpr uint16_t KB_MESSAGE_BYTE = 0x042;
constexpr uint16_t KB_CONFIG_PATH = 0x098;
constexpr uint16_t KB_CONFIG_PATH_ROOM = 76;
constexpr uint16_t KB_CUT_FILE_PATH = 0x0E4;
constexpr uint16_t KB_CUT_FILE_PATH_ROOM = 100;
constexpr uint16_t KB_HOME_DIR = 0x148;
constexpr uint16_t KB_HOME_DIR_ROOM = 0x38B - 0x148;
constexpr uint16_t KB_PROGRAM_TO_RUN = 0x38B;
constexpr uint16_t KB_TASK_COUNT = 0x43B;
constexpr uint16_t KB_WORK_DIR = 0x696;
constexpr uint16_t KB_WORK_DIR_ROOM = 0x907 - 0x696;
constexpr uint16_t KB_CURRENT_TASK = 0x907;
constexpr uint16_t KB_EXPORT_DIR = 0x908;
constexpr uint16_t KB_EXPORT_DIR_ROOM = 66;
constexpr uint16_t KB_TASK_TABLE = 0x94A;
constexpr uint16_t KB_SWITCH_BUSY = 0x14C6;
constexpr uint16_t KB_USER_NUMBER = 0x14E5;
constexpr uint16_t KB_SPECIAL_VIDEO = 0x14E9;
constexpr uint16_t KB_DISPLAY_CODE = 0x14EB;

// TaskRecord: 21 slots of 140 bytes from KB_TASK_TABLE.
constexpr int TASK_SLOT_COUNT = 21;
constexpr uint16_t TASK_RECORD_SIZE = 140;
constexpr uint16_t TR_CALLER_ID = 0x7C;
constexpr uint16_t TR_TASK_ID = 0x80;
static_assert(KB_TASK_TABLE + TASK_RECORD_SIZE * TASK_SLOT_COUNT == KB_SWITCH_BUSY);

// Directory buffers the applets join file names to (each holds at most 65
// or 79 characters and the NUL).
constexpr std::size_t PATH_BUFFER_66 = 66;
constexpr std::size_t PATH_BUFFER_80 = 80;

uint8_t kb_kind(const uint8_t* block);
void kb_set_message_byte(uint8_t* block, uint8_t value);
uint16_t kb_program_to_run(const uint8_t* block);
void kb_set_program_to_run(uint8_t* block, uint16_t index);
uint8_t kb_task_count(const uint8_t* block);
uint8_t kb_current_task(const uint8_t* block);
uint16_t kb_switch_busy(const uint8_t* block);
uint16_t kb_user_number(const uint8_t* block);
uint16_t kb_special_video_flag(const uint8_t* block);
uint8_t kb_display_code(const uint8_t* block);

// Text fields, copied NUL-ended into out: never more than the field's room
// is read and never more than out.size() - 1 characters are written, so a
// path that does not fit is cut short. An empty out is left alone.
void kb_copy_config_path(const uint8_t* block, std::span<char> out);
void kb_copy_cut_file_path(const uint8_t* block, std::span<char> out);
void kb_copy_home_dir(const uint8_t* block, std::span<char> out);
void kb_copy_work_dir(const uint8_t* block, std::span<char> out);
void kb_copy_export_dir(const uint8_t* block, std::span<char> out);

// Task slot `slot` (0..20) of the table, or null outside the table.
uint8_t* kb_task_record(uint8_t* block, int slot);
uint32_t tr_caller_id(const uint8_t* record);
void tr_set_caller_id(uint8_t* record, uint32_t id);
uint32_t tr_task_id(const uint8_t* record);

