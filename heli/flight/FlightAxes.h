#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"
#include "heli/flight/PilotControls.h"

// The four flight axes on the crew keys' actions 11 to 14, bound at every
// mission start from the control settings and read every step into
// PilotControls. The crew keys' map belongs to the mission, so it is passed
// in.

enum FlightAxisKind : int32_t {
  kFlightAxisKeys = 0,   // value: 1 swaps the plus and minus key
  kFlightAxisMouse = 1,  // value: mouse axis id 1 x, 2 y, 3 -x, 4 -y
  kFlightAxisStick = 2,  // value: stick axis id 1..20
};

struct FlightAxisSource {
  int32_t kind;
  int32_t value;
};

// Crew key actions of the axes.
constexpr int kCrewCollective = 11;
constexpr int kCrewPedal = 12;
constexpr int kCrewCyclicPitch = 13;
constexpr int kCrewCyclicBank = 14;

// The one record the helicopter hands to the flight model each step.
extern PilotControls gPilotControls;

// One axis's binding from the settings: source 0 keys, 1..4 joystick 1 X, Y,
// Z, R, 5..8 joystick 2, 9 mouse X, 10 mouse Y, and the invert flag. axis is
// 0 collective, 1 pedal, 2 pitch, 3 roll; physicsMode 0 (arcade) swaps the
// collective's keys.
FlightAxisSource FlightAxisFromSettings(int axis, int32_t source, int32_t invert,
                                        int32_t physicsMode);

// Binds crew actions 11 to 14 of the map and sets gPilotControls' from-keys
// flags; every stick axis gets its dead zone, except the collective's.
void BindFlightAxes(InputMap* crewKeys, FlightAxisSource collective, FlightAxisSource pedal,
                    FlightAxisSource pitch, FlightAxisSource bank);

// The four action values into the controls; the flags stay.
void GetFlightAxes(const ActionState* crewKeyStates, PilotControls* controls);
