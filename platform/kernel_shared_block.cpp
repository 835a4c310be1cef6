/*
 * Maps one file into several processes as shared memory and reads and writes the fixed-size text
 * fields that follow the kernel block in it. One side calls create, which leaves the file all
 * zeros, and then prepare_shared_kernel_block to put the start values in; the others call open on
 * the finished file. The text accessors work straight on the mapping through read_text and
 * write_text, so a stored text is at once visible to every process that has the file mapped.
 */
#include "platform/kernel_shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/kernel_directory.h"
#include "platform/little_endian.h"

namespace {

// The search for the NUL stops at size - 1, so a field without one still gives a bounded text.
std::string read_text(const uint8_t* at, std::size_t size = KERNEL_MAILBOX_TEXT_SIZE) {
  const char* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, size - 1));
}

// The first size - 1 characters.
void write_text(uint8_t* at, std::string_view text, std::size_t size = KERNEL_MAILBOX_TEXT_SIZE) {
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(at, text.data(), n);
  // Clears the rest of the field, which ends the text and wipes a longer earlier one: "abc" in a
  // 64-byte label copies 3 bytes and zeroes 61.
  std::memset(at + n, 0, size - n);
}

uint8_t* label_at(uint8_t* bytes, int slot) {
  return bytes + KERNEL_MAILBOX_LABELS + KERNEL_MAILBOX_LABEL_SIZE * static_cast<uint32_t>(slot);
}

uint8_t* map_file(int fd) {
  void* p = ::mmap(nullptr, KERNEL_SHARED_BLOCK_FILE_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

}  // namespace

std::unique_ptr<KernelSharedBlock> KernelSharedBlock::create(const std::string& path, std::string* error) {
  auto fail = [&](const char* what) {
    if (error != nullptr) *error = std::string("cannot ") + what + " " + path + ": " + std::strerror(errno);
    return nullptr;
  };
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("create");
  // Grows the emptied file to full size with zeros; touching mapped pages past a file's end would
  // raise SIGBUS.
  if (::ftruncate(fd, KERNEL_SHARED_BLOCK_FILE_SIZE) != 0) {
    ::close(fd);
    return fail("size");
  }
  uint8_t* bytes = map_file(fd);
  if (bytes == nullptr) {
    ::close(fd);
    return fail("map");
  }
  return std::unique_ptr<KernelSharedBlock>(new KernelSharedBlock(bytes, fd));
}

std::unique_ptr<KernelSharedBlock> KernelSharedBlock::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  uint8_t* bytes = nullptr;
  // A shorter file could still be mapped, but reading past its end would kill the process, so the
  // size is checked first.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= KERNEL_SHARED_BLOCK_FILE_SIZE)
    bytes = map_file(fd);
  if (bytes == nullptr) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<KernelSharedBlock>(new KernelSharedBlock(bytes, fd));
}

KernelSharedBlock::~KernelSharedBlock() {
  ::munmap(bytes_, KERNEL_SHARED_BLOCK_FILE_SIZE);
  ::close(fd_);
}

std::string KernelSharedBlock::returned_text() const { return read_text(bytes_ + KERNEL_MAILBOX_RETURNED); }
void KernelSharedBlock::set_returned_text(const std::string& text) { write_text(bytes_ + KERNEL_MAILBOX_RETURNED, text); }
std::string KernelSharedBlock::typed_text() const { return read_text(bytes_ + KERNEL_MAILBOX_TYPED); }
void KernelSharedBlock::set_typed_text(const std::string& text) { write_text(bytes_ + KERNEL_MAILBOX_TYPED, text); }

std::string KernelSharedBlock::task_label(int slot) const {
  // Slot 21 would land on the first byte of the exit text, which follows the labels.
  if (slot < 0 || slot >= KERNEL_TASK_SLOTS) return "";
  return read_text(label_at(bytes_, slot), KERNEL_MAILBOX_LABEL_SIZE);
}

void KernelSharedBlock::set_task_label(int slot, const std::string& text) {
  if (slot >= 0 && slot < KERNEL_TASK_SLOTS) write_text(label_at(bytes_, slot), text, KERNEL_MAILBOX_LABEL_SIZE);
}

std::string KernelSharedBlock::exit_text() const {
  return read_text(bytes_ + KERNEL_MAILBOX_EXIT_TEXT, KERNEL_MAILBOX_EXIT_TEXT_SIZE);
}

void KernelSharedBlock::set_exit_text(const std::string& text) {
  std::string_view kept = text;
  if (kept.size() >= KERNEL_MAILBOX_EXIT_TEXT_SIZE) {
    // Keeps the tail: of 10000 characters the last 8191 stay, from index 1809 on.
    kept = kept.substr(kept.size() - (KERNEL_MAILBOX_EXIT_TEXT_SIZE - 1));
    const std::size_t line_end = kept.find('\n');
    // The tail may start inside a line, so everything through its first line end goes; without a
    // line end nothing is kept.
    kept = line_end == std::string_view::npos ? std::string_view() : kept.substr(line_end + 1);
  }
  write_text(bytes_ + KERNEL_MAILBOX_EXIT_TEXT, kept, KERNEL_MAILBOX_EXIT_TEXT_SIZE);
}

void prepare_shared_kernel_block(uint8_t* bytes, const KernelIni& ini) {
  // Must come first: it zeroes the block image and would wipe the two words set below.
  fill_kernel_block(bytes, ini, ini.kind);
  write_le16(bytes + KERNEL_BLOCK_PROGRAM_TO_RUN, KERNEL_NO_PROGRAM_TO_RUN);
  write_le16(bytes + KERNEL_BLOCK_SWITCH_BUSY, 0);
  // fill_kernel_block covers only the block, so the mailbox is cleared here.
  std::memset(bytes + KERNEL_BLOCK_SIZE, 0, KERNEL_SHARED_BLOCK_FILE_SIZE - KERNEL_BLOCK_SIZE);
}
