#pragma once
#include "engine/math/MathLib.h"

// What the mission's vehicles read of the helicopter side. app/ binds it.

// The hook's world position, which a sinking vessel waits for. Unbound it
// lies far beyond every area, so nothing sinks.
extern Vec3 (*gSinkingHookPoint)();
