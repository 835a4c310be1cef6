/*
 * Defines the grabber's one shared state object and restores its defaults.
 */
#include "grabber/grabber_state.h"

GrabberState grab;

void reset_grabber_state() { grab = GrabberState{}; }
