#pragma once
#include <cstdint>

// Two joysticks in the shape the game reads them: a capture per stick, its
// capabilities and a position read with the axes as 0..65535 (centre 32768),
// a button mask and the hat in hundredths of a degree. Stick id 0 and 1 are
// the first two joysticks the system lists. Main thread only.
constexpr int kJoystickSlots = 2;
constexpr uint32_t kJoystickPovCentered = 65535;

struct JoystickCaps {
  int axisCount;
  int buttonCount;
  bool hasZ;    // a third axis
  bool hasR;    // a fourth axis (rudder)
  bool hasPov;  // a hat
};

struct JoystickPosition {
  uint32_t x, y, z, r;  // 0 for an axis the stick lacks
  uint32_t buttons;     // bit i: button i + 1 down
  uint32_t pov;         // clockwise from forward, or kJoystickPovCentered
};

// Opens stick id; 1 when it is present (a second capture of a captured stick
// succeeds too), 0 otherwise.
int CaptureJoystick(int id);
void ReleaseJoystickCapture(int id);
bool IsJoystickCaptured(int id);
// 1 with the capabilities of a captured stick, else 0.
int GetJoystickCaps(int id, JoystickCaps* caps);
// Brings the stick state up to date and reads it; 0 when the stick is not
// captured or has gone.
int GetJoystickPosition(int id, JoystickPosition* pos);

// Reference-counted start and stop of the system's joystick and force
// feedback services; StartJoystickSystem returns 1 on success.
int StartJoystickSystem();
void StopJoystickSystem();

// The joysticks the system lists now: their count (brought up to date) and
// the name of one, or "" when there is none.
int JoystickCount();
const char* JoystickName(int index);
