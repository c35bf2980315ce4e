// The realistic mode's mixing: the collective (or a hold's collective) and
// the cyclic sticks (or the attitude holds) into the blade pitches.
#include <algorithm>
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace {

constexpr double kStickOverride = 0.25;
constexpr double kCyclicPerUnit = 0.06981317;            // 4 degrees
constexpr double kCollectivePerUnit = 0.12217304750000002;  // 7 degrees

// Below the override the hold steers; above it the pilot steers with the
// excess.
double Override(double stick, double hold) {
  // Taking the threshold off lets the pilot's share start from zero: 0.25 gives 0, 0.75 gives 0.5.
  if (std::fabs(stick) >= kStickOverride) return Sign(stick) * (std::fabs(stick) - kStickOverride);
  return hold;
}

}  // namespace

namespace FlightModel {

// Runs after ReadControls, because an engaged hold overwrites the stick and collective values read
// there. The body axes and air velocity must be current too.
void MixControls() {
  FlightModelState& s = gFlightModel;
  if (s.hoverHold) Afcs::CaptureHoverHeight(s.position.x, s.position.y);
  const double airspeed = VecDot(s.airVelocity, s.F);
  if (s.hoverHold || s.altitudeHold)
    s.collectiveInput = Afcs::CollectiveChannel(s.position.z, s.velocity.z, airspeed, s.dt);

  // The collective moves at most 2 units per second, so full travel takes one second even when a
  // hold jumps.
  const double step = 2.0 * s.dt;
  s.collectiveStick += std::clamp(s.collectiveInput - s.collectiveStick, -step, step);
  // Full down gives -3.5 degrees of blade pitch, -0.5 gives zero and full up gives 10.5.
  s.theta0 = (s.collectiveStick + 0.5) * kCollectivePerUnit;

  const GearLeg& nose = s.model.legs[kNoseLeg];
  // With weight on the nose leg and no hold engaged the attitude commands are kept at level.
  if (nose.compression > 0.0 && !nose.collapsed && !Afcs::IsHoldEngaged()) {
    Afcs::SetBankCommand(0.0);
    Afcs::SetPitchCommand(0.0);
  }

  if (!s.rollChannel) {
    s.thetaF = s.lateralStick * -kCyclicPerUnit;
  } else {
    if (s.hoverHold)
      s.lateralStick =
          Override(s.lateralStick, Afcs::LateralChannel(VecDot(s.L, s.velocity),
                                                        VecDot(s.L, s.lastAcceleration), s.dt));
    // With the channel on, the stick moves the reference and the channel works out the blade pitch
    // from it.
    Afcs::SlewRollReference(s.lateralStick, s.dt);
    s.thetaL = Afcs::RollChannel(s.roll);
  }

  if (!s.pitchChannel) {
    s.thetaL = s.longitudinalStick * kCyclicPerUnit;
  } else {
    if (s.hoverHold || s.altitudeHold) {
      // The altitude hold works on airspeed, the hover hold on speed over the ground.
      const double speed = s.altitudeHold ? airspeed : VecDot(s.F, s.velocity);
      s.longitudinalStick = Override(
          s.longitudinalStick,
          Afcs::LongitudinalChannel(speed, VecDot(s.F, s.lastAcceleration), s.dt, s.q));
    }
    Afcs::SlewPitchReference(s.longitudinalStick, s.dt);
    s.thetaF = Afcs::PitchChannel(s.pitch, s.dt);
  }

  s.model.legs[kNoseLeg].steeringAngle = s.pedal * -12.73239546190051;
  // Sets the demand that UpdateEngines hands to both engines.
  RunGovernor();
}

}  // namespace FlightModel
