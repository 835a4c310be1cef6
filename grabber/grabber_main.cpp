/*
 * Brings the grabber up, runs its two-item menu and ends the program. start_up_grabber has to come
 * first, since it hooks the task switcher, checks the kernel and fills the image table that the
 * Grab Folder and the viewer use. The menu then repeats until may_quit agrees, and exit_grabber
 * gives back the database hold and the switcher's vector. After a suspension reload_after_suspend
 * rereads the database and queues a key that tells the screen in use about it.
 */
#include "grabber/grabber_main.h"

#include <cstdio>
#include <cstring>

#include "grabber/grab_folder.h"
#include "grabber/grabber_state.h"
#include "grabber/grabber_versions.h"
#include "grabber/image_database.h"
#include "grabber/image_viewer.h"
#include "calculator/calculator_versions.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/pcx_kit.h"
#include "runtime/applet_exit.h"
#include "runtime/critical_error.h"
#include "runtime/help_launcher.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

const char* const GRABBER_TITLE = "Pivora Grab Menu ";
MessageTable grabber_message_table;

namespace {

constexpr const char* CONFIG_FAILED = "Unable to load PVX Pro configuration file.";

const KernelCheck GRABBER_KERNEL_CHECK{"Must be run from within PVX kernel!", GRABBER_EXIT_OK,
                                       "Wrong version of Pivora Professional!", false,
                                       [](const char* message, int16_t code) { exit_grabber(message, code); }};

constexpr const char* FOLDER_TEXT = "Folder   - Copy, Delete, Edit, or View image database.";
constexpr const char* QUIT_TEXT = "Quit     - Exit grab menu and return to application.";

void show_config_error_box(const char* message) { show_error_box_calculator(message); }

void set_toolkit_options() {
  tk.popup_close_zone = 0;
  tk.pick.key_help = 0;
  tk.shadow_on_mono = 1;
  tk.popup_shadow = 1;
  tk.shadow_attr = 0x70;
  form_options.form_flags = FORM_SCROLL_BAR | FORM_MEMO_FRAME | FORM_MEMO_REVERSE;
  form_options.yes_no_chars = "yYnN";
}

// The viewer's chipset from the kernel block's display code.
void set_viewer_chipset() {
  // Without a kernel block there is no display code, and the PCX library keeps the chipset it has.
  if (kernel_link.block == nullptr) return;
  // The two numberings differ, so the code is translated and not passed on: display code 8 becomes
  // chipset 2. Codes not listed change nothing.
  switch (kb_display_code(kernel_link.block)) {
    case 2: pcx_set_chipset(4); break;
    case 8: pcx_set_chipset(2); break;
    case 11: pcx_set_chipset(1); break;
    case 12: pcx_set_chipset(5); break;
    case 13: pcx_set_chipset(3); break;
    default: break;
  }
}

// The switcher's query before a suspension or the program's end: the save
// says itself when it fails.
void save_before_suspension() { save_image_database(); }

// Leaving the menu ends the program; changes that could not be saved keep
// it running unless the user gives them up.
bool may_quit() {
  // The order matters: a table without changes is not written, and the question comes up only
  // after a save has failed.
  if (!grab.unsaved || save_image_database()) return true;
  return ask_yes_no(-1, -1, " Quit ", "Quit without saving the image database?", 0) == 'Y';
}

// A copy of the scheduler's table, so that replacing an entry for the grabber leaves the
// scheduler's own table alone.
void build_message_table() {
  grabber_message_table = scheduler_message_table;
  message_table = &grabber_message_table;
}

}  // namespace

void start_up_grabber() {
  build_message_table();
  init_screen();
  set_toolkit_options();
  install_task_switcher_hook(&grab.old_task_switch_vector);
  // Goes to end_applet with the saved vector, so it is set only once the vector has been stored.
  grab.task_switch_hooked = true;
  switcher_client.save_data = &save_before_suspension;
  install_critical_error_handler();
  trap_break(&grab.break_flag);

  // Set before the configuration is read, so that an exit asked for there goes through
  // exit_grabber.
  kernel_config_hooks.exit_program = GRABBER_KERNEL_CHECK.exit;
  kernel_config_hooks.show_error_box = &show_config_error_box;
  check_kernel(GRABBER_KERNEL_CHECK);
  if (!load_configuration()) exit_grabber(CONFIG_FAILED, GRABBER_EXIT_FATAL);

  restore_text_screen();
  init_screen();
  open_line_windows_grabber();
  start_mouse();

  grab.help_file = "GRABBER.HLP";
  grab.help_topic = "";
  // The launcher gets the addresses of the fields, not their present values; the menu and the
  // folder need only assign grab.help_topic to change what F1 shows.
  help_launcher.help_file = &grab.help_file;
  help_launcher.help_topic = &grab.help_topic;
  set_hotkey(KEY_F1, &launch_help);
  hide_cursor();

  // Zero-filled slots count as blank records. The table must exist before the load, which without
  // one takes in no records.
  grab.images = static_cast<ImageRecord*>(far_calloc(IMAGE_TABLE_SLOTS, sizeof(ImageRecord)));
  if (grab.images == nullptr) exit_grabber(nullptr, GRABBER_EXIT_FATAL);
  idle.actions.refresh_after_suspend = &reload_after_suspend;
  // Comes before the load because it decides grab.read_only, and a read-only grabber must not
  // rename a database it does not recognise.
  hold_image_database();
  load_image_database();
  set_viewer_chipset();
}

int load_configuration() {
  if (!read_kernel_config(nullptr)) return 0;
  grab.text_mode = kconfig.text_mode;
  grab.screen_rows = kconfig.screen_rows;
  return 1;
}

void draw_grabber_title_bar(const char* text) {
  select_window(0);
  uint8_t normal = 0x07, bright = 0x0F, border = 0x07;
  get_colours(0, &normal, nullptr, &bright, &border);
  fill_rect(0, 0, 2, 79, normal, ' ');
  draw_single_frame(0, 0, 2, 79);
  draw_vline(0, 16, 3, 1, tk.attr_border, 0);
  draw_vline(0, 63, 3, 1, tk.attr_border, 0);
  print_centred(1, bright, "%s", text);
  fill_rect(3, 0, tk.last_row, 79, border, kconfig.fill_char);
  install_idle_hook(1, 2, 1, 67, normal, normal);
}

void show_usage_box() {
  select_window(0);
  uint8_t normal = 0x07;
  get_colours(COLOUR_SET_DIALOG, &normal, nullptr, nullptr, nullptr);
  if (!grab.usage_shown) {
    fill_rect(4, 7, 6, 72, normal, ' ');
    // The frame routine takes no colour and uses tk.attr_border, so that is swapped for the call
    // and put back.
    const uint8_t saved = tk.attr_border;
    tk.attr_border = normal;
    draw_single_frame(4, 7, 6, 72);
    tk.attr_border = saved;
    char title[] = " Usage Information ";
    // Centres the title over the 66 columns from 7 to 72: its 19 characters leave 47, half of that
    // is 23, and it starts in column 30.
    put_string(4, static_cast<int16_t>(7 + (66 - static_cast<int>(std::strlen(title))) / 2), normal, title);
    grab.usage_shown = 1;
  }
  // Outside the test, so the count is brought up to date even when the box is already there.
  print_at(5, 9, normal, "Images in database.......................%20d", grab.image_count);
}

void hide_usage_box() {
  if (!grab.usage_shown) return;
  select_window(0);
  fill_rect(4, 7, 12, 72, kconfig.colour_scheme.classes[COLOUR_CLASS_SCREEN].border, kconfig.fill_char);
  grab.usage_shown = 0;
}

int16_t run_grab_menu() {
  DropdownItem items[3] = {};
  items[0].text = FOLDER_TEXT;
  items[0].code = GRAB_MENU_FOLDER;
  items[1].text = QUIT_TEXT;
  items[1].code = GRAB_MENU_QUIT;
  int16_t default_item = 1;
  for (;;) {
    grab.help_topic = "Pivora Grab Menu";
    show_usage_box();
    const int16_t hint = show_pick_hint_grabber();
    // These hotkeys hold only while the menu runs. They are cleared before the Grab Folder opens,
    // which reads F10 and the reload key itself.
    set_hotkey(KEY_F10, &remap_accept_cancel_key);
    set_hotkey(KEY_RELOAD, static_cast<int16_t (*)(KeyCode)>(&return_true));
    const int16_t result = run_dropdown_menu(-1, -1, items, default_item, nullptr);
    set_hotkey(KEY_RELOAD, nullptr);
    set_hotkey(KEY_F10, nullptr);
    close_window(hint);
    hide_usage_box();
    // Any result but the folder item counts as a wish to quit, not just the Quit item.
    if (result != GRAB_MENU_FOLDER) {
      if (may_quit()) return result;
      continue;
    }
    run_grab_folder();
    default_item = 1;
  }
}

// The table is reread first, so that the list woken by the key draws the new records. The counter
// serves a list whose key was swallowed elsewhere.
void reload_after_suspend() {
  reload_image_database();
  ++grab.reloads;
  push_key(KEY_RELOAD);
}

// Can be called at any stage of the start-up: a hold of 0 is skipped, and the hook flag tells
// end_applet whether there is a vector to restore.
void exit_grabber(const char* message, int16_t code) {
  release_image_database();
  end_applet({&grab.task_switch_hooked, grab.old_task_switch_vector, true}, message, code);
}

void grabber_main(int, char**) {
  start_up_grabber();
  draw_grabber_title_bar(GRABBER_TITLE);
  // Returns only after may_quit has agreed, so no save is needed before the exit.
  run_grab_menu();
  exit_grabber(nullptr, GRABBER_EXIT_OK);
}
