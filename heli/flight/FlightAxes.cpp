/*
 * Connects the four flight axes to keys, mouse or stick. FlightAxisFromSettings turns a stored
 * setting into a source, BindFlightAxes binds the four sources and notes which come from keys, and
 * GetFlightAxes copies the current values into the controls. The notes last until the next
 * binding, and ReadControls goes by them when it decides whether to smooth an axis.
 */
#include "heli/flight/FlightAxes.h"

#include "engine/input/RawInput.h"
#include "engine/language/Language.h"

PilotControls gPilotControls;

namespace {

constexpr int kGermanLanguage = 2;
constexpr int kStickAxisCount = 20;

struct AxisKeys {
  int plus, minus;
};

AxisKeys KeysOf(int action) {
  switch (action) {
    case kCrewCollective:
      // Y and Z change places on a German keyboard, so this keeps the same physical key below A.
      return {0x41, gLanguageIndex == kGermanLanguage ? 0x59 : 0x5A};  // A; Z or Y
    case kCrewPedal:
      return {0x43, 0x58};  // C, X
    case kCrewCyclicPitch:
      return {0x28, 0x26};  // Down, Up
    default:
      return {0x27, 0x25};  // Right, Left
  }
}

void BindOne(InputMap* map, int action, FlightAxisSource source, uint8_t* fromKeys) {
  switch (source.kind) {
    case kFlightAxisKeys: {
      *fromKeys = 1;
      AxisKeys k = KeysOf(action);
      if (source.value) k = {k.minus, k.plus};
      // BindAxis takes the minus key before the plus key.
      BindAxis(map, action, "", 0, 0, k.minus, k.plus, 0, 0);
      break;
    }
    case kFlightAxisMouse:
      BindAxis(map, action, "", 0, 0, 0, 0, 0, source.value);
      break;
    case kFlightAxisStick:
      // The collective rests anywhere in its travel: no dead zone round the
      // middle.
      if (action == kCrewCollective) SetAxisDeadZone(source.value, 0);
      BindAxis(map, action, "", 0, 0, 0, 0, source.value, 0);
      break;
    default:
      break;
  }
}

}  // namespace

FlightAxisSource FlightAxisFromSettings(int axis, int32_t source, int32_t invert,
                                        int32_t physicsMode) {
  const int32_t f = invert ? 1 : 0;
  // Inverted axes have ids of their own, 12 above the setting: joystick 1 X is 1, or 13 inverted.
  if (source >= 1 && source <= 4) return {kFlightAxisStick, f ? source + 12 : source};
  // Joystick 2 X, setting 5, is axis 7, or 17 inverted.
  if (source >= 5 && source <= 8) return {kFlightAxisStick, f ? source + 12 : source + 2};
  if (source == 9 || source == 10) return {kFlightAxisMouse, f ? source - 6 : source - 8};
  // Keys, and anything the settings should not hold.
  return {kFlightAxisKeys, axis == 0 && physicsMode == 0 ? f ^ 1 : f};
}

void BindFlightAxes(InputMap* crewKeys, FlightAxisSource collective, FlightAxisSource pedal,
                    FlightAxisSource pitch, FlightAxisSource bank) {
  PilotControls& c = gPilotControls;
  // Cleared first because BindOne only ever sets a flag.
  c.collectiveFromKeys = c.pedalFromKeys = c.pitchFromKeys = c.bankFromKeys = 0;
  // Gives the dead zone back to an axis that served as the collective before; BindOne then clears
  // it for the current one, so this loop has to come first.
  for (int id = 1; id <= kStickAxisCount; ++id) SetAxisDeadZone(id, 1);
  BindOne(crewKeys, kCrewCollective, collective, &c.collectiveFromKeys);
  BindOne(crewKeys, kCrewPedal, pedal, &c.pedalFromKeys);
  BindOne(crewKeys, kCrewCyclicPitch, pitch, &c.pitchFromKeys);
  BindOne(crewKeys, kCrewCyclicBank, bank, &c.bankFromKeys);
}

// The states are indexed by action number, so the array must reach index 14.
void GetFlightAxes(const ActionState* crewKeyStates, PilotControls* controls) {
  controls->collective = crewKeyStates[kCrewCollective].value;
  controls->pedal = crewKeyStates[kCrewPedal].value;
  controls->cyclicPitch = crewKeyStates[kCrewCyclicPitch].value;
  controls->cyclicBank = crewKeyStates[kCrewCyclicBank].value;
}
