// The critical-error handler: when DOS meets a device error (a drive not
// ready, a write-protected disk, a printer out of paper) it raises INT 24h.
// The handler shows a small " DOS Error " box with the error, the operation
// and the drive or device, offers only the answers DOS allows for this
// error, and hands the chosen one back. It never answers Abort, so DOS
// never ends the applet behind its back. While the box is up the in-error
// count (idle.in_error_count) is above 0 and the idle hook holds the clock.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"

// Answer codes handed back to DOS (2, abort, is never given).
constexpr int16_t CRITICAL_IGNORE = 0;
constexpr int16_t CRITICAL_RETRY = 1;
constexpr int16_t CRITICAL_FAIL = 3;

// Bits of the DOS flags (AH) passed to the handler.
constexpr uint8_t CRITICAL_WRITING = 0x01;
constexpr uint8_t CRITICAL_FAIL_ALLOWED = 0x08;
constexpr uint8_t CRITICAL_RETRY_ALLOWED = 0x10;
constexpr uint8_t CRITICAL_IGNORE_ALLOWED = 0x20;
constexpr uint8_t CRITICAL_NOT_DISK = 0x80;

// The message line holds at most 75 characters.
constexpr int CRITICAL_MESSAGE_SIZE = 76;

// Registers handle_critical_error as the INT 24h handler. Installed once at
// start-up, before the kernel link, and never removed.
void install_critical_error_handler();
// The INT 24h entry: error code in the low byte of DI, DOS flags in AH,
// drive in AL, the device header in `pointer`; the answer goes into AL.
void critical_error_interrupt(Registers& regs);

// The box: error code (its low 4 bits), DOS AX (AH flags, AL drive, 0 = A)
// and the device header (attribute word at offset 4, a character device's
// 8-byte name at offset 10). Returns the answer code.
int16_t handle_critical_error(uint16_t error_code, uint16_t dos_ax, const uint8_t* device_header);
// The message of the box into out (CRITICAL_MESSAGE_SIZE bytes):
// "<error> error <reading|writing> drive <letter>" for a disk,
// "<error> error <reading|writing> device <name>" for any other device.
char* format_critical_error_message(char* out, uint16_t error_code, uint16_t dos_ax, const uint8_t* device_header);
