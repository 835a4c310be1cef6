// The calculator state file "CALCDATA.%03d" (the user number) in the
// kernel's work directory: 524 bytes, little-endian, no header, holding the
// calculator type, registers, stack, display and financial settings, cash
// flows, RPN mode and the register set shown. Read once at start, written
// on quit and at each query suspend.
#pragma once
#include <array>
#include <cstdint>
#include <span>

constexpr std::size_t CALC_STATE_SIZE = 524;
using CalcStateImage = std::array<uint8_t, CALC_STATE_SIZE>;

// The state of the running calculator as the file's bytes.
CalcStateImage calculator_state_image();
// Takes the fields a (possibly short) image holds into the calculator;
// fields past its end keep their values. A field outside its range takes
// its default; a calculator type other than 1 or 2 becomes 0 (start menu).
void take_calculator_state_image(std::span<const uint8_t> image);

// The state file's path (80 bytes) for the kernel's user number.
void make_state_file_path(char* out);
// 1 when the file was opened and read, 0 when it could not be opened.
int16_t load_state();
// Writes the whole file: 0 once it is on the disk, else the DOS error. A
// save that fails leaves the previous file as it was (the platform replaces
// a file only at a close that has every byte on the disk). No message: the
// callers tell the user.
uint16_t save_state();
// "Unable to save calculator state: <reason>!" for a DOS error, into out.
const char* state_save_failure_text(uint16_t error, char* out, std::size_t size);
