#pragma once
#include <cstdint>

// The pilot's flight axes for one step, -1 to 1, and whether each comes from
// keys (then the flight model smooths it).
struct PilotControls {
  double collective;
  double pedal;
  double cyclicPitch;  // longitudinal
  double cyclicBank;   // lateral
  uint8_t collectiveFromKeys;
  uint8_t pedalFromKeys;
  uint8_t pitchFromKeys;
  uint8_t bankFromKeys;
};
