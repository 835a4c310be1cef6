// Alarms through the kernel's alarm table (KernelAlarmTable): 755 bytes in
// the kernel's memory that the scheduler fills from its appointments and
// the kernel watches. When an entry is due the kernel writes its index into
// the table and resumes the scheduler; the idle hook then calls
// handle_alarm, which shows the alarm or has the kernel start the
// appointment's program. A null table pointer (the kernel gave none) makes
// every routine here do nothing.
//
// Table: bytes 0-1 zero; 50 entries of 15 bytes from offset 2 (those past
// the filled ones all zero); the fired index (int16) at 752; byte 754 zero.
// Entry: alarm type (1), frequency (1), weekday mask (1, bit 0 Sunday),
// start day, month (1 each) and year (2), repeat-until day, month and year,
// start hour and minute (1 each), appointment index (2); little-endian.
#pragma once
#include <cstdint>

#include "runtime/kernel_config.h"
#include "scheduler/appointment_records.h"
#include "toolkit/key_codes.h"

constexpr int ALARM_SLOT_COUNT = 50;
constexpr int ALARM_ENTRY_SIZE = 15;
constexpr int ALARM_TABLE_SIZE = 755;
constexpr int ALARM_TABLE_ENTRIES = 2;       // offset of entry 0
constexpr int ALARM_TABLE_FIRED_INDEX = 752;  // int16
constexpr int16_t ALARM_NONE = -1;
constexpr int16_t ALARM_HANDLING = -2;

// AlarmEntry offsets.
constexpr int AE_ALARM_TYPE = 0;
constexpr int AE_FREQUENCY = 1;
constexpr int AE_WEEKDAY_MASK = 2;
constexpr int AE_START_DAY = 3;
constexpr int AE_START_MONTH = 4;
constexpr int AE_START_YEAR = 5;  // word
constexpr int AE_UNTIL_DAY = 7;
constexpr int AE_UNTIL_MONTH = 8;
constexpr int AE_UNTIL_YEAR = 9;  // word
constexpr int AE_HOUR = 11;
constexpr int AE_MINUTE = 12;
constexpr int AE_APPOINTMENT = 13;  // word

// load_program_choices fills a list of this many texts: "None", at most 50
// program names and the null that ends it.
constexpr int PROGRAM_CHOICE_COUNT = static_cast<int>(PROGRAM_LIST_ENTRIES) + 1;

// Zeroes all 755 bytes, then fired index := ALARM_NONE.
void clear_alarm_table();
// The fired index of the table (ALARM_NONE without a table).
int16_t alarm_fired_index();

// Rebuilds the table from the appointment table: one entry per appointment
// with an alarm, in table order, at most 50 (the error box tells when more
// have alarms). An alarm the kernel has marked as due and not yet handed to
// handle_alarm stays marked on the same entry when the refilled table still
// holds it, and one being handled stays being handled.
void fill_alarm_table();

// Acts on the alarm at the fired index (called by the idle hook when it is
// 0 or more): a Program alarm has the kernel start its program (after a
// question when the appointment asks for one), Sound only and Message
// alarms show a box or the appointment's note. The fired index reads -2
// while it is handled and -1 afterwards.
void handle_alarm();

// The kernel's program list into programs (PROGRAM_LIST_ENTRIES entries)
// and a null-ended choice list into choices (PROGRAM_CHOICE_COUNT texts):
// "None", then every program's name in list order. A configuration file
// that cannot be read leaves the list empty (just "None").
void load_program_choices(ProgramListEntry* programs, const char** choices);
// The 1-based position of the first program with that id in a list ended
// by id 0; 0 when there is none.
int16_t find_program_index(const ProgramListEntry* programs, uint16_t program_id);

// Kernel call 3 with DX = 0: control goes to the kernel, which starts the
// program named in the kernel block; returns when the scheduler is resumed.
void return_to_kernel();

// The note of a Message alarm in a pop-up window, where it can be read and
// edited; F9 closes it and returns to the calling task.
void show_note_alarm(Appointment* appointment);
// The note window's key filter: Esc, F9 and F10 are queued and end the edit
// (F3, the editor's exit key, is returned); F3 and F4 are swallowed (0).
KeyCode note_alarm_key_filter(KeyCode key);
