// Font records as the printer database stores them: golden bytes, field by
// field, little-endian.
#include <gtest/gtest.h>

#include <vector>

#include "printing/fonts.h"

// Decodes hand-built byte arrays with the unpack functions of printing/fonts.h and compares the
// fields with values worked out from the bytes. The tests share no state and go in one direction
// only, from stored bytes to struct, so they fix the offset, width, sign and byte order of what
// they check. Changing a record's layout means changing its array and expectations together.
TEST(PrintLayoutRecords, FontEntryAndMetrics) {
  // Ten 16-bit words, low byte first: 0x34, 0x12 gives 0x1234, 0xFE, 0xFF gives -2 and so needs a
  // signed read, and 0x40, 0x1F gives 0x1F40 = 8000.
  const uint8_t entry[FONT_ENTRY_SIZE] = {0x34, 0x12, 0x05, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0x01, 0x00,
                                          0x40, 0x1F, 0x0C, 0x00, 0x02, 0x00, 0x20, 0x20, 0x01, 0x00};
  FontEntry e;
  unpack_font_entry(entry, e);
  EXPECT_EQ(e.font_id, 0x1234);
  EXPECT_EQ(e.typeface, 5);
  EXPECT_EQ(e.pitch_code, -2);
  EXPECT_EQ(e.weight, 3);
  EXPECT_EQ(e.style, 1);
  EXPECT_EQ(e.quality, 8000);
  EXPECT_EQ(e.point_size, 12);
  EXPECT_EQ(e.symbol_set, 2);
  // The stored word is 0x2020, so the two flags together must make up exactly bits 5 and 13.
  EXPECT_EQ(e.flags, FONT_SCALABLE | FONT_NEEDS_DOWNLOAD);
  EXPECT_EQ(e.printer_class, 1);

  // The first three fields are 32 bits wide: 0x00073A1D = 473629, then 7 * 65536 and 2 * 65536,
  // that is 7 and 2 points, which the default ascent and descent must equal.
  const uint8_t metrics[FONT_METRICS_SIZE] = {0x1D, 0x3A, 0x07, 0x00, 0x00, 0x00, 0x07, 0x00,
                                              0x00, 0x00, 0x02, 0x00, 0x21, 0x20, 0x22, 0x20};
  FontMetrics m;
  unpack_font_metrics(metrics, m);
  EXPECT_EQ(m.pitch, 473629);
  EXPECT_EQ(m.ascent, DEFAULT_ASCENT);
  EXPECT_EQ(m.descent, DEFAULT_DESCENT);
  EXPECT_EQ(m.select_sequence, 0x2021);
  EXPECT_EQ(m.deselect_sequence, 0x2022);
}

TEST(PrintLayoutRecords, MotionRecords) {
  const uint8_t h[HORIZONTAL_MOTION_SIZE] = {0x02, 0x00, 0x05, 0x20, 0x1D, 0x3A, 0x07, 0x00, 0x7F, 0x00, 0x06, 0x20};
  HorizontalMotion hm;
  unpack_horizontal_motion(h, hm);
  EXPECT_EQ(hm.mode, 2);
  EXPECT_EQ(hm.step_sequence, 0x2005);
  EXPECT_EQ(hm.step_width, 473629);
  EXPECT_EQ(hm.largest_count, 127);
  EXPECT_EQ(hm.return_sequence, 0x2006);

  // The last field is a 32-bit value at offset 18, which is no multiple of 4. A struct with
  // ordinary alignment would place it at 20, so the bytes have to be taken one by one and not
  // overlaid.
  const uint8_t v[VERTICAL_MOTION_SIZE] = {0x01, 0x00, 0x07, 0x20, 0x85, 0x0B, 0x0C, 0x00, 0x01, 0x00, 0x08,
                                           0x20, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x8F, 0x22, 0x24, 0x00};
  VerticalMotion vm;
  unpack_vertical_motion(v, vm);
  EXPECT_EQ(vm.mode, 1);
  EXPECT_EQ(vm.feed_sequence, 0x2007);
  EXPECT_EQ(vm.line_unit, 789381);
  EXPECT_EQ(vm.largest_count, 1);
  EXPECT_EQ(vm.reverse_sequence, 0x2008);
  EXPECT_EQ(vm.reverse_unit, 65536);
  EXPECT_EQ(vm.reverse_largest_count, 3);
  EXPECT_EQ(vm.largest_reverse_step, SP_HALF_INCH);

  std::vector<uint8_t> f(FINE_MOTION_SIZE, 0);
  f[0] = 1;
  f[2] = 0xFF; f[3] = 0xFF; f[4] = 0xFF; f[5] = 0xFF;  // spacing -1
  f[6] = 0x09; f[7] = 0x20;
  // Bytes 10 and 11 stay zero from the vector, making the unit 0x00008000. Read as a signed 16-bit
  // value it would come out as -32768.
  f[8] = 0x00; f[9] = 0x80;                             // unit 32768
  f[12] = 4;
  f[22] = 0x00; f[23] = 0x00; f[24] = 0xFF; f[25] = 0xFF;  // offset -65536
  FineMotion fm;
  unpack_fine_motion(f.data(), fm);
  EXPECT_EQ(fm.mode, 1);
  EXPECT_EQ(fm.spacing, -1);
  EXPECT_EQ(fm.sequence, 0x2009);
  EXPECT_EQ(fm.unit, 32768);
  EXPECT_EQ(fm.largest_count, 4);
  EXPECT_EQ(fm.baseline_offset, -65536);
}

TEST(PrintLayoutRecords, DownloadCompositeAndScalableRecords) {
  const uint8_t d[DOWNLOAD_RECORD_SIZE] = {0x0A, 0x20, 0x0B, 0x20, 0x0C, 0x40, 0, 0, 0x01, 0x00, 0x01, 0x00};
  DownloadRecord dr;
  unpack_download_record(d, dr);
  EXPECT_EQ(dr.start_sequence, 0x200A);
  EXPECT_EQ(dr.end_sequence, 0x200B);
  EXPECT_EQ(dr.file_name, 0x400C);
  EXPECT_EQ(dr.moment, 1);
  EXPECT_EQ(dr.format, 1);

  std::vector<uint8_t> c(COMPOSITE_TABLE_SIZE, 0);
  // An entry takes four bytes, and the percentages are signed: 0xF6 is 246 - 256 = -10.
  c[0] = 0x82; c[1] = '\''; c[2] = 10; c[3] = 0xF6;  // -10 %
  std::array<CompositeEntry, 128> table{};
  unpack_composite_table(c.data(), table);
  EXPECT_EQ(table[0].composite, 0x82);
  EXPECT_EQ(table[0].overprint, '\'');
  EXPECT_EQ(table[0].x_percent, 10);
  EXPECT_EQ(table[0].y_percent, -10);
  // Bytes 1 to 3 are not zero, so a stride shorter than four would show up here.
  EXPECT_EQ(table[1].composite, 0);

  std::vector<uint8_t> s(SCALABLE_RECORD_SIZE, 0);
  s[0] = 1;
  // Sizes are in points times 65536, so a lone byte in the third place sets whole points: s[12] =
  // 4 belongs to the field at offset 10 and gives 4 * 65536. The step has 0x40 in its second byte,
  // 0x4000 = 16384, a quarter of 65536.
  s[2] = 0x00; s[3] = 0x00; s[4] = 0x01; s[5] = 0x00;     // multiplier 65536
  s[6] = 0xE8; s[7] = 0x03;                               // divisor 1000
  s[12] = 0x04;                                           // smallest 4 pt
  s[16] = 0x48;                                           // largest 72 pt
  s[19] = 0x40;                                           // step 1/4 pt
  s[22] = 70; s[24] = 20; s[26] = 50;
  s[28] = 0x8F; s[29] = 0x02;                             // design unit 655
  // Two 0xFF bytes are enough for -1 here, as this spacing is 16 bits wide; the one in the fine
  // motion record takes four.
  s[32] = 0xFF; s[33] = 0xFF;                             // spacing -1
  s[38] = 0xFE; s[39] = 0xFF;                             // offset -2
  s[40] = 20;
  std::vector<uint8_t> widths(SCALABLE_WIDTHS_SIZE, 0);
  // Widths come from a separate table of 16-bit values indexed by character code, so 'A' (65) lies
  // at bytes 130 and 131.
  widths[2 * 'A'] = 0x34; widths[2 * 'A' + 1] = 0x12;
  ScalableRecord r;
  unpack_scalable_record(s.data(), widths.data(), r);
  EXPECT_EQ(r.rounding, 1);
  EXPECT_EQ(r.multiplier, 65536u);
  EXPECT_EQ(r.divisor, 1000u);
  EXPECT_EQ(r.smallest, 4 * 65536);
  EXPECT_EQ(r.largest, 72 * 65536);
  EXPECT_EQ(r.size_step, 16384);
  EXPECT_EQ(r.ascent, 70);
  EXPECT_EQ(r.descent, 20);
  EXPECT_EQ(r.fixed_width, 50);
  EXPECT_EQ(r.design_unit, 655);
  EXPECT_EQ(r.spacing[0], -1);
  EXPECT_EQ(r.baseline_offset, -2);
  EXPECT_EQ(r.line_gap, 20);
  EXPECT_EQ(r.widths['A'], 0x1234);
}
