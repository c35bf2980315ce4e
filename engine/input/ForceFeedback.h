#pragma once
#include "platform/WindowMessages.h"

// A force-feedback stick held with one constant force of magnitude 0. The
// game runs the same without one. Main thread only.

// 1 when a force-feedback stick was taken and its effect started, 0 when none
// is usable.
int InitForceFeedback(void* instance, WindowHandle window);
// Starts the effect again after the device was taken back.
void ReacquireForceFeedback();
void ReleaseForceFeedback();
