/*
 * Shows the image table in a scrolling window and runs the key loop that views, exports, deletes,
 * moves, re-describes and sorts its records. The loop turns a key into a wanted index, through
 * moved_cursor, clicked_cursor or a command, and take_cursor clamps that index and scrolls if
 * needed. The records are in grab.images and are changed in place, with grab.unsaved set; the
 * local list object knows only which of them are on the screen. Drawing goes to the selected
 * window, so the list window has to be selected first. Leaving the list saves the table, while a
 * reload throws the window away and builds it again.
 */
#include "grabber/grab_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "grabber/grabber_main.h"
#include "grabber/grabber_state.h"
#include "grabber/grabber_versions.h"
#include "grabber/image_database.h"
#include "grabber/image_viewer.h"
#include "platform/dos_files.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/scroll_bars.h"
#include "runtime/screen_setup.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_menus.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr const char* LIST_TITLE = " Image List ";
constexpr const char* LIST_HEADER = "#          Description        Application Shot In          Date/Time";
constexpr const char* LIST_HINT = "Use cursor keys to move selection bar";
constexpr const char* MOVE_HINT = "Use \x18\x19 to select new position for                       F1-Help F9-Move F10-Quit";
constexpr const char* SHORT_MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The first three are indexes into grab.images, not screen rows. The last one shown is inclusive,
// so last = top - 1 stands for a list with no rows, as with an empty table (top 0, last -1). A
// handle of -1 means that no window is open.
struct FolderList {
  int16_t cursor = 0;
  int16_t top = 0;
  int16_t last = -1;
  int16_t handle = -1;
};
FolderList list;

FKeyLabels folder_labels() {
  return FKeyLabels{"Help", "View", "Export", "Delete", "Move", "EdDesc", nullptr, "Sort", nullptr, "Exit"};
}

// Height and width come from the toolkit's shared state and not from list.handle, so the row
// arithmetic below holds only while the list window is the selected one.
int16_t height() { return tk.win_height; }
int16_t width() { return tk.win_width; }
// One less than the rows shown, so that a page turn keeps one record in view: a height of 20 shows
// rows 2 to 17, which is 16 records, and pages by 15.
int16_t page_rows() { return static_cast<int16_t>(height() - 5); }
int16_t first_list_row() { return 2; }
int16_t last_list_row() { return static_cast<int16_t>(height() - 3); }

// The index is not checked against the rows shown, so callers pass one from list.top onwards that
// fits the window. The number printed is the index plus one.
void draw_row(int16_t index) {
  const ImageRecord& r = grab.images[index];
  char when[20];
  print_at(static_cast<int16_t>(index - list.top + 2), 2, tk.attr_normal, "%03d)  %-25s %-20s  %s", index + 1,
           r.description, r.application, format_shot_time(r.shot_time, when));
}

// Changes only the colours of the row, so the text stays. An empty table or a cursor outside the
// rows shown paints nothing, which keeps the bar off the header and the frame.
void paint_cursor(bool on) {
  if (grab.image_count == 0 || list.cursor < list.top || list.cursor > list.last) return;
  const auto row = static_cast<int16_t>(list.cursor - list.top + 2);
  paint_rect_in_window(row, 2, row, static_cast<int16_t>(width() - 3), on ? tk.attr_reverse : tk.attr_normal);
}

void draw_rows_from(int16_t top) {
  list.top = list.last = top;
  // The click zone depends on how many rows get drawn, so the old zones go before new ones are
  // added; otherwise they would pile up with each scroll.
  remove_window_zones(list.handle);
  int16_t row = first_list_row();
  int16_t index = top;
  for (; index < grab.image_count && row <= last_list_row(); ++index, ++row) draw_row(index);
  list.last = static_cast<int16_t>(index - 1);
  // Wipes what a longer list left below the last record, for instance after a deletion.
  if (row <= last_list_row())
    fill_rect_in_window(row, 1, last_list_row(), static_cast<int16_t>(width() - 2), tk.attr_normal, ' ');
  // Ends at the last record drawn, so that the blank rows below it give no mouse key.
  add_zone(1, 1, static_cast<int16_t>(row - 1), static_cast<int16_t>(width() - 2), KEY_MOUSE, nullptr);
  add_zone(1, static_cast<int16_t>(width() - 1), static_cast<int16_t>(height() - 2),
           static_cast<int16_t>(width() - 1), KEY_MOUSE, nullptr);
}

// Sets list.handle, top and last but not list.cursor; a caller that reopens the list puts the
// cursor back itself.
void open_list_window(int16_t top) {
  FKeyLabels labels = folder_labels();
  draw_fkey_bar(labels);
  list.handle = open_window(5, 1, static_cast<int16_t>(tk.last_row - 3), 78, LIST_TITLE, -1, COLOUR_CLASS_DIALOG);
  select_window(list.handle);
  print_at(1, 4, tk.attr_bright, "%s", LIST_HEADER);
  draw_rows_from(top);
  print_centred(static_cast<int16_t>(height() - 2), tk.attr_bright, "%s", LIST_HINT);
}

// The handle doubles as the open flag, so a second call does nothing.
void close_list_window() {
  if (list.handle < 0) return;
  remove_window_zones(list.handle);
  close_window(list.handle);
  list.handle = -1;
}

// The cursor's new place for a movement key, or -32768 for another key.
int16_t moved_cursor(KeyCode key, int16_t cursor) {
  switch (key) {
    case KEY_UP: return static_cast<int16_t>(cursor - 1);
    case KEY_DOWN: return static_cast<int16_t>(cursor + 1);
    case KEY_HOME: return 0;
    case KEY_END: return static_cast<int16_t>(grab.image_count - 1);
    // The first press goes to the top row shown and the next one turns the page. With records 10
    // to 25 shown and a page of 15, a cursor on 18 goes to 10 and then to -5, which take_cursor
    // makes 0.
    case KEY_PGUP: return cursor == list.top ? static_cast<int16_t>(cursor - page_rows()) : list.top;
    case KEY_PGDN: return cursor == list.last ? static_cast<int16_t>(cursor + page_rows()) : list.last;
    // A value no movement can give: -1 would not do, as Up on the first record returns it.
    default: return INT16_MIN;
  }
}

// Clamps and takes the new cursor, scrolling so that it keeps its place on
// the screen when it leaves the rows shown.
void take_cursor(int16_t wanted) {
  // The upper bound is applied first, so an empty table, whose upper bound is -1, still ends at 0.
  wanted = std::max<int16_t>(0, std::min<int16_t>(wanted, static_cast<int16_t>(grab.image_count - 1)));
  if (wanted == list.cursor) return;
  // Has to come before list.cursor changes, since paint_cursor works on the row of the current
  // cursor.
  paint_cursor(false);
  // The old cursor's distance from the top becomes the new one's: with 10 to 25 shown, going from
  // 25 to 26 gives a distance of 15 and a new top of 11, so the bar stays on the bottom row.
  const auto distance = static_cast<int16_t>(list.cursor - list.top);
  list.cursor = wanted;
  if (wanted < list.top || wanted > list.last) draw_rows_from(std::max<int16_t>(0, static_cast<int16_t>(wanted - distance)));
}

// A click: on the scroll bar, or on a row (the cursor's own row views it).
int16_t clicked_cursor() {
  uint16_t position = static_cast<uint16_t>(list.cursor);
  if (apply_scroll_click(list.handle, SCROLL_EDGE_RIGHT, &position, static_cast<uint16_t>(grab.image_count)))
    return static_cast<int16_t>(position);
  // The first record is on window row 2: a click on row 6 with top 10 gives 6 - 2 + 10 = 14.
  const auto index = static_cast<int16_t>(get_mouse_row_in_window() - 2 + list.top);
  // The queued Enter is read by the next get_key and opens the viewer; the index returned equals
  // the cursor, so nothing moves meanwhile.
  if (index == list.cursor) push_key(KEY_ENTER);
  return index;
}

// A deleted record's picture goes with it only when the record is a real
// one and no other record carries its number: a blank slot carries number
// 0, which is a real record's picture.
bool picture_goes_with(int16_t index) {
  const ImageRecord& record = grab.images[index];
  if (image_record_blank(record)) return false;
  for (int16_t i = 0; i < grab.image_count; ++i)
    if (i != index && grab.images[i].image_number == record.image_number) return false;
  return true;
}

}  // namespace

char* format_shot_time(int32_t shot_time, char* out) {
  const time_t t = shot_time;
  std::tm local{};
  // A time that cannot be converted gives an empty text, so out is a valid string either way.
  if (localtime_r(&t, &local) == nullptr) {
    std::snprintf(out, 20, "%s", "");
    return out;
  }
  // Twelve-hour clock: 14 becomes 2, while 0 and 12 both leave a remainder of 0 and are shown as
  // 12.
  int hour = local.tm_hour % 12;
  if (hour == 0) hour = 12;
  // The text is 19 characters and the terminator, which fills the 20 bytes; the year is cut to
  // four digits to keep it so.
  std::snprintf(out, 20, "%02d %s %04d %02d:%02d%s", local.tm_mday, SHORT_MONTHS[local.tm_mon % 12],
                (local.tm_year + 1900) % 10000, hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
  return out;
}

// Texts compare byte by byte, so capitals come before small letters. A choice other than 1 or 2
// sorts by time, oldest first. Records with equal keys may change places, as std::sort keeps no
// order among them.
void sort_image_table(ImageRecord* table, int16_t count, int16_t choice) {
  auto bytes_less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
  ImageRecord* end = table + count;
  if (choice == 1)
    std::sort(table, end, [&](const ImageRecord& a, const ImageRecord& b) { return bytes_less(a.description, b.description); });
  else if (choice == 2)
    std::sort(table, end, [&](const ImageRecord& a, const ImageRecord& b) { return bytes_less(a.application, b.application); });
  else
    std::sort(table, end, [](const ImageRecord& a, const ImageRecord& b) { return a.shot_time < b.shot_time; });
}

// Works by swapping neighbours, so the records passed keep their order: moving 1 to 3 turns A B C
// D into A C D B. Just one of the loops runs, and neither place is checked against the table.
void move_image_record(ImageRecord* table, int16_t from, int16_t to) {
  while (from < to) {
    std::swap(table[from], table[from + 1]);
    ++from;
  }
  while (from > to) {
    std::swap(table[from], table[from - 1]);
    --from;
  }
}

// An index outside the table removes nothing and comes back unchanged. Otherwise the cursor stays
// on the record that moved up; when the last one went, it steps back, so removing index 4 of five
// returns 2.
int16_t remove_image_record(ImageRecord* table, int16_t& count, int16_t index) {
  if (index < 0 || index >= count) return index;
  std::memmove(table + index, table + index + 1, sizeof(ImageRecord) * static_cast<std::size_t>(count - index - 1));
  --count;
  // The database image is built from all slots, also those behind the count, so a stale copy left
  // here would be written to the file.
  std::memset(&table[count], 0, sizeof(ImageRecord));
  if (index < count) return index;
  return index <= 1 ? 0 : static_cast<int16_t>(index - 2);
}

int16_t delete_image(int16_t index) {
  char question[64];
  std::snprintf(question, sizeof question, "Delete image: %-25s", grab.images[index].description);
  if (ask_yes_no(-1, -1, " Delete Image ", question, 0) != 'Y') return index;
  char path[IMAGE_PATH_SIZE];
  // Must run before the record is removed, because both the check and the path need its number and
  // its index.
  if (picture_goes_with(index)) dos_delete(image_file_path(grab.images[index].image_number, path));
  grab.unsaved = true;
  const int16_t cursor = remove_image_record(grab.images, grab.image_count, index);
  select_window(list.handle);
  // The new cursor can lie above the old top: removing the last record, 20, when it is the only
  // one shown gives cursor 18, and the list is then drawn from 18.
  draw_rows_from(std::min(list.top, cursor));
  return cursor;
}

void edit_image_description(int16_t index) {
  // Editing works on a copy, so a cancelled box leaves the record as it was.
  char text[30];
  std::snprintf(text, sizeof text, "%s", grab.images[index].description);
  if (!ask_text(-1, -1, "Enter/edit the image file description:", text, IMAGE_DESCRIPTION_MAX,
                " Edit Image Description "))
    return;
  std::snprintf(grab.images[index].description, sizeof grab.images[index].description, "%.25s", text);
  grab.unsaved = true;
  select_window(list.handle);
  draw_row(index);
}

// The user picks the place by moving the ordinary list cursor; the table is untouched until Enter
// or F9. The return value is where that cursor ended, also after a cancel.
int16_t move_image(int16_t index) {
  const int16_t saved_window = tk.current_window_id;
  push_zones();
  const int16_t bar = open_window(tk.last_row, 0, tk.last_row, 79, nullptr, WF_CLEAR_ON_SHOW, COLOUR_CLASS_BOTTOM_LINE);
  select_window(bar);
  print_at(0, 0, tk.attr_normal, "%s", MOVE_HINT);
  put_char_attr_in_window(0, 4, tk.attr_bright, 0x18);
  put_char_attr_in_window(0, 5, tk.attr_bright, 0x19);
  print_at(0, 34, tk.attr_reverse, "%s", grab.images[index].description);
  print_at(0, 56, tk.attr_bright, "%s", "F1");
  print_at(0, 64, tk.attr_bright, "%s", "F9");
  print_at(0, 72, tk.attr_bright, "%s", "F10");
  add_zone(0, 4, 0, 4, KEY_UP, nullptr);
  add_zone(0, 5, 0, 5, KEY_DOWN, nullptr);
  add_zone(0, 56, 0, 62, KEY_F1, nullptr);
  add_zone(0, 64, 0, 70, KEY_F9, nullptr);
  add_zone(0, 72, 0, 79, KEY_F10, nullptr);

  select_window(list.handle);
  bool confirmed = false;
  for (;;) {
    select_window(list.handle);
    paint_cursor(true);
    const KeyCode key = get_key();
    select_window(list.handle);
    if (key == KEY_ENTER || key == KEY_F9) {
      confirmed = true;
      break;
    }
    if (key == KEY_ESC || key == KEY_F10) break;
    const int16_t wanted = moved_cursor(key, list.cursor);
    if (wanted == INT16_MIN) {
      flush_keys_beep();
      continue;
    }
    take_cursor(wanted);
  }
  close_window(bar);
  pop_zones();
  select_window(saved_window);
  select_window(list.handle);
  const int16_t place = list.cursor;
  if (!confirmed || place == index) return place;
  // Index is where the record still is, as the loop moved only the bar.
  move_image_record(grab.images, index, place);
  grab.unsaved = true;
  draw_rows_from(list.top);
  return place;
}

// Returns 1 after a sort and 0 when the menu was left without a choice. The menu's items are in
// the order of sort_image_table's choices, so its result is passed on directly.
int16_t sort_images() {
  const int16_t saved_window = tk.current_window_id;
  push_zones();
  const int16_t hint = show_select_bar_hint();
  const char* const choices[] = {"A. Description", "B. Application", "C. Date/Time", nullptr};
  static const KeyCode exits[] = {KEY_ESC, 0};
  const int16_t choice = run_popup_menu(-1, -1, choices, 1, exits, " Image File Sort ");
  close_window(hint);
  pop_zones();
  select_window(saved_window);
  if (choice <= 0) return 0;
  sort_image_table(grab.images, grab.image_count, choice);
  grab.unsaved = true;
  select_window(list.handle);
  draw_rows_from(0);
  return 1;
}

// The outer loop makes one pass for each window built, the inner one a pass for each key.
void run_grab_folder() {
  for (;;) {
    list = FolderList{};
    open_list_window(0);
    // A reload (after a suspension or a capture) rebuilds the list at once,
    // also when a dialog had the reload key.
    const int16_t reloads = grab.reloads;
    bool restart = false;
    for (;;) {
      grab.help_topic = "Grab Folder";
      select_window(list.handle);
      hide_cursor();
      draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, list.cursor, grab.image_count);
      paint_cursor(true);
      const KeyCode key = get_key();
      select_window(list.handle);
      if (key == KEY_F9 || key == KEY_F10 || key == KEY_ESC) {
        // The result of the save is not needed here: if it fails, grab.unsaved stays set and the
        // main menu tries again before it lets the user quit.
        close_list_window();
        save_image_database();
        return;
      }
      int16_t wanted = list.cursor;
      switch (key) {
        case KEY_UP: case KEY_DOWN: case KEY_HOME: case KEY_END: case KEY_PGUP: case KEY_PGDN:
          wanted = moved_cursor(key, list.cursor);
          break;
        case KEY_ENTER:
        case KEY_F2: view_image(list.cursor); break;
        case KEY_F3:
          if (grab.image_count > 0) {
            const int16_t top = list.top;
            const int16_t cursor = list.cursor;
            close_list_window();
            export_image(cursor);
            open_list_window(top);
            list.cursor = cursor;
          }
          break;
        case KEY_F4:
        case KEY_DEL:
          // Setting both values makes the take_cursor below return at once; delete_image has
          // already redrawn the rows for the new cursor. Move and sort do the same.
          if (grab.image_count > 0 && !refuse_database_change()) list.cursor = wanted = delete_image(list.cursor);
          break;
        case KEY_F5:
          if (grab.image_count > 1 && !refuse_database_change()) list.cursor = wanted = move_image(list.cursor);
          break;
        case KEY_F6:
          if (grab.image_count > 0 && !refuse_database_change()) edit_image_description(list.cursor);
          break;
        case KEY_F8:
          if (grab.image_count > 1 && !refuse_database_change() && sort_images()) {
            list.cursor = 0;
            wanted = 0;
          }
          break;
        case KEY_RELOAD: restart = true; break;
        case KEY_MOUSE: wanted = clicked_cursor(); break;
        default: flush_keys_beep(); break;
      }
      // Leaves before take_cursor, because wanted, top and last were worked out for the table as
      // it was before the reload.
      if (restart || grab.reloads != reloads) break;
      select_window(list.handle);
      take_cursor(wanted);
    }
    close_list_window();
  }
}
