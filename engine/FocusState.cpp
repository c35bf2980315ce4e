/*
 * Defines one program-wide atomic integer for focus, starting at 0.
 */
#include "engine/FocusState.h"

std::atomic<int> gFocusState{0};
