/*
 * Defines the one focus word, starting at 0 with neither bit set.
 */
#include "engine/window/FocusState.h"

std::atomic<int> gFocusState{0};
