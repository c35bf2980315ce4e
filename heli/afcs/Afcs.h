#pragma once
#include <cstdint>

// The automatic flight control: references and holds that the flight model
// sets and engages, the control laws of the realistic mode, and the arcade
// modes' altitude-holding collective. Angles in radians, lengths in metres,
// speeds in m/s.

struct AfcsState {
  double rollReference, rollIntegral;
  double pitchReference, pitchIntegral;
  double headingReference;
  double bankCommand;   // within +-45 degrees
  double pitchCommand;  // within +-12 degrees
  double altitudeReference, collectiveIntegral;
  double forwardSpeedTarget, lateralSpeedTarget;
  double longitudinalIntegral, lateralIntegral;
  double directorForwardSpeed, directorLateralSpeed;
  double hoverHeight;  // above the terrain
  double arcadeAltitudeReference;
  double yawIntegral;
  bool headingHold;  // the previous yaw step held the heading
};

extern AfcsState gAfcs;

namespace Afcs {

void SetRollReference(double roll);
void SetPitchReference(double pitch);
void SetHeadingReference(double heading);
void SetBankCommand(double bank);
void SetPitchCommand(double pitch);
// The arcade altitude reference.
void SetAltitudeReference(double altitude);

// Altitude reference and forward speed target (at most 77.16 m/s).
void EngageAltitudeHold(double altitude, double speed);
// Hover references at the flight-frame point (X, Y, altitude Z): the hover
// height is the height over the terrain less 2.6 m, at most 15.24 m.
void EngageHoverHold(double x, double y, double z);
void HoverBeepUp();
void HoverBeepDown();
// The flight director has no waypoint list in this game.
void NextWaypoint();
void PreviousWaypoint();
// Action ids 29 forward, 30 back, 31 left, 32 right.
void SlewFlightDirector(int actionId, double dt);

// The attitude references move with the sticks toward the commanded bank
// and pitch.
void SlewRollReference(double lateralStick, double dt);
void SlewPitchReference(double longitudinalStick, double dt);
// Blade-pitch commands of the attitude holds, within +-10 degrees (rad).
double RollChannel(double roll);
double PitchChannel(double pitch, double dt);
// Tail-rotor command: heading hold at 40 knots or less (or in hover hold),
// turn coordination above; unbounded (the caller limits it).
double YawChannel(double heading, double yawRate, double dt, double pedal, double airspeedKnots,
                  double sideslip, double roll, bool hoverHold);
// Every step of the hover hold: the speed targets from the flight director
// and the altitude reference from the hover height.
void CaptureHoverHeight(double x, double y);
// Collective command in [-1, 1] toward the altitude reference.
double CollectiveChannel(double altitude, double verticalSpeed, double airspeed, double dt);
// Virtual sticks of the speed holds, within +-0.25.
double LongitudinalChannel(double speed, double acceleration, double dt, double pitchRate);
double LateralChannel(double speed, double acceleration, double dt);

// The arcade reference climbs with the collective, 10 m/s at full input;
// with weight on the wheels it stays at least altitude - 1.
void TrackAltitudeReference(double collective, double dt, double altitude);
// The arcade collective blade pitch toward the reference, within +-1.
double ArcadeCollective(double altitude, double verticalSpeed);

// Hover hold or altitude hold is on.
bool IsHoldEngaged();

}  // namespace Afcs
