// A print driver with a chosen file device (D:\OUT.PRN): a US letter page
// of 8.5 x 11 in with 0.5 in margins and 1/6 in lines, the built-in font,
// and control sequences recorded into the output as "<id:parameter>".
#pragma once
#include <string>

#include "printing/fonts.h"
#include "printing/page_layout.h"
#include "tests/printing/print_fixture.h"

inline void record_sequence(uint16_t id, uint16_t parameter) {
  if (id == 0) return;  // names no sequence: nothing is sent
  const std::string text = "<" + std::to_string(id) + ":" + std::to_string(parameter) + ">";
  for (char c : text) output_byte(static_cast<uint8_t>(c));
}

class PrintLayoutFixture : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    reset_page_layout();
    reset_fonts();
    record_hooks();
    feature_hooks.send_sequence = record_sequence;
    drv.device.output_type = OUTPUT_FILE;
    drv.device_file_name = "D:\\OUT.PRN";
    drv.device.page_length = SP_11_INCH;
    drv.device.page_width = SP_8_5_INCH;
    drv.device.top_margin = SP_HALF_INCH;
    drv.device.bottom_margin = SP_HALF_INCH;
    drv.device.left_margin = SP_HALF_INCH;
    drv.device.right_margin = SP_HALF_INCH;
    drv.device.line_height = SP_SIXTH_INCH;
  }
  void TearDown() override {
    reset_page_layout();
    reset_fonts();
    PrintFixture::TearDown();
  }

  // The device is chosen and the font loaded, as after opening the database.
  void open_page() {
    begin_page_setup();
    load_current_font();
  }

  std::string output() const { return get("OUT.PRN"); }
};
