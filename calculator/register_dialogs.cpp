// The register commands' dialogs: the register-set pick menu, the register
// prompt with its optional operator, store, recall, clearing a set and the
// set the register panel shows.
#include "calculator/register_dialogs.h"

#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/rpn_stack.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "calculator/calculator_versions.h"
#include "runtime/common_boxes.h"
#include "runtime/screen_setup.h"
#include "toolkit/pick_menus.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// The first letter of each item is data: choose_register_set passes it to
// register_base_for_letter. The order counts as well, since shown_register_set is the item's
// position from 0.
const char* const SET_ITEMS[] = {"Statistical registers", "Financial registers", "User registers", nullptr};
// The first letter of the chosen item is what clear_register_letter receives, so rewording an item
// can change what is cleared.
const char* const CLEAR_ITEMS[] = {"All registers", "Statistical registers", "Financial registers",
                                   "User registers", nullptr};

bool tape() { return calc.calculator_type == CALC_TYPE_TAPE; }

// The set's base index from the first letter of the chosen item; -1 on Esc.
int16_t choose_register_set(const char* title) {
  // The menu counts from 1 and the shown set from 0: with set 1 shown, item 2, the financial
  // registers, is preselected.
  int16_t choice = calc_pick_menu(title, SET_ITEMS, static_cast<int16_t>(calc.shown_register_set + 1));
  if (choice < 1 || choice > 3) return -1;
  return register_base_for_letter(SET_ITEMS[choice - 1][0]);
}

void redraw_after_register_command() {
  show_register_panel();
  show_stack_panel();
  show_x();
}

}  // namespace

int16_t calc_pick_menu(const char* title, const char* const* items, int16_t default_item) {
  set_hotkey(KEY_F9, remap_accept_cancel_key);
  set_hotkey(KEY_F10, remap_accept_cancel_key);
  int16_t hint = show_pick_hint_calculator();
  const KeyCode exit_keys[] = {KEY_ESC, 0};
  int16_t result = run_popup_menu(-1, -1, items, default_item, exit_keys, title);
  if (hint > 0) close_window(hint);
  // The hot keys are set to null, not put back to earlier handlers, so a caller with its own F9 or
  // F10 handler must set it again.
  set_hotkey(KEY_F9, nullptr);
  set_hotkey(KEY_F10, nullptr);
  // Negative results are folded into 0, leaving callers a single value for "nothing chosen".
  return result > 0 ? result : 0;
}

int16_t ask_register(const char* prompt, const char* title, int16_t* index, int16_t* op) {
  // The user registers start at 20, so digit 7 on the tape calculator means register 27.
  int16_t base = 20;
  if (!tape()) {
    base = choose_register_set(title);
    if (base < 0) return 0;
  }
  int16_t top = place_row(-1, 4);
  int16_t window = open_popup(top, 10, static_cast<int16_t>(top + 4), 70, title, COLOUR_SET_DIALOG);
  // A box that cannot be opened counts as a cancel.
  if (window == 0) return 0;
  uint8_t normal = tk.current_window->normal;
  print_centred(3, normal, "%s", "Enter operation [+-/*] if any and register # from 0 to 9");
  print_at(1, 2, normal, "%s", prompt);
  auto prompt_end = static_cast<int16_t>(std::strlen(prompt));
  int16_t chosen_op = 0;
  int16_t result = 0;
  // Only Esc or a digit ends the loop. An operator is just remembered, and a later one replaces
  // it: '+', '*', '3' gives register 3 of the set with '*'.
  for (;;) {
    // One column past the prompt: "Store" has 5 letters, so column 8. The operator is printed at
    // the same place, so a new one overwrites the old.
    set_cursor_in_window(1, static_cast<int16_t>(2 + prompt_end + 1));
    KeyCode key = get_key();
    if (key == KEY_ESC) break;
    if (key == '+' || key == '-' || key == '*' || key == '/') {
      chosen_op = key;
      char text[2] = {static_cast<char>(key), 0};
      print_at(1, static_cast<int16_t>(2 + prompt_end + 1), normal, "%s ", text);
      continue;
    }
    if (key >= '0' && key <= '9') {
      *index = static_cast<int16_t>(base + (key - '0'));
      *op = chosen_op;
      // index and op are written only on this path; after a cancel the caller's variables are
      // unchanged.
      result = 1;
      break;
    }
    flush_keys_beep();
  }
  close_popup();
  return result;
}

void store_register() {
  calc.help_topic = tape() ? "Store Tape Registers - [F5]" : "Store x into a Register - [Shift][F1]";
  int16_t index = 0, op = 0;
  if (ask_register("Store", " Store to which Register? ", &index, &op)) store_into_register(index, op);
  // Runs after a cancel too, so a number being typed is ended either way.
  calc.entry_active = 0;
  redraw_after_register_command();
}

int16_t recall_register() {
  calc.help_topic = tape() ? "Recall Tape Registers - [F6]" : "Recall x from a Register - [Shift][F2]";
  int16_t index = 0, op = 0;
  const int16_t chosen = ask_register("Recall", " Recall which Register? ", &index, &op);
  if (chosen) recall_from_register(index, op);
  calc.entry_active = 0;
  redraw_after_register_command();
  return chosen;
}

void clear_registers(int16_t letter) {
  calc.entry_active = 0;
  if (letter == 0) {
    calc.help_topic = tape() ? "Clear Tape Registers - [F7]" : "Clear Registers - [Shift][F10]";
    int16_t choice = calc_pick_menu(" Select Registers to Clear ", CLEAR_ITEMS,
                                    static_cast<int16_t>(calc.shown_register_set + 1));
    if (choice >= 1 && choice <= 4) letter = CLEAR_ITEMS[choice - 1][0];
  }
  // When the menu was left without a choice, letter is still 0 and is passed on as such.
  clear_register_letter(letter);
  redraw_after_register_command();
}

void choose_shown_registers() {
  calc.help_topic = "Register Set Selection - [Shift][F8]";
  int16_t choice = calc_pick_menu(" Select Registers to Display ", SET_ITEMS, 1);
  // Without a choice the set shown before stays.
  if (choice >= 1 && choice <= 3) calc.shown_register_set = static_cast<int16_t>(choice - 1);
  calc.entry_active = 0;
  show_register_panel();
}
