// Reading a file's lines in binary and writing lines in the file's own
// layout.
#include "editor/text_format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int CTRL_Z = 0x1A;

// The bytes a line's text does not simply take: the line ends, NUL and the
// end mark.
bool needs_look(uint8_t c) { return c == '\n' || c == '\r' || c == 0 || c == CTRL_Z; }

}  // namespace

bool TextReader::open(const char* path) {
  *this = TextReader{};
  if (dos_open(path, DOS_OPEN_READ, handle_) != DOS_OK) return false;
  open_ = true;
  return true;
}

void TextReader::close() {
  if (open_) dos_close(handle_);
  open_ = false;
}

int TextReader::peek() {
  if (at_ == filled_) {
    if (at_end_) return -1;
    at_ = 0;
    if (dos_read(handle_, buffer_, BUFFER_SIZE, filled_) != DOS_OK) filled_ = 0;
    if (filled_ == 0) {
      at_end_ = true;
      return -1;
    }
  }
  return buffer_[at_];
}

int TextReader::byte() {
  const int c = peek();
  if (c >= 0) ++at_;
  // The end mark: a Ctrl-Z with nothing after it.
  if (c == CTRL_Z && peek() < 0) {
    end_mark_ = true;
    return -1;
  }
  return c;
}

TextReader::Piece TextReader::read_piece(char* out) {
  int n = 0;
  for (;;) {
    if (n == LOADED_LINE_MAX) {
      out[n] = 0;
      return Piece::Cut;
    }
    // The bytes up to the next one that needs a look of its own are taken
    // as they are.
    if (peek() >= 0) {
      const int run = std::min<int>(filled_ - at_, LOADED_LINE_MAX - n);
      const uint8_t* from = buffer_ + at_;
      int taken = 0;
      while (taken < run && !needs_look(from[taken])) ++taken;
      std::memcpy(out + n, from, static_cast<std::size_t>(taken));
      n += taken;
      at_ = static_cast<uint16_t>(at_ + taken);
      if (taken == run) continue;
    }
    int c = byte();
    if (c < 0) {
      out[n] = 0;
      return n > 0 ? Piece::Unended : Piece::End;
    }
    if (c == '\n' || (c == '\r' && peek() == '\n')) {
      if (c == '\r') {
        ++at_;
        ++crlf_ends_;
      } else {
        ++lf_ends_;
      }
      out[n] = 0;
      return Piece::LineEnd;
    }
    if (c == 0) {
      changes_.nul_bytes = true;
      c = ' ';
    }
    out[n++] = static_cast<char>(c);
  }
}

bool TextReader::next_line(char* out) {
  for (;;) {
    const Piece piece = read_piece(out);
    if (piece == Piece::End) return false;
    const bool after_cut = previous_cut_;
    previous_cut_ = piece == Piece::Cut;
    if (after_cut) {
      // The line end of a line that filled a whole piece is no line of
      // its own; anything more is the rest of a split line.
      if (piece == Piece::LineEnd && out[0] == 0) {
        last_ = piece;
        continue;
      }
      changes_.long_lines_split = true;
    }
    last_ = piece;
    if (piece != Piece::Cut) {
      const std::size_t length = std::strlen(out);
      if (length > 0 && out[length - 1] == ' ') changes_.end_blanks = true;
    }
    return true;
  }
}

TextLayout TextReader::layout() const {
  TextLayout layout;
  layout.lf_only = lf_ends_ > 0 && crlf_ends_ == 0;
  layout.final_line_end = last_ == Piece::End || last_ == Piece::LineEnd;
  layout.end_mark = end_mark_;
  return layout;
}

LoadChanges TextReader::changes() const {
  LoadChanges changes = changes_;
  changes.mixed_line_ends = lf_ends_ > 0 && crlf_ends_ > 0;
  return changes;
}

namespace {

// Bytes gathered for the file and handed on a few thousand at a time.
class OutputBuffer {
 public:
  explicit OutputBuffer(DosFile* file) : file_(file) {}
  bool add(const char* bytes, std::size_t length) {
    while (length > 0) {
      if (used_ == sizeof bytes_ && !flush()) return false;
      const std::size_t n = std::min(length, sizeof bytes_ - used_);
      std::memcpy(bytes_ + used_, bytes, n);
      used_ += n;
      bytes += n;
      length -= n;
    }
    return true;
  }
  bool flush() {
    if (used_ > 0 && dos_fwrite(bytes_, 1, used_, file_) != used_) return false;
    used_ = 0;
    return true;
  }

 private:
  DosFile* file_;
  char bytes_[4096] = {};
  std::size_t used_ = 0;
};

}  // namespace

bool write_text_lines(DosFile* file, LineNode* first, LineNode* last, const TextLayout& layout) {
  const char* line_end = layout.lf_only ? "\n" : "\r\n";
  const std::size_t end_length = std::strlen(line_end);
  const bool through_end = last == nullptr;
  OutputBuffer out(file);
  for (LineNode* node = first; node != nullptr; node = node == last ? nullptr : node->next) {
    if (node->text != nullptr && !out.add(node->text, std::strlen(node->text))) return false;
    if (through_end && node->next == nullptr && !layout.final_line_end) break;
    if (!out.add(line_end, end_length)) return false;
  }
  const char end_mark = static_cast<char>(CTRL_Z);
  if (through_end && layout.end_mark && !out.add(&end_mark, 1)) return false;
  return out.flush();
}

void describe_load_changes(const LoadChanges& changes, const char* (&lines)[6]) {
  int n = 0;
  if (changes.long_lines_split) lines[n++] = "Long lines were split.";
  if (changes.nul_bytes) lines[n++] = "NUL bytes were read as blanks.";
  if (changes.end_blanks) lines[n++] = "Blanks at line ends were cut.";
  if (changes.mixed_line_ends) lines[n++] = "Line ends were mixed: every line will end in CR LF.";
  lines[n++] = "Saving will change this file.";
  lines[n] = nullptr;
}
