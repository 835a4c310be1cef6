#include "grabber/grabber_versions.h"

#include <algorithm>
#include <string>

#include "runtime/screen_setup.h"
#include "toolkit/pick_menus.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

int16_t run_dropdown_menu_grabber(int16_t row, int16_t column, const DropdownItem* items, int16_t default_item,
                                  const char* title) {
  const char* choices[PICK_MENU_MAX_CHOICES + 1] = {};
  int16_t count = 0;
  while (count < PICK_MENU_MAX_CHOICES && items[count].text != nullptr) {
    choices[count] = items[count].text;
    ++count;
  }
  static const KeyCode exits[] = {KEY_ESC, 0};
  const int16_t choice = run_popup_menu(row, column, choices, default_item, exits, title);
  if (choice < 1 || choice > count) return 0;
  const DropdownItem& item = items[choice - 1];
  if (item.code < 0) return 0;
  if (item.action != nullptr) return item.action(item.text, item.code);
  return item.code;
}

void open_line_windows_grabber() { open_line_windows(); }

void draw_progress_bar_grabber(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total) {
  int64_t percent = 100;
  int64_t filled = width;
  if (total > 0) {
    percent = std::min<int64_t>(100, (static_cast<int64_t>(done) + 1) * 100 / total);
    filled = (static_cast<int64_t>(done) + 1) * width / total;
    if (filled != total) ++filled;
    filled = std::clamp<int64_t>(filled, 0, width);
  }
  std::string bar(static_cast<std::size_t>(std::max<int16_t>(width, 0)), static_cast<char>(178));
  std::fill_n(bar.begin(), filled, static_cast<char>(176));
  print_at(row, column, tk.attr_normal, "%s %4d%%", bar.c_str(), static_cast<int>(percent));
}
