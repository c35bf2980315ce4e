/*
 * Prepares the quantities a step's forces are built on, then adds the forces of the fixed
 * surfaces. UpdateBodyAxes turns the attitude into three axes and the air velocity;
 * UpdateMassProperties finds mass, centre of gravity, inertias and density and clears the sums.
 * ApplyAeroSurfaces reads all of these, so it runs after both, and anything else that adds to the
 * sums must also follow the clearing.
 */
#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"

namespace {

// The flow angle of (along, across); 0 for a still flow.
double FlowAngle(double along, double across, bool negateWhenPositive) {
  const double speed = std::sqrt(along * along + across * across);
  // Avoids dividing by a vanishing speed.
  if (speed <= 1e-9) return 0.0;
  const double a = SafeAcos(along / speed);
  if (negateWhenPositive ? across > 0.0 : across < 0.0) return -a;
  return a;
}

}  // namespace

namespace FlightModel {

// F points along the nose, and L and N complete a right-handed set. At zero angles they are the x,
// y and z axes; a positive roll tips L upward.
void UpdateBodyAxes() {
  FlightModelState& s = gFlightModel;
  const double cr = std::cos(s.roll), sr = std::sin(s.roll);
  const double cp = std::cos(s.pitch), sp = std::sin(s.pitch);
  const double cy = std::cos(s.yaw), sy = std::sin(s.yaw);
  s.F = {cy * cp, sy * cp, sp};
  const double up = s.pitch + kFmHalfPi;
  const Vec3 U = {std::cos(up) * cy, std::cos(up) * sy, std::sin(up)};
  const Vec3 W = VecCross(U, s.F);
  s.L = VecAdd(VecScale(sr, U), VecScale(cr, W));
  s.N = VecCross(s.F, s.L);
  s.airVelocity = VecAdd(s.velocity, s.wind);
}

void UpdateMassProperties() {
  FlightModelState& s = gFlightModel;
  struct Item {
    Vec3 at;
    double mass;
  };
  // Holds the three lists together, so a further kind of load needs its count added to the size.
  Item items[kPointMassCount + kFuelTankCount + kPayloadSlotCount];
  int n = 0;
  for (const PointMass& m : s.model.masses) items[n++] = {m.position, m.mass};
  for (const FuelTank& t : s.model.tanks) items[n++] = {t.position, kFuelKgPerUnit * t.content};
  for (const PayloadSlot& p : s.payload) items[n++] = {{p.x, p.y, p.z}, p.mass};

  double mass = 0.0;
  Vec3 moment = kZeroVector;
  for (int i = 0; i < n; ++i) {
    mass += items[i].mass;
    moment = VecAdd(moment, VecScale(items[i].mass, items[i].at));
  }
  s.mass = mass;
  // Needs a total mass above zero, as do the force divisions in ApplyAeroSurfaces.
  s.cg = VecScale(1.0 / mass, moment);
  s.ixx = s.iyy = s.izz = 0.0;
  for (int i = 0; i < n; ++i) {
    // A second pass is needed because the offsets are taken from the finished centre of gravity.
    // Items count as points: 100 kg lying 2 m off along y adds 400 to ixx and to izz, nothing to
    // iyy.
    const Vec3 d = VecSub(items[i].at, s.cg);
    const double m = items[i].mass;
    s.ixx += m * (d.y * d.y + d.z * d.z);
    s.iyy += m * (d.x * d.x + d.z * d.z);
    s.izz += m * (d.x * d.x + d.y * d.y);
  }
  s.forwardSum = s.lateralSum = s.verticalSum = 0.0;
  s.rollSum = s.pitchSum = s.yawSum = 0.0;
  // At 15 degrees, zero altitude and 1013.25 of pressure the factors come to 1 and leave the
  // sea-level density; 1000 m of altitude takes about 10 percent off.
  s.density = (288.15 / (s.temperature + 273.15)) * std::exp(-0.00010664 * s.position.z) *
              kSeaLevelDensity * s.pressure * 0.0009869232667160128;
}

void ApplyAeroSurfaces() {
  FlightModelState& s = gFlightModel;
  const double rho = s.density;
  const double u = VecDot(s.F, s.airVelocity);
  const double v = VecDot(s.L, s.airVelocity);
  const double w = VecDot(s.N, s.airVelocity);
  for (const AeroSurface& a : s.model.surfaces) {
    const Vec3 l = VecSub(a.liftPoint, s.cg);
    const Vec3 d = VecSub(a.dragPoint, s.cg);
    // The surface's own speed is the body's plus what the rotation rates add at its distance from
    // the centre of gravity.
    const double ws = l.x * s.q - l.y * s.p + w;
    const double us = -l.y * s.r - l.z * s.q + u;
    const double vs = -l.x * s.r - l.z * s.p + v;
    // A surface moving upward meets the air from above, so its angle is negative: 10 ahead and 10
    // up gives -45 degrees.
    const double ah = FlowAngle(us, ws, true);
    const double av = FlowAngle(us, vs, false);

    const double clh =
        SurfaceLiftCoefficient(ah * kDegreesPerRadian + a.horizontalIncidence, a.horizontalAspect,
                               a.flap);
    const double lh = 0.5 * rho * us * us * a.horizontalArea * clh;
    // The sums are accelerations, hence the division by mass here and by inertia for the moments.
    // Lift stands across the flow, so part of it acts along F.
    s.verticalSum += lh * std::cos(ah) / s.mass;
    s.forwardSum += lh * std::sin(ah) / s.mass;
    s.rollSum -= l.y * lh / s.ixx;
    s.pitchSum += l.x * lh / s.iyy;

    const double clv =
        SurfaceLiftCoefficient(av * kDegreesPerRadian + a.sideIncidence, a.sideAspect, 0.0);
    const double lv = 0.5 * rho * u * u * a.sideArea * clv;
    s.lateralSum -= lv * std::cos(av) / s.mass;
    s.forwardSum -= lv * std::sin(av) / s.mass;
    s.rollSum += l.z * lv / s.ixx;
    s.yawSum += l.x * lv / s.izz;

    // Parasitic drag plus the induced drag of both lifts. The square of the speed has no sign, so
    // Sign keeps the drag opposed in backward flight. The aspects and the efficiency must not be
    // zero.
    const double drag = Sign(us) * 0.5 * rho * us * us *
                        (a.parasiticDrag * a.frontalArea +
                         clv * clv / (a.sideAspect * kFmPi) * a.sideArea +
                         clh * clh / (a.efficiency * a.horizontalAspect * kFmPi) * a.horizontalArea);
    s.forwardSum -= drag / s.mass;
    s.pitchSum += d.z * drag / s.iyy;
    s.yawSum += d.y * drag / s.izz;

    const double dz = Sign(ws) * 0.5 * rho * ws * ws * a.verticalCrossDrag * a.horizontalArea;
    s.verticalSum -= dz / s.mass;
    s.pitchSum -= d.x * dz / s.iyy;
    s.rollSum += d.y * dz / s.ixx;

    const double dy = Sign(vs) * 0.5 * rho * vs * vs * a.sideCrossDrag * a.sideArea;
    s.lateralSum -= dy / s.mass;
    s.yawSum += d.x * dy / s.izz;
    s.rollSum += d.z * dy / s.ixx;
  }
}

}  // namespace FlightModel

// Adds two lift curves, one for flow from the front and one for flow from behind, each dying off
// with the fourth power past its stall angle. At 10 degrees, aspect 5 and no flap, the first gives
// about 0.81 and the second almost nothing.
double SurfaceLiftCoefficient(double a, double aspectRatio, double f) {
  const double k = 1.33 / (aspectRatio + 0.33) + 1.0;
  const double m = 1.0 / aspectRatio + 1.0;
  const double r1 = a / ((20.0 - f / 3.0) * k);
  const double s1 = r1 * r1;
  double b;
  // b is the angle from fully reversed flow: 170 gives 10 and -170 gives -10.
  if (a >= 0.0)
    b = 180.0 - a;
  else if (a > -180.0)
    b = -180.0 - a;
  else
    b = 360.0 + a;
  // The flap lowers the stall angle, and f must stay below 30, where this divisor reaches zero.
  const double r2 = b / ((15.0 - f * 0.5) * k);
  const double s2 = r2 * r2;
  return ((a + f) * 0.1 / m) / (s1 * s1 + 1.0) +
         ((b + f) * 0.06666666666666667 / m) / (s2 * s2 + 1.0);
}
