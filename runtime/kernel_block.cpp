/*
 * Gives typed access to the block of memory shared with the kernel, with each field found by its
 * byte offset. Numbers are read and written in place, while texts are copied out through
 * copy_field. Apart from kb_task_record, the routines do not test their pointer, so callers make
 * sure that there is a block or record first.
 */
#include "runtime/kernel_block.h"

namespace {

void copy_field(const uint8_t* block, uint16_t offset, uint16_t room, std::span<char> out) {
  // Even an empty text needs one byte for its NUL, so a span without room has to be turned away
  // here.
  if (out.empty()) return;
  const uint8_t* field = block + offset;
  std::size_t n = 0;
  // The loop stops at the field's end, at the last place of out or at the NUL, whichever comes
  // first. A home directory copied into a 66-byte buffer is cut to 65 characters.
  while (n < room && n + 1 < out.size() && field[n] != 0) {
    out[n] = static_cast<char>(field[n]);
    ++n;
  }
  out[n] = 0;
}

}  // namespace

uint8_t kb_kind(const uint8_t* block) { return block[KB_KIND]; }
void kb_set_message_byte(uint8_t* block, uint8_t value) { block[KB_MESSAGE_BYTE] = value; }
uint16_t kb_program_to_run(const uint8_t* block) { return read_le16(block + KB_PROGRAM_TO_RUN); }
// The field starts at the odd offset 0x38B, so it is reached by byte address and not through a
// word pointer.
void kb_set_program_to_run(uint8_t* block, uint16_t index) { write_le16(block + KB_PROGRAM_TO_RUN, index); }
uint8_t kb_task_count(const uint8_t* block) { return block[KB_TASK_COUNT]; }
uint8_t kb_current_task(const uint8_t* block) { return block[KB_CURRENT_TASK]; }
uint16_t kb_switch_busy(const uint8_t* block) { return read_le16(block + KB_SWITCH_BUSY); }
uint16_t kb_user_number(const uint8_t* block) { return read_le16(block + KB_USER_NUMBER); }
uint16_t kb_special_video_flag(const uint8_t* block) { return read_le16(block + KB_SPECIAL_VIDEO); }
uint8_t kb_display_code(const uint8_t* block) { return block[KB_DISPLAY_CODE]; }

void kb_copy_config_path(const uint8_t* block, std::span<char> out) {
  copy_field(block, KB_CONFIG_PATH, KB_CONFIG_PATH_ROOM, out);
}
void kb_copy_cut_file_path(const uint8_t* block, std::span<char> out) {
  copy_field(block, KB_CUT_FILE_PATH, KB_CUT_FILE_PATH_ROOM, out);
}
void kb_copy_home_dir(const uint8_t* block, std::span<char> out) {
  copy_field(block, KB_HOME_DIR, KB_HOME_DIR_ROOM, out);
}
void kb_copy_work_dir(const uint8_t* block, std::span<char> out) {
  copy_field(block, KB_WORK_DIR, KB_WORK_DIR_ROOM, out);
}
void kb_copy_export_dir(const uint8_t* block, std::span<char> out) {
  copy_field(block, KB_EXPORT_DIR, KB_EXPORT_DIR_ROOM, out);
}

uint8_t* kb_task_record(uint8_t* block, int slot) {
  if (block == nullptr || slot < 0 || slot >= TASK_SLOT_COUNT) return nullptr;
  // Slot 2 starts at 0x94A + 280 = 0xA62. The result points into the shared block itself, so
  // tr_set_caller_id on it changes the kernel's table.
  return block + KB_TASK_TABLE + TASK_RECORD_SIZE * slot;
}

uint32_t tr_caller_id(const uint8_t* record) { return read_le32(record + TR_CALLER_ID); }
void tr_set_caller_id(uint8_t* record, uint32_t id) { write_le32(record + TR_CALLER_ID, id); }
uint32_t tr_task_id(const uint8_t* record) { return read_le32(record + TR_TASK_ID); }
