// The data block that pvx, as the task switcher, shares with every task it
// runs: a file in the kernel directory mapped into each process, holding
// the KernelBlock's byte image followed by the stand-in's mailbox (the text
// a task returned with call 15, the keys the task about to run is to find
// typed, what each task holds for the kernel's list of tasks, and what a
// task left on the normal screen as it ended). pvx names the file in the
// tasks' environment
// (KERNEL_SHARED_BLOCK_ENV). Only the task that owns the terminal runs, so
// the block needs no lock: pvx writes it while every task is stopped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel.h"
#include "platform/kernel_directory.h"

constexpr const char* KERNEL_SHARED_BLOCK_ENV = "PVX_KERNEL_BLOCK";
constexpr uint32_t KERNEL_MAILBOX_TEXT_SIZE = 256;  // each text, its NUL included
constexpr uint32_t KERNEL_MAILBOX_RETURNED = KERNEL_BLOCK_SIZE;
constexpr uint32_t KERNEL_MAILBOX_TYPED = KERNEL_MAILBOX_RETURNED + KERNEL_MAILBOX_TEXT_SIZE;
constexpr uint32_t KERNEL_MAILBOX_LABEL_SIZE = 64;  // per task slot, its NUL included
constexpr uint32_t KERNEL_MAILBOX_LABELS = KERNEL_MAILBOX_TYPED + KERNEL_MAILBOX_TEXT_SIZE;
constexpr uint32_t KERNEL_MAILBOX_EXIT_TEXT_SIZE = 8192;  // its NUL included
constexpr uint32_t KERNEL_MAILBOX_EXIT_TEXT = KERNEL_MAILBOX_LABELS + KERNEL_MAILBOX_LABEL_SIZE * KERNEL_TASK_SLOTS;
constexpr uint32_t KERNEL_SHARED_BLOCK_FILE_SIZE = KERNEL_MAILBOX_EXIT_TEXT + KERNEL_MAILBOX_EXIT_TEXT_SIZE;

// Where the kernel keeps the program an applet wants run at its next
// return (call 3), and the word it sets while a switch is in progress.
constexpr uint32_t KERNEL_BLOCK_PROGRAM_TO_RUN = 0x38B;
constexpr uint16_t KERNEL_NO_PROGRAM_TO_RUN = 0xFFFF;
constexpr uint32_t KERNEL_BLOCK_SWITCH_BUSY = 0x14C6;

// A mapping of the shared file; unmapped (and the file closed) when it goes.
class KernelSharedBlock {
 public:
  // pvx: creates (or empties) the file at path, KERNEL_SHARED_BLOCK_FILE_SIZE
  // bytes of zeros, and maps it. Null with a reason in *error on failure.
  static std::unique_ptr<KernelSharedBlock> create(const std::string& path, std::string* error);
  // A task: maps the file pvx made. Null when it is missing or too short.
  static std::unique_ptr<KernelSharedBlock> open(const std::string& path);
  ~KernelSharedBlock();
  KernelSharedBlock(const KernelSharedBlock&) = delete;
  KernelSharedBlock& operator=(const KernelSharedBlock&) = delete;

  uint8_t* bytes() const { return bytes_; }
  uint8_t* block() const { return bytes_; }
  // NUL-ended texts of at most KERNEL_MAILBOX_TEXT_SIZE - 1 characters.
  std::string returned_text() const;
  void set_returned_text(const std::string& text);
  std::string typed_text() const;
  void set_typed_text(const std::string& text);
  // What the task in slot (0-20) holds, as it last said (at most
  // KERNEL_MAILBOX_LABEL_SIZE - 1 characters); empty for another slot.
  std::string task_label(int slot) const;
  void set_task_label(int slot, const std::string& text);
  // What the task that ended last left on the normal screen; a longer text
  // keeps the whole lines that fit in KERNEL_MAILBOX_EXIT_TEXT_SIZE - 1
  // characters at its end.
  std::string exit_text() const;
  void set_exit_text(const std::string& text);

 private:
  KernelSharedBlock(uint8_t* bytes, int fd) : bytes_(bytes), fd_(fd) {}
  uint8_t* bytes_;
  int fd_;
};

// The block as pvx first hands it out: every field of the kernel directory's
// settings (fill_kernel_block), no program to run, no switch in progress,
// and empty mailbox texts.
void prepare_shared_kernel_block(uint8_t* bytes, const KernelIni& ini);
