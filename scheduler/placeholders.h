// Stand-ins for routines that the scheduler's start-up, view loop and exit
// call and that are not built yet. Each keeps the name and arguments of the
// routine it stands for, so that building the real one means deleting its
// stand-in here. What each does meanwhile is said in placeholders.cpp.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "toolkit/key_codes.h"

// Memo fields and the memo pad editor are built: their headers, for the
// callers of this file.
#include "toolkit/memo_field.h"
#include "toolkit/memo_pad_editor.h"
// The task-switcher client, the critical-error handler and the help
// launcher are built: their headers, for the callers of this file.
#include "runtime/critical_error.h"
#include "runtime/help_launcher.h"
#include "runtime/task_switcher_client.h"
// The scheduler's settings are built: their header, for the callers of
// this file.
#include "scheduler/scheduler_config.h"
// Dates are built: their header, for the callers of this file.
#include "scheduler/dates.h"
// The screen layout, the menu and the key bar are built: their headers,
// for the callers of this file.
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
// The appointment file is built: its header, for the callers of this file.
#include "scheduler/appointment_file.h"
// The views, the big clock and the menu's dialogs are declared in
// scheduler/views.h; the stand-ins here provide them until each is built.
#include "scheduler/views.h"
