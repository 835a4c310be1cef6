/*
 * Puts the runtime modules' state back to its starting values by calling each module's own reset
 * in turn, so one program run leaves nothing behind.
 */
#include "runtime/runtime_state.h"

#include "runtime/field_checks.h"
#include "runtime/help_launcher.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"

void reset_runtime() {
  reset_kernel_link();
  reset_kernel_config_globals();
  reset_kernel_config_hooks();
  reset_idle_state();
  reset_line_windows();
  reset_field_check_hooks();
  reset_help_launcher();
  reset_switcher_client();
}
