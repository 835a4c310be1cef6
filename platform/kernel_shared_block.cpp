/*
 * Maps one file into several processes so that a task switcher and its tasks see the same kernel
 * block and mailbox texts. The creating side calls create, which sizes the file, and then
 * prepare_shared_kernel_block to fill it; the other side calls open, which accepts only a file
 * that is already long enough. Each object owns its mapping and descriptor until it is destroyed,
 * so pointers from bytes() must not outlive it.
 */
#include "platform/kernel_shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/kernel_directory.h"
#include "platform/little_endian.h"

namespace {

std::string read_text(const uint8_t* at) {
  const char* text = reinterpret_cast<const char*>(at);
  // Stops after 255 characters even when no NUL is found, so a read never runs into the next text.
  return std::string(text, strnlen(text, KERNEL_MAILBOX_TEXT_SIZE - 1));
}

void write_text(uint8_t* at, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), KERNEL_MAILBOX_TEXT_SIZE - 1);
  std::memcpy(at, text.data(), n);
  // Clears at least one byte, which ends the text, and wipes what a longer earlier text left
  // behind.
  std::memset(at + n, 0, KERNEL_MAILBOX_TEXT_SIZE - n);
}

uint8_t* map_file(int fd) {
  // MAP_SHARED is what makes a write visible to the other processes; a private mapping would keep
  // it local.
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
  // The file was just cut to nothing, so growing it here gives bytes that read as zero.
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
  // Touching a mapped page past the end of the file raises SIGBUS, so a short file is refused
  // before it is mapped.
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

void prepare_shared_kernel_block(uint8_t* bytes, const KernelIni& ini) {
  // Must come first: it zeroes the block and would wipe the 0xFFFF stored next.
  fill_kernel_block(bytes, ini, ini.kind);
  write_le16(bytes + KERNEL_BLOCK_PROGRAM_TO_RUN, KERNEL_NO_PROGRAM_TO_RUN);
  write_le16(bytes + KERNEL_BLOCK_SWITCH_BUSY, 0);
  std::memset(bytes + KERNEL_BLOCK_SIZE, 0, KERNEL_SHARED_BLOCK_FILE_SIZE - KERNEL_BLOCK_SIZE);
}
