// The runtime layer's one reset: the kernel link, the kernel configuration
// globals and hooks, the idle hook, the line windows, the field-check
// hooks, the help launcher and the task-switcher client, each as at load.
// Beside reset_machine (platform), reset_toolkit and each applet's own
// reset (reset_scheduler, ...): a runtime module whose state outlives a
// program run adds its reset here, not to the tests' fixtures.
#pragma once

void reset_runtime();
