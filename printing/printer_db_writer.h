// The printer database that pvx puts in a new user's home folder: a small
// table of printers whose control sequences are public standards (a plain
// text printer, an ESC/P dot-matrix and a PCL laser), written object by
// object in the layout the print driver reads (12-byte object headers,
// element tables, children back to back, little-endian numbers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* PRINTER_DATABASE_NAME = "PRINTERS.DB";

// The device names of the shipped printers, in their order in the file.
constexpr const char* GENERIC_PRINTER_NAME = "Generic printer";
constexpr const char* ESCP_PRINTER_NAME = "ESC/P dot-matrix";
constexpr const char* PCL_PRINTER_NAME = "PCL laser printer";

// The whole file image.
std::vector<uint8_t> build_printer_database();

// Writes the database as PRINTERS.DB in the home folder: when `replace` is
// false only when no such file is there (then true without writing). The
// file is replaced whole by the platform's one save (host_save.h), so that
// a failed write leaves an old database as it was. False with a message in
// *error.
bool write_printer_database(const std::string& home_dir, bool replace, std::string* error);
