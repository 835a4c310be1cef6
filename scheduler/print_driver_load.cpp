// Loading the print driver for the schedule: the database, the device entry
// of the configured printer, the font slots and the page set-up.
#include "scheduler/print_driver_load.h"

#include <cstring>

#include "printing/device_selection.h"
#include "printing/driver_messages.h"
#include "printing/driver_system.h"
#include "printing/fonts.h"
#include "printing/printer_database.h"
#include "runtime/common_boxes.h"
#include "scheduler/printer_setup.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

PrintSetup print_setup;

namespace {

constexpr int16_t FIRST_SERIAL_DEVICE = 3;  // "COM 1"
constexpr uint16_t PARITY_EVEN_INDEX = 2;
constexpr uint16_t PARITY_EVEN_CODE = 3;
constexpr int32_t SP_PER_THOUSANDTH = 4736;  // of an inch
// The calendar and the To-Do box's top border take the first ten body
// lines; a page needs one row below them, or the To-Do rows would never
// advance and the day would print page after page.
constexpr int16_t MIN_BODY_LINES = 11;

uint8_t dialog_attr() {
  uint8_t attr = 0;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  return attr;
}

}  // namespace

bool printer_database_exists() {
  return (driver_file_attributes(sched.printer_db_path) & DRV_ATTR_UNUSABLE) == 0;
}

void apply_port_settings(const SchedulerConfig& config, DeviceRecord& device) {
  if (config.device < FIRST_SERIAL_DEVICE) {
    device.output_type = OUTPUT_PARALLEL;
    device.port = static_cast<uint16_t>(config.device + 1);
  } else {
    device.output_type = OUTPUT_SERIAL;
    device.port = static_cast<uint16_t>(config.device - 2);
    device.baud_code = static_cast<uint16_t>(config.baud_rate);
    device.data_bits_code = static_cast<uint16_t>(config.data_bits);
    device.parity_code = config.parity == PARITY_EVEN_INDEX ? PARITY_EVEN_CODE : static_cast<uint16_t>(config.parity);
    device.stop_bits_code = static_cast<uint16_t>(config.stop_bits);
  }
  device.time_out = static_cast<uint16_t>(config.time_out);
}

int16_t load_print_driver() {
  if (!printer_database_exists()) {
    show_error_box("%s", PRINTER_DB_NOT_FOUND);
    return 0;
  }
  const int16_t box = open_status_box(-1, -1, dialog_attr(), "%s", LOADING_DRIVER_TEXT);
  install_font_download();
  install_width_table();
  install_scalable_fonts();
  install_symbol_sets();
  set_printer_database_path(sched.printer_db_path);
  const int16_t opened = open_printer_database(1);
  if (opened == 1 || opened == 2) {
    close_status_box(box);
    show_error_box("%s", opened == 1 ? PRINTER_DB_UNABLE : PRINTER_DB_EMPTY);
    return 0;
  }
  find_first_device();
  while (drv.last_error != SELECT_NO_ENTRY) {
    if (std::strcmp(sched_config.printer_name, drv.device_name) == 0) {
      apply_port_settings(sched_config, drv.device);
      driver_hooks.display = show_printer_message;
      driver_hooks.prompt = wait_printer_reply;
      const uint16_t set = fonts.font.entry.symbol_set;
      print_setup.symbol_set_flag = (set == 1 || set == 2) ? 1 : 0;
      close_status_box(box);
      return 1;
    }
    find_next_device();
  }
  close_status_box(box);
  show_error_box("%s", PRINTER_NOT_IN_DB);
  return 0;
}

void load_print_fonts() {
  const int16_t box = open_status_box(-1, -1, dialog_attr(), "%s", LOADING_FONTS_TEXT);
  const uint16_t quality = sched_config.print_quality == 1 ? LETTER_QUALITY : 0;
  match_font(0, 2, 0, 10, 0, 0, quality);
  define_font_slot(TEXT_SLOT);
  match_font(0, 2, 0, 10, 0, 3, quality);
  define_font_slot(HIGHLIGHT_SLOT);
  close_status_box(box);
}

int16_t set_up_page(int16_t top_thousandths, int16_t bottom_margin, PageRoutine header, PageRoutine footer) {
  if (header) set_header_hook(header);
  if (footer) set_footer_hook(footer);
  set_header_height(static_cast<ScaledPoint>(top_thousandths) * SP_PER_THOUSANDTH);
  page.layout.bottom_margin = static_cast<ScaledPoint>(bottom_margin);
  // A database may give a line height or a page length of 0: no page could
  // hold a line then, and the division below would have no divisor.
  print_setup.body_lines = 0;
  if (page.layout.line_height > 0 && page.page_length > 0)
    print_setup.body_lines = static_cast<int16_t>(get_space_left() / page.layout.line_height - 3);
  if (print_setup.body_lines < MIN_BODY_LINES) {
    show_error_box("%s", PAGE_TOO_SHORT);
    return 0;
  }
  return 1;
}
