// The printer ports of the stand-in PC and the print services that may sit
// on top of them: the BIOS printer services (INT 17h) for the parallel
// ports, the BIOS serial services (INT 14h) for the serial ports, the DOS
// character devices on the same ports (PRN = LPT1, LPTn, AUX = COM1, COMn),
// the DOS print spooler (INT 2Fh functions 01h) and NetWare print services
// (INT 21h functions DCh and E0h).
//
// Parallel printer n (0-3) is the device LPT<n+1>, serial port n (0-3) is
// COM<n+1>. A port has one host side, whichever road its bytes take (the
// BIOS or a DOS handle): the host destination dos_device_destination names
// (env PVX_<DEVICE>, else <kernel dir>/<DEVICE>.OUT), or, when env
// PVX_<DEVICE>_COMMAND names a print command, that command's standard
// input. The command is a program and its arguments separated by blanks (a
// word in double quotes may hold blanks); it is started with that argument
// list, never through a shell, in a process group of its own.
//
// Every print job is one opening of the host side: the first byte of the
// job opens the file for appending (or starts the command), and the job's
// end closes it (the command's input ends), so that a file deleted or moved
// between two jobs is made anew and every job is one run of the command.
// The print driver ends a job when it closes its port device; a DOS handle
// on the device ends it when it is closed; a program that prints on the
// predefined printer handle ends it with end_printer_port_output. Bytes are
// handed to the host in blocks.
//
// A port whose destination cannot be opened or started reports itself off
// line. A command that does not take its input makes the port busy, as a
// printer whose buffer is full: the status lacks "not busy" and a write
// answers with the time-out bit. A command's error output is kept so that
// its failure can be told in its own words.
//
// The DOS print spooler and NetWare are absent unless a test installs them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- INT 17h: parallel printers ----
// Status bits of the printer status byte (AH on return).
constexpr uint8_t PRINTER_TIME_OUT = 0x01;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_OUT_OF_PAPER = 0x20;
constexpr uint8_t PRINTER_ACKNOWLEDGE = 0x40;
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;  // a printer that takes bytes
constexpr uint8_t PRINTER_OFF_LINE = PRINTER_IO_ERROR;                 // busy, not selected, error

constexpr int BIOS_PRINTERS = 4;
constexpr int BIOS_SERIAL_PORTS = 4;

// AH=00h: prints one character; the status after it. The byte reaches the
// destination unless the status has the time-out or the I/O error bit.
uint8_t bios_printer_write(uint8_t printer, uint8_t character);
// AH=01h: initialises the printer; its status.
uint8_t bios_printer_init(uint8_t printer);
// AH=02h: the printer's status.
uint8_t bios_printer_status(uint8_t printer);

// ---- INT 14h: serial ports ----
// Line status bits (AH on return).
constexpr uint8_t SERIAL_DATA_READY = 0x01;
constexpr uint8_t SERIAL_THR_EMPTY = 0x20;  // transmit holding register empty
constexpr uint8_t SERIAL_TSR_EMPTY = 0x40;  // transmit shift register empty
constexpr uint8_t SERIAL_TIME_OUT = 0x80;
constexpr uint8_t SERIAL_READY = SERIAL_THR_EMPTY | SERIAL_TSR_EMPTY;

// AH=00h: initialises the port with the parameter byte (bits 7-5 baud,
// 4-3 parity, 2 stop bits, 1-0 word length); line status << 8 | modem status.
uint16_t bios_serial_init(uint8_t port, uint8_t parameters);
// AH=01h: sends one character; line status << 8 | the character. The byte
// reaches the destination unless the line status has the time-out bit.
uint16_t bios_serial_send(uint8_t port, uint8_t character);
// AH=03h: line status << 8 | modem status.
uint16_t bios_serial_status(uint8_t port);

// ---- The end of a job on a port ----
// The job on this port has ended: the bytes held are handed over, a print
// command's input is closed and the command is given a few seconds to
// finish; a file destination is closed. The next byte opens (or starts) the
// destination again. The BIOS knows nothing of this; the print driver calls
// it when it closes a port device. False when the port's print command
// failed (it could not be started, stopped taking its input, or ended with a
// non-zero exit status) or a file took not all the bytes.
bool end_printer_port_output(uint8_t printer);
bool end_serial_port_output(uint8_t port);
// The job is let go without waiting (Ignore, a failed write): a file gets
// the bytes held, a print command what its input takes at once; the
// command's input ends and it finishes by itself (or ends with this
// program, see below).
void release_printer_port_output(uint8_t printer);
void release_serial_port_output(uint8_t port);
// The job is aborted: the bytes held are dropped and the print command's
// process group is ended at once.
void abort_printer_port_output(uint8_t printer);
void abort_serial_port_output(uint8_t port);
// A print command still running when this program ends is ended with it.

// Why the port's job failed (the first line of its print command's error
// output, else its exit status; or why its file took not all the bytes),
// empty when it did not; kept until the port's next job starts.
std::string printer_port_error(uint8_t printer);
std::string serial_port_error(uint8_t port);

// ---- The DOS character devices on the ports ----
// PRN and LPT1-LPT4 are the parallel printers, AUX and COM1-COM4 the serial
// ports: the canonical device name (dos_device_name) of a port, or not.
bool is_port_device(const std::string& device);
// DOS writes the bytes to the device as the printer's device driver does:
// while the port is busy it waits a moment; a port that stays busy, is off
// line, out of paper or fails raises the critical error (INT 24h) for the
// device. Retry tries again; Ignore counts the bytes as written and Fail
// fails the write (DOS error 83), and both hold for the rest of the job: its
// later writes are dropped or failed without asking again.
uint16_t port_device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done);
// A DOS handle on the device is closed: the job on the port ends. A print
// command that failed raises the critical error (Ignore or Fail); Fail
// gives DOS error 29 (write fault). A job that has had its answer ends
// without waiting: after Fail it is aborted, after Ignore let go.
uint16_t port_device_close(const std::string& device);

// ---- The key poll ----
// A print job is going out: a port has taken a job's bytes within the last
// moment and is ready for more. The BIOS keyboard does not wait while this
// holds: a print job's checks for a key between its steps are work, not a
// wait for a key.
bool printer_port_job_running();

// ---- INT 2Fh AX=0100h, 0101h: the DOS print spooler ----
// Installation check: AL 0 (not installed, may be installed), 1 (not
// installed, may not be) or FFh (installed).
uint8_t print_spooler_install_check();
// The submit packet: level 0 and a far pointer to the file's full DOS path.
struct SpoolSubmitPacket {
  uint8_t level = 0;
  const char* path = nullptr;
};
// AX=0101h: hands a file to the spooler. 0 (carry clear) or a DOS error.
uint16_t print_spooler_submit(const SpoolSubmitPacket& packet);

// ---- INT 21h AH=DCh, E0h: NetWare ----
// AH=DCh: the station's connection number; 0 when no shell is loaded.
uint8_t netware_connection_number();
// AH=E0h: a print services request (DS:SI, a u16 length of the bytes that
// follow it, then those bytes) and its reply buffer (ES:DI, its u16 length
// first). AL on return: 0 done, else a NetWare error code.
uint8_t netware_print_request(const uint8_t* request, uint8_t* reply);

// ---- Tests ----
// Every status the BIOS gives for this port (the answer of a status read, an
// initialisation, or a write or send) is taken in turn from the scripted
// bytes; when they are used up the port answers for itself again. DOS
// writes to the device read the same statuses.
void script_printer_status(uint8_t printer, std::vector<uint8_t> statuses);
void script_serial_status(uint8_t port, std::vector<uint8_t> line_statuses);
// The parameter byte of the latest initialisation of a serial port (0 before any).
uint8_t serial_port_parameters(uint8_t port);
// The process id of the port's running print command (its process group),
// or -1.
int printer_port_command(uint8_t printer);
// A spooler that answers the installation check with FFh and keeps the
// paths of the submitted files; `accept` false makes submits fail.
void install_test_print_spooler(bool accept = true);
const std::vector<std::string>& spooled_files();
// A NetWare shell with this connection number that keeps every request it
// gets (as bytes, the length word included); request number `fail_at`
// (1 = the first, 0 = none) and every later one answer error FFh.
void install_test_netware(uint8_t connection, int fail_at = 0);
const std::vector<std::vector<uint8_t>>& netware_requests();
// Everything back to a PC with nothing attached: scripts, destinations,
// commands (files get what they hold, commands are ended), spooler and
// NetWare removed.
void reset_printer_ports();
