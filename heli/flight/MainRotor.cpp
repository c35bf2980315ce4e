// The realistic mode's blade-element main rotor: four samples of the disc at
// three radial stations, each on the airfoil table, then momentum theory for
// the induced velocity through the disc.
#include <cmath>

#include "heli/afcs/Afcs.h"
#include "heli/flight/Airfoil.h"
#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

namespace {

// Below this hover induced velocity (m/s) the disc carries no thrust worth
// the name: the momentum formulas would divide by it.
constexpr double kMinHoverInducedVelocity = 1e-3;
// Induced-velocity store values this small are flushed to 0 so a stopped
// rotor does not keep denormals alive.
constexpr double kInducedFlush = 1e-12;

enum Sample { kA = 0, kB = 1, kC = 2, kD = 3 };
constexpr int kInflowPhase[4] = {0, 100, 200, 300};  // A, B, C, D
constexpr int kThrustPhase[4] = {100, 0, 200, 300};

double Turbulence(int index) {
  return gFlightModel.turbulence[index % kTurbulenceTableSize];
}

// Lift flicker above the stall angle, ramping in from 12 to 14 degrees.
double StallBuffet(double angle) {
  while (angle >= 360.0) angle -= 360.0;
  while (angle < 0.0) angle += 360.0;
  if (angle > 12.0 && angle <= 14.0) return (angle - 12.0) * 0.25;
  if (angle > 346.0 && angle <= 348.0) return ((360.0 - angle) - 12.0) * 0.25;
  if ((angle > 14.0 && angle < 170.0) || (angle > 190.0 && angle < 346.0)) return 0.5;
  return 0.0;
}

bool NoseLegLoaded() {
  const GearLeg& nose = gFlightModel.model.legs[kNoseLeg];
  return nose.compression > 0.0 && !nose.collapsed;
}

}  // namespace

namespace FlightModel {

void ApplyMainRotor() {
  FlightModelState& s = gFlightModel;
  if (s.rotorDestroyed) return;
  const RotorData& rotor = s.model.rotor;
  const Vec3 va = s.airVelocity;
  const double u = VecDot(s.F, va);
  const double v = VecDot(s.L, va);
  const double w = VecDot(s.N, va);
  const double omega = -s.rotorRpm * kFmPi / 30.0;

  const bool attitudeOff = !s.rollChannel && !s.pitchChannel;
  if (attitudeOff && !NoseLegLoaded()) {
    const double k = rotor.inertia * omega * 0.75;
    s.rollSum -= s.q * k / s.ixx;
    s.pitchSum += s.p * k / s.iyy;
  }

  s.azimuth += s.dt * omega;
  if (s.azimuth >= kFmTwoPi) s.azimuth -= kFmTwoPi;
  else if (s.azimuth < 0.0) s.azimuth += kFmTwoPi;

  const double dx = rotor.hub.x - s.cg.x;
  const double dy = rotor.hub.y - s.cg.y;
  const int k4 = s.stepB / 4;
  double inflowTurbulence[4];
  for (int i = 0; i < 4; ++i)
    inflowTurbulence[i] = Turbulence(k4 + kInflowPhase[i]) * s.turbulenceAmplitude;

  const double R = rotor.radius;
  const double wi = w - s.inducedVelocity;
  const double thetaOffset[4] = {-s.thetaL, s.thetaL, s.thetaF, -s.thetaF};
  double thrust = 0.0;
  double torque = 0.0;
  for (int i = 0; i < kRotorStationCount; ++i) {
    const double f = rotor.stationRadius[i];
    const double r = R * f;
    const double twist = (1.0 - f) * rotor.rootTwist;
    const double b = r * omega;
    const double up[4] = {wi - (dy - r) * s.p + inflowTurbulence[kA],
                          wi - (dy + r) * s.p + inflowTurbulence[kB],
                          wi + (dx + r) * s.q + inflowTurbulence[kC],
                          wi + (dx - r) * s.q + inflowTurbulence[kD]};
    const double ut[4] = {b + u, -b + u, -b + v, b + v};
    double vertical[4], inPlane[4];
    for (int k = 0; k < 4; ++k) {
      const double theta = s.theta0 + twist + thetaOffset[k];
      const double V = std::sqrt(up[k] * up[k] + ut[k] * ut[k]);
      double phi = 0.0;
      if (V > 1e-9) {
        phi = SafeAcos(up[k] / V);
        if (ut[k] > 0.0) phi = -phi;
      }
      // A and D advance one way round the disc, B and C the other.
      const bool advancing = k == kA || k == kD;
      const double angle =
          (advancing ? theta - kFmHalfPi + phi : theta - kFmHalfPi - phi) * kDegreesPerRadian;
      const double cl = AirfoilLift(static_cast<float>(angle));
      const double cd = AirfoilDrag(static_cast<float>(angle));
      const double buffet = StallBuffet(angle);
      const double clb = (Turbulence(s.stepA + kInflowPhase[k]) * buffet + 1.0) * cl;
      const double q = 0.5 * s.density * V * V * rotor.bladeArea;
      const double lift = q * clb;
      // The table's drag already holds the induced part; it is added again.
      const double drag = q * (clb * clb / (rotor.aspectRatio * kFmPi) + cd);
      const double beta = advancing ? kFmHalfPi - phi : phi + kFmHalfPi;
      vertical[k] = std::cos(beta) * lift - std::sin(beta) * drag;
      inPlane[k] = std::sin(beta) * lift + std::cos(beta) * drag;
    }

    if (NoseLegLoaded()) {
      const double m = (vertical[kA] + vertical[kB] + vertical[kC] + vertical[kD]) * 0.25;
      double x[4];
      if (!s.rollChannel || !s.pitchChannel) {
        x[kA] = 0.9 * m - 0.1 * vertical[kD];
        x[kB] = 0.9 * m - 0.1 * vertical[kC];
        x[kC] = 0.9 * m + 0.1 * vertical[kB];
        x[kD] = 0.9 * m + 0.1 * vertical[kA];
      } else {
        for (int k = 0; k < 4; ++k) x[k] = 0.5 * vertical[k] + 0.5 * m;
      }
      for (int k = 0; k < 4; ++k) vertical[k] = x[k];
      s.forwardSum -= m * s.longitudinalStick * 0.4 / s.mass;
      // Standing, the attitude references follow the helicopter.
      Afcs::SetRollReference(s.roll);
      Afcs::SetPitchReference(s.pitch);
    }

    const double share = rotor.blades * rotor.stationWidth[i] * 0.25;
    double g[4];
    for (int k = 0; k < 4; ++k)
      g[k] = (Turbulence(s.stepA + kThrustPhase[k]) * s.vortexRing + 1.0) * vertical[k] * share;
    thrust += g[kA] + g[kB] + g[kC] + g[kD];
    s.pitchSum += ((dx - r) * g[kD] + (dx + r) * g[kC]) / s.iyy;
    s.rollSum -= ((dy - r) * g[kA] + (dy + r) * g[kB]) / s.ixx;
    torque += (inPlane[kA] + inPlane[kB] + inPlane[kC] + inPlane[kD]) * share * r;
  }
  s.verticalSum += thrust / s.mass;

  // Friction and the brake act once per step; neither reverses the rotor.
  double omega1 = omega + s.dt * torque / rotor.inertia - Sign(omega) * rotor.frictionTorque /
                                                              rotor.inertia;
  if (s.rotorBrake) omega1 -= Sign(omega) * rotor.brakeTorque / rotor.inertia;
  if (Sign(omega1) != Sign(omega)) omega1 = 0.0;
  s.rotorRpm = omega1 * -30.0 / kFmPi;

  UpdateInducedVelocity(thrust, u, v, w);
  CheckRotorOverspeed();
}

void UpdateInducedVelocity(double thrust, double u, double v, double w) {
  FlightModelState& s = gFlightModel;
  const double R = s.model.rotor.radius;
  const double disc = kFmTwoPi * R * R * s.density;
  const double vh = disc > 0.0 ? -Sign(thrust) * std::sqrt(std::fabs(thrust) / disc) : 0.0;
  double target = 0.0;
  if (std::isfinite(vh) && std::fabs(vh) >= kMinHoverInducedVelocity) {
    const double ratio = std::sqrt(u * u + v * v) / vh;
    const double a = ratio * ratio;
    const double lambda = std::sqrt(std::fabs(std::sqrt(a * a + 4.0) * 0.5 - a * 0.5));
    const double c = w / (2.0 * vh);
    const double axial = (std::sqrt(c * c + 1.0) - std::fabs(c)) * lambda;
    const double sink = s.velocity.z / vh - 1.0;
    s.vortexRing = std::pow(4.0, -4.0 * sink * sink) * lambda * lambda;
    const double P = lambda * lambda * lambda * lambda;
    const double g = GroundEffect();
    target = (1.5 * s.vortexRing + axial) * ((1.0 - P) + g * P) * vh;
  } else {
    // No thrust: no ring, and the wake dies away.
    s.vortexRing = 0.0;
    GroundEffect();  // keeps the filtered height over ground current
  }
  s.inducedStore = 0.75 * s.inducedStore + target;
  if (std::fabs(s.inducedStore) < kInducedFlush) s.inducedStore = 0.0;
  s.inducedVelocity = 0.25 * s.inducedStore;
}

void CheckRotorOverspeed() {
  FlightModelState& s = gFlightModel;
  const double k = s.rotorRpm / s.model.rotor.nominalRpm;
  if (k > 1.35 && s.crashes && !s.rotorDestroyed) {
    gFlightWorld.damagePart(0);
    const Vec3 a{0.0, -10.0, 0.0};
    const Vec3 b{0.0, 10.0, 0.0};
    gFlightWorld.explodePart(0, &a, &b);
    s.rotorDestroyed = 1;
    s.warning[kWarningMainRotor] = 1;
  }
  if (k > 1.1) {
    const double e = k - 0.1;
    const double a = e * e * e * e - 1.0;
    s.rollSum += std::cos(s.azimuth) * a * 30000.0 / s.ixx;
    s.pitchSum += std::sin(s.azimuth) * a * 30000.0 / s.iyy;
  }
}

}  // namespace FlightModel
