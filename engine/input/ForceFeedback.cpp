/*
 * Takes a force-feedback stick and runs one constant-force effect on it; a start that returns 0
 * may still hold parts, which ReleaseForceFeedback gives back.
 */
#include "engine/input/ForceFeedback.h"

#include "platform/Haptic.h"
#include "platform/Joystick.h"

namespace {
bool gSystemStarted = false;
HapticDevice* gDevice = nullptr;
int gEffect = -1;
bool gActive = false;
bool gStarted = false;
}  // namespace

int InitForceFeedback(void* instance, WindowHandle window) {
  // A repeated start first returns the earlier effect, device and joystick system.
  ReleaseForceFeedback();
  if (!StartJoystickSystem()) return 0;
  gSystemStarted = true;
  gDevice = OpenConstantForceStick();
  if (!gDevice) return 0;
  // The stick is held for the game's window alone.
  if (!window) return 0;
  gEffect = CreateConstantForce(gDevice, 0);
  if (gEffect < 0) return 0;
  gActive = true;
  if (!gStarted) {
    RunHapticEffect(gDevice, gEffect, 1);
    gStarted = true;
  }
  return 1;
}

void ReacquireForceFeedback() {
  if (!gActive || !gStarted) return;
  RunHapticEffect(gDevice, gEffect, 1);
  gStarted = false;
}

void ReleaseForceFeedback() {
  gActive = false;
  // The effect goes before the device it was created on, and the joystick system stops last.
  DestroyHapticEffect(gDevice, gEffect);
  gEffect = -1;
  CloseHapticDevice(gDevice);
  gDevice = nullptr;
  if (gSystemStarted) StopJoystickSystem();
  gSystemStarted = false;
}
