// The bytes of a text file and the lines of the document: reading a file's
// lines as the editor holds them, and writing lines back in the file's own
// layout. Only a Ctrl-Z that is the file's last byte marks its end; one
// anywhere else is a character of the text, as are a CR not followed by
// LF and every other byte but NUL.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"
#include "platform/dos_files.h"

// What reading changed where a line cannot hold the file's bytes as they
// are: saving the text would write a different file.
struct LoadChanges {
  bool long_lines_split = false;  // lines over LOADED_LINE_MAX characters
  bool nul_bytes = false;         // NUL read as a blank
  bool end_blanks = false;        // blanks at line ends cut
  bool mixed_line_ends = false;   // LF alone and CR LF in one file
  bool any() const { return long_lines_split || nul_bytes || end_blanks || mixed_line_ends; }
};

// Reads a file's lines one at a time, in binary, through a buffer of its own.
class TextReader {
 public:
  // False when the file cannot be opened.
  bool open(const char* path);
  void close();
  // The next line of the document, at most LOADED_LINE_MAX characters and
  // the NUL, into out; false at the end of the text. A longer line comes as
  // several lines.
  bool next_line(char* out);
  // Once the text has been read: its layout and what reading changed.
  TextLayout layout() const;
  LoadChanges changes() const;

 private:
  enum class Piece { End, LineEnd, Cut, Unended };
  int byte();
  int peek();
  Piece read_piece(char* out);

  static constexpr int BUFFER_SIZE = 4096;
  uint16_t handle_ = 0;
  bool open_ = false;
  uint8_t buffer_[BUFFER_SIZE] = {};
  uint16_t filled_ = 0, at_ = 0;
  bool at_end_ = false;
  bool previous_cut_ = false;
  Piece last_ = Piece::End;
  int32_t lf_ends_ = 0, crlf_ends_ = 0;
  bool end_mark_ = false;
  LoadChanges changes_{};
};

// Writes the lines from first to last (null: to the end of the document)
// to a file opened in binary, each followed by the layout's line end; a
// write through the document's end keeps the layout's last line end and
// end mark. False when a write failed.
bool write_text_lines(DosFile* file, LineNode* first, LineNode* last, const TextLayout& layout);

// The note shown once at load when the save would change the file: one line
// a change, then what follows from it (null-ended, at most 6 lines).
void describe_load_changes(const LoadChanges& changes, const char* (&lines)[6]);
