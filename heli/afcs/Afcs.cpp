/*
 * Keeps the single record of the automatic flight control and the operations that set its
 * references. The control laws read and update the same record step by step, so a setter takes
 * effect at the next step. Engaging a hold stores new targets and clears the integrals that its
 * channels build up. The arcade modes use only their own altitude reference and a collective law
 * without an integral.
 */
#include "heli/afcs/Afcs.h"

#include <algorithm>

#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

AfcsState gAfcs;

namespace {

constexpr double kMaxBank = 0.7853981624999999;      // 45 degrees
constexpr double kMaxPitchCommand = 0.20943951;      // 12 degrees
constexpr double kMaxHoldSpeed = 77.16;              // 150 knots
constexpr double kMaxHoverHeight = 15.24;            // 50 feet
constexpr double kHoverBeep = 0.9144;                // 3 feet
constexpr double kDirectorSlewRate = 2.0576;         // 4 knots per second
constexpr double kHoverHeightOffset = 2.6;

}  // namespace

namespace Afcs {

void SetRollReference(double roll) {
  // A new reference drops the integral, since the error summed against the old one would push the
  // roll away from the new one.
  gAfcs.rollReference = roll;
  gAfcs.rollIntegral = 0.0;
}

void SetPitchReference(double pitch) {
  gAfcs.pitchReference = pitch;
  gAfcs.pitchIntegral = 0.0;
}

void SetHeadingReference(double heading) { gAfcs.headingReference = heading; }

void SetBankCommand(double bank) { gAfcs.bankCommand = std::clamp(bank, -kMaxBank, kMaxBank); }

void SetPitchCommand(double pitch) {
  gAfcs.pitchCommand = std::clamp(pitch, -kMaxPitchCommand, kMaxPitchCommand);
}

void SetAltitudeReference(double altitude) { gAfcs.arcadeAltitudeReference = altitude; }

void EngageAltitudeHold(double altitude, double speed) {
  gAfcs.altitudeReference = altitude;
  gAfcs.forwardSpeedTarget = std::min(speed, kMaxHoldSpeed);
  gAfcs.collectiveIntegral = 0.0;
  gAfcs.longitudinalIntegral = 0.0;
}

void EngageHoverHold(double x, double y, double z) {
  // Terrain heights are negative upwards, so adding one subtracts the ground: altitude 60 over
  // terrain -50 gives 60 - 50 - 2.6 = 7.4 m. Flight-frame Y is the world's x, hence the swapped
  // arguments.
  const double height = z + gFlightWorld.terrainHeight(y, x) - kHoverHeightOffset;
  // Low over water the height can come out below 0; a beep down would then
  // climb.
  gAfcs.hoverHeight = std::clamp(height, 0.0, kMaxHoverHeight);
  gAfcs.bankCommand = 0.0;
  gAfcs.pitchCommand = 0.0;
  gAfcs.directorForwardSpeed = 0.0;
  gAfcs.directorLateralSpeed = 0.0;
  gAfcs.collectiveIntegral = 0.0;
  gAfcs.longitudinalIntegral = 0.0;
  gAfcs.lateralIntegral = 0.0;
}

void HoverBeepUp() { gAfcs.hoverHeight += kHoverBeep; }

void HoverBeepDown() { gAfcs.hoverHeight = std::max(gAfcs.hoverHeight - kHoverBeep, 0.0); }

void NextWaypoint() {}
void PreviousWaypoint() {}

void SlewFlightDirector(int actionId, double dt) {
  const double d = kDirectorSlewRate * dt;
  switch (actionId) {
    case kActionSlewForward:
      gAfcs.directorForwardSpeed += d;
      // Both speeds move because each hold reads its own: in hover hold CaptureHoverHeight
      // overwrites this target with the director's speed, while altitude hold flies the target
      // itself.
      gAfcs.forwardSpeedTarget = std::min(gAfcs.forwardSpeedTarget + d, kMaxHoldSpeed);
      break;
    case kActionSlewBack:
      gAfcs.directorForwardSpeed -= d;
      gAfcs.forwardSpeedTarget -= d;
      break;
    case kActionSlewLeft:
      gAfcs.directorLateralSpeed -= d;
      break;
    case kActionSlewRight:
      gAfcs.directorLateralSpeed += d;
      break;
    default:
      break;
  }
}

void TrackAltitudeReference(double collective, double dt, double altitude) {
  gAfcs.arcadeAltitudeReference += collective * dt * 10.0;
  // Without this floor, collective held down on the ground would sink the reference without end,
  // and the same time would be needed to bring it back before lift-off.
  if (FlightModel::WeightOnWheels())
    gAfcs.arcadeAltitudeReference = std::max(gAfcs.arcadeAltitudeReference, altitude - 1.0);
}

double ArcadeCollective(double altitude, double verticalSpeed) {
  // The command is zero when the climb rate equals the gap: 4 m below the reference and climbing
  // at 4 m/s gives 0.4 - 0.4 = 0, so the climb slows as the gap closes.
  const double c = 0.1 * (gAfcs.arcadeAltitudeReference - altitude) - 0.1 * verticalSpeed;
  return std::clamp(c, -1.0, 1.0);
}

bool IsHoldEngaged() { return gFlightModel.hoverHold || gFlightModel.altitudeHold; }

}  // namespace Afcs
