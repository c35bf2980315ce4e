/*
 * Turns flight values into what the cockpit instruments show and places the panel in the world.
 * NeedleAngle reads a gauge's piecewise linear scale, which InitCockpitGauges copies from a
 * constant table; the tape and ADI functions compute their bar heights, roll angle and scroll
 * offset directly. MakePanelFrame builds the panel's axes from a position and angles, and
 * PanelFrame::At uses that same frame to carry panel points into the world.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "heli/cockpit/Cockpit.h"
#include "heli/flight/FlightModel.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// 80.25 degrees, in radians.
constexpr double kPanelTilt = 1.4006267247254494;

struct GaugeRow {
  Vec3 position;
  int segments;
  GaugeSegment scale[3];
};
// Neighbouring segments share their end value and angle, so a needle doesn't jump between them. On
// the radar altimeter 100 ft is halfway through the first segment and gives -pi / 2.
constexpr GaugeRow kGaugeRows[kCockpitGaugeCount] = {
    // Radar altimeter, feet.
    {{0.6659, 0.8353, 2.7054}, 2, {{-kPi, 0.0, 0.0, 200.0}, {0.0, 2.199114857512855, 200.0, 2500.0}}},
    // Altimeter: one turn per 1000 ft.
    {{0.6659, 0.9476, 2.6862}, 1, {{0.0, 6283.185307179586, 0.0, 1000000.0}}},
    // Vertical speed, thousands of feet per minute.
    {{0.6659, 1.0584, 2.6657},
     3,
     {{-4.5553093477052, -2.6389378290154264, -4.0, -1.0},
      {-2.6389378290154264, -0.5026548245743667, -1.0, 1.0},
      {-0.5026548245743667, 1.413716694115407, 1.0, 4.0}}},
    // Airspeed: the value is already the angle.
    {{0.3594, 0.8401, 2.7}, 1, {{0.0, 5.969026041820607, 0.0, 5.969026041820607}}},
};
}  // namespace

void InitCockpitGauges(CockpitGauge gauges[kCockpitGaugeCount]) {
  for (int i = 0; i < kCockpitGaugeCount; ++i) {
    CockpitGauge g;
    g.segmentCount = kGaugeRows[i].segments;
    for (int k = 0; k < g.segmentCount; ++k) g.scale[k] = kGaugeRows[i].scale[k];
    g.panelPosition = kGaugeRows[i].position;
    gauges[i] = g;
  }
}

// Values beyond the scale stop at its first or last angle, which relies on segments in rising
// order of value: 3000 ft on the radar altimeter gives 2.199. A non-finite value reads as 0.
double NeedleAngle(const CockpitGauge& g, double v) {
  int n = std::clamp(g.segmentCount, 1, kGaugeSegments);
  if (!std::isfinite(v)) v = 0.0;
  double angle = g.scale[0].angle0;
  for (int k = 0; k < n; ++k) {
    const GaugeSegment& s = g.scale[k];
    if (s.value0 <= v && v <= s.value1 && s.value1 != s.value0)
      angle = s.angle0 + (s.angle1 - s.angle0) * (v - s.value0) / (s.value1 - s.value0);
  }
  if (v <= g.scale[0].value0) angle = g.scale[0].angle0;
  if (v >= g.scale[n - 1].value1) angle = g.scale[n - 1].angle1;
  return angle;
}

// A quartic in the size of the speed, giving radians: 100 knots give 3.625. At rest it gives
// -1.337, which NeedleAngle holds at 0 because the airspeed scale starts there.
double AirspeedNeedleAngle(double knots) {
  double a = std::fabs(knots);
  return 0.0841 * a - 1.337 - 0.000546 * a * a + 2.49e-6 * a * a * a - 4.78e-9 * a * a * a * a;
}

// Each branch is one stretch of the tape in units of 1/128, steepest from 90 to 100 percent: 95
// percent gives 67 + 12.5 = 79.5, or 0.621.
double TorqueTapeScale(double percent) {
  double p = percent / 100.0;
  double t;
  if (!std::isfinite(p))
    t = p > 0 ? 106.0 : 27.0;
  else if (p <= 0.1)
    t = 27.0 + 10.0 * p;
  else if (p <= 0.9)
    t = 28.0 + 39.0 * 1.25 * (p - 0.1);
  else if (p <= 1.0)
    t = 67.0 + 250.0 * (p - 0.9);
  else if (p <= 1.1)
    t = 92.0 + 120.0 * (p - 1.0);
  else
    t = 106.0;
  // A negative percentage would give a bar of negative height.
  return std::max(0.0, t / 128.0);
}

// The stretches meet at 42 for 80 percent, 53 for 90, 91 for 105 and 106 for 125. In between, 100
// percent gives 78.3 / 128 = 0.612.
double RotorTapeScale(double percent) {
  double p = percent / 100.0;
  double t;
  if (!std::isfinite(p))
    t = p > 0 ? 106.0 : 27.0;
  else if (p <= 0.8)
    t = 128.0 - 101.0 + 15.0 * 1.25 * p;
  else if (p <= 0.9)
    t = 128.0 - 86.0 + 110.0 * (p - 0.8);
  else if (p <= 1.05)
    t = 53.0 + 38.0 * 6.666666666666667 * (p - 0.9);
  else if (p <= 1.25)
    t = 91.0 + 75.0 * (p - 1.05);
  else
    t = 106.0;
  // The rotor percent carries a yaw-rate term and can go below 0.
  return std::max(0.0, t / 128.0);
}

double AdiRoll(const Vec3& right, const Vec3& down) {
  // Rounding can push a unit component just past 1, where acos is NaN.
  double r = std::acos(std::clamp(right.y, -1.0, 1.0)) - kPi / 2;
  // acos covers only half a turn, so the sign of down.y picks the other half: -pi / 6 becomes 7 pi
  // / 6.
  if (down.y < 0) r = kPi - r;
  return r;
}

// A level forward vector gives 0.25; a unit one straight up gives 0.2 * pi / 4 + 0.25 = 0.407.
double AdiPitchScroll(const Vec3& forward) {
  return std::clamp(0.2 * std::atan(forward.y) + 0.25, 0.0, 0.5);
}

bool GearWarningOn(const FlightModelOutput& out) {
  bool allDown = out.legDownLocked[0] && out.legDownLocked[1] && out.legDownLocked[2];
  return out.radarAltitude < 200.0 && !allDown;
}

void ResolveCockpitTextures(CockpitTextures* t) {
  t->altLight = FindTexture("alt_light");
  t->tal = FindTexture("tal");
  t->gyroLand = FindTexture("gyro_land");
  t->adiAlpha = FindTexture("ADI_alpha");
  t->adiFront = FindTexture("ADI_front");
  t->gyroFront2 = FindTexture("gyro_front2");
  t->computerBack = FindTexture("computer_back");
  t->computer = FindTexture("computer");
  t->lightsOff = FindTexture("lights_off");
  t->lightsOn = FindTexture("lights_on");
  t->ttBack = FindTexture("tt_back");
  t->ttLight = FindTexture("tt_light");
  t->iGear = FindTexture("i_gear");
  t->heading = FindTexture("heading");
  t->computerColor = FindTexture("computer_color");
  t->hsvdSymbols = FindTexture("hsvd_symbols");
}

Vec3 PanelFrame::At(const Vec3& p) const {
  Vec3 out;
  RotateVector(&m, &p, &out);
  return {out.x + position.x, out.y + position.y, out.z + position.z};
}

PanelFrame MakePanelFrame(const Vec3& position, const Angles& angles) {
  PanelFrame f;
  OrientationFromAngles(&angles, &f.m);
  // n and u are perpendicular unit vectors in the y-z plane; normalizing after the rotation
  // removes rounding error.
  Vec3 n = {0.0, -std::cos(kPanelTilt), -std::sin(kPanelTilt)};
  Vec3 u = {0.0, -std::sin(kPanelTilt), std::cos(kPanelTilt)};
  RotateVector(&f.m, &n, &f.n);
  RotateVector(&f.m, &u, &f.u);
  NormalizeInPlace(&f.n);
  NormalizeInPlace(&f.u);
  RotateVector(&f.m, &kUnitX, &f.x);
  RotateVector(&f.m, &kUnitY, &f.y);
  RotateVector(&f.m, &kUnitZ, &f.z);
  f.position = position;
  return f;
}
