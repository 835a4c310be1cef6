// The page layout engine in scaled points.
#include "printing/page_layout.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "platform/little_endian.h"
#include "printing/driver_memory.h"
#include "printing/driver_messages.h"
#include "printing/driver_system.h"
#include "printing/fonts.h"
#include "printing/output_devices.h"

// Keeps a logical position on the page in scaled points and turns it into the motion sequences and
// bytes the printer gets. print_char is the main path: it enters the page body, selects the font,
// fits page.x and page.y to the margins, has move_head_to_position bring the head there and sends
// the character. Moves are worked out against page.model, which compute_motion_model derives from
// the font, the device record and the printer layout, so it must run again when these change.
// eject_page prints the footer and sets pending flags; the paper moves at the next head move.
// page.stage records how far job, printer and font output have started, and run_end_chain undoes
// them in reverse.
PageLayout page;
FeatureHooks feature_hooks;
PrinterLayoutRecord printer_layout;

namespace {

constexpr int32_t SP_MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t SP_MIN = std::numeric_limits<int32_t>::min();

// Sums and products are formed in 64 bits and pass through here, so a length out of range stops at
// the limit instead of wrapping to the other sign.
ScaledPoint saturate(int64_t v) {
  if (v > SP_MAX) return SP_MAX;
  if (v < SP_MIN) return SP_MIN;
  return static_cast<ScaledPoint>(v);
}

ScaledPoint abs_sp(ScaledPoint v) { return v < 0 ? -v : v; }

// The layout stack: one saved level per slot record.
constexpr int LAYOUT_LEVELS = 999;
// pop_layout takes the margins back from the memory block, but the flags and the font from the
// slot itself. The block stays with the slot after a pop and is used again by the next push at
// that depth.
struct SavedLayout {
  uint16_t block = 0;
  LayoutState layout;
  uint16_t flags = 0;
  FontState font;
  bool used = false;
};
// A local static is built at the first call, so the constructor of initial_hooks can already reset
// the slots during program start.
std::array<SavedLayout, LAYOUT_LEVELS>& levels() {
  static std::array<SavedLayout, LAYOUT_LEVELS> storage;
  return storage;
}

// Runs a header or footer routine with a layout, position and state of its own. The routine may
// change margins and font freely, since pop_layout brings them back; x, y and state are not on the
// layout stack and are kept in locals. The pop also ends font output, so the caller has to select
// its font again before printing.
void run_region_routine(PageRoutine routine, uint16_t region_state, ScaledPoint region_y) {
  if (!routine || routine == hook_nothing) return;  // no routine: the runner does nothing
  push_layout();
  const ScaledPoint saved_x = page.x;
  const ScaledPoint saved_y = page.y;
  const uint16_t saved_state = page.state;
  page.x = page.layout.left_margin;
  page.y = region_y;
  page.state = region_state;
  routine();
  page.x = saved_x;
  page.y = saved_y;
  page.state = saved_state;
  pop_layout();
}

bool mode_needs_bins(uint16_t mode) { return mode == 0 || mode == 1 || mode == 3 || mode == 5; }

// A new sheet under paper control, by the printer's paper mode: the bin
// sequence that feeds it (at the job's end the eject sequence when the
// printer has one), or a form feed; the head is then at the top of form.
void start_sheet(bool job_start) {
  // Called from move_head_to_position under paper control. send is the slot whose sequence goes
  // out, or -1 for none; form_feed asks for a plain form feed instead.
  PrinterModel& m = page.model;
  const auto& bins = printer_layout.bin_sequences;
  const bool job_end = page.state == DRIVER_FINISHING;
  int send = -1;
  bool form_feed = false;
  // Modes 3 and 4 send the bin of the page before: the new page's own bin
  // goes out at the page after it.
  int16_t page_bin = -1;
  // The last slot of bin_sequences holds the eject sequence, not a bin. Without one, the end of
  // the job feeds a sheet by the same rules as a new page.
  if (job_end && bins[PAPER_BINS - 1]) {
    send = PAPER_BINS - 1;
  } else {
    switch (printer_layout.paper_mode) {
      case 1:
      case 2:
        // At the job's start, bin 0 with no eject sequence leaves send at -1, so the sheet already
        // in the printer is used.
        if (!job_start || page.bin != 0 || bins[PAPER_BINS - 1]) send = page.bin;
        break;
      case 3:
      case 4:
        if (!job_start) send = page.last_bin >= 0 ? page.last_bin : page.bin;
        page_bin = static_cast<int16_t>(page.bin);  // at the start: the sheet in the printer came from it
        break;
      default:  // 5 and 6
        // The bin sequence is sent at the start or on a change of bin; a further page from the
        // same bin takes a form feed.
        if (job_start || page.bin != page.last_bin)
          send = page.bin;
        else
          form_feed = true;
        break;
    }
  }
  const bool sequence = send >= 0 && bins[static_cast<std::size_t>(send)];
  if (sequence) {
    feature_hooks.send_sequence(bins[static_cast<std::size_t>(send)], 1);
    // The eject slot is left out here, because last_bin has to name a real bin.
    if (send < PAPER_BINS - 1) page.last_bin = static_cast<int16_t>(send);
  }
  // This must follow the assignment above, which has just stored the bin that was sent. In mode 3
  // with page one from bin 0 and page two from bin 2, the start sends nothing and stores 0; page
  // two sends bin 0 and then stores 2 for the page after it.
  if (page_bin >= 0) page.last_bin = page_bin;
  if (!sequence && !form_feed && send < 0) return;  // the job starts on the sheet that is in the printer
  // A slot was chosen but has no sequence, or a form feed was asked for: either way a form feed
  // brings the new sheet.
  if (!sequence) send_motion_sequence(0, 0x0C, 1);
  m.head_y = m.y_origin;
  return_carriage();
}

void run_header() {
  run_region_routine(feature_hooks.header, DRIVER_HEADER, page.layout.top_margin / 2);
}

void run_footer() {
  run_region_routine(feature_hooks.footer, DRIVER_FOOTER, page.page_length - page.layout.bottom_margin / 2);
}

// The count of page-length units for a length, at most the printer's largest count.
int32_t page_length_count(ScaledPoint length) {
  const ScaledPoint unit = printer_layout.page_length_unit;
  int32_t count = static_cast<int32_t>((static_cast<int64_t>(length) + unit / 2) / unit);
  if (printer_layout.page_length_largest_count && count > printer_layout.page_length_largest_count)
    count = printer_layout.page_length_largest_count;
  return count;
}

void begin_job_output() {
  open_output_device();
  feature_hooks.send_sequence(drv.device.open_sequence_id, 1);
}

// Sends the setup in a fixed order: first init sequence, the bytes of the select file, second init
// sequence, page length. The motion model is computed last because the page length may have
// changed on the way.
void begin_printer_setup() {
  feature_hooks.send_sequence(printer_layout.init_sequence, 1);
  if (printer_layout.select_file && *printer_layout.select_file) {
    const int16_t handle = driver_open_file(printer_layout.select_file, DRV_FILE_READ, 0);
    if (handle < 0) {
      show_driver_message(driver_message_table, DMSG_SELECT_FILE, MSG_FATAL, printer_layout.select_file);
      return;
    }
    uint8_t buffer[128];
    // The file goes to the printer unchanged, 128 bytes at a time, until a read gives nothing or
    // fails.
    for (;;) {
      const int32_t got = driver_read_file(handle, buffer, sizeof buffer);
      if (got <= 0) break;
      for (int32_t i = 0; i < got; ++i) output_byte(buffer[i]);
    }
    driver_close_file(handle);
  }
  feature_hooks.send_sequence(printer_layout.second_init_sequence, 1);
  if (printer_layout.page_length_sequence && printer_layout.page_length_unit > 0 &&
      page.page_length != printer_layout.form_length) {
    const int32_t count = page_length_count(page.page_length);
    feature_hooks.send_sequence(printer_layout.page_length_sequence, static_cast<uint16_t>(count));
    // The printer holds a whole number of units, so the page takes the rounded length: with a unit
    // of 100, a page of 1149 is set as 11 units and becomes 1100. The former lengths are kept for
    // end_printer_setup.
    const ScaledPoint new_length = saturate(static_cast<int64_t>(count) * printer_layout.page_length_unit);
    page.page_length_changed = true;
    page.former_page_length = page.page_length;
    page.former_form_length = printer_layout.form_length;
    const ScaledPoint change = new_length - printer_layout.form_length;
    page.page_length = new_length;
    printer_layout.form_length = new_length;
    // Zero stays zero here, since compute_motion_model reads it as "use the page length".
    if (printer_layout.printable_length) printer_layout.printable_length += change;
  }
  compute_motion_model();
  // The head is taken to be at the origin after the setup sequences; later moves are worked out as
  // differences from this place.
  page.model.head_x = page.model.x_origin;
  page.model.head_y = page.model.y_origin;
  return_carriage();
}

void begin_font_output() {
  feature_hooks.font_download(0);
  feature_hooks.send_sequence(fonts.font.metrics.select_sequence, fonts.font.select_parameter);
  // Step widths, line units and motion sequences belong to the font, so the model has to follow
  // the new font before a carriage return is sent from it.
  compute_motion_model();
  // A select sequence may move the head; a font that sends none leaves it
  // where it is, so that plain text stays plain on a font change.
  if (fonts.font.metrics.select_sequence) return_carriage();
}

void end_printer_setup() {
  if (page.page_length_changed) {
    const int32_t count = page_length_count(page.former_form_length);
    feature_hooks.send_sequence(printer_layout.page_length_sequence, static_cast<uint16_t>(count));
    page.page_length = page.former_page_length;
    // This uses the form length that is still in force, so it must come before form_length is put
    // back on the next line.
    if (printer_layout.printable_length) printer_layout.printable_length += page.former_form_length - printer_layout.form_length;
    printer_layout.form_length = page.former_form_length;
    page.page_length_changed = false;
  }
  feature_hooks.send_sequence(printer_layout.reset_sequence, 1);
}

// Takes the stages down from the top. end_font_output lowers the stage to STAGE_PRINTER, which
// still meets the next two conditions, so a job with a font selected passes through the three
// steps in turn.
void run_end_chain() {
  if (page.stage >= STAGE_FONT) end_font_output();
  if (page.stage >= STAGE_PRINTER) end_printer_setup();
  if (page.stage >= STAGE_JOB) {
    feature_hooks.send_sequence(drv.device.close_sequence_id, 1);
    close_output_device();
    page.state = DRIVER_OPEN;
  }
  page.stage = STAGE_NONE;
}

// Frees the layout stack's blocks (the end of a job).
void free_layout_levels() {
  // Goes through the whole array and not just the current depth, because popped levels keep their
  // blocks.
  for (SavedLayout& level : levels()) {
    if (level.block) free_memory_block(level.block);
    level = SavedLayout{};
  }
  page.layout_depth = 0;
  page.layout_cleanup_registered = false;
}

void clip_horizontal_move() {
  const PrinterModel& m = page.model;
  // An empty range means that no printable width is known, and the position is left alone.
  // Otherwise a position outside is moved to the nearer edge and reported in drv.last_error, and
  // printing goes on.
  if (m.printable_right <= m.printable_left) return;
  if (page.x < m.printable_left) {
    page.x = m.printable_left;
    drv.last_error = LAYOUT_MOVE_CUT;
  } else if (page.x > m.printable_right) {
    page.x = m.printable_right;
    drv.last_error = LAYOUT_MOVE_CUT;
  }
}

void clip_vertical_move() {
  const PrinterModel& m = page.model;
  if (m.printable_bottom <= m.printable_top) return;
  if (page.y < m.printable_top) {
    page.y = m.printable_top;
    drv.last_error = LAYOUT_MOVE_CUT;
  } else if (page.y > m.printable_bottom) {
    page.y = m.printable_bottom;
    drv.last_error = LAYOUT_MOVE_CUT;
  }
}

// The gate in front of each printed character. The first character after setup opens the body and
// marks header, page start and job start as pending, so that the first head move carries them out.
// It fails when the driver is closed.
bool enter_page_body() {
  if (page.state == DRIVER_CLOSED) {
    drv.last_error = -1;
    return false;
  }
  if (is_setup_state(page.state)) {
    page.state = DRIVER_BODY;
    page.header_pending = true;
    page.page_start_pending = true;
    page.job_start_pending = true;
    page.new_page_pending = false;
    page.form_feed_pending = false;
  } else if (page.state == DRIVER_BODY && page.page_length > 0 && page.y > page.page_length) {
    const ScaledPoint kept_x = page.x;
    const ScaledPoint old_y = page.y;
    // eject_page puts the position at the top of the new page, so x and the part of y that ran
    // over are put back afterwards: on a page of 1000, y 1030 becomes 30 on the next page.
    eject_page();
    page.x = kept_x;
    page.y = old_y % page.page_length;
  }
  // Something is being put on this page, so a later eject_page has to act on it again.
  page.page_ejected = false;
  drv.last_error = 0;
  return true;
}

void default_send_sequence(uint16_t, uint16_t) {}
uint8_t default_map(uint8_t c) { return c; }
ScaledPoint default_extra(uint8_t) { return 0; }
void default_after(uint8_t) {}
void default_download(uint16_t) {}
int16_t default_check() { return 0; }
int16_t default_switch(uint16_t) { return 0; }

}  // namespace

// Fixed little-endian image: five lengths in bytes 0 to 19, reserved from 20, the tab width at 62
// and the spare words at 66 and 68, so image needs at least 70 bytes. unpack_layout must keep the
// same offsets and order.
void pack_layout(const LayoutState& l, uint8_t* image) {
  const ScaledPoint lengths[5] = {l.top_margin, l.bottom_margin, l.left_margin, l.right_margin, l.line_height};
  for (int i = 0; i < 5; ++i) write_le32(image + 4 * i, static_cast<uint32_t>(lengths[i]));
  for (size_t i = 0; i < l.reserved.size(); ++i) image[20 + i] = l.reserved[i];
  write_le32(image + 62, static_cast<uint32_t>(l.tab_width));
  write_le16(image + 66, l.spare[0]);
  write_le16(image + 68, l.spare[1]);
}

void unpack_layout(const uint8_t* image, LayoutState& l) {
  ScaledPoint* lengths[5] = {&l.top_margin, &l.bottom_margin, &l.left_margin, &l.right_margin, &l.line_height};
  for (int i = 0; i < 5; ++i) *lengths[i] = static_cast<ScaledPoint>(read_le32(image + 4 * i));
  for (size_t i = 0; i < l.reserved.size(); ++i) l.reserved[i] = image[20 + i];
  l.tab_width = static_cast<ScaledPoint>(read_le32(image + 62));
  l.spare[0] = read_le16(image + 66);
  l.spare[1] = read_le16(image + 68);
}

ScaledPoint inches_to_sp(int32_t hundredths) {
  const int64_t scaled = static_cast<int64_t>(hundredths) * 473628672;  // 1/100 in = 47362.8672
  // Half the divisor, with the sign of the value, rounds to nearest on both sides of zero: 50
  // hundredths give 2368143.36, stored as 2368143. The product needs 64 bits, as 5 hundredths
  // already exceed 32.
  const int64_t q = (scaled + (scaled < 0 ? -5000 : 5000)) / 10000;
  return saturate(q);
}

ScaledPoint points_to_sp(int32_t points) { return saturate(static_cast<int64_t>(points) * SP_PER_POINT); }

// Rounds the magnitude and puts the sign back, so halves go away from zero for an even step. With
// step 10, 25 gives 30 and -25 gives -30. A step of 0 leaves the value as it is.
ScaledPoint round_to_multiple(ScaledPoint value, ScaledPoint step) {
  if (step == 0) return value;
  const int64_t s = step < 0 ? -static_cast<int64_t>(step) : step;
  const int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
  const int64_t rounded = (v + s / 2) / s * s;
  return saturate(value < 0 ? -rounded : rounded);
}

// With a sequence the parameter goes out once as its count; without one the default byte is
// repeated that many times, so 0, 0x0A and 3 send three line feeds. A default byte of 0 sends
// nothing.
void send_motion_sequence(uint16_t sequence_id, uint8_t default_byte, uint16_t parameter) {
  if (sequence_id) {
    feature_hooks.send_sequence(sequence_id, parameter);
    return;
  }
  if (!default_byte) return;
  for (uint16_t i = 0; i < parameter; ++i) output_byte(default_byte);
}

// Covers a distance in whole units, in pieces of at most largest units, and returns the distance
// really covered so that the caller can keep the head position exact. With unit 10, largest 3 and
// distance 47 it sends 3 and then 2 units and returns 50. A distance that rounds to no unit, or a
// negative one, sends nothing.
int32_t emit_repeated_motion(uint16_t sequence, uint8_t default_byte, ScaledPoint unit, uint16_t largest,
                             int32_t distance) {
  if (unit <= 0) return 0;
  int64_t covered = 0;
  const uint16_t limit = largest ? largest : 1;
  for (;;) {
    int64_t d = (static_cast<int64_t>(distance) - covered + (static_cast<int64_t>(unit) + 1) / 2) / unit;
    if (d <= 0) break;
    if (d > limit) d = limit;
    send_motion_sequence(sequence, default_byte, static_cast<uint16_t>(d));
    covered += d * unit;
  }
  return saturate(covered);
}

// Derives the printer model from the font's motion records, the device and the printer layout. The
// head position itself is left untouched. It has to run again after a change of font, page length,
// duplex state or page side.
void compute_motion_model() {
  PrinterModel& m = page.model;
  const HorizontalMotion& h = fonts.font.horizontal;
  const VerticalMotion& v = fonts.font.vertical;
  m.h_mode = h.mode;
  m.step_sequence = h.step_sequence;
  // A font without a step of its own moves by blanks, so the step is the width of a space. The
  // fallback keeps the step above zero, as later code divides by it.
  m.step_width = h.step_width > 0 ? h.step_width : get_char_advance(' ');
  if (m.step_width <= 0) m.step_width = DEFAULT_PITCH;
  m.step_largest = h.largest_count ? h.largest_count : 1;
  m.return_sequence = h.return_sequence;
  if (h.mode == 3) {
    m.x_origin = printer_layout.origin_x_mode3;
    m.printable_left = printer_layout.printable_left_mode3;
  } else {
    m.x_origin = drv.device.left_offset;
    m.printable_left = drv.device.left_offset;
  }
  const ScaledPoint width = printer_layout.printable_width ? printer_layout.printable_width : page.page_width;
  m.printable_right = saturate(static_cast<int64_t>(m.printable_left) + width);
  if (m.printable_right > page.page_width) m.printable_right = page.page_width;
  // Set here because the vertical limits and form_match further down depend on it.
  page.paper_control = paper_control_available();
  // In duplex the sides have alignment words of their own.
  uint16_t h_alignment = printer_layout.horizontal_alignment;
  uint16_t v_alignment = printer_layout.vertical_alignment;
  if (page.duplex_sent) {
    const bool odd = page.side % 2 == 1;
    h_alignment = odd ? printer_layout.odd_horizontal_alignment : printer_layout.even_horizontal_alignment;
    v_alignment = odd ? printer_layout.odd_vertical_alignment : printer_layout.even_vertical_alignment;
  }
  ScaledPoint h_shift = 0;
  // When the paper is wider than the page, the alignment word 1 shifts by the whole difference and
  // 2 by half. With paper 1000 and page 800, word 2 moves the origin from 0 to -100: the carriage
  // rests 100 to the left of page x 0.
  if (printer_layout.paper_width > page.page_width) {
    const ScaledPoint diff = printer_layout.paper_width - page.page_width;
    if (h_alignment == 1) h_shift = diff;
    if (h_alignment == 2) h_shift = diff / 2;
  }
  m.x_origin -= h_shift;
  m.printable_left -= h_shift;
  m.printable_right -= h_shift;

  m.v_mode = v.mode;
  m.feed_sequence = v.feed_sequence;
  m.line_unit = v.line_unit > 0 ? v.line_unit : DEFAULT_LINE_UNIT;
  m.feed_largest = v.largest_count ? v.largest_count : 1;
  m.reverse_sequence = v.reverse_sequence;
  m.reverse_unit = v.reverse_unit;
  m.reverse_largest = v.reverse_largest_count;
  m.largest_reverse_step = v.largest_reverse_step;
  // Modes from 3 up position absolutely, so no stated limit means that any upward move is
  // possible.
  if (m.largest_reverse_step == 0 && v.mode >= 3) m.largest_reverse_step = SP_MAX;
  m.y_origin = v.mode == 5 ? printer_layout.origin_y_mode5 : drv.device.top_offset;
  m.printable_top = 0;
  m.printable_bottom = page.page_length;
  if (page.paper_control) {
    // The printer says where on the sheet it can print.
    m.printable_top = printer_layout.printable_top;
    const ScaledPoint length = printer_layout.printable_length ? printer_layout.printable_length : page.page_length;
    m.printable_bottom = saturate(static_cast<int64_t>(m.printable_top) + length);
    if (m.printable_bottom > page.page_length) m.printable_bottom = page.page_length;
  }
  ScaledPoint v_shift = 0;
  if (printer_layout.form_length > page.page_length) {
    const ScaledPoint diff = printer_layout.form_length - page.page_length;
    if (v_alignment == 1) v_shift = diff;
    if (v_alignment == 2) v_shift = diff / 2;
  }
  m.y_origin -= v_shift;
  m.printable_top -= v_shift;
  m.printable_bottom -= v_shift;
  // With paper control the bin sequences change the sheet, not form feeds.
  m.form_match = !page.paper_control && abs_sp(printer_layout.form_length - page.page_length) < m.line_unit / 2;
  // Distances below half a unit are not worth a move, because they would round to no steps.
  m.snap_y = m.line_unit / 2;
  m.snap_x = m.step_width / 2;
}

// Sends nothing when the head is already at the origin. In modes 2 and 3 a step sequence with
// count 0 follows the carriage return.
void return_carriage() {
  PrinterModel& m = page.model;
  if (m.head_x == m.x_origin) return;
  send_motion_sequence(m.return_sequence, 0x0D, 1);
  if (m.h_mode == 2 || m.h_mode == 3) send_motion_sequence(m.step_sequence, 0, 0);
  m.head_x = m.x_origin;
}

// Brings the real head to page.x and page.y, and on the way does the work left pending by
// eject_page and enter_page_body: header, new sheet, duplex switch and form feed. At the end
// page.x and page.y take the place really reached, which may differ from the target by part of a
// step.
void move_head_to_position() {
  if (!is_printing_state(page.state)) return;
  PrinterModel& m = page.model;
  ScaledPoint target_y = page.y;
  const ScaledPoint target_x = page.x;
  const bool v_due = abs_sp(target_y - m.head_y) >= m.snap_y;
  const bool h_due = v_due || abs_sp(target_x - m.head_x) >= m.snap_x;
  if (!v_due && !h_due && !page.page_start_pending) return;

  if (page.header_pending && page.state != DRIVER_FINISHING) {
    // The flag is cleared first, because the header's own characters come back into this method
    // and would otherwise start the header again. The target was copied to locals above, and the
    // header's first move deals with the other pending work.
    page.header_pending = false;
    run_header();
    page.last_x = -1;
    page.last_y = -1;
  }
  if (page.new_page_pending || page.job_start_pending) {
    if (page.paper_control)
      start_sheet(!page.new_page_pending);
    else if (page.new_page_pending || (page.job_start_pending && target_y < m.head_y - m.snap_y))
      page.form_feed_pending = true;
    page.new_page_pending = false;
    page.job_start_pending = false;
  }
  if (page.page_start_pending) {
    page.page_start_pending = false;
    if (page.duplex != page.duplex_sent) {
      feature_hooks.send_sequence(page.duplex ? printer_layout.duplex_on_sequence : printer_layout.duplex_off_sequence,
                                  1);
      page.duplex_sent = page.duplex;
      page.side = 1;
      // The sides may be aligned differently in duplex, so origin and limits are derived anew from
      // side 1.
      compute_motion_model();
    }
    feature_hooks.font_end();
  }
  // The target lies on the next form but y is counted from the current one. With pages of 1000,
  // head at 900 and target 100, the target becomes 1100: 200 further down, or a form feed and 100
  // more when form_match is set.
  if (page.form_feed_pending) target_y = saturate(static_cast<int64_t>(target_y) + page.page_length);

  bool moved_down_a_page = false;
  if (abs_sp(target_y - m.head_y) >= m.snap_y || page.form_feed_pending) {
    if (m.v_mode <= 2) {
      if (target_y < m.head_y && (m.v_mode == 1 || m.v_mode == 2) && m.reverse_unit > 0) {
        ScaledPoint step = m.largest_reverse_step;
        // The way up is made half an inch longer than needed, where the limits allow it, and the
        // forward feed further down brings the head back to the target. Mode 1 does not go above
        // the origin. If the permitted step falls short of the target, no reverse motion is sent.
        const ScaledPoint wanted = saturate(static_cast<int64_t>(m.head_y - target_y) + SP_HALF_INCH);
        if (step == 0 || step > wanted) step = wanted;
        if (m.v_mode == 1 && step > m.head_y - m.y_origin) step = m.head_y - m.y_origin;
        if (step >= m.head_y - target_y) {
          m.head_y -= emit_repeated_motion(m.reverse_sequence, 0, m.reverse_unit, m.reverse_largest, step);
        }
      }
      if (m.form_match) {
        if (m.head_y < m.y_origin && target_y >= m.y_origin) {
          send_motion_sequence(0, 0x0C, 1);
          m.head_y = m.y_origin;
        } else if (target_y >= m.y_origin + page.page_length - m.snap_y) {
          send_motion_sequence(0, 0x0C, 1);
          m.head_y = m.y_origin + page.page_length;
          moved_down_a_page = true;
        }
      }
      if (target_y - m.head_y >= m.snap_y) {
        m.head_y += emit_repeated_motion(m.feed_sequence, 0x0A, m.line_unit, m.feed_largest, target_y - m.head_y);
      }
    } else {
      // These modes count from y_origin rather than from the head. An upward move is limited to
      // largest_reverse_step, and a target at the origin or above sends count 0.
      ScaledPoint wanted = target_y;
      if (m.head_y - wanted > m.largest_reverse_step) wanted = m.head_y - m.largest_reverse_step;
      const int64_t count = (static_cast<int64_t>(wanted) - m.y_origin + m.line_unit / 2) / m.line_unit;
      if (count > 0) {
        m.head_y = m.y_origin + emit_repeated_motion(m.feed_sequence, 0x0A, m.line_unit, m.feed_largest,
                                                      wanted - m.y_origin);
      } else {
        send_motion_sequence(m.feed_sequence, 0, 0);
        m.head_y = m.y_origin;
      }
    }
    // Horizontal motion after a vertical move starts from the left origin.
    return_carriage();
  }
  if (page.form_feed_pending || moved_down_a_page) {
    page.form_feed_pending = false;
    if (page.page_length > 0) {
      // Brings the head position back into the new page. The remainder keeps the sign of the
      // dividend, hence the correction for negative values. A place within half a line of the
      // page's end counts as the next top: with length 1000 and snap 5, 996 becomes 0.
      ScaledPoint within = (m.head_y - m.y_origin) % page.page_length;
      if (within < 0) within += page.page_length;
      if (page.page_length - within <= m.snap_y) within = 0;
      m.head_y = m.y_origin + within;
    }
    page.y = m.head_y;
  }

  if (h_due && abs_sp(target_x - m.head_x) >= m.snap_x) {
    // Modes 0 and 1 reach a place to the left by going back to the origin first and moving right
    // from there.
    if (m.h_mode <= 1 && target_x < m.head_x) return_carriage();
    if (m.h_mode == 0) {
      ScaledPoint distance = target_x - m.head_x;
      // Bit 0 is set while no font is selected. Taking off half a step cancels the rounding in
      // emit_repeated_motion, so the count rounds down: with step 10, a distance of 47 gives 4
      // steps instead of 5.
      if (page.layout_flags & 1) distance = target_x - (m.step_width + 1) / 2 - m.head_x;
      m.head_x += emit_repeated_motion(m.step_sequence, 0x20, m.step_width, m.step_largest, distance);
    } else {
      const int64_t count = (static_cast<int64_t>(target_x) - m.x_origin + m.step_width / 2) / m.step_width;
      if (count > 0) {
        m.head_x = m.x_origin + emit_repeated_motion(m.step_sequence, 0x20, m.step_width, m.step_largest,
                                                      target_x - m.x_origin);
      } else {
        send_motion_sequence(m.step_sequence, 0, 0);
        m.head_x = m.x_origin;
      }
    }
  }
  page.x = m.head_x;
  page.y = m.head_y;
}

// Starts whatever stages are still missing, so output opens with the first character and not
// before. Job and printer are marked before their begin step runs, so an end chain started from
// within that step would close them too.
void ensure_font_selected() {
  if (page.stage < STAGE_JOB) {
    page.stage = STAGE_JOB;
    begin_job_output();
  }
  if (page.stage < STAGE_PRINTER) {
    page.stage = STAGE_PRINTER;
    begin_printer_setup();
  }
  if (page.stage < STAGE_FONT) {
    begin_font_output();
    page.stage = STAGE_FONT;
    page.layout_flags &= static_cast<uint16_t>(~1u);
  }
}

// Also the way to change fonts: with the stage lowered, the next ensure_font_selected sends the
// select sequence of whatever font is then current.
void end_font_output() {
  if (page.stage < STAGE_FONT) return;
  feature_hooks.send_sequence(fonts.font.metrics.deselect_sequence, 1);
  page.stage = STAGE_PRINTER;
  page.layout_flags |= 1;
}

// Returns 0 for a character without width, which print_char takes as nothing to print;
// extra_advance is not asked in that case.
ScaledPoint get_char_advance(uint8_t c) {
  const uint8_t units = feature_hooks.width_units ? feature_hooks.width_units(c) : char_width_units(c);
  if (units == 0) return 0;
  return saturate(static_cast<int64_t>(units) * fonts.font.metrics.pitch + feature_hooks.extra_advance(c));
}

// Handles control codes by their unmapped value and prints the rest. The result is the advance
// including the extra: negative for a backspace, 0 for line and page controls and for characters
// that cannot be printed.
ScaledPoint print_char(uint8_t c) {
  if (!enter_page_body()) return 0;
  ensure_font_selected();
  uint8_t mapped = c;
  if (page.state < DRIVER_MEASURING) mapped = c == 0 ? 0 : feature_hooks.map_character(c);
  const ScaledPoint blank = get_char_advance(' ');
  switch (c) {
    case 10:
      new_line();
      return 0;
    case 8:
      page.x -= blank;
      return -blank;
    case 13:
      page.x = page.layout.left_margin;
      return 0;
    case 12:
      // enter_page_body has just cleared page_ejected, so a second form feed in a row ejects a
      // page too.
      eject_page();
      return 0;
    case 9: {
      const ScaledPoint t = page.layout.tab_width;
      if (t == 0) return 0;
      // Tab stops count from the left margin. With margin 100 and tab width 300, x 450 is 50 past
      // a stop and moves 250 to 700. A place exactly on a stop moves a full tab, and x 80, left of
      // the margin, moves 20 to 100.
      ScaledPoint into = (page.x - page.layout.left_margin) % t;
      if (into < 0) into += t;
      const ScaledPoint moved = t - into;
      page.x += moved;
      return moved;
    }
    case 0:
      move_head_to_position();
      return 0;
    default:
      break;
  }
  const ScaledPoint advance = get_char_advance(c);
  if (advance == 0 || mapped == 0) return 0;
  const ScaledPoint descent = fonts.font.metrics.descent;
  const ScaledPoint ascent = fonts.font.metrics.ascent;
  const bool new_line_started = page.y != page.last_y;
  if (page.state == DRIVER_BODY) {
    // The page break is tested just at the start of a line, so a line already begun stays together
    // on its page.
    if (new_line_started && page.page_length != 0 &&
        page.y >= page.page_length - page.layout.bottom_margin - descent) {
      eject_page();
      // The character at hand goes on the new page, which must therefore count as not yet ejected.
      page.page_ejected = false;
    }
    if (page.x < page.layout.left_margin) page.x = page.layout.left_margin;
    const ScaledPoint right = page.page_width - page.layout.right_margin;
    // There is no line wrap: a character that would cross the right margin is moved back to end on
    // it. With the margin at 800 and an advance of 50, x 780 becomes 750.
    if (static_cast<int64_t>(page.x) + advance > right) page.x = right - advance;
    // The first line of a page is lowered until its ascent fits below the top margin. The
    // comparison is made again because an eject above has reset last_y.
    if (page.y != page.last_y && page.y < page.layout.top_margin + ascent) page.y = page.layout.top_margin + ascent;
  } else if (page.state == DRIVER_HEADER) {
    if (page.y > page.layout.top_margin - descent) page.y = page.layout.top_margin - descent;
  } else if (page.state == DRIVER_FOOTER) {
    const ScaledPoint bottom = page.page_length - page.layout.bottom_margin + ascent;
    if (page.y > bottom) page.y = bottom;
  }
  clip_horizontal_move();
  clip_vertical_move();

  const bool measuring = page.state >= DRIVER_MEASURING;
  // Selecting a font for output returns the carriage: the head then has to
  // come back to x even on the line and at the place printed last.
  const bool head_away = abs_sp(page.x - page.model.head_x) >= page.model.snap_x;
  if (page.x != page.last_x || page.y != page.last_y || (head_away && !measuring)) {
    move_head_to_position();
    // The move may have run the header, and its pop_layout ends font output, so the font has to be
    // selected once more before the character.
    ensure_font_selected();
    if (!measuring) {
      const uint16_t saved_state = page.state;
      const ScaledPoint offset = fonts.font.fine.baseline_offset;
      page.state = DRIVER_MOVING;
      // The offset is added just for the move. page.y goes back to the line's own position
      // afterwards, so that the next character on the line still matches last_y.
      page.y += offset;
      move_head_to_position();
      page.state = saved_state;
      page.y -= offset;
    }
  }
  // Every character's own start is remembered (not only where the head had
  // to move), so that an overprint lands on the character just printed.
  if (!measuring) {
    page.start_x = page.x;
    page.start_y = page.y + fonts.font.fine.baseline_offset;
  }
  // The width the printer itself moves for the character, without the extra advance. The head
  // model and page.x go forward by the same amount, so text that follows directly needs no new
  // motion.
  const ScaledPoint physical = saturate(static_cast<int64_t>(feature_hooks.width_units ? feature_hooks.width_units(c)
                                                                                       : char_width_units(c)) *
                                        fonts.font.metrics.pitch);
  {
    bool composite = false;
    if (printer_layout.composite_sequence && printer_layout.composite_list) {
      for (const char* p = printer_layout.composite_list; *p; ++p)
        if (static_cast<uint8_t>(*p) == c) composite = true;
    }
    // Characters in composite_list go out through the composite sequence with the unmapped code as
    // its parameter.
    if (composite)
      feature_hooks.send_sequence(printer_layout.composite_sequence, c);
    else
      output_byte(mapped);
    page.model.head_x += physical;
  }
  page.x += physical;
  if (!measuring) {
    page.last_x = page.x;
    page.last_y = page.y;
    // The hook sees the unmapped character here; afterwards the field holds the mapped one.
    page.last_character = c;
    feature_hooks.after_character(c);
    page.last_character = mapped;
  }
  return advance;
}

ScaledPoint print_string(const char* text) {
  ScaledPoint total = 0;
  if (!text) return 0;
  for (; *text; ++text) total += print_char(static_cast<uint8_t>(*text));
  return total;
}

// Text beyond 255 characters is cut off. Unlike print_string, which returns the sum, this returns
// the advance of the last character.
ScaledPoint print_formatted(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  ScaledPoint last = 0;
  for (const char* p = buffer; *p; ++p) last = print_char(static_cast<uint8_t>(*p));
  return last;
}

// The room below the current line once descent and baseline offset are taken off; it can be
// negative. In the body the nearer of bottom margin and printable limit counts: with page 1000,
// margin 100, printable bottom 850, y 700, descent 10 and no offset, 140 are left.
ScaledPoint get_space_left() {
  ScaledPoint bottom;
  if (page.state == DRIVER_HEADER) {
    bottom = page.layout.top_margin;
  } else if (page.state == DRIVER_FOOTER) {
    bottom = page.model.printable_bottom;
  } else {
    bottom = page.page_length - page.layout.bottom_margin;
    if (page.model.printable_bottom > 0 && page.model.printable_bottom < bottom) bottom = page.model.printable_bottom;
  }
  return bottom - page.y - fonts.font.metrics.descent - fonts.font.fine.baseline_offset;
}

// Changes just the logical position. The head follows with the next character, and print_char
// tests for the page break then, so blank lines send no motion by themselves.
void new_line() {
  note_driver_work();  // a blank line is a step of the job too
  driver_idle();
  page.y += page.layout.line_height;
  page.x = page.layout.left_margin;
}

void set_header_hook(PageRoutine routine) { feature_hooks.header = routine; }
void set_footer_hook(PageRoutine routine) { feature_hooks.footer = routine; }

void set_header_height(ScaledPoint height) {
  // A line not yet printed on moves with the margin: from height 100 to 150, y 112 becomes 162.
  // This needs the old margin and so comes before the assignment.
  if (page.y != page.last_y) page.y += height - page.layout.top_margin;
  page.layout.top_margin = height;
}

// Ends the page logically: the footer is printed, the position goes to the top and the paper feed
// is left to the next move. A second call does nothing until something has been printed.
void eject_page() {
  if (page.page_ejected) return;
  // Refuses the header and footer states, so a page routine cannot eject the page it is being run
  // for.
  if (page.state != DRIVER_BODY && page.state != DRIVER_FINISHING) return;
  if (page.state != DRIVER_FINISHING) run_footer();
  page.y = page.layout.top_margin + page.layout.line_height;
  page.x = page.layout.left_margin;
  page.page_start_pending = true;
  page.new_page_pending = true;
  // Set after the footer, because printing the footer goes through enter_page_body, which clears
  // the flag.
  page.page_ejected = true;
  page.header_pending = true;
  page.last_x = -1;
  page.last_y = -1;
  if (page.duplex_sent) {
    ++page.side;
    // The next page is on the other side of the sheet and may use the other pair of alignment
    // words.
    compute_motion_model();
  }
  if (page.stage >= STAGE_JOB) {
    return_carriage();
    flush_output_device();
  }
}

// Needs a known paper mode and a sequence for bin 0. Modes 1, 3 and 5 also need a device that
// reports bins.
bool paper_control_available() {
  const uint16_t mode = printer_layout.paper_mode;
  if (mode == 0 || mode >= PAPER_MODES || printer_layout.bin_sequences[0] == 0) return false;
  return !mode_needs_bins(mode) || drv.device.bins > 0;
}

int16_t set_paper_bin(uint16_t bin) {
  if (page.state == DRIVER_CLOSED) return drv.last_error = -1;
  // A bin count of 0 sets no limit, so the sequence alone decides. The last slot is refused below
  // because it holds the eject sequence. The bin takes effect when the next sheet is started.
  const bool installed = drv.device.bins == 0 || bin < drv.device.bins;
  if (!paper_control_available() || bin >= PAPER_BINS - 1 || !printer_layout.bin_sequences[bin] || !installed)
    return drv.last_error = LAYOUT_PAPER_FEATURE;
  page.bin = bin;
  return drv.last_error = 0;
}

int16_t set_duplex(bool on) {
  if (page.state == DRIVER_CLOSED) return drv.last_error = -1;
  if (!printer_layout.duplex_on_sequence || !printer_layout.duplex_off_sequence)
    return drv.last_error = LAYOUT_PAPER_FEATURE;
  page.duplex = on;  // told to the printer at the next page's start
  return drv.last_error = 0;
}

void reset_layout() {
  const DeviceRecord& d = drv.device;
  page.layout = LayoutState{};
  page.layout.top_margin = d.top_margin;
  page.layout.bottom_margin = d.bottom_margin;
  page.layout.left_margin = d.left_margin;
  page.layout.right_margin = d.right_margin;
  page.layout.line_height = d.line_height;
  page.layout.tab_width = SP_0_8_INCH;
  page.layout_flags = 1;
}

// The order matters: the page size comes from the device, the position from the margins that
// reset_layout sets, and the motion model from the page size.
void begin_page_setup() {
  page.page_length = drv.device.page_length;
  page.page_width = drv.device.page_width;
  reset_layout();
  page.x = page.layout.left_margin;
  page.y = page.layout.top_margin + page.layout.line_height;
  page.last_x = -1;
  page.last_y = -1;
  page.state = DRIVER_OPEN;
  compute_motion_model();
}

int16_t push_layout() {
  if (!is_setup_state(page.state) && !is_printing_state(page.state)) return drv.last_error = -1;
  if (page.layout_depth <= -LAYOUT_LEVELS) return drv.last_error = -1;
  // The depth counts down from 0, and its negative is the slot: the first push uses slot 0 and
  // leaves the depth at -1. At -999 the stack is full and the push is refused.
  SavedLayout& level = levels()[static_cast<size_t>(-page.layout_depth)];
  if (!level.block) {
    level.block = alloc_memory_block(LAYOUT_BLOCK_SIZE, 1, 8, 1, 0);
    if (!level.block) return drv.last_error = 10;
  }
  level.layout = page.layout;
  uint8_t image[LAYOUT_BLOCK_SIZE];
  pack_layout(page.layout, image);
  write_memory_block(image, level.block, 0, LAYOUT_BLOCK_SIZE, 0);
  level.flags = page.layout_flags;
  save_font_state(level.font);
  level.used = true;
  page.layout_cleanup_registered = true;
  --page.layout_depth;
  if (page.state == DRIVER_OPEN) page.state = DRIVER_CONFIGURED;
  return drv.last_error = 0;
}

int16_t pop_layout() {
  // The deselect sequence is read from the current font, so it goes out before another font takes
  // its place.
  end_font_output();
  // A pop with nothing pushed falls back to the device's margins and the default font, and reports
  // LAYOUT_NO_PUSHED.
  if (page.layout_depth == 0) {
    reset_layout();
    select_default_font();
    return drv.last_error = LAYOUT_NO_PUSHED;
  }
  // Raised before the slot is looked up, the reverse of push_layout: from -1 it becomes 0 and
  // finds slot 0.
  ++page.layout_depth;
  SavedLayout& level = levels()[static_cast<size_t>(-page.layout_depth)];
  uint8_t image[LAYOUT_BLOCK_SIZE] = {};
  read_memory_block(level.block, 0, LAYOUT_BLOCK_SIZE, 0, image);
  unpack_layout(image, page.layout);
  page.layout_flags = level.flags;
  restore_font_state(level.font);
  level.used = false;
  return drv.last_error = 0;
}

// Finishes the current page, feeds the last sheet, closes the started stages and returns the page
// to its closed condition. Calling it on a closed driver still runs the cleanup in the lower half.
int16_t end_print_job() {
  if (page.state != DRIVER_CLOSED) {
    if (page.state >= DRIVER_BODY && !page.page_ejected) {
      // eject_page prints the footer in the body state alone, so that state is set first.
      page.state = DRIVER_BODY;
      eject_page();
    }
    // The last sheet is fed out, also when its eject was made by the caller
    // and the form feed still waits for the next page's first move.
    if (page.state >= DRIVER_BODY && page.new_page_pending && page.stage >= STAGE_JOB) {
      // In this state move_head_to_position leaves the header out and start_sheet prefers the
      // eject sequence, so the last sheet is fed without starting a printed page.
      page.state = DRIVER_FINISHING;
      page.y = page.model.y_origin;  // the next sheet's top of form
      page.x = page.model.x_origin;
      move_head_to_position();
      flush_output_device();
    }
    if (page.state > DRIVER_CONFIGURED) page.state = DRIVER_FINISHING;
    run_end_chain();
  }
  if (feature_hooks.close_database) feature_hooks.close_database();
  // Comes after the eject and the end chain, since the footer still pushes and pops a layout
  // level.
  free_layout_levels();
  reset_fonts_for_job_end();
  page.header_pending = page.page_start_pending = page.job_start_pending = false;
  page.new_page_pending = page.form_feed_pending = page.page_ejected = false;
  page.bin = 0;
  page.last_bin = -1;
  page.duplex = page.duplex_sent = false;
  page.side = 1;
  page.state = DRIVER_CLOSED;
  drv.last_error = 0;
  return 0;
}

void abort_print_job(int16_t) {
  if (page.stage >= STAGE_JOB)
    for (int i = 0; i < 20; ++i) output_byte(0);
  if (page.state > 32) {
    page.state = DRIVER_FINISHING;
    // Marks the page as done, so that end_print_job does not eject it again and no footer is
    // printed for a job being aborted.
    page.page_ejected = true;
    page.y = page.model.y_origin + page.model.line_unit;
    move_head_to_position();
  }
  end_print_job();
}

void reset_page_layout() {
  page = PageLayout{};
  printer_layout = PrinterLayoutRecord{};
  feature_hooks = FeatureHooks{};
  feature_hooks.map_character = default_map;
  feature_hooks.extra_advance = default_extra;
  feature_hooks.after_character = default_after;
  feature_hooks.spacing_reset = nullptr;
  feature_hooks.font_download = default_download;
  feature_hooks.font_end = hook_nothing;
  feature_hooks.download_check = default_check;
  feature_hooks.symbol_set_switch = default_switch;
  feature_hooks.send_sequence = default_send_sequence;
  // Clears the slots without freeing their blocks. free_layout_levels, run by end_print_job, does
  // that, so a job has to be ended before this is called.
  for (SavedLayout& level : levels()) level = SavedLayout{};
}

namespace {
// The hook table starts with its defaults.
struct InitialHooks {
  // Objects in one source file are constructed in the order of their definitions, so page,
  // feature_hooks and printer_layout exist before this runs. Placed above them, its settings would
  // be lost when they are constructed.
  InitialHooks() { reset_page_layout(); }
} initial_hooks;
}  // namespace
