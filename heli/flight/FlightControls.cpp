/*
 * Turns pilot input into the flight model's sticks and switches. BindFlightActions sets up the
 * default keys, and ReadControls runs once per step: it cleans and smooths the axes first, then
 * acts on the switches, some of which use the sticks just read. Switch actions work on button
 * phases, so the action states must be updated before each call. The holds and references it
 * engages live in Afcs and are fed with the current attitude and position.
 */
#include <algorithm>
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "platform/WindowMessages.h"

namespace {

// Indexed by action id, so the order must follow the ids.
const char* const kActionNames[kFlightActionCount] = {
    "CyclicBank",          "Key_CyclicBank",       "Mouse_CyclicBank",
    "CyclicPitch",         "Key_CyclicPitch",      "Mouse_CyclicPitch",
    "Collective",          "Key_Collective",       "Pedal",
    "Key_pedal",           "Auto stabilize",       "Gear up/down",
    "Gear up/down",        "Gear up/down",         "Wheel brakes",
    "Fuel Engine 1",       "Fuel Engine 2",        "Rotor Brake",
    "Shift modifier",      "Fuel Dump",            "Warning Acknowledge",
    "TALON decklock system", "Sync/Trim release",  "Next Waypoint",
    "Previous Waypoint",   "Toggle Autopilot",     "Toggle HOV AUG",
    "Hover Beep Up",       "Hover Beep Down",      "FD Slew Forward",
    "FD Slew Back",        "FD Slew Left",         "FD Slew Right",
};

// Joystick buttons as the input maps number them.
constexpr int kStick1Button1 = 0xA6;
constexpr int kStick2Button1 = 0xAA;

// A stick position as the model takes it: within -1..1, a NaN as centred.
double StickValue(double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0; }

// Key-driven sticks ease toward the key's value and return to 0 at once.
double SmoothKeyAxis(double input, double dt, double& memory) {
  // Each step covers 1.5 times dt of the remaining way: at 0.02 s a held key gives 0.03, then
  // about 0.059. The caller keeps one memory per axis, or the axes would disturb each other.
  double s = dt * input * 1.5 + (1.0 - dt * 1.5) * memory;
  if (input == 0.0) s = 0.0;
  memory = s;
  return s;
}

// True only in the step the button goes down, so a held key does not toggle again.
bool Pressed(int id) {
  return ButtonState(gFlightModel.actions, id) == ButtonPhase::Pressed;
}

// Counts the first step as well, so Shift pressed together with the engine key works.
bool Down(int id) {
  const ButtonPhase phase = ButtonState(gFlightModel.actions, id);
  return phase == ButtonPhase::Pressed || phase == ButtonPhase::Held;
}

void Toggle(uint8_t& b) { b = b ? 0 : 1; }

// Moves one stage per press, off to idle to flight, and back again with Shift. An engaged rotor
// brake keeps an idling engine from going to flight.
void SwitchEngine(int engine, bool shift) {
  EngineRecord& e = gFlightModel.model.engines[engine];
  if (shift) {
    if (e.state == kEngineIdle) {
      e.state = kEngineOff;
      e.fuelValve = 0;
    } else if (e.state == kEngineFlight) {
      e.state = kEngineIdle;
    }
  } else {
    if (e.state == kEngineOff) {
      e.state = kEngineIdle;
      e.fuelValve = 1;
    } else if (e.state == kEngineIdle && !gFlightModel.rotorBrake) {
      e.state = kEngineFlight;
    }
  }
}

}  // namespace

// An unknown id gives an empty string, so the result is never null.
const char* FlightActionName(int id) {
  return id >= 0 && id < kFlightActionCount ? kActionNames[id] : "";
}

// The default bindings of the flight model's own map; the axes carry no
// modifier and no flag.
void BindFlightActions(InputMap* map) {
  // The last four arguments are the minus key, the plus key, the stick axis and the mouse axis,
  // with 0 for none.
  BindAxis(map, kActionCyclicBank, kActionNames[0], 0, 0, 0, 0, 1, 0);
  BindAxis(map, kActionKeyCyclicBank, kActionNames[1], 0, 0, VK_LEFT, VK_RIGHT, 0, 0);
  BindAxis(map, kActionMouseCyclicBank, kActionNames[2], 0, 0, 0, 0, 0, 1);
  BindAxis(map, kActionCyclicPitch, kActionNames[3], 0, 0, 0, 0, 2, 0);
  BindAxis(map, kActionKeyCyclicPitch, kActionNames[4], 0, 0, VK_UP, VK_DOWN, 0, 0);
  BindAxis(map, kActionMouseCyclicPitch, kActionNames[5], 0, 0, 0, 0, 0, 2);
  BindAxis(map, kActionCollective, kActionNames[6], 0, 0, 0, 0, 3, 0);
  BindAxis(map, kActionKeyCollective, kActionNames[7], 0, 0, 'A', 'Z', 0, 0);
  BindAxis(map, kActionPedal, kActionNames[8], 0, 0, 0, 0, 4, 0);
  BindAxis(map, kActionKeyPedal, kActionNames[9], 0, 0, 'X', 'C', 0, 0);
  const struct {
    int id, key;
  } buttons[] = {
      {kActionAutoStabilize, 'M'},      {kActionGearToggle, 'G'},
      {kActionGearToggleStick1, kStick1Button1}, {kActionGearToggleStick2, kStick2Button1},
      {kActionWheelBrakes, 'B'},        {kActionFuelEngine1, 'E'},
      {kActionFuelEngine2, 'T'},        {kActionRotorBrake, 'R'},
      {kActionShift, VK_SHIFT},         {kActionFuelDump, 'F'},
      {kActionWarningAcknowledge, 'N'}, {kActionDeckLock, 'V'},
      {kActionTrimRelease, VK_NUMPAD0}, {kActionNextWaypoint, VK_F10},
      {kActionPreviousWaypoint, VK_F1 + 8},  // F9
      {kActionToggleAutopilot, VK_F1 + 10},  // F11
      {kActionToggleHoverHold, VK_F12}, {kActionHoverBeepUp, VK_NUMPAD0 + 7},
      {kActionHoverBeepDown, VK_NUMPAD0 + 1}, {kActionSlewForward, VK_HOME},
      {kActionSlewBack, VK_END},        {kActionSlewLeft, VK_DELETE},
      {kActionSlewRight, VK_NEXT},
  };
  // The id also picks the name, so each must be below kFlightActionCount.
  for (const auto& b : buttons) BindButton(map, b.id, kActionNames[b.id], 0, 0, b.key);
}

namespace FlightModel {

void ReadControls(const PilotControls& controls) {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;

  const double pitch = StickValue(controls.cyclicPitch);
  const double bank = StickValue(controls.cyclicBank);
  const double pedal = StickValue(controls.pedal);
  const double collective = StickValue(controls.collective);
  // Only keys need easing in; stick and mouse values pass straight through.
  s.longitudinalStick = controls.pitchFromKeys ? SmoothKeyAxis(pitch, dt, s.smoothLongitudinal) : pitch;
  s.lateralStick = controls.bankFromKeys ? SmoothKeyAxis(bank, dt, s.smoothLateral) : bank;
  s.pedal = controls.pedalFromKeys ? SmoothKeyAxis(pedal, dt, s.smoothPedal) : pedal;

  if (!controls.collectiveFromKeys) {
    s.collectiveInput = collective;
  } else if (!s.arcadeCollective) {
    // The realistic key collective stays where it is left: a held key moves it by 1 per second, so
    // full travel takes two seconds.
    s.keyCollective = std::clamp(s.keyCollective + dt * collective, -1.0, 1.0);
    s.collectiveInput = s.keyCollective;
  } else {
    // In the arcade mode the key gives a value only while held, at most 0.5 either way and with
    // the sign reversed.
    s.collectiveInput = collective * -0.5;
  }

  // Each switch action is asked once per step (Shift once per engine).
  if (Pressed(kActionAutoStabilize)) {
    Toggle(s.rollChannel);
    Toggle(s.pitchChannel);
    Toggle(s.yawChannel);
    // A channel being switched on takes the present attitude as its reference, so it has nothing
    // to correct at that moment. The trim is cleared with it.
    if (s.rollChannel) {
      Afcs::SetRollReference(s.roll);
      s.lateralTrim = 0.0;
    }
    if (s.pitchChannel) {
      Afcs::SetPitchReference(s.pitch);
      s.longitudinalTrim = 0.0;
    }
    if (s.yawChannel) Afcs::SetHeadingReference(s.yaw);
  }
  // Three bindings share the gear. The break keeps two of them pressed in one step from cancelling
  // each other, and the loop needs their ids to be consecutive.
  for (int id = kActionGearToggle; id <= kActionGearToggleStick2; ++id) {
    if (Pressed(id)) {
      // Any command other than 2 becomes 2.
      s.gearCommand = s.gearCommand == 2 ? 1 : 2;
      break;
    }
  }
  if (Pressed(kActionWheelBrakes)) Toggle(s.wheelBrakes);
  if (Pressed(kActionFuelDump)) Toggle(s.fuelDump);
  if (Pressed(kActionWarningAcknowledge)) {
    // Marks only warnings that are on now; one that comes later is left unacknowledged.
    for (int i = 0; i < kFlightWarningCount; ++i)
      if (s.warning[i]) s.acknowledged[i] = 1;
  }
  if (Pressed(kActionDeckLock)) Toggle(s.deckLockSwitch);
  // Acts when the button is let go, so the attitude and stick at that moment count.
  if (ButtonState(s.actions, kActionTrimRelease) == ButtonPhase::Released) {
    if (!s.hoverHold && !s.altitudeHold) {
      Afcs::SetBankCommand(s.roll);
      Afcs::SetPitchCommand(s.pitch);
    }
    if ((!s.rollChannel && !s.pitchChannel) || s.mode == kModeArcade || s.mode == kModeArcade2) {
      // The stick is added to the trim already there: 0.3 with the stick at 0.9 stops at 1.
      s.longitudinalTrim = std::clamp(s.longitudinalTrim + s.longitudinalStick, -1.0, 1.0);
      s.lateralTrim = std::clamp(s.lateralTrim + s.lateralStick, -1.0, 1.0);
    }
  }
  if (Pressed(kActionToggleAutopilot)) {
    Toggle(s.altitudeHold);
    if (s.altitudeHold) {
      // The two holds exclude each other; engaging either drops the other.
      s.hoverHold = 0;
      Afcs::EngageAltitudeHold(s.position.z, VecDot(s.F, s.airVelocity));
    }
  }
  if (Pressed(kActionNextWaypoint)) Afcs::NextWaypoint();
  if (Pressed(kActionPreviousWaypoint)) Afcs::PreviousWaypoint();
  if (Pressed(kActionToggleHoverHold)) {
    if (!s.hoverHold) {
      s.hoverHold = 1;
      s.altitudeHold = 0;
      // The hover point is the position at the moment of engaging.
      Afcs::EngageHoverHold(s.position.x, s.position.y, s.position.z);
      s.longitudinalTrim = 0.0;
      s.lateralTrim = 0.0;
    } else {
      s.hoverHold = 0;
    }
  }
  if (Pressed(kActionHoverBeepUp)) Afcs::HoverBeepUp();
  if (Pressed(kActionHoverBeepDown)) Afcs::HoverBeepDown();
  for (int id = kActionSlewForward; id <= kActionSlewRight; ++id)
    if (ButtonState(s.actions, id) == ButtonPhase::Held) Afcs::SlewFlightDirector(id, dt);
  if (Pressed(kActionFuelEngine1)) SwitchEngine(0, Down(kActionShift));
  if (Pressed(kActionFuelEngine2)) SwitchEngine(1, Down(kActionShift));
  if (Pressed(kActionRotorBrake)) {
    // The brake can be released at any time but engaged only with neither engine in flight, the
    // counterpart of the test in SwitchEngine.
    if (s.rotorBrake) {
      s.rotorBrake = 0;
    } else if (s.model.engines[0].state != kEngineFlight &&
               s.model.engines[1].state != kEngineFlight) {
      s.rotorBrake = 1;
    }
  }
}

}  // namespace FlightModel
