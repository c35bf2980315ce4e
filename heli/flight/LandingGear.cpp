// The three wheeled legs and the deck lock: retraction, drag in the air,
// the spring-damper contact with terrain or a deck, rolling and braking, and
// the lock that holds the helicopter to a moving deck.
#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

namespace {

Vec3 ToWorld(Vec3 p) { return {p.y, -p.z, p.x}; }
Vec3 FromWorld(Vec3 w) { return {w.z, w.x, -w.y}; }

// A model point (x forward, y left, z up) in the flight frame.
Vec3 ModelPoint(const FlightModelState& s, double x, double y, double z) {
  return VecAdd(s.position, VecAdd(VecSub(VecScale(x, s.F), VecScale(y, s.L)), VecScale(z, s.N)));
}

// The travel angle of a wheel moving at (u, v) along and across its body.
double TravelAngle(double u, double v) {
  const double speed = std::sqrt(u * u + v * v);
  if (speed < 1e-9) return 0.0;
  const double a = SafeAcos(u / speed);
  return v < 0.0 ? -a : a;
}

constexpr double kLockProbeLength = 3.0;
constexpr double kLockSpring = 10000.0;
constexpr double kLockRelease = 3.5;
constexpr double kAnchorSpring = 50000.0;
constexpr double kSideDamping = 10000.0;
constexpr double kRollingFriction = 0.015;
// The leg's part and warning when it collapses.
constexpr int kLegPart[kGearLegCount] = {2, 3, 4};
constexpr int kLegWarning[kGearLegCount] = {kWarningNoseGearCollapsed, kWarningLeftGearCollapsed,
                                            kWarningRightGearCollapsed};

// The deck lock's probe from Q down the body's N axis; fills the hit.
bool ProbeDeck(const FlightModelState& s, Vec3* q, CollisionResult* hit) {
  const Vec3 probe = s.model.deckLockProbe;
  *q = ModelPoint(s, probe.x, probe.y, probe.z);
  const Vec3 start = ToWorld(*q);
  const Vec3 end = ToWorld(VecSub(*q, VecScale(kLockProbeLength, s.N)));
  return gFlightWorld.querySegment(&start, &end, hit) != 0;
}

}  // namespace

namespace FlightModel {

void UpdateGearRetraction() {
  FlightModelState& s = gFlightModel;
  for (GearLeg& g : s.model.legs) {
    // A loaded leg cannot move: no retracting on the ground.
    if (g.compression == 0.0) {
      if (s.gearCommand == 2) {
        g.extension += s.dt * g.retractionRate;
        if (g.extension > 1.0) g.extension = 1.0;
      } else if (s.gearCommand == 1) {
        g.extension -= s.dt * g.retractionRate;
        if (g.extension < 0.0) g.extension = 0.0;
      }
    }
    double rate = kFmTwoPi;
    if (s.wheelBrakes && g.compression == 0.0) rate = (g.brake * 10.0 + 1.0) * kFmTwoPi;
    const double before = g.wheelSpin;
    g.wheelSpin -= Sign(before) * s.dt * rate;
    if (Sign(g.wheelSpin) != Sign(before)) g.wheelSpin = 0.0;
  }
}

void ApplyGearDrag() {
  FlightModelState& s = gFlightModel;
  const double u = VecDot(s.F, s.airVelocity);
  const double v = VecDot(s.L, s.airVelocity);
  for (const GearLeg& g : s.model.legs) {
    const double x = g.attachment.x, y = g.attachment.y;
    const double zw = g.attachment.z - g.strutLength * g.extension;
    const double k = s.density * g.dragCoefficient * g.dragArea * g.extension * 0.5;
    const double uw = -(s.r * y) - s.q * zw + u;
    const double D = Sign(uw) * uw * uw * k;
    s.forwardSum -= D / s.mass;
    s.pitchSum += D * zw / s.iyy;
    s.yawSum += D * y / s.izz;
    const double vw = -(s.r * x) - s.p * zw + v;
    const double Dy = Sign(vw) * vw * vw * k;
    s.lateralSum -= Dy / s.mass;
    s.yawSum += Dy * x / s.izz;
    s.rollSum += Dy * zw / s.ixx;
  }
}

void ApplyGearContact() {
  FlightModelState& s = gFlightModel;
  if (!(s.N.z > 0.0)) return;  // upside down: the wheels face the sky
  const bool arcade = s.mode == kModeArcade || s.mode == kModeArcade2;
  const double momentShare = arcade ? 0.1 : 1.0;
  for (int i = 0; i < kGearLegCount; ++i) {
    GearLeg& g = s.model.legs[i];
    if (g.collapsed || !(g.extension > 0.0)) continue;
    const double x = g.attachment.x, y = g.attachment.y;
    const double zw = g.attachment.z - (g.wheelOffset + g.strutLength) * g.extension;
    const Vec3 P = ModelPoint(s, x, y, zw);

    // Clearance over the terrain: 1.5 m carried on land, 0.5 m at the shore.
    const double terrain = gFlightWorld.terrainHeight(P.y, P.x);
    double clearance = P.z + terrain - 1.5;
    if (-terrain < 1.0) clearance += 1.0;

    double uc = VecDot(s.F, s.velocity);
    double vc = VecDot(s.L, s.velocity);
    double wc = s.velocity.z;
    Vec3 objectVelocity = kZeroVector;
    s.onObject = 0;
    if (clearance > 0.0) {
      const Vec3 start = ToWorld({P.x, P.y, P.z - 1.5});
      const Vec3 end = ToWorld({P.x, P.y, P.z - 0.5});
      CollisionResult hit;
      if (gFlightWorld.querySegment(&start, &end, &hit)) {
        if (hit.kind == kContactObject) s.onObject = 1;
        clearance = -hit.fraction;
        objectVelocity = FromWorld(hit.contactVelocity);
        uc -= VecDot(objectVelocity, s.F);
        vc -= VecDot(objectVelocity, s.L);
        wc -= VecDot(objectVelocity, s.N);
      }
    }

    if (clearance >= 0.0) {
      g.anchored = 0;
      g.compression = 0.0;
      continue;
    }
    if (!g.anchored) {
      g.anchored = 1;
      g.anchor = P;
    } else {
      g.anchor = VecAdd(g.anchor, VecScale(s.dt, objectVelocity));
    }

    const double predictedYawRate = s.yawSum * s.dt + s.r;
    const double up = uc - predictedYawRate * y - s.q * zw;
    const double vp = vc - predictedYawRate * x - s.p * zw;
    const double psi = TravelAngle(up, vp);

    double Nf = -clearance * g.stiffness - (wc + s.q * x - s.p * y) * g.damping * g.stiffness;
    if (Nf < 0.0) Nf = 0.0;

    Vec3 n;
    gFlightWorld.terrainNormal(P.y, P.x, &n);
    Vec3 nf = {n.z, n.x, -n.y};
    const double n2 = VecDot(nf, nf);
    if (n2 > 0.0) nf = VecScale(1.0 / n2, nf);
    s.verticalSum += VecDot(nf, s.N) * Nf / s.mass;
    s.forwardSum += VecDot(nf, s.F) * Nf / s.mass;
    s.lateralSum += VecDot(nf, s.L) * Nf / s.mass;

    s.pitchSum +=
        ((x - s.cg.x) * std::cos(s.pitch) - (zw - s.cg.z) * std::sin(s.pitch)) * Nf / s.iyy;
    s.rollSum -=
        ((zw - s.cg.z) * std::sin(s.roll) + (y - s.cg.y) * std::cos(s.roll)) * Nf / s.ixx;

    g.compression = -clearance;
    if (s.crashes && -clearance > 0.85 * g.strutLength) {
      g.collapsed = 1;
      g.compression = 0.0;
      const Vec3 a = {10.0, 0.0, 0.0};
      const Vec3 b = {10.0, 0.0, 0.0};
      gFlightWorld.damagePart(kLegPart[i]);
      gFlightWorld.explodePart(kLegPart[i], &a, &b);
      s.warning[kLegWarning[i]] = 1;
    }

    const double steer = g.steeringAngle * g.steerable * kRadiansPerDegree;
    const double delta = steer + psi;

    // The lateral spring to the anchor holds until it would need more than
    // the normal force; then the wheel slides and is re-anchored next step.
    const Vec3 D = VecSub(P, g.anchor);
    double Fs = vp * kSideDamping + VecDot(D, s.L) * kAnchorSpring;
    if (std::fabs(Fs) > Nf) {
      Fs = Sign(Fs) * Nf;
      g.anchored = 0;
    }
    s.lateralSum -= Fs / s.mass;
    s.yawSum += Fs * momentShare * x / s.izz;
    s.rollSum += Fs * momentShare * zw / s.ixx;

    const double ur = std::fabs(std::cos(delta)) * up;
    const double d = (ur - g.wheelSpin * g.wheelRadius) / g.wheelRadius;
    const double m = Nf * s.dt * g.wheelRadius / g.wheelInertia;
    double Fr;
    if (m <= std::fabs(d)) {
      g.wheelSpin += Sign(d) * m;
      Fr = Sign(d) * Nf;
    } else {
      g.wheelSpin = ur / g.wheelRadius;
      Fr = d * Nf / m;  // m > |d| >= 0, so m > 0 here
    }

    const double braking = g.brake * (s.wheelBrakes ? 1.0 : 0.0) + kRollingFriction;
    double Fb = Sign(up) *
                std::fabs(std::cos(g.steeringAngle * kRadiansPerDegree) * braking * Nf + Fr);

    // Never brake harder than would reverse the wheel's motion in one step.
    const double dV = Fb * s.dt;
    const double r2 = dV * y / s.izz + s.r;
    const double ua = -(r2 * y) - (dV * zw / s.iyy + s.q) * zw + uc - dV / s.mass;
    const double va = -(r2 * x) - s.p * zw + vc;
    const double psi2 = TravelAngle(ua, va);
    const double c2 = std::cos(steer + psi2);
    if (std::fabs(c2) * ua * ur < 0.0) {
      if (std::fabs(ur) <= 1e-9)
        Fb = 0.0;
      else
        Fb = Fb / (std::fabs(std::fabs(c2) * ua / ur) + 1.0);
    }
    s.forwardSum -= Fb / s.mass;
    s.pitchSum += Fb * momentShare * zw / s.iyy;
    s.yawSum += Fb * momentShare * y / s.izz;
  }
}

void UpdateDeckLock() {
  FlightModelState& s = gFlightModel;
  if (!s.deckLockSwitch) {
    s.deckLockEngaged = 0;
    return;
  }
  if (s.deckLockEngaged) return;
  if (!(s.model.legs[kLeftMainLeg].compression > 0.0 &&
        s.model.legs[kRightMainLeg].compression > 0.0))
    return;
  Vec3 q;
  CollisionResult hit;
  if (ProbeDeck(s, &q, &hit)) {
    s.deckLockEngaged = 1;
    s.deckLockPoint = VecSub(q, VecScale(kLockProbeLength * hit.fraction, s.N));
  } else {
    s.deckLockSwitch = 0;  // nothing to grip: switch on again to retry
  }
}

void ApplyDeckLock() {
  FlightModelState& s = gFlightModel;
  if (!s.deckLockEngaged) return;
  Vec3 q;
  CollisionResult hit;
  if (ProbeDeck(s, &q, &hit))
    s.deckLockPoint = VecAdd(s.deckLockPoint, VecScale(s.dt, FromWorld(hit.contactVelocity)));
  const Vec3 D = VecSub(s.deckLockPoint, q);
  if (VecLength(D) > kLockRelease) {
    s.deckLockSwitch = 0;
    s.deckLockEngaged = 0;
    return;
  }
  const double Fx = VecDot(D, s.F) * kLockSpring;
  const double Fy = VecDot(D, s.L) * kLockSpring;
  const double Fz = VecDot(D, s.N) * kLockSpring;
  s.forwardSum += Fx / s.mass;
  s.lateralSum += Fy / s.mass;
  s.verticalSum += Fz / s.mass;
  // The lock pulls some 20 kN down at the main wheels' line, behind the
  // centre of gravity. The arcade rotor carries nine tenths of the weight
  // even with the collective down, so at the full lever that pull tips the
  // helicopter back onto its tail and lifts the nose wheel; the arcade
  // modes take its moments at a tenth, as they take the wheels' own.
  const bool arcade = s.mode == kModeArcade || s.mode == kModeArcade2;
  const double share = arcade ? 0.1 : 1.0;
  const Vec3 probe = s.model.deckLockProbe;
  const double px = probe.x - s.cg.x, py = probe.y - s.cg.y, pz = probe.z - s.cg.z;
  s.yawSum -= share * (py * Fx + px * Fy) / s.izz;
  s.rollSum += share * (py * Fz - pz * Fy) / s.ixx;
  s.pitchSum += share * (px * Fz - pz * Fx) / s.iyy;
}

}  // namespace FlightModel
