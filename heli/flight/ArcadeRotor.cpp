/*
 * Flies the rotor from the sticks alone: stick positions become angular accelerations and the
 * collective a vertical one, all added to the step's sums. ApplyArcadeRotor must follow
 * UpdateMassProperties, which clears those sums and sets the inertias and the density.
 * GroundEffect stands apart: it needs the axes from UpdateBodyAxes and returns a factor near 1 in
 * free air that falls as ground or an object comes close below the hub.
 */
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

namespace {

// The two are inverses: (1, 2, 3) becomes (2, -3, 1) and comes back as (1, 2, 3).
Vec3 ToWorld(Vec3 p) { return {p.y, -p.z, p.x}; }
Vec3 FromWorld(Vec3 w) { return {w.z, w.x, -w.y}; }

constexpr double kMinGroundEffectHeight = 0.01;  // m

}  // namespace

namespace FlightModel {

void ApplyArcadeRotor() {
  FlightModelState& s = gFlightModel;
  if (!s.rotorDestroyed) {
    s.rollSum -= s.lateralStick * 4000.0 / s.ixx;
    s.pitchSum += s.longitudinalStick * 4000.0 / s.iyy;
    // Levels the helicopter: 0.2 rad of bank gives 0.09, 0.4 rad gives 0.36. Squaring loses the
    // sign, so Sign puts it back.
    s.rollSum -= (1.5 * s.roll) * (1.5 * s.roll) * Sign(s.roll);
    s.pitchSum -= (1.5 * s.pitch) * (1.5 * s.pitch) * Sign(s.pitch);
  }
  s.yawSum -= s.pedal * 5000.0 / s.izz;
  if (!s.arcadeCollective) {
    s.theta0 = s.collectiveInput;
  } else {
    Afcs::TrackAltitudeReference(s.collectiveInput, s.dt, s.position.z);
    s.theta0 = Afcs::ArcadeCollective(s.position.z, s.velocity.z);
  }
  // At zero blade pitch, nominal speed and sea-level density it holds the
  // weight.
  if (!s.rotorDestroyed)
    s.verticalSum += (s.rotorRpm / s.model.rotor.nominalRpm) * (s.theta0 + 1.0) * kFlightGravity *
                     s.density * kPerSeaLevelDensity;
  s.model.legs[kNoseLeg].steeringAngle = s.pedal * -12.73239546190051;
  RunGovernor();
}

double GroundEffect() {
  FlightModelState& s = gFlightModel;
  const Vec3 hub = s.model.rotor.hub;
  const Vec3 H = VecAdd(s.position, VecAdd(VecSub(VecScale(hub.x, s.F), VecScale(hub.y, s.L)),
                                           VecScale(hub.z, s.N)));
  const double h = H.z + gFlightWorld.terrainHeight(H.y, H.x);

  const Vec3 start = ToWorld(H);
  // The segment is 100 m long, so the hit fraction times 100 is the distance in metres.
  const Vec3 end = ToWorld(VecSub(H, VecScale(100.0, s.N)));
  CollisionResult hit;
  const int found = gFlightWorld.querySegment(&start, &end, &hit);
  const double dObject = found ? hit.fraction * 100.0 : 10000.0;

  const double k5 = 5.0 * s.dt;
  s.filteredHeight = k5 * (h < dObject ? h : dObject) + (1.0 - k5) * s.filteredHeight;

  const double R = s.model.rotor.radius;
  // A crashed hub reaches the ground or the object: keep the divisions finite.
  const double hk = h > kMinGroundEffectHeight ? h : kMinGroundEffectHeight;
  const double dk = dObject > kMinGroundEffectHeight ? dObject : kMinGroundEffectHeight;
  double k, c;
  if (h <= dObject || !found) {
    k = 1.0 / ((R / hk) * (R / hk) + 1.0);
    Vec3 n;
    gFlightWorld.terrainNormal(H.y, H.x, &n);
    const Vec3 nf = FromWorld(n);
    // A unit normal: the ground's tilt against the rotor axis.
    const double length = VecLength(nf);
    c = length > 0.0 ? VecDot(nf, s.N) / length : 1.0;
  } else {
    k = 1.0 / ((R / dk) * (R / dk) + 1.0);
    c = VecDot(FromWorld(hit.normal), s.N);
  }
  // Fades the effect out as the surface tilts against the rotor axis. With c = 1, V is 1 and k
  // counts in full; with c = 0.9, V is about 0.44, so k = 0.5 (height equal to the radius) gives
  // about 0.78.
  const double V = std::pow(10.0, -10.0 * (c * c - 1.0) * (c * c - 1.0));
  return (1.0 - V) + V * k;
}

}  // namespace FlightModel
