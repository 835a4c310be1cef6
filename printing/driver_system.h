// The print driver's system layer: the only way the driver reaches DOS and
// the PC BIOS. File calls with a flag word of the driver's own, the time of
// day in hundredths of a second, a keyboard poll, DOS memory, the
// environment, a bounded text copy and the idle call.
#pragma once
#include <cstdint>

// Flags of driver_open_file.
constexpr uint16_t DRV_FILE_READ = 0x000;
constexpr uint16_t DRV_FILE_WRITE = 0x001;
constexpr uint16_t DRV_FILE_READ_WRITE = 0x002;
constexpr uint16_t DRV_FILE_ACCESS_MASK = 0x003;
constexpr uint16_t DRV_FILE_APPEND = 0x008;    // seek to the end after opening
constexpr uint16_t DRV_FILE_CREATE = 0x100;    // create a missing file (write access only)
constexpr uint16_t DRV_FILE_TRUNCATE = 0x200;  // write 0 bytes at the start
constexpr uint16_t DRV_FILE_NEW_ONLY = 0x400;  // fail when the file exists

// Results of driver_file_attributes besides the DOS attributes.
constexpr uint16_t DRV_ATTR_NOT_FOUND = 0x100;       // DOS error 2
constexpr uint16_t DRV_ATTR_PATH_NOT_FOUND = 0x200;  // DOS error 3
constexpr uint16_t DRV_ATTR_OTHER_ERROR = 0x400;
// A result with any of these bits (the three above, a directory or a volume
// label) names no usable file.
constexpr uint16_t DRV_ATTR_UNUSABLE = 0x718;

constexpr uint32_t HUNDREDTHS_PER_DAY = 8640000;

// Handle, or -1.
int16_t driver_open_file(const char* name, uint16_t flags, uint16_t attributes);
int16_t driver_close_file(int16_t handle);  // 0 or -1
// Bytes read or written (0-65535), or -1.
int32_t driver_read_file(int16_t handle, void* buffer, uint16_t count);
int32_t driver_write_file(int16_t handle, const void* buffer, uint16_t count);
// method 0 from the start, 1 from the current position, 2 from the end; the
// new position, or -1.
int32_t driver_seek_file(int16_t handle, int32_t offset, uint8_t method);
uint16_t driver_file_attributes(const char* path);

// Time of day in hundredths of a second since midnight, and days since
// 1 January 1980; each stored when its pointer is not null.
void driver_clock(uint32_t* time, uint16_t* day);

// The key that poll_driver_key read last and the shift state it saw.
struct DriverKeyState {
  uint8_t character = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
};
extern DriverKeyState driver_key;
// 1 with the waiting key read and noted; 0 (character 0 noted) when none waits.
int poll_driver_key();

// DOS memory (INT 21h AH=48h, 49h): a segment, or 0 when DOS refuses (as it
// does from 65536 paragraphs up). paragraph_address gives the segment's
// first byte. The stand-in DOS takes every block from the far heap, so the
// last-fit strategy the driver would ask for makes no difference here.
uint16_t alloc_paragraphs(uint32_t paragraphs);
void free_paragraphs(uint16_t segment);
uint8_t* paragraph_address(uint16_t segment);
uint16_t segment_of_address(const void* address);  // the segment starting there, or 0

// Copies the value of the environment variable `name` (exact, case-sensitive
// name) into destination, at most size - 1 characters and a NUL; without
// such a variable the destination keeps its content.
void get_env_text(const char* name, char* destination, uint16_t size);
// Copies while more than one byte of room is left, stopping after a
// character below 32 or the stop character, which the NUL replaces; the
// destination always ends with a NUL when size is at least 1.
char* copy_field_text(const char* source, char* destination, uint16_t size, char stop);

// The idle call: lets DOS notice Ctrl-Break and resident programs run.
using DriverIdleRoutine = void (*)();
extern DriverIdleRoutine driver_idle_routine;  // idle_through_dos unless replaced
void idle_through_dos();
void driver_idle();
// The job has moved on by a step that may send nothing (a new line whose
// line feed waits for the next character, or that of a job whose printer
// was ignored): the next look at the keyboard is work between steps, not a
// wait for a key.
void note_driver_work();

// The system layer's state back to its start (tests).
void reset_driver_system();
