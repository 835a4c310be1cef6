// The appointment form: one pop-up that edits every field of an
// appointment (message, alarm type, date, start and stop time, frequency
// and weekdays, repeat-until date, program of a Program alarm, the ask
// flag and the note), keeps the dependent fields in step while the user
// types and checks the whole record when the user accepts with F9.
#pragma once
#include <cstdint>

#include "scheduler/appointment_records.h"
#include "toolkit/form.h"
#include "toolkit/key_codes.h"
#include "toolkit/text_editor.h"

// Field indexes of the form.
constexpr int16_t AF_MESSAGE = 0, AF_ALARM_TYPE = 1, AF_DATE = 2, AF_START_TIME = 3, AF_STOP_TIME = 4,
                  AF_FREQUENCY = 5, AF_SUNDAY = 6, AF_SATURDAY = 12, AF_REPEAT_UNTIL = 13, AF_PROGRAM = 14,
                  AF_ASK = 15, AF_NOTES = 16, AF_FIELD_COUNT = 17;

constexpr uint16_t NOTE_CAPACITY = 16384;
constexpr int16_t NOTE_MAX_LINES = 2000;
constexpr uint16_t NOTE_BUFFER_FLAGS = 0x16;  // insert, scroll bar, no word wrap

constexpr const char* APPOINTMENT_FORM_HELP = "Editting An Appointment";
constexpr const char* START_AFTER_STOP_MESSAGE = "Start time is AFTER Stop time!";
constexpr const char* START_AFTER_REPEAT_MESSAGE = "Appointment date is AFTER the 'Repeat until' date!";
constexpr const char* PROGRAM_MISSING_MESSAGE = "A program must be specified for a Program alarm!";
constexpr const char* ABANDON_QUESTION = "Do you wish to abandon the changes made to this appt?";

// 1 when accepted (the record updated, its note saved), 0 when cancelled
// (the record unchanged).
int16_t run_appointment_form(Appointment* record, const char* title);

// The form engine's hooks of the form.
KeyCode appointment_pre_field_hook(FormField* fields, int16_t index, const KeyCode* exit_keys);
int16_t appointment_post_key_hook(FormField* fields, int16_t index, KeyCode key);
// The weekday fields for a changed frequency.
void apply_frequency(FormField* fields);

// The record's note file into the buffer, and back (a note of 2 characters
// or fewer is not kept).
void load_note(Appointment* record, EditBuffer* buffer);
void save_note(Appointment* record, EditBuffer* buffer);
