#pragma once

// Force feedback on a stick that offers a constant-force effect. Main thread
// only; the joystick system (StartJoystickSystem) must be running.
struct HapticDevice;

// The first force-feedback stick with a constant-force effect, opened at full
// gain; null when there is none.
HapticDevice* OpenConstantForceStick();
void CloseHapticDevice(HapticDevice* device);

// Uploads a constant force of the level (-32767..32767) on the X and Y axes,
// direction (0, 0), infinite length, no trigger, no envelope. Returns the
// effect id, or -1.
int CreateConstantForce(HapticDevice* device, int level);
// 1 when the effect was started for the number of iterations.
int RunHapticEffect(HapticDevice* device, int effect, int iterations);
void DestroyHapticEffect(HapticDevice* device, int effect);
