#pragma once
#include <cstdint>

// The automatic flight control's references and holds that the flight model
// sets and engages, and the arcade modes' altitude-holding collective. Angles
// in radians, lengths in metres, speeds in m/s. The attitude, speed and
// height control laws of the realistic mode come with its control mixing.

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

// The arcade reference climbs with the collective, 10 m/s at full input;
// with weight on the wheels it stays at least altitude - 1.
void TrackAltitudeReference(double collective, double dt, double altitude);
// The arcade collective blade pitch toward the reference, within +-1.
double ArcadeCollective(double altitude, double verticalSpeed);

// Hover hold or altitude hold is on.
bool IsHoldEngaged();

}  // namespace Afcs
