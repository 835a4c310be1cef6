// The six output devices and the dispatch operations above them: open once
// per job, send a byte with retries and the busy prompt, flush at the end of
// a page, close at the end of the job.
#include "printing/output_devices.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/little_endian.h"
#include "platform/printer_ports.h"
#include "printing/driver_memory.h"
#include "printing/driver_messages.h"
#include "printing/driver_state.h"
#include "printing/driver_system.h"

OutputDeviceState outdev;

namespace {

int16_t flush_nothing() { return hook_ok(); }

const char* device_file_name() { return drv.device_file_name ? drv.device_file_name : ""; }

const OutputDevice* current_row() {
  const uint16_t type = drv.device.output_type;
  return type < OUTPUT_TYPE_COUNT ? &output_device_table[type] : nullptr;
}

// Why the current port's print program failed, or the empty text.
std::string port_failure() {
  switch (drv.device.output_type) {
    case OUTPUT_PARALLEL: return printer_port_error(outdev.printer_number);
    case OUTPUT_SERIAL: return serial_port_error(outdev.serial_port);
    default: return {};
  }
}

[[noreturn]] void fatal(uint16_t code, DriverArgument argument = {}) {
  // A print program that failed says why in its first line of error output:
  // it follows the driver's message.
  const std::string failure = port_failure();
  if (!failure.empty()) {
    char text[DRIVER_MESSAGE_SIZE];
    const char* format = find_message_text(driver_message_table, code);
    char message[DRIVER_MESSAGE_SIZE];
    if (format && std::strstr(format, "%s"))
      std::snprintf(message, sizeof message, format, argument.text);
    else if (format)
      std::snprintf(message, sizeof message, format, static_cast<int>(argument.number));
    else
      message[0] = 0;
    const std::size_t length = std::strlen(message);
    if (length > 0 && message[length - 1] == '.') message[length - 1] = 0;
    std::snprintf(text, sizeof text, "%s: %s", message, failure.c_str());
    show_driver_text("%s", MSG_FATAL, text);
    dos_terminate(MSG_FATAL);
  }
  show_driver_message(driver_message_table, code, MSG_FATAL, argument);
  // A fatal message does not come back; should a display hook return
  // anyway, the program ends as emit_driver_message would end it.
  dos_terminate(MSG_FATAL);
}

// 1-4 for "PRN" and "LPT1" to "LPT4" (any case, a colon after the name
// allowed), else 0.
int dos_printer_number(const char* name) {
  char upper[8] = {};
  std::size_t n = 0;
  for (; name[n] && n < sizeof upper - 1; ++n)
    upper[n] = static_cast<char>(name[n] >= 'a' && name[n] <= 'z' ? name[n] - 32 : name[n]);
  if (name[n]) return 0;
  if (n > 0 && upper[n - 1] == ':') upper[--n] = 0;
  if (std::strcmp(upper, "PRN") == 0) return 1;
  if (n == 4 && std::strncmp(upper, "LPT", 3) == 0 && upper[3] >= '1' && upper[3] <= '4') return upper[3] - '0';
  return 0;
}

// ---- file and spool output buffer ----
void buffer_append(uint8_t character) { outdev.buffer[outdev.buffer_count++] = character; }

void buffer_drop_front(uint16_t written) {
  if (written >= outdev.buffer_count) {
    outdev.buffer_count = 0;
    return;
  }
  std::memmove(outdev.buffer.data(), outdev.buffer.data() + written, outdev.buffer_count - written);
  outdev.buffer_count = static_cast<uint16_t>(outdev.buffer_count - written);
}

// ---- spool files ----
TempFileSlot* free_temp_slot() {
  for (TempFileSlot& slot : outdev.temp_files) {
    if (slot.handle < 0) return &slot;
  }
  return nullptr;
}

TempFileSlot* slot_of_handle(int16_t handle) {
  if (handle < 0) return nullptr;
  for (TempFileSlot& slot : outdev.temp_files) {
    if (slot.handle == handle) return &slot;
  }
  return nullptr;
}

// The directory, a backslash unless it ends in one (or in '/' or ':'), then
// the name; false when that does not fit in a path.
bool build_spool_path(char* out, const char* directory, const char* name) {
  const std::size_t length = std::strlen(directory);
  const bool separator = length > 0 && std::strchr("\\/:", directory[length - 1]);
  const int n = std::snprintf(out, SPOOL_PATH_SIZE, "%s%s%s", directory, separator ? "" : "\\", name);
  return n > 0 && n < SPOOL_PATH_SIZE;
}

// Creates the first free "SPL" file in the directory: SPL00000, SPL00001, ...
int16_t create_spool_file(const char* directory) {
  TempFileSlot* slot = free_temp_slot();
  if (!slot) return -1;
  static constexpr char PREFIX[] = "SPL";
  constexpr int DIGITS = 8 - (sizeof PREFIX - 1);
  constexpr long NUMBERS = 100000;  // every number of DIGITS digits
  char name[9];
  for (long number = 0; number < NUMBERS; ++number) {
    std::snprintf(name, sizeof name, "%s%0*ld", PREFIX, DIGITS, number);
    if (!build_spool_path(outdev.spool_path, directory, name)) return -1;
    const uint16_t attributes = driver_file_attributes(outdev.spool_path);
    if (number == 0 && (attributes & DRV_ATTR_PATH_NOT_FOUND)) return -1;  // no such directory
    if (attributes != DRV_ATTR_NOT_FOUND) continue;  // taken (or unusable)
    const int16_t handle = driver_open_file(outdev.spool_path, 0x302, 0);
    if (handle < 0) return -1;
    std::memcpy(slot->name, name, sizeof name);
    slot->handle = handle;
    return handle;
  }
  return -1;
}

// ---- NetWare requests ----
constexpr uint8_t SPOOL_DATA = 0;
constexpr uint8_t CLOSE_AND_QUEUE = 1;
constexpr uint8_t SET_SPOOL_FLAGS = 2;
constexpr uint16_t NETWORK_HEADER = 3;  // length word and sub-function

bool send_network_request(const uint8_t* request) {
  write_le16(outdev.reply.data(), 0);
  return netware_print_request(request, outdev.reply.data()) == 0;
}

// Sends the spool-data request the block holds.
bool send_network_block() {
  std::array<uint8_t, NETWORK_BLOCK_SIZE> request{};
  write_le16(request.data(), outdev.network_fill);
  write_memory_block(request.data(), outdev.network_block, 0, 2, 0);
  read_memory_block(outdev.network_block, 0, static_cast<uint16_t>(2 + outdev.network_fill), 0, request.data());
  return send_network_request(request.data());
}

bool send_close_and_queue() {
  uint8_t request[3];
  write_le16(request, 1);
  request[2] = CLOSE_AND_QUEUE;
  return send_network_request(request);
}

void start_network_block() {
  uint8_t header[NETWORK_HEADER];
  write_le16(header, 1);
  header[2] = SPOOL_DATA;
  write_memory_block(header, outdev.network_block, 0, NETWORK_HEADER, 0);
  outdev.network_fill = 1;
}

void free_network_block() {
  if (outdev.network_block) free_memory_block(outdev.network_block);
  outdev.network_block = 0;
  outdev.network_fill = 0;
}

// What a device still holds after it came to count as closed without its
// close (Abort, Ignore, a write error): the handle, the spool file's slot,
// the network block and the port's host side are given back (a port's
// print program is not waited for), nothing more is sent.
void release_device() {
  if (outdev.file_handle >= 0) driver_close_file(outdev.file_handle);
  outdev.file_handle = -1;
  if (outdev.spool_handle >= 0) {
    if (TempFileSlot* slot = slot_of_handle(outdev.spool_handle)) *slot = TempFileSlot{};
    driver_close_file(outdev.spool_handle);
  }
  outdev.spool_handle = -1;
  outdev.buffer_count = 0;
  free_network_block();
  switch (drv.device.output_type) {
    case OUTPUT_PARALLEL: release_printer_port_output(outdev.printer_number); break;
    case OUTPUT_SERIAL: release_serial_port_output(outdev.serial_port); break;
    default: break;
  }
}

// Abort: a port's job is dropped and its print program ended at once.
void abort_port() {
  switch (drv.device.output_type) {
    case OUTPUT_PARALLEL: abort_printer_port_output(outdev.printer_number); break;
    case OUTPUT_SERIAL: abort_serial_port_output(outdev.serial_port); break;
    default: break;
  }
}

// The row's put; an output type outside the table takes no bytes.
int16_t put_current(uint8_t character) {
  const OutputDevice* row = current_row();
  return row ? row->put(character) : PUT_WRITTEN;
}

}  // namespace

const OutputDevice output_device_table[6] = {
    {open_parallel_device, close_parallel_device, put_parallel_device, flush_nothing},
    {open_serial_device, close_serial_device, put_serial_device, flush_nothing},
    {open_file_device, close_file_device, put_file_device, flush_file_device},
    {open_spool_device, close_spool_device, put_spool_device, flush_nothing},
    {open_network_device, close_network_device, put_network_device, flush_nothing},
    {null_device_op, null_device_op, null_device_op, flush_nothing},
};

// ---------------------------------------------------------------- dispatch

void open_output_device() {
  if (outdev.device_open || outdev.open_attempted) return;
  outdev.open_attempted = true;
  const OutputDevice* row = current_row();
  const uint16_t port = drv.device.port;
  if (!row) fatal(DMSG_OPEN_UNKNOWN, drv.device.output_type);
  const int16_t code = row->open(port);
  switch (code) {
    case OPEN_OK: outdev.device_open = true; return;
    case OPEN_PARALLEL_INVALID: fatal(DMSG_OPEN_PARALLEL, port);
    case OPEN_SERIAL_INVALID: fatal(DMSG_OPEN_SERIAL, port);
    case OPEN_PRINTER: fatal(DMSG_OPEN_PRINTER, port);
    case OPEN_FILE_OR_DEVICE: fatal(DMSG_OPEN_FILE, device_file_name());
    case OPEN_NETWORK: fatal(DMSG_OPEN_NETWORK, port);
    case OPEN_NO_BUFFER: fatal(DMSG_NO_BUFFER);
    default: fatal(DMSG_OPEN_UNKNOWN, code);
  }
}

void close_output_device() {
  outdev.open_attempted = false;
  if (!outdev.device_open) {
    release_device();
    return;
  }
  outdev.device_open = false;  // a close that fails is not tried again
  const OutputDevice* row = current_row();
  const uint16_t port = drv.device.port;
  const int16_t code = row ? row->close(port) : CLOSE_OK;
  switch (code) {
    case CLOSE_OK: return;
    case CLOSE_PARALLEL: fatal(DMSG_CLOSE_PARALLEL, port);
    case CLOSE_SERIAL: fatal(DMSG_CLOSE_SERIAL, port);
    case CLOSE_PRINTER: fatal(DMSG_CLOSE_PRINTER, port);
    case CLOSE_FILE_OR_DEVICE: fatal(DMSG_CLOSE_FILE, device_file_name());
    case CLOSE_NETWORK_SPOOL: fatal(DMSG_SPOOL_PRINTER, port);
    case CLOSE_SPOOL_NOT_ACCEPTED: fatal(DMSG_SPOOL_FILE, device_file_name());
    default: fatal(DMSG_CLOSE_UNKNOWN, code);
  }
}

void flush_output_device() {
  if (!outdev.device_open) return;
  const OutputDevice* row = current_row();
  if (!row || row->flush() == 0) return;
  outdev.device_open = false;
  fatal(DMSG_WRITE_ERROR);
}

void output_byte(uint8_t character) {
  if (!outdev.device_open) return;  // the byte is dropped
  // Quick retries while the printer is busy.
  int16_t code = put_current(character);
  for (int calls = 1; code == PUT_BUSY && calls < 11; ++calls) code = put_current(character);
  if (code == PUT_WRITTEN) return;

  // Then wait up to the device's time-out, and half a second more. A wait
  // that would reach midnight ends at once: the time of day starts again
  // from 0 there and would never pass a deadline of midnight or later.
  uint32_t now = 0;
  driver_clock(&now, nullptr);
  const auto wait = static_cast<uint16_t>(drv.device.time_out * 100u);
  uint32_t deadline = now + wait + 50;
  if (deadline >= HUNDREDTHS_PER_DAY) deadline = 0;
  while (code == PUT_BUSY && now < deadline) {
    driver_idle();
    driver_clock(&now, nullptr);
    code = put_current(character);
  }
  switch (code) {
    case PUT_WRITTEN: return;
    case PUT_BUSY: show_driver_message(driver_message_table, DMSG_BUSY, MSG_WARNING_WAIT); break;
    case PUT_OUT_OF_PAPER: show_driver_message(driver_message_table, DMSG_OUT_OF_PAPER, MSG_WARNING_WAIT); break;
    case PUT_OFF_LINE: show_driver_message(driver_message_table, DMSG_OFF_LINE, MSG_WARNING_WAIT); break;
    default:
      outdev.device_open = false;
      fatal(DMSG_WRITE_ERROR);
  }

  // The prompt: 'A' aborts the job, 'I' drops this byte and the rest of the
  // job, any other key (or none) tries the byte again.
  while (outdev.device_open) {
    const uint8_t key = poll_reply_key();
    if (code == PUT_WRITTEN) {
      show_driver_message(driver_message_table, DMSG_PRINTER_OK, 0);
      show_driver_text("", 0);
      return;
    }
    if (key == 'A' || key == 'a' || key == 26) {
      outdev.device_open = false;
      abort_port();  // a print program that holds the job up ends now
      show_driver_message(driver_message_table, DMSG_CLOSE, 0);
      fatal(DMSG_ABORT);
    }
    if (key == 'I' || key == 'i') {
      outdev.device_open = false;
      show_driver_message(driver_message_table, DMSG_CLOSE, 0);
      show_driver_message(driver_message_table, DMSG_IGNORED, MSG_WARNING);
      return;
    }
    code = put_current(character);
    if (code == PUT_WRITE_ERROR) {  // the printer went from waiting to failing
      outdev.device_open = false;
      show_driver_message(driver_message_table, DMSG_CLOSE, 0);
      fatal(DMSG_WRITE_ERROR);
    }
  }
}

// ---------------------------------------------------------------- parallel

int16_t open_parallel_device(uint16_t port) {
  if (port < 1 || port > BIOS_PRINTERS) return OPEN_PARALLEL_INVALID;
  outdev.printer_number = static_cast<uint8_t>(port - 1);
  return OPEN_OK;
}

int16_t close_parallel_device(uint16_t) {
  return end_printer_port_output(outdev.printer_number) ? CLOSE_OK : CLOSE_PARALLEL;
}

int16_t put_parallel_device(uint8_t character) {
  const uint8_t status = bios_printer_status(outdev.printer_number);
  if (!printer_port_error(outdev.printer_number).empty()) return PUT_WRITE_ERROR;  // its print program failed
  const bool ready = (status & PRINTER_NOT_BUSY) && (status & PRINTER_SELECTED) && !(status & PRINTER_OUT_OF_PAPER);
  if (ready) {
    const uint8_t after = bios_printer_write(outdev.printer_number, character);
    return (after & PRINTER_TIME_OUT) ? PUT_BUSY : PUT_WRITTEN;
  }
  // Not written. A printer that is deselected or out of paper says so
  // whether or not it is busy, so that the byte is never lost unreported.
  if (!(status & PRINTER_SELECTED)) return PUT_OFF_LINE;
  if (status & PRINTER_OUT_OF_PAPER) return PUT_OUT_OF_PAPER;
  return PUT_BUSY;
}

// ---------------------------------------------------------------- serial

int16_t open_serial_device(uint16_t port) {
  if (port < 1 || port > BIOS_SERIAL_PORTS) return OPEN_SERIAL_INVALID;
  outdev.serial_port = static_cast<uint8_t>(port - 1);
  const DeviceRecord& d = drv.device;
  const auto parameters = static_cast<uint8_t>((d.baud_code & 7) << 5 | (d.parity_code & 3) << 3 |
                                               (d.stop_bits_code & 1) << 2 | 2 | (d.data_bits_code & 1));
  bios_serial_init(outdev.serial_port, parameters);
  return OPEN_OK;
}

int16_t close_serial_device(uint16_t) {
  return end_serial_port_output(outdev.serial_port) ? CLOSE_OK : CLOSE_SERIAL;
}

int16_t put_serial_device(uint8_t character) {
  const auto line = static_cast<uint8_t>(bios_serial_status(outdev.serial_port) >> 8);
  if (!serial_port_error(outdev.serial_port).empty()) return PUT_WRITE_ERROR;
  if (!(line & SERIAL_THR_EMPTY)) return PUT_BUSY;
  const auto after = static_cast<uint8_t>(bios_serial_send(outdev.serial_port, character) >> 8);
  return (after & SERIAL_TIME_OUT) ? PUT_BUSY : PUT_WRITTEN;
}

// ---------------------------------------------------------------- DOS file or device

int16_t open_file_device(uint16_t) {
  outdev.buffer_count = 0;
  const char* name = drv.device_file_name;
  if (!name || !*name) return OPEN_FILE_OR_DEVICE;
  // The DOS printer devices (PRN is LPT1) go where their BIOS printer goes,
  // a print program included: the job continues as a parallel device.
  if (const int printer = dos_printer_number(name); printer > 0) {
    drv.device.output_type = OUTPUT_PARALLEL;
    drv.device.port = static_cast<uint16_t>(printer);
    return open_parallel_device(drv.device.port);
  }
  const uint16_t flags = drv.device.stop_bits_code ? 0x109 : 0x301;  // append, or replace
  int16_t handle = driver_open_file(name, flags, 0);
  const std::size_t length = std::strlen(name);
  if (handle < 0 && name[length - 1] == ':') {
    // "LPT1:" and the like: once more without the colon.
    char bare[SPOOL_PATH_SIZE];
    copy_field_text(name, bare, sizeof bare, '\0');
    const std::size_t bare_length = std::strlen(bare);
    if (bare_length > 0 && bare[bare_length - 1] == ':') bare[bare_length - 1] = '\0';
    handle = driver_open_file(bare, flags, 0);
  }
  if (handle < 0) return OPEN_FILE_OR_DEVICE;
  outdev.file_handle = handle;
  return OPEN_OK;
}

int16_t flush_file_device() {
  if (outdev.buffer_count > 0) {
    const int32_t written = driver_write_file(outdev.file_handle, outdev.buffer.data(), outdev.buffer_count);
    if (written < 0) return PUT_WRITE_ERROR;
    buffer_drop_front(static_cast<uint16_t>(written));
  }
  return outdev.buffer_count == 0 ? 0 : PUT_OFF_LINE;
}

int16_t put_file_device(uint8_t character) {
  if (outdev.buffer_count >= OUTPUT_BUFFER_SIZE) {
    const int16_t code = flush_file_device();
    if (outdev.buffer_count >= OUTPUT_BUFFER_SIZE) return code;  // the byte is not taken
  }
  buffer_append(character);
  return PUT_WRITTEN;
}

int16_t close_file_device(uint16_t) {
  const int16_t flushed = flush_file_device();
  const int16_t closed = driver_close_file(outdev.file_handle);
  outdev.file_handle = -1;
  outdev.buffer_count = 0;
  return (flushed != 0 || closed != 0) ? CLOSE_FILE_OR_DEVICE : CLOSE_OK;
}

// ---------------------------------------------------------------- spool file

int16_t open_spool_device(uint16_t) {
  outdev.buffer_count = 0;
  copy_field_text(device_file_name(), outdev.spool_directory, SPOOL_DIRECTORY_SIZE, '\0');
  const int16_t handle = create_spool_file(outdev.spool_directory);
  if (handle < 0) return OPEN_FILE_OR_DEVICE;
  outdev.spool_handle = handle;
  return OPEN_OK;
}

int16_t put_spool_device(uint8_t character) {
  if (outdev.buffer_count >= OUTPUT_BUFFER_SIZE) {
    const int32_t written = driver_write_file(outdev.spool_handle, outdev.buffer.data(), outdev.buffer_count);
    if (written != outdev.buffer_count) return PUT_WRITE_ERROR;
    outdev.buffer_count = 0;
  }
  buffer_append(character);
  return PUT_WRITTEN;
}

int16_t close_spool_device(uint16_t) {
  bool failed = false;
  if (outdev.buffer_count > 0) {
    const int32_t written = driver_write_file(outdev.spool_handle, outdev.buffer.data(), outdev.buffer_count);
    failed = written != outdev.buffer_count;
  }
  outdev.buffer_count = 0;
  TempFileSlot* slot = slot_of_handle(outdev.spool_handle);
  if (slot) *slot = TempFileSlot{};  // outdev.spool_path keeps the file's full path
  else failed = true;
  if (driver_close_file(outdev.spool_handle) != 0) failed = true;
  outdev.spool_handle = -1;
  if (failed) return CLOSE_FILE_OR_DEVICE;
  // Hand the file to the DOS print spooler; it stays on disk for it.
  const uint8_t installed = print_spooler_install_check();
  if (installed == 0 || installed == 1) return CLOSE_SPOOL_NOT_ACCEPTED;
  SpoolSubmitPacket packet;
  packet.level = 0;
  packet.path = outdev.spool_path;
  return print_spooler_submit(packet) == 0 ? CLOSE_OK : CLOSE_SPOOL_NOT_ACCEPTED;
}

// ---------------------------------------------------------------- network

int16_t open_network_device(uint16_t printer) {
  outdev.network_block = alloc_memory_block(NETWORK_BLOCK_SIZE, 1, 8, 1, 0x8000);
  if (!outdev.network_block) return OPEN_NO_BUFFER;
  start_network_block();
  // Set spool flags: length 21; sub-function 2; flags 28h; tab size 1; the
  // printer number; copies 1; form 0; reserved 0; the banner text (13
  // characters and its NUL, empty).
  auto& flags = outdev.set_spool_flags;
  flags.fill(0);
  write_le16(flags.data(), SET_SPOOL_FLAGS_SIZE - 2);
  flags[2] = SET_SPOOL_FLAGS;
  flags[3] = 0x28;
  flags[4] = 1;
  flags[5] = static_cast<uint8_t>(printer);
  flags[6] = 1;
  if (netware_connection_number() == 0 || !send_network_request(flags.data()) || !send_network_block()) {
    free_network_block();
    return OPEN_NETWORK;
  }
  return OPEN_OK;
}

int16_t put_network_device(uint8_t character) {
  if (!outdev.network_block) return PUT_WRITE_ERROR;
  write_memory_block(&character, outdev.network_block, static_cast<uint16_t>(2 + outdev.network_fill), 1, 0);
  ++outdev.network_fill;
  if (outdev.network_fill == NETWORK_DATA_LIMIT + 1) {
    if (!send_network_block()) {
      send_close_and_queue();
      return PUT_WRITE_ERROR;
    }
    start_network_block();
  }
  return PUT_WRITTEN;
}

int16_t close_network_device(uint16_t) {
  if (!outdev.network_block) return CLOSE_NETWORK_SPOOL;
  // The last data must reach the queue too: a failed send is reported
  // rather than queueing a job without its end unannounced.
  const bool data_sent = outdev.network_fill <= 1 || send_network_block();
  free_network_block();
  const bool queued = send_close_and_queue();
  return (data_sent && queued) ? CLOSE_OK : CLOSE_NETWORK_SPOOL;
}

// ---------------------------------------------------------------- null

int16_t null_device_op(uint16_t) { return 0; }
int16_t null_device_op(uint8_t) { return 0; }

void reset_output_devices() {
  free_network_block();
  outdev = OutputDeviceState{};
}
