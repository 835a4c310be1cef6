/*
 * Keeps the calculator's state across runs by converting the shared calc structure to and from a
 * fixed 524-byte image. Saving builds the image and writes it in one piece; loading reads what the
 * file holds and passes just those bytes on to be checked field by field. Both directions use the
 * same table of offsets, so a field must be added or moved in the writer and the reader together.
 * The two sides share one path, which depends on the kernel's user number.
 */
#include "calculator/state_file.h"

#include <cstdio>
#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace {

// Byte positions in the file, without gaps: 30 registers of 8 bytes from 2 end at 242, and the
// last field at 522 ends at 524. T is stored before Z, unlike their order on the stack. Changing
// an offset makes existing files read wrongly.
constexpr std::size_t OFF_TYPE = 0, OFF_REGISTERS = 2, OFF_X = 242, OFF_Y = 250, OFF_T = 258, OFF_Z = 266,
                      OFF_LAST_X = 274, OFF_DIGITS = 282, OFF_BASE = 284, OFF_DATE_ORDER = 286,
                      OFF_PAYMENT_MODE = 288, OFF_INTEREST_MODE = 290, OFF_FORMAT = 292, OFF_ANGLE = 294,
                      OFF_RESERVED = 296, OFF_CASH_INDEX = 298, OFF_CASH_FLOWS = 300, OFF_CASH_COUNTS = 476,
                      OFF_RPN_MODE = 520, OFF_SHOWN_SET = 522;

// memcpy takes the bit pattern without breaking the aliasing rules. The low half goes first, so
// 1.0 is stored as six zero bytes, then F0 and 3F.
void put_double(uint8_t* p, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  write_le32(p, static_cast<uint32_t>(bits));
  write_le32(p + 4, static_cast<uint32_t>(bits >> 32));
}

double get_double(const uint8_t* p) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  uint64_t bits = read_le32(p) | static_cast<uint64_t>(read_le32(p + 4)) << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void put_short(uint8_t* p, int16_t value) { write_le16(p, static_cast<uint16_t>(value)); }
int16_t get_short(const uint8_t* p) { return static_cast<int16_t>(read_le16(p)); }

// Reads stop at the end of a short image: later fields keep their values.
struct ImageReader {
  std::span<const uint8_t> image;
  // A field counts as present only when it lies wholly inside the image: with 245 bytes, X at 242
  // to 249 is not taken.
  bool has(std::size_t offset, std::size_t size) const { return offset + size <= image.size(); }
  // Doubles have no range check; whatever bit pattern the file holds is taken.
  void take(std::size_t offset, double& out) const {
    if (has(offset, 8)) out = get_double(image.data() + offset);
  }
  // A value outside [lo, hi] or not in the accepted set takes fallback.
  template <typename Ok>
  void take(std::size_t offset, int16_t& out, Ok ok, int16_t fallback) const {
    // A missing field returns before out is touched, so it keeps its present value; fallback is
    // for a field that is there but not acceptable.
    if (!has(offset, 2)) return;
    int16_t value = get_short(image.data() + offset);
    out = ok(value) ? value : fallback;
  }
};

bool in(int16_t v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

}  // namespace

CalcStateImage calculator_state_image() {
  CalcStateImage image{};
  uint8_t* p = image.data();
  put_short(p + OFF_TYPE, calc.calculator_type);
  for (int i = 0; i < REGISTER_COUNT; ++i)
    put_double(p + OFF_REGISTERS + 8 * static_cast<std::size_t>(i), calc.regs.registers[static_cast<std::size_t>(i)]);
  put_double(p + OFF_X, calc.stack.x);
  put_double(p + OFF_Y, calc.stack.y);
  put_double(p + OFF_T, calc.stack.t);
  put_double(p + OFF_Z, calc.stack.z);
  put_double(p + OFF_LAST_X, calc.stack.last_x);
  put_short(p + OFF_DIGITS, calc.digits);
  put_short(p + OFF_BASE, calc.base);
  put_short(p + OFF_DATE_ORDER, calc.date_order);
  put_short(p + OFF_PAYMENT_MODE, calc.payment_mode);
  put_short(p + OFF_INTEREST_MODE, calc.interest_mode);
  put_short(p + OFF_FORMAT, calc.display_format);
  put_short(p + OFF_ANGLE, calc.angle_mode);
  put_short(p + OFF_RESERVED, calc.reserved);
  put_short(p + OFF_CASH_INDEX, calc.cash_flows.current);
  for (int i = 0; i < CASH_FLOW_COUNT; ++i) {
    auto k = static_cast<std::size_t>(i);
    put_double(p + OFF_CASH_FLOWS + 8 * k, calc.cash_flows.flows[k]);
    put_short(p + OFF_CASH_COUNTS + 2 * k, calc.cash_flows.repeat_counts[k]);
  }
  put_short(p + OFF_RPN_MODE, calc.rpn_mode);
  put_short(p + OFF_SHOWN_SET, calc.shown_register_set);
  return image;
}

// Each field is judged alone: a digits value of 12 becomes 4 while its neighbours are still taken.
// An empty image changes nothing.
void take_calculator_state_image(std::span<const uint8_t> image) {
  const ImageReader r{image};
  r.take(OFF_TYPE, calc.calculator_type, [](int16_t v) { return v == CALC_TYPE_RPN || v == CALC_TYPE_TAPE; },
         CALC_TYPE_NONE);
  for (int i = 0; i < REGISTER_COUNT; ++i)
    r.take(OFF_REGISTERS + 8 * static_cast<std::size_t>(i), calc.regs.registers[static_cast<std::size_t>(i)]);
  r.take(OFF_X, calc.stack.x);
  r.take(OFF_Y, calc.stack.y);
  r.take(OFF_T, calc.stack.t);
  r.take(OFF_Z, calc.stack.z);
  r.take(OFF_LAST_X, calc.stack.last_x);
  r.take(OFF_DIGITS, calc.digits, [](int16_t v) { return in(v, 0, 9); }, 4);
  r.take(OFF_BASE, calc.base, [](int16_t v) { return v == 8 || v == 10 || v == 16; }, 10);
  r.take(OFF_DATE_ORDER, calc.date_order, [](int16_t v) { return in(v, 0, 1); }, 0);
  r.take(OFF_PAYMENT_MODE, calc.payment_mode, [](int16_t v) { return in(v, 0, 1); }, 0);
  r.take(OFF_INTEREST_MODE, calc.interest_mode, [](int16_t v) { return in(v, 0, 1); }, 1);
  r.take(OFF_FORMAT, calc.display_format, [](int16_t v) { return v == 'F' || v == 'S' || v == 'C'; }, 'F');
  r.take(OFF_ANGLE, calc.angle_mode, [](int16_t v) { return v == 'D' || v == 'R'; }, 'D');
  // Accepts any value, so what was loaded is written back unchanged by the next save.
  r.take(OFF_RESERVED, calc.reserved, [](int16_t) { return true; }, 0);
  // Limits the current cash flow to a valid position in the arrays filled below.
  r.take(OFF_CASH_INDEX, calc.cash_flows.current, [](int16_t v) { return in(v, 0, CASH_FLOW_COUNT - 1); }, 0);
  for (int i = 0; i < CASH_FLOW_COUNT; ++i) {
    auto k = static_cast<std::size_t>(i);
    r.take(OFF_CASH_FLOWS + 8 * k, calc.cash_flows.flows[k]);
    r.take(OFF_CASH_COUNTS + 2 * k, calc.cash_flows.repeat_counts[k], [](int16_t v) { return v >= 0; }, 0);
  }
  r.take(OFF_RPN_MODE, calc.rpn_mode,
         [](int16_t v) { return v == RPN_MODE_SCIENTIFIC || v == RPN_MODE_FINANCIAL || v == RPN_MODE_PROGRAMMER; },
         RPN_MODE_SCIENTIFIC);
  r.take(OFF_SHOWN_SET, calc.shown_register_set, [](int16_t v) { return in(v, 0, 2); }, REGISTER_SET_USER);
}

// The remainder keeps the extension at three digits, so user 1007 gets "CALCDATA.007". Without a
// kernel block the number is 0.
void make_state_file_path(char* out) {
  char name[16];
  unsigned user = kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0;
  std::snprintf(name, sizeof name, "CALCDATA.%03u", user % 1000);
  make_work_path_calculator(out, name);
}

int16_t load_state() {
  char path[FILE_NAME_BUFFER_SIZE];
  make_state_file_path(path);
  uint16_t handle = 0;
  if (dos_open(path, DOS_OPEN_READ_WRITE, handle) != DOS_OK) return 0;
  CalcStateImage image{};
  uint16_t done = 0;
  // A failed read counts as an empty file: the calculator keeps its values, and the result is
  // still 1 because the file could be opened.
  if (dos_read(handle, image.data(), static_cast<uint16_t>(image.size()), done) != DOS_OK) done = 0;
  dos_close(handle);
  // The span covers the bytes really read; the zeros behind them in the buffer would otherwise be
  // taken as saved values.
  take_calculator_state_image(std::span<const uint8_t>(image.data(), done));
  return 1;
}

// The first error is the one returned, and the status box is closed whether or not the file could
// be created.
uint16_t save_state() {
  uint8_t attr = 0x07;
  get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
  int16_t box = open_status_box(-1, -1, attr, "%s", "Saving calculator state... please wait!");
  char path[FILE_NAME_BUFFER_SIZE];
  make_state_file_path(path);
  // dos_create replaces the old file only at a close that has every byte
  // on the disk; a failed save leaves the previous file as it was, so it is
  // never deleted here.
  const CalcStateImage image = calculator_state_image();
  uint16_t handle = 0;
  uint16_t error = dos_create(path, DOS_ATTR_ARCHIVE, handle);
  if (error == DOS_OK) {
    uint16_t done = 0;
    error = dos_write(handle, image.data(), static_cast<uint16_t>(image.size()), done);
    // DOS reports a full disk by a short count without an error code, so the count has to be
    // compared as well.
    if (error == DOS_OK && done != image.size()) error = DOS_ERR_DISK_FULL;
    // Closed even after a failed write, to release the handle. The result of the close matters
    // because the old file is replaced at that point, but it does not hide an earlier error.
    const uint16_t closed = dos_close(handle);
    if (error == DOS_OK) error = closed;
  }
  close_status_box(box);
  return error;
}

// Returns out, so the call can stand directly as an argument. A text longer than size is cut off
// by snprintf.
const char* state_save_failure_text(uint16_t error, char* out, std::size_t size) {
  char reason[24];
  switch (error) {
    case DOS_ERR_DISK_FULL: std::snprintf(reason, sizeof reason, "disk full"); break;
    case DOS_ERR_ACCESS_DENIED: std::snprintf(reason, sizeof reason, "access denied"); break;
    case DOS_ERR_PATH_NOT_FOUND: std::snprintf(reason, sizeof reason, "path not found"); break;
    default: std::snprintf(reason, sizeof reason, "DOS error %u", static_cast<unsigned>(error)); break;
  }
  std::snprintf(out, size, "Unable to save calculator state: %s!", reason);
  return out;
}
