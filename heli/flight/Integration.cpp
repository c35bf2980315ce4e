/*
 * Turns the accelerations gathered during a step into motion, working on the shared gFlightModel.
 * HandleCollisions can replace the six sums with an impact's response, IntegrateVelocity turns
 * those sums into new velocities and rates, and IntegratePose moves the position and body axes and
 * derives the angles from them. GuardEnergy can then put back the velocities that
 * IntegrateVelocity saved, so it relies on that call having run earlier in the step. All of them
 * need a nonzero dt where they divide by it.
 */
#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

namespace {

constexpr int kRotorStrike = 2;
constexpr double kEnergySurgeLimit = 1000000.0;  // W

Vec3 FromWorld(Vec3 w) { return {w.z, w.x, -w.y}; }

// Losing the sign is harmless, since the impulses use only the magnitude; the floor keeps a
// contact at rest from giving no push.
double AtLeastSmall(double v) { return std::fabs(v) < 0.01 ? 0.01 : v; }

}  // namespace

namespace FlightModel {

int HandleCollisions() {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;
  const Vec3 position = {s.position.y, -s.position.z, s.position.x};
  const Vec3 move = {s.velocity.y * dt, -s.velocity.z * dt, s.velocity.x * dt};
  const Angles angles = {s.yaw, s.pitch, -s.roll};
  // A positive r swings F away from L, which lowers yaw, hence the minus; roll and its rate are
  // both negated for world axes.
  const Angles turn = {-s.r * dt, s.q * dt, -s.p * dt};
  CollisionResult result;
  const int k = gFlightWorld.respondToImpact(&position, &move, &angles, &turn, &result);
  if (k <= 0) return k;

  // With 1.1, a central hit at 2 m/s straight along an axis changes the speed by 2.2 and leaves
  // 0.2 m/s of rebound; a rotor strike's 0.5 only halves it.
  double e = 1.1;
  if (k == kRotorStrike && s.crashes) {
    e = 0.5;
    const Vec3 down = {0, -10, 0}, up = {0, 10, 0};
    gFlightWorld.damagePart(0);
    gFlightWorld.explodePart(0, &down, &up);
    s.rotorDestroyed = 1;
    s.warning[kWarningMainRotor] = 1;
    s.rotorRpm = 0.0;
    s.transmissionEndurance = -1.0;
  }

  const Vec3 n = FromWorld(result.normal);
  const Vec3 c = FromWorld(result.contactPoint);
  const Vec3 vc = FromWorld(result.contactVelocity);
  const double nF = VecDot(s.F, n), nL = VecDot(s.L, n), nN = VecDot(s.N, n);
  // The lever in model coordinates (y to the left) from the centre of
  // gravity, so every term below takes the same sideways sign.
  const Vec3 d = VecSub(c, s.position);
  const double ax = VecDot(s.F, d) - s.cg.x;
  const double ay = -VecDot(s.L, d) - s.cg.y;
  const double az = VecDot(s.N, d) - s.cg.z;

  const double vF = AtLeastSmall(-ay * s.r - az * s.q + VecDot(s.F, s.velocity) - VecDot(s.F, vc));
  const double vL = AtLeastSmall(-ax * s.r - az * s.p + VecDot(s.L, s.velocity) - VecDot(s.L, vc));
  const double vN = AtLeastSmall(ax * s.q - ay * s.p + VecDot(s.N, s.velocity) - VecDot(s.N, vc));

  // The enlarged inertias soften the spin from a hit; the impulses and the moments below must use
  // the same ones.
  const double jxx = 5.0 * s.ixx, jyy = 5.0 * s.iyy, jzz = 5.0 * s.izz;
  const double m = s.mass;
  // The sign comes from the normal alone, so the push is along it even if the bodies are already
  // parting.
  const double JF = Sign(nF) * std::fabs(vF * nF / (az * az / jyy + ay * ay / jzz + 1.0 / m) * e);
  const double JL = Sign(nL) * std::fabs(vL * nL / (ax * ax / jzz + az * az / jxx + 1.0 / m) * e);
  const double JN = Sign(nN) * std::fabs(vN * nN / (ax * ax / jyy + ay * ay / jxx + 1.0 / m) * e);

  // Assigned, not added: forces summed earlier in the step are dropped. Dividing by dt cancels the
  // later multiplication by it.
  s.forwardSum = JF / (m * dt);
  s.lateralSum = JL / (m * dt);
  s.verticalSum = JN / (m * dt);
  s.yawSum = -(ay * JF + ax * JL) / (jzz * dt);
  s.rollSum = -(ay * JN + az * JL) / (jxx * dt);
  s.pitchSum = (ax * JN - az * JF) / (jyy * dt);
  return k;
}

void IntegrateVelocity() {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;
  s.previousVelocity = s.velocity;
  s.previousP = s.p;
  s.previousQ = s.q;
  s.previousR = s.r;
  Vec3 a = VecAdd(VecAdd(VecScale(s.forwardSum, s.F), VecScale(s.lateralSum, s.L)),
                  VecScale(s.verticalSum, s.N));
  if (s.contactCount == 0 && s.mode != kModeDirect) a.z -= kFlightGravity;
  s.velocity = VecAdd(s.velocity, VecScale(dt, a));
  s.p += s.rollSum * dt;
  s.q += s.pitchSum * dt;
  s.r += s.yawSum * dt;
  s.lastAcceleration = a;
  // The two damping laws meet at 5 m/s, where both take 0.1 * dt of the velocity; at 50 m/s only
  // 0.001 * dt is taken.
  if (s.mode == kModeArcade || s.mode == kModeArcade2) {
    const double speed = VecLength(s.velocity);
    if (speed >= 5.0)
      s.velocity = VecScale(1.0 - (0.5 / speed) * (0.5 / speed) * dt * 10.0, s.velocity);
    else
      s.velocity = VecScale(1.0 - 0.1 * dt, s.velocity);
    s.p *= 1.0 - dt;
    s.q *= 1.0 - dt;
    s.r *= 1.0 - dt;
  }
}

void IntegratePose() {
  FlightModelState& s = gFlightModel;
  const double dt = s.dt;
  s.position = VecAdd(s.position, VecScale(dt, s.velocity));

  // Roll about F, pitch about the rolled L, yaw about the new N: each a true
  // rotation, so the axes stay orthonormal.
  const double a = s.p * dt, b = s.q * dt, c = s.r * dt;
  const Vec3 n1 = VecSub(VecScale(std::cos(a), s.N), VecScale(std::sin(a), s.L));
  const Vec3 l1 = VecAdd(VecScale(std::cos(a), s.L), VecScale(std::sin(a), s.N));
  const Vec3 f1 = VecAdd(VecScale(std::cos(b), s.F), VecScale(std::sin(b), n1));
  const Vec3 f2 = VecSub(VecScale(std::cos(c), f1), VecScale(std::sin(c), l1));
  const Vec3 l2 = VecAdd(VecScale(std::cos(c), l1), VecScale(std::sin(c), f1));
  s.F = f2;
  s.L = l2;
  s.N = VecCross(f2, l2);

  const Vec3 F = s.F, L = s.L, N = s.N;
  s.pitch = SafeAsin(F.z);
  const double h = std::sqrt(F.x * F.x + F.y * F.y);
  double yaw = 0.0;
  // A vertical nose has no heading, so yaw stays 0.
  if (h > 1e-9) {
    // Uses whichever inverse function is well conditioned here. For F.x/h = -0.8 and F.y/h = -0.6,
    // the arcsine -0.64 becomes 3.79, then -2.50, within half a turn.
    if (std::fabs(F.y) <= std::fabs(F.x)) {
      yaw = SafeAsin(F.y / h);
      if (F.x < 0.0) {
        yaw = kFmPi - yaw;
        if (F.y < 0.0) yaw -= kFmTwoPi;
      }
    } else {
      yaw = SafeAcos(F.x / h);
      if (F.y < 0.0) yaw = -yaw;
    }
  }
  s.yaw = yaw;

  // Cosine between N and the up axis the body would have at this yaw and pitch without roll; the
  // sign comes from L.z.
  const double cosine = std::sin(-s.pitch) * (std::cos(yaw) * N.x + std::sin(yaw) * N.y) +
                        std::cos(-s.pitch) * N.z;
  double roll = SafeAcos(cosine);
  if (L.z < 0.0) roll = -roll;
  if (roll > kFmPi)
    roll -= kFmTwoPi;
  else if (roll < -kFmPi)
    roll += kFmTwoPi;
  if (N.z > 0.0) {
    if (roll > kFmHalfPi)
      roll -= kFmPi;
    else if (roll < -kFmHalfPi)
      roll += kFmPi;
  } else if (N.z < 0.0) {
    if (roll > -kFmHalfPi && roll < 0.0)
      roll += kFmPi;
    else if (roll >= 0.0 && roll < kFmHalfPi)
      roll -= kFmPi;
  }
  s.roll = roll;
}

void GuardEnergy() {
  FlightModelState& s = gFlightModel;
  const double v2 = VecDot(s.velocity, s.velocity);
  double E = s.position.z * s.mass * kFlightGravity + 0.5 * s.mass * v2 +
             0.5 * (s.ixx * s.p * s.p + s.iyy * s.q * s.q + s.izz * s.r * s.r);
  // Zero doubles as "not set yet"; rebasing makes this step's rate zero.
  if (s.energyReference == 0.0 || s.areaEntry) s.energyReference = E;
  const double rate = (E - s.energyReference) / s.dt;
  if (rate > kEnergySurgeLimit && s.contactCount > 0) {
    // Contact forces pumped energy in: undo this step's change of motion.
    s.velocity = s.previousVelocity;
    s.p = s.previousP;
    s.q = s.previousQ;
    s.r = s.previousR;
    // Keeps the rejected energy out of the next comparison; position and axes are not rolled back.
    E = s.energyReference;
  }
  s.energyReference = E;
  if (std::fabs(s.r) > kFmFourPi) s.r = Sign(s.r) * 4.0 * kFmPi;
  if (std::fabs(s.p) > kFmTwoPi) s.p = Sign(s.p) * 2.0 * kFmPi;
  if (std::fabs(s.q) > kFmTwoPi) s.q = Sign(s.q) * 2.0 * kFmPi;
}

}  // namespace FlightModel
