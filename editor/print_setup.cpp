// The " Print Setup " form of the print formatter and its checks.
#include <algorithm>
#include <cstdio>

#include "editor/editor_versions.h"
#include "editor/print_formatter.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/toolkit_state.h"

namespace {

// Shows the print settings in a pop-up form and checks them before they are accepted. The settings
// are copied into a local set of unsigned words that the form's fields edit in place, and the key
// hook reaches that copy through a file-level pointer set only while the form runs. On F9 the hook
// corrects some values and refuses others with an error box, which keeps the form open until the
// layout is consistent. The copy goes back to the caller's settings only after acceptance, so
// cancelling leaves them unchanged.
const char* const NO_YES[] = {"No", "Yes", nullptr};

// The form's values while it runs; the number fields are 16-bit unsigned.
struct SetupValues {
  // Member order matters: values_of fills this struct by position, and neighbouring members share
  // a type, so swapping two would still compile but mix up their values.
  uint16_t copies, first_page, page_length, line_spacing, tab_expand;
  uint16_t top_margin, left_margin, right_margin, bottom_margin;
  uint16_t header_offset, subheader_offset, footer_offset;
  HeaderTemplate header, subheader, footer;
};
// Link between print_setup and its key hook, whose parameters do not carry this struct. It points
// at a local variable of print_setup, so it has to be null again before that function returns;
// while it is null the hook does nothing.
SetupValues* form_values = nullptr;

// A negative setting wraps round here, -1 becoming 65535, and the signed casts at the end of
// print_setup turn it back.
SetupValues values_of(const PrintSettings& s) {
  auto u = [](int16_t v) { return static_cast<uint16_t>(v); };
  return SetupValues{u(s.copies),        u(s.first_page), u(s.page_length),  u(s.line_spacing),
                     u(s.tab_expand),    u(s.top_margin),    u(s.left_margin),  u(s.right_margin),
                     u(s.bottom_margin), u(s.header_offset), u(s.subheader_offset), u(s.footer_offset),
                     s.header,           s.subheader,        s.footer};
}

// The form's choice fields (their index words).
constexpr int PAUSE_FIELD = 3, NUMBERS_FIELD = 4, STRIP_FIELD = 5, TRUNCATE_FIELD = 6;

// The form's top row: centred (-1) where the screen has room for its box
// (a border, its rows, a blank row, the status row and a border) above the
// three rows a pop-up leaves free at the bottom; on a 25-line screen it
// starts on the top row, without the blank row, so that every field shows.
int16_t form_top(const FormField* form) {
  int last_row = 0;
  // Field type 0 ends the table, so the form must keep its empty last entry.
  for (const FormField* f = form; f->type != 0; ++f) last_row = std::max<int>(last_row, f->row);
  const int box_rows = last_row + 4;
  const int room = tk.last_row - 2;
  // With the last field on row 19 the box takes 23 rows. When tk.last_row is 24 there is room for
  // 22, which gives row 0; when it is 49 there is room for 47 and the form is centred.
  return box_rows <= room ? -1 : 0;
}

}  // namespace

// The checks stop at the first failure, so one error box appears for each press of F9. Corrections
// made before a failure stay in the form's values.
int16_t check_print_setup(FormField* /*fields*/, int16_t /*index*/, KeyCode key) {
  if (key != KEY_F9 || form_values == nullptr) return 0;
  SetupValues& v = *form_values;
  const int top = v.top_margin, bottom = v.bottom_margin, header = v.header_offset, sub = v.subheader_offset;
  // Read as signed, so 0 and anything above 32767 become one copy without an error.
  if (static_cast<int16_t>(v.copies) <= 0) v.copies = 1;
  // The sum is an int and cannot wrap round. With margins of 3 and 3 a page length of 6 is
  // refused, while 7 leaves one line for text.
  if (top + bottom >= v.page_length) {
    show_error_box_editor("Page length must be at least one line greater than top + bottom margins!");
    return FKA_REDRAW_AND_IGNORE;
  }
  if (v.line_spacing == 0) v.line_spacing = 1;
  if (v.left_margin >= v.right_margin) {
    show_error_box_editor("Left margin must be less than right margin!");
    return FKA_REDRAW_AND_IGNORE;
  }
  if (v.tab_expand < 1 || v.tab_expand > 32) {
    show_error_box_editor("Invalid tab expand size -- valid range is 1 to 32.");
    return FKA_REDRAW_AND_IGNORE;
  }
  if (header > top) {
    if (top == 0) {
      show_error_box_editor("Invalid header offset -- No top margin has been specified!");
    } else {
      show_error_box_editor("Invalid header offset -- valid range is 1 to %d", top);
    }
    return FKA_REDRAW_AND_IGNORE;
  }
  if (sub > top) {
    if (top == 0) {
      show_error_box_editor("Invalid subheader offset -- No top margin has been specified!");
    } else {
      show_error_box_editor("Invalid subheader offset -- valid range is 1 to %d", top);
    }
    return FKA_REDRAW_AND_IGNORE;
  }
  // This applies only when both offsets are in use. With a top margin of 3 and the header at 2,
  // the subheader can only be at 3; with the header at 3 no line is left below it, hence the
  // separate message.
  if (sub > 0 && header > 0 && sub <= header) {
    if (header == top) {
      show_error_box_editor("Subheader cannot be specified with current top margin / header settings.");
    } else {
      show_error_box_editor("Invalid subheader offset -- valid range is %d to %d", header + 1, top);
    }
    return FKA_REDRAW_AND_IGNORE;
  }
  if (v.footer_offset > bottom) {
    if (bottom == 0) {
      show_error_box_editor("Invalid footer offset -- No bottom margin has been specified!");
    } else {
      show_error_box_editor("Invalid footer offset -- valid range is 1 to %d", bottom);
    }
    return FKA_REDRAW_AND_IGNORE;
  }
  return 0;
}

int16_t print_setup(PrintSettings* settings, const char* file_name) {
  const int16_t clock = set_clock_enabled(0);
  FKeyLabels labels{};
  labels[0] = "Help";
  labels[8] = "Print";
  labels[9] = "Cancel";
  draw_fkey_bar_editor(labels);

  // The fields point into this copy and into the shown buffer, so both must live until the form
  // has closed.
  SetupValues values = values_of(*settings);
  char shown[80];
  shorten_path(file_name != nullptr ? file_name : "", shown, 62, 0);
  auto word = [](uint16_t* v) { return static_cast<void*>(v); };
  auto yes_no = [](int16_t v) { return static_cast<uint16_t>(v != 0 ? 1 : 0); };
  void* choices = const_cast<char**>(NO_YES);
  // Choice fields hold their index into NO_YES in the fourth member, 0 for No and 1 for Yes.
  // PAUSE_FIELD to TRUNCATE_FIELD are positions in this table, so adding or moving an entry before
  // them means changing those constants too.
  FormField form[] = {
      {2, 5, FT_TEXT, 0, "Filename:", nullptr},
      {2, 15, FT_TEXT, 0, shown, nullptr},
      {5, 24, FT_WORD, 3, "Number of copies:", word(&values.copies)},
      {6, 24, FT_CHOICE, yes_no(settings->pause_pages), "Pause between pages?", choices},
      {7, 24, FT_CHOICE, yes_no(settings->line_numbers), "Add line numbers?", choices},
      {8, 24, FT_CHOICE, yes_no(settings->strip_high_bit), "Strip high bit?", choices},
      {9, 24, FT_CHOICE, yes_no(settings->truncate_lines), "Truncate long lines?", choices},
      {5, 48, FT_WORD, 3, "Starting page #:", word(&values.first_page)},
      {6, 48, FT_WORD, 3, "Page length:", word(&values.page_length)},
      {7, 48, FT_WORD, 3, "Line spacing:", word(&values.line_spacing)},
      {8, 48, FT_WORD, 3, "Tab expand size:", word(&values.tab_expand)},
      {5, 71, FT_WORD, 3, "Top margin:", word(&values.top_margin)},
      {6, 71, FT_WORD, 3, "Left margin:", word(&values.left_margin)},
      {7, 71, FT_WORD, 3, "Right margin:", word(&values.right_margin)},
      {8, 71, FT_WORD, 3, "Bottom margin:", word(&values.bottom_margin)},
      {12, 14, FT_TEXT, HEADER_TEMPLATE_SIZE - 1, "Header:", values.header.data()},
      {13, 14, FT_WORD, 3, "Offset:", word(&values.header_offset)},
      {15, 14, FT_TEXT, HEADER_TEMPLATE_SIZE - 1, "Subheader:", values.subheader.data()},
      {16, 14, FT_WORD, 3, "Offset:", word(&values.subheader_offset)},
      {18, 14, FT_TEXT, HEADER_TEMPLATE_SIZE - 1, "Footer:", values.footer.data()},
      {19, 14, FT_WORD, 3, "Offset:", word(&values.footer_offset)},
      {},
  };
  const uint8_t separator = form_options.label_separator;
  // The separator belongs to the shared form options, so the old one is kept and put back once the
  // form has closed.
  form_options.label_separator = '\0';
  const int16_t hint = show_form_hint_editor();
  form_values = &values;
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};
  const int16_t result = run_form_popup(form_top(form), 0, form, exit_keys, nullptr, &check_print_setup, nullptr,
                                        nullptr, " Print Setup ");
  // Everything from here to the clock is undone before the result is looked at, so accepting and
  // cancelling leave the same state behind.
  form_values = nullptr;
  if (hint > 0) close_window(hint);
  form_options.label_separator = separator;
  set_clock_enabled(clock);
  if (result != 1) return 0;

  auto s16 = [](uint16_t v) { return static_cast<int16_t>(v); };
  settings->copies = s16(values.copies);
  settings->first_page = s16(values.first_page);
  settings->page_length = s16(values.page_length);
  settings->line_spacing = s16(values.line_spacing);
  settings->tab_expand = s16(values.tab_expand);
  settings->top_margin = s16(values.top_margin);
  settings->left_margin = s16(values.left_margin);
  settings->right_margin = s16(values.right_margin);
  settings->bottom_margin = s16(values.bottom_margin);
  settings->header_offset = s16(values.header_offset);
  settings->subheader_offset = s16(values.subheader_offset);
  settings->footer_offset = s16(values.footer_offset);
  settings->header = values.header;
  settings->subheader = values.subheader;
  settings->footer = values.footer;
  // The form leaves the chosen index in width; the remainder keeps the stored flag at 0 or 1.
  settings->pause_pages = static_cast<int16_t>(form[PAUSE_FIELD].width % 2);
  settings->line_numbers = static_cast<int16_t>(form[NUMBERS_FIELD].width % 2);
  settings->strip_high_bit = static_cast<int16_t>(form[STRIP_FIELD].width % 2);
  settings->truncate_lines = static_cast<int16_t>(form[TRUNCATE_FIELD].width % 2);
  return 1;
}
