// The realistic mode's control laws: attitude holds, yaw hold and turn
// coordination, altitude and speed holds.
#include <algorithm>
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightWorld.h"

namespace {

constexpr double kTenDegrees = 0.174532925;
constexpr double kOneDegree = 0.0174532925;
constexpr double kFiveDegrees = 0.0872664625;
constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.2831853;
constexpr double kHoverHeightOffset = 2.6;

// Moves value toward target by at most step.
double Toward(double value, double target, double step) {
  return value + std::clamp(target - value, -step, step);
}

// Brings an angle into -pi..pi by whole turns, so that a heading difference takes the short way
// round: 3.5 becomes about -2.78.
double Wrap(double a) {
  while (a > kPi) a -= kTwoPi;
  while (a < -kPi) a += kTwoPi;
  return a;
}

}  // namespace

namespace Afcs {

void SlewRollReference(double lateralStick, double dt) {
  double& ref = gAfcs.rollReference;
  ref -= lateralStick * dt;
  const double limit = IsHoldEngaged() ? 0.523598775 : 1.04719755;  // 30 or 60 degrees
  ref = std::clamp(ref, -limit, limit);
  // The reference returns to the commanded bank at 6 degrees per second, or 18 beyond 45 degrees.
  // With a hold engaged the limit above is 30 degrees, so only the slow rate applies.
  const double rate = dt * 0.104719755 * (std::fabs(ref) > 0.7853981625 ? 3.0 : 1.0);
  ref = Toward(ref, gAfcs.bankCommand, rate);
}

void SlewPitchReference(double longitudinalStick, double dt) {
  double& ref = gAfcs.pitchReference;
  ref += longitudinalStick * dt * 0.5;
  const double limit = IsHoldEngaged() ? 0.20943951 : 0.7853981625;  // 12 or 45 degrees
  ref = std::clamp(ref, -limit, limit);
  // 2.5 degrees per second, or 7.5 beyond 12 degrees, which the reference can exceed only with no
  // hold engaged.
  const double rate = dt * 0.0436332313 * (std::fabs(ref) > 0.20943951 ? 3.0 : 1.0);
  ref = Toward(ref, gAfcs.pitchCommand, rate);
}

double RollChannel(double roll) {
  const double e = gAfcs.rollReference - roll;
  gAfcs.rollIntegral = std::clamp(gAfcs.rollIntegral + e, -10.0, 10.0);
  // The signs are opposite to those of PitchChannel: a reference above the actual roll gives a
  // negative command.
  return std::clamp(-0.5 * e - 0.05 * gAfcs.rollIntegral, -kTenDegrees, kTenDegrees);
}

double PitchChannel(double pitch, double dt) {
  const double e = gAfcs.pitchReference - pitch;
  gAfcs.pitchIntegral = std::clamp(gAfcs.pitchIntegral + e * dt, -0.5, 0.5);
  // The clamped integral adds at most 0.05 rad, so it trims out a steady error but cannot use up
  // the 10 degrees alone.
  return std::clamp(e + 0.1 * gAfcs.pitchIntegral, -kTenDegrees, kTenDegrees);
}

double YawChannel(double heading, double yawRate, double dt, double pedal, double airspeedKnots,
                  double sideslip, double /*roll*/, bool hoverHold) {
  const bool hold = airspeedKnots <= 40.0 || hoverHold;
  double e;
  if (hold) {
    double& ref = gAfcs.headingReference;
    // On the first step of the hold the present heading becomes the reference. Otherwise the nose
    // would swing back to a heading left from an earlier hold.
    if (!gAfcs.headingHold) ref = heading;
    if (pedal != 0.0) {
      ref += pedal * dt * 0.523598775;  // 30 degrees per second
      if (ref > kPi) ref -= kTwoPi;
      if (ref < -kPi) ref += kTwoPi;
    }
    e = Wrap(heading - ref);
    if (e > kFiveDegrees) {
      // The reference is dragged along at 5 degrees from the nose. With the heading at 20 degrees
      // and the reference at 0, the reference becomes 15, so a helicopter pushed round does not
      // turn all the way back.
      ref = Wrap(heading - kFiveDegrees);
      e = kFiveDegrees;
    } else if (e < -kFiveDegrees) {
      ref = Wrap(heading + kFiveDegrees);
      e = -kFiveDegrees;
    }
  } else {
    // Above 40 knots the error is the sideslip, cut to one degree, and the pedal shifts it by two
    // degrees per unit, so the pedal can always outweigh the sideslip term at full input of 1.
    e = std::clamp(-sideslip, -kOneDegree, kOneDegree);
    e -= pedal * 2.0 * kOneDegree;
  }
  gAfcs.yawIntegral = std::clamp(gAfcs.yawIntegral + e, -1.0, 1.0);
  gAfcs.headingHold = hold;
  return 10.0 * yawRate - 100.0 * e - 5.0 * gAfcs.yawIntegral;
}

void CaptureHoverHeight(double x, double y) {
  gAfcs.forwardSpeedTarget = gAfcs.directorForwardSpeed;
  gAfcs.lateralSpeedTarget = gAfcs.directorLateralSpeed;
  // The inverse of EngageHoverHold: hover height 7.4 over terrain -50 gives 7.4 + 2.6 + 50 = 60.
  // Worked out anew from the terrain below, the reference follows the ground.
  gAfcs.altitudeReference =
      gAfcs.hoverHeight + kHoverHeightOffset - gFlightWorld.terrainHeight(y, x);
}

double CollectiveChannel(double altitude, double verticalSpeed, double airspeed, double dt) {
  const double e = std::clamp(gAfcs.altitudeReference - altitude, -5.0, 5.0);
  double kP, limit, kV;
  if (airspeed <= 20.0) {
    kP = 0.5;
    limit = 1.0;
    kV = -1.0;
  } else if (airspeed <= 35.0) {
    // f falls from 1 at 20 m/s to 0 at 35, so the gains meet those of both neighbouring ranges
    // without a jump. At 27.5 m/s f is 0.5, giving kP 0.3, limit 0.5 and kV -0.6.
    const double f = 1.0 - (airspeed - 20.0) * 0.06666666666666667;
    kP = 0.1 + 0.4 * f;
    limit = f;
    kV = -0.2 - 0.8 * f;
  } else {
    kP = 0.1;
    limit = 0.0;
    kV = -0.2;
  }
  // A limit of 0 at high speed also empties the integral, so none of it is left when the
  // helicopter slows down again.
  gAfcs.collectiveIntegral = std::clamp(gAfcs.collectiveIntegral + e * dt, -limit, limit);
  return std::clamp(kV * verticalSpeed + kP * gAfcs.collectiveIntegral + kP * e, -1.0, 1.0);
}

double LongitudinalChannel(double speed, double acceleration, double dt, double /*pitchRate*/) {
  const double e = gAfcs.forwardSpeedTarget - speed;
  double kP, kI, limit;
  if (speed <= 15.0) {
    kP = -0.5;
    kI = -0.6;
    limit = 0.1;
  } else if (speed <= 25.0) {
    // The same kind of blend between 15 and 25 m/s: at 20 m/s f is 0.5, giving kP -0.35, kI -0.3
    // and limit 0.05.
    const double f = 1.0 - (speed - 15.0) * 0.1;
    kP = -0.2 - 0.3 * f;
    kI = -0.6 * f;
    limit = 0.1 * f;
  } else {
    kP = -0.2;
    kI = 0.0;
    limit = 0.0;
  }
  gAfcs.longitudinalIntegral = std::clamp(gAfcs.longitudinalIntegral + e * dt, -limit, limit);
  return std::clamp(0.3 * acceleration + kI * gAfcs.longitudinalIntegral + kP * e, -0.25, 0.25);
}

double LateralChannel(double speed, double acceleration, double dt) {
  const double e = gAfcs.lateralSpeedTarget - speed;
  gAfcs.lateralIntegral = std::clamp(gAfcs.lateralIntegral + e * dt, -1.0, 1.0);
  // The signs are the reverse of the longitudinal law: too little sideways speed gives a positive
  // stick, too little forward speed a negative one.
  return std::clamp(0.1 * gAfcs.lateralIntegral + 0.5 * e - 0.2 * acceleration, -0.25, 0.25);
}

}  // namespace Afcs
