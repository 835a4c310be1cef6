// Output devices: every byte the print driver produces leaves through one of
// six devices, chosen by the current DeviceRecord's output type: the BIOS
// parallel or serial port, a DOS file or device, a spool file handed to the
// DOS print spooler, a NetWare print queue, or nothing at all. Above the
// table sit the four dispatch operations the page engine uses.
#pragma once
#include <array>
#include <cstdint>

// One row per output type: open (port) -> code, close (port) -> code,
// put (character) -> code, flush () -> code.
struct OutputDevice {
  int16_t (*open)(uint16_t port);
  int16_t (*close)(uint16_t port);
  int16_t (*put)(uint8_t character);
  int16_t (*flush)();
};
extern const OutputDevice output_device_table[6];

// Codes of open.
constexpr int16_t OPEN_OK = 0;
constexpr int16_t OPEN_PARALLEL_INVALID = 1;
constexpr int16_t OPEN_SERIAL_INVALID = 2;
constexpr int16_t OPEN_PRINTER = 3;
constexpr int16_t OPEN_FILE_OR_DEVICE = 4;
constexpr int16_t OPEN_NETWORK = 5;
constexpr int16_t OPEN_NO_BUFFER = 6;
// Codes of close.
constexpr int16_t CLOSE_OK = 0;
constexpr int16_t CLOSE_PARALLEL = 1;
constexpr int16_t CLOSE_SERIAL = 2;
constexpr int16_t CLOSE_PRINTER = 3;
constexpr int16_t CLOSE_FILE_OR_DEVICE = 4;
constexpr int16_t CLOSE_NETWORK_SPOOL = 5;
constexpr int16_t CLOSE_SPOOL_NOT_ACCEPTED = 6;
// Codes of put.
constexpr int16_t PUT_WRITTEN = 0;
constexpr int16_t PUT_BUSY = 1;
constexpr int16_t PUT_OUT_OF_PAPER = 2;
constexpr int16_t PUT_OFF_LINE = 3;  // or not all written
constexpr int16_t PUT_WRITE_ERROR = 4;

constexpr int OUTPUT_BUFFER_SIZE = 64;
constexpr int SPOOL_DIRECTORY_SIZE = 56;
constexpr int SPOOL_PATH_SIZE = 80;
constexpr int TEMP_FILE_SLOTS = 5;
constexpr int NETWORK_BLOCK_SIZE = 512;
constexpr int NETWORK_DATA_LIMIT = 509;  // data bytes in one spool-data request
constexpr int SET_SPOOL_FLAGS_SIZE = 23;  // u16 length 21 and the 21 bytes

struct TempFileSlot {
  char name[9] = {};   // 8 characters and the NUL
  int16_t handle = -1;  // -1 = free
};

struct OutputDeviceState {
  bool device_open = false;     // the device is open and takes bytes
  bool open_attempted = false;  // an open was tried in this job
  uint8_t printer_number = 0;   // parallel: BIOS printer number
  uint8_t serial_port = 0;      // serial: BIOS port number
  // File and spool devices.
  std::array<uint8_t, OUTPUT_BUFFER_SIZE> buffer{};
  uint16_t buffer_count = 0;
  int16_t file_handle = -1;
  int16_t spool_handle = -1;
  char spool_directory[SPOOL_DIRECTORY_SIZE] = {};
  std::array<TempFileSlot, TEMP_FILE_SLOTS> temp_files{};
  char spool_path[SPOOL_PATH_SIZE] = {};  // full path of the spool file being written or handed over
  // Network device.
  uint16_t network_block = 0;  // block memory handle of the request being filled, 0 = none
  uint16_t network_fill = 0;   // bytes after the request's length word
  std::array<uint8_t, 2> reply{};
  std::array<uint8_t, SET_SPOOL_FLAGS_SIZE> set_spool_flags{};
};
extern OutputDeviceState outdev;

// The dispatch operations, on the row of the current DeviceRecord's output
// type (drv.device). Failures are fatal driver messages; busy, paper and
// off-line conditions are warnings that wait for 'A' (abort) or 'I' (ignore).
void open_output_device();
void output_byte(uint8_t character);
void flush_output_device();
void close_output_device();

// The devices.
int16_t open_parallel_device(uint16_t port);
int16_t close_parallel_device(uint16_t port);
int16_t put_parallel_device(uint8_t character);
int16_t open_serial_device(uint16_t port);
int16_t close_serial_device(uint16_t port);
int16_t put_serial_device(uint8_t character);
int16_t open_file_device(uint16_t port);
int16_t close_file_device(uint16_t port);
int16_t put_file_device(uint8_t character);
int16_t flush_file_device();
int16_t open_spool_device(uint16_t port);
int16_t close_spool_device(uint16_t port);
int16_t put_spool_device(uint8_t character);
int16_t open_network_device(uint16_t printer);
int16_t close_network_device(uint16_t printer);
int16_t put_network_device(uint8_t character);
// The null device: every operation gives 0 and sends nothing.
int16_t null_device_op(uint16_t port);
int16_t null_device_op(uint8_t character);

void reset_output_devices();  // tests
