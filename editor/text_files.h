// Text files: loading into the line list, inserting a file, writing the
// text or the block, saving with the backup rule, the file prompt with its
// "[New File]" road and the directory view.
#pragma once
#include <cstddef>
#include <cstdint>

#include "editor/editor_state.h"

// Size of the file prompt's name buffer.
constexpr std::size_t FILE_PROMPT_SIZE = 80;
// Backup names are built in a buffer this size.
constexpr std::size_t BACKUP_NAME_SIZE = 80;

class TextReader;
// Appends the file's lines after the node: 1 done, 0 cannot be opened, -1
// memory ran out (the lines read so far stay). The reader, when given,
// tells afterwards how the file was laid out.
int16_t load_text(const char* path, LineNode* node, TextReader* reader = nullptr);
// The whole text (block_flag 0) or the block (1); a null path asks. 1 written.
int16_t write_text(const char* path, int16_t block_flag);
// Backup, then the text under the current name; 1 when written (modified
// cleared) or nothing needed writing, 0 when the save failed.
int16_t save_file();
void insert_file();
// 1 when a file name was settled (loaded or new), 0 when cancelled.
int16_t load_new_file(const char* name);
// 1 with the chosen full path in the buffer (FILE_PROMPT_SIZE bytes), 0
// when cancelled. A path that does not fit is refused with its message and
// the prompt asked again.
int16_t file_prompt(char* buffer, const char* title);
// 0 when the name was made a full path, 1 when it is a pattern to list, -1
// when the full path would not fit into FILE_PROMPT_SIZE (name unchanged).
int16_t normalise_new_name(char* name);
// "File name too long: ...": a path longer than the editor holds.
void report_name_too_long();
void show_directory();
// The backup name of a path: its extension replaced by ext ("BAK" or three
// digits), ".ext" appended when the last part has none. False when it does
// not fit.
bool make_backup_name(const char* path, const char* ext, char* out, std::size_t size);

// The session ends without the user's word (a closed terminal, SIGTERM,
// the kernel ending its tasks): text not yet saved is written beside the
// file under the first free name of NAME.SAV, NAME.S01 ... NAME.S99, made
// exclusively: never over the file itself, an existing file or through a
// link. 1 written (the name into kept_as, size bytes), 0 nothing to keep
// or it could not be written.
int16_t keep_unsaved_text(char* kept_as, std::size_t size);
// The exit message of such an end, with the name the text was kept under.
constexpr const char* UNSAVED_TEXT_KEPT_MESSAGE = "Unsaved text kept as '%s'.";

// The one routine whole-file saves of the text go through (the platform's
// atomic save): a failed save leaves the old file as it was;
// before_replace (may be null) runs with the file's handle once the new
// text is complete (it asks for the backup). free_name_only: the file is
// made only under a name nothing has yet, never replacing one. 1 written,
// 0 cannot create or replace (nothing changed), -1 a write failed (nothing
// changed).
int16_t write_lines_safely(const char* path, LineNode* first, LineNode* last, void (*before_replace)(uint16_t),
                           bool free_name_only = false);
