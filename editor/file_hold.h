// One writer per file: the hold the editor keeps on the file it edits (the
// platform's advisory hold), and what a write to a file meets. A file
// another program holds is never written while it does; a read-only file,
// a file in a folder the user may not write and a document opened while
// another editor held it are written only after the read-only question.
#pragma once
#include <cstdint>

// What the editor says when the file it opens or writes is held by
// another program.
constexpr const char* FILE_IN_USE_MESSAGE = "File '%s' is in use by another editor!";

enum class WriteAccess : uint8_t {
  Free,      // written without a question
  ReadOnly,  // the read-only question first; "Write over file" writes it
  InUse,     // another program holds it
};

// The file about to become the document (path, before the current file
// name changes) gets the editor's hold, and the hold on the file edited
// before goes. True when another program holds it: the document is then
// read-only. A folder where no hold can be taken gives no hold, and the
// document opens as usual.
bool hold_document_file(const char* path);
// The hold goes (at the exit, and at an end from outside).
void release_document_file();
// What a write to path meets now. For the document opened read-only it
// takes the hold once the other program has let go.
WriteAccess write_access(const char* path);
// "Write over file" was chosen for path: a document opened while another
// program held it is the editor's own again.
void claim_file_for_write(const char* path);
