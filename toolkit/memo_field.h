// Memo fields in forms: a form field (FT_MEMO or FT_MEMO_ALT) whose value
// points to an EditBuffer holding a multi-line text. FT_MEMO shows the text
// in a small window of its own inside the form; FT_MEMO_ALT shows the first
// line in the field's cells and edits the text in a pop-up. On the field
// the status line asks for Ctrl-Enter, which opens the text-editor widget
// on the memo; the memo end key (Esc) ends the editing. While memo fields
// are on the screen the widget's key list has the end key bound to EC_EXIT
// and F3 and F4 taken out; the form's end puts them back.
//
// The EditBuffer's owner_data: [0] the FT_MEMO field's window id (0 until it
// is first drawn), [1] the text rows of its window or pop-up.
#pragma once
#include <cstdint>

#include "toolkit/form.h"
#include "toolkit/key_codes.h"
#include "toolkit/text_editor.h"

constexpr int MEMO_WINDOW_ID = 0, MEMO_ROWS = 1;  // indexes into owner_data

extern const char* memo_open_key_name;  // "Ctrl-Enter" (the key is KEY_CTRL_ENTER)
extern KeyCode memo_end_key;            // KEY_ESC
extern const char* memo_end_key_name;   // "Esc"
extern KeyBinding memo_exit_binding;    // {null, KEY_ESC, EC_EXIT}: pushed onto editor_keys
extern KeyBinding* saved_f3_binding;    // the widget's F3 and F4 nodes while they are out of its list
extern KeyBinding* saved_f4_binding;

// Starts the widget (init_text_editor) and plugs the three routines below
// into the form engine's hooks (and the memo row count into form_memo_rows).
void install_memo_field();
// 1 for a memo field (drawn), 0 for any other field (nothing drawn).
int16_t draw_memo_field(FormField* fields, int16_t index);
// The key that ends the field: the first key other than Ctrl-Enter, or 0
// after an edit (the form stays on the field); 0 for a non-memo field.
KeyCode memo_field_key(FormField* fields, int16_t index);
// At the form's end: memo windows deleted, the widget's key list restored.
void release_memo_fields(FormField* fields);
// The memo edited in a pop-up of the given screen cells; returns the
// widget's last key. In display-only mode (tk.pick.display_only) the text is
// shown, the pop-up stays open and its window id is returned.
KeyCode edit_memo_popup(int16_t top, int16_t left, int16_t bottom, int16_t right, EditBuffer* buffer,
                        const char* title);
