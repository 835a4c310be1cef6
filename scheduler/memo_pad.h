// The Memo Pad (view 2): one free-text page of up to 4096 characters per
// date, always shown in the memo window of the calendar pane and edited
// there with the memo pad editor. A page is kept in a note file named by a
// memo index entry of the appointment file; a page of 2 characters or
// fewer is not kept.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"
#include "toolkit/text_editor.h"

constexpr const char* MEMO_PAD_HELP = "Memo Pad";
constexpr uint16_t MEMO_PAGE_CAPACITY = 4096;
constexpr uint16_t MEMO_EDITOR_FLAGS = EB_INSERT | EB_PARAGRAPH;
constexpr int16_t MEMO_MAX_LINES = 2000;

// The page of the current date into sched.memo_text, shown in the memo
// window without editing.
void load_memo_page();
// The view: the page edited until a key leaves it, then saved.
void run_memo_pad();
// Keeps the page: a new entry for a page that got text, the note file
// written, or the entry and its file removed for a page emptied to 2
// characters or fewer. Nothing when the text did not change.
void save_memo_page();
// The editor's key callback: the view keys and F9; a menu key ends the
// edit, and run_memo_pad runs its command once the page is kept.
KeyCode memo_key_callback(EditBuffer* buffer, KeyCode key, int16_t* row, int16_t* column);

// The page shown: its index entry (-1 for none) and the byte sum taken when
// it was loaded or last saved. Tests reset it.
struct MemoPageState {
  EditBuffer editor;
  int16_t entry = -1;
  uint16_t checksum = 0;
  uint32_t date = 0;     // the date whose page it is, at 00:00
  KeyCode menu_key = 0;  // a menu key read while editing, run after the edit ends
};
extern MemoPageState memo_page;
void reset_memo_page();
