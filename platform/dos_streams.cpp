// The C runtime's buffered streams over DOS handles, with text-mode
// translation (CR LF line ends, Ctrl-Z as the end of a text file).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_files_internal.h"

// At most one direction holds live bytes: raw_put gives back the read-ahead before it queues a
// byte, and raw_get flushes out before it refills in. The handle's own position is therefore ahead
// of the caller's by the unread part of in, or behind it by the size of out.
struct DosFile {
  uint16_t handle = 0;
  bool text = true;
  bool readable = false, writable = false, append = false;
  // eof makes dos_fgetc keep failing until a dos_fseek succeeds; error, once set, stays for the
  // life of the stream.
  bool eof = false, error = false;
  std::vector<uint8_t> in;   // bytes read ahead from the handle
  std::size_t in_pos = 0;
  std::vector<uint8_t> out;  // bytes waiting to be written (translated)
};

namespace {

std::set<DosFile*> open_streams;
uint16_t last_stream_error = 0;

bool flush_out(DosFile* f) {
  if (f->out.empty()) return true;
  // Reads and seeks may have moved the handle, so each flush in append mode goes to the end first.
  if (f->append) {
    uint32_t pos;
    dos_seek(f->handle, 0, DOS_SEEK_END, pos);
  }
  std::size_t sent = 0;
  while (sent < f->out.size()) {
    uint16_t chunk = static_cast<uint16_t>(std::min<std::size_t>(f->out.size() - sent, 0xFFF0));
    uint16_t done = 0;
    uint16_t err = dos_write(f->handle, f->out.data() + sent, chunk, done);
    sent += done;
    // A short count without an error is taken as a full disk. The queue is emptied all the same,
    // so the failed bytes are not sent again at the close.
    if (err || done < chunk) {
      last_stream_error = err ? err : DOS_ERR_DISK_FULL;
      f->error = true;
      f->out.clear();
      return false;
    }
  }
  f->out.clear();
  return true;
}

// Before writing after reading: give the bytes read ahead back to the file.
void drop_read_ahead(DosFile* f) {
  // With 512 bytes read and 10 taken, the handle moves back by 502.
  std::size_t ahead = f->in.size() - f->in_pos;
  if (ahead > 0) {
    uint32_t pos;
    dos_seek(f->handle, -static_cast<int32_t>(ahead), DOS_SEEK_CUR, pos);
  }
  f->in.clear();
  f->in_pos = 0;
}

int raw_get(DosFile* f) {
  if (f->in_pos < f->in.size()) return f->in[f->in_pos++];
  if (!flush_out(f)) return -1;
  f->in.resize(512);
  f->in_pos = 0;
  uint16_t done = 0;
  uint16_t err = dos_read(f->handle, f->in.data(), 512, done);
  f->in.resize(done);
  if (err) {
    last_stream_error = err;
    f->error = true;
    return -1;
  }
  if (done == 0) {
    f->eof = true;
    return -1;
  }
  // in_pos is at least 1 after every success, so dos_fgetc can unread the byte by stepping back.
  return f->in[f->in_pos++];
}

int raw_put(DosFile* f, uint8_t c) {
  if (!f->in.empty()) drop_read_ahead(f);
  f->out.push_back(c);
  if (f->out.size() >= 512 && !flush_out(f)) return -1;
  return c;
}

}  // namespace

DosFile* dos_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    last_stream_error = DOS_ERR_INVALID_ACCESS;
    return nullptr;
  }
  char kind = mode[0];
  bool plus = std::strchr(mode, '+') != nullptr;
  bool binary = std::strchr(mode, 'b') != nullptr;
  if (kind != 'r' && kind != 'w' && kind != 'a') {
    last_stream_error = DOS_ERR_INVALID_ACCESS;
    return nullptr;
  }
  uint16_t handle = 0;
  uint16_t err = 0;
  if (kind == 'r') {
    err = dos_open(path, plus ? DOS_OPEN_READ_WRITE : DOS_OPEN_READ, handle);
  } else if (kind == 'w') {
    err = std::strchr(mode, 'x') != nullptr ? dos_create_new_whole(path, 0, handle) : dos_create(path, 0, handle);
  } else {
    err = dos_open(path, plus ? DOS_OPEN_READ_WRITE : DOS_OPEN_WRITE, handle);
    if (err == DOS_ERR_FILE_NOT_FOUND) err = dos_create(path, 0, handle);
  }
  if (err) {
    last_stream_error = err;
    return nullptr;
  }
  auto* f = new DosFile;
  f->handle = handle;
  f->text = !binary;
  f->readable = kind == 'r' || plus;
  f->writable = kind != 'r' || plus;
  f->append = kind == 'a';
  // This needs '+', since a write-only handle could not read the last byte.
  if (f->append && plus && f->text) {
    // A Ctrl-Z that ends the file would hide whatever is appended.
    uint32_t size = 0;
    dos_seek(handle, 0, DOS_SEEK_END, size);
    if (size > 0) {
      uint32_t pos;
      uint8_t last = 0;
      uint16_t done = 0;
      dos_seek(handle, -1, DOS_SEEK_END, pos);
      if (dos_read(handle, &last, 1, done) == DOS_OK && done == 1 && last == 0x1A) {
        // The read moved the handle past the Ctrl-Z, so it steps back again; a DOS write of zero
        // bytes then cuts the file there. A file of 100 bytes ends up with 99.
        dos_seek(handle, -1, DOS_SEEK_END, pos);
        dos_write(handle, &last, 0, done);
      }
    }
    uint32_t pos;
    dos_seek(handle, 0, DOS_SEEK_SET, pos);
  }
  open_streams.insert(f);
  return f;
}

int dos_fclose(DosFile* f) {
  if (!f || !open_streams.count(f)) return -1;
  // From here the stream is freed even if the flush or the close fails, so the caller must not use
  // f again after either result.
  bool ok = flush_out(f);
  uint16_t err = dos_close(f->handle);
  if (err) last_stream_error = err;
  open_streams.erase(f);
  delete f;
  return ok && !err ? 0 : -1;
}

int dos_fgetc(DosFile* f) {
  if (!f || !f->readable) {
    if (f) f->error = true;
    last_stream_error = DOS_ERR_ACCESS_DENIED;
    return -1;
  }
  if (f->eof) return -1;
  int c = raw_get(f);
  if (c < 0 || !f->text) return c;
  if (c == 0x1A) {
    // Ctrl-Z ends a text file; it stays unread.
    f->in_pos--;
    f->eof = true;
    return -1;
  }
  if (c == '\r') {
    // The byte after a CR decides: CR LF becomes one '\n', otherwise that byte is put back and the
    // CR stands alone. A refill here may replace the buffer the CR came from, so only the later
    // byte can be unread.
    int next = raw_get(f);
    if (next == '\n') return '\n';
    if (next >= 0) f->in_pos--;
    f->eof = false;  // the CR itself is still a character
    if (next < 0 && f->error) return -1;
    return '\r';
  }
  return c;
}

int dos_fputc(int c, DosFile* f) {
  if (!f || !f->writable) {
    if (f) f->error = true;
    last_stream_error = DOS_ERR_ACCESS_DENIED;
    return -1;
  }
  uint8_t byte = static_cast<uint8_t>(c);
  // Each '\n' gets a CR in front, so text that already holds CR LF goes out as CR CR LF.
  if (f->text && byte == '\n' && raw_put(f, '\r') < 0) return -1;
  if (raw_put(f, byte) < 0) return -1;
  return byte;
}

char* dos_fgets(char* buffer, int size, DosFile* f) {
  if (!buffer || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = dos_fgetc(f);
    if (c < 0) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  if (n == 0 && size > 1) return nullptr;
  if (f && f->error) return nullptr;
  return buffer;
}

int dos_fputs(const char* text, DosFile* f) {
  if (!text) return -1;
  for (const char* p = text; *p; ++p) {
    if (dos_fputc(static_cast<unsigned char>(*p), f) < 0) return -1;
  }
  return 0;
}

int dos_vfprintf(DosFile* f, const char* format, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // second pass.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return -1;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  for (int i = 0; i < length; ++i) {
    if (dos_fputc(static_cast<unsigned char>(text[i]), f) < 0) return -1;
  }
  // This counts characters before translation: "a\n" returns 2 although a text stream takes three
  // bytes.
  return length;
}

int dos_fprintf(DosFile* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = dos_vfprintf(f, format, args);
  va_end(args);
  return n;
}

std::size_t dos_fread(void* buffer, std::size_t size, std::size_t count, DosFile* f) {
  if (size == 0 || count == 0) return 0;
  auto* p = static_cast<uint8_t*>(buffer);
  std::size_t total = size * count, got = 0;
  while (got < total) {
    int c = dos_fgetc(f);
    if (c < 0) break;
    p[got++] = static_cast<uint8_t>(c);
  }
  // Only whole items count, after translation: 10 bytes with size 4 give 2, and the last 2 bytes
  // are still in the buffer.
  return got / size;
}

std::size_t dos_fwrite(const void* buffer, std::size_t size, std::size_t count, DosFile* f) {
  if (size == 0 || count == 0) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  std::size_t total = size * count, put = 0;
  while (put < total) {
    if (dos_fputc(p[put], f) < 0) break;
    ++put;
  }
  if (f && !f->error && !flush_out(f)) return 0;
  return put / size;
}

int dos_fflush(DosFile* f) {
  if (!f) return -1;
  return flush_out(f) ? 0 : -1;
}

int dos_fseek(DosFile* f, int32_t offset, int origin) {
  if (!f || !flush_out(f)) return -1;
  // The handle stands past the unread bytes. With 512 read and 10 taken, a move of +5 becomes 5 -
  // 502 = -497, which leads from 512 to 15.
  if (origin == DOS_SEEK_CUR) offset -= static_cast<int32_t>(f->in.size() - f->in_pos);
  f->in.clear();
  f->in_pos = 0;
  uint32_t pos;
  uint16_t err = dos_seek(f->handle, offset, static_cast<uint8_t>(origin), pos);
  if (err) {
    last_stream_error = err;
    return -1;
  }
  f->eof = false;
  return 0;
}

int32_t dos_ftell(DosFile* f) {
  if (!f) return -1;
  uint32_t pos = 0;
  if (dos_seek(f->handle, 0, DOS_SEEK_CUR, pos)) return -1;
  // The result is a raw file offset, CRs included: a handle at 512 with 502 bytes unread gives 10,
  // and one at 100 with 20 queued gives 120.
  return static_cast<int32_t>(pos - (f->in.size() - f->in_pos) + f->out.size());
}

int dos_feof(DosFile* f) { return f && f->eof ? 1 : 0; }
int dos_ferror(DosFile* f) { return f && f->error ? 1 : 0; }
uint16_t dos_fileno(DosFile* f) { return f ? f->handle : 0xFFFF; }
// The code is shared by all streams and survives later successes; only reset_streams clears it.
uint16_t dos_stream_error() { return last_stream_error; }


// Queued output is dropped, not flushed, and the handles are not closed here.
void dos_detail::reset_streams() {
  for (DosFile* f : open_streams) delete f;
  open_streams.clear();
  last_stream_error = 0;
}
