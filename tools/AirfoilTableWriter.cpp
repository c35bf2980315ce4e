#include "tools/AirfoilTableWriter.h"

#include <cmath>
#include <cstdio>

namespace {

// Attached flow: lift slope per degree up to the stall, where the lift drops
// onto the flat-plate curve.
constexpr double kLiftSlope = 0.1;
constexpr double kStallAngle = 14.0;
constexpr double kPostStallAngle = 20.0;
// Reverse flow (the trailing edge first) stalls early with a weaker slope.
constexpr double kReverseSlope = 0.09;
constexpr double kReverseStall = 8.0;
constexpr double kReverseFlatPlate = 20.0;
constexpr double kProfileDrag = 0.006;
constexpr double kReverseProfileDrag = 0.02;
constexpr double kPlateDrag = 1.98;  // with the profile drag about 2 at 90 degrees

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A flat plate past the stall: lift peaks at 45 degrees, drag at 90.
double PlateLift(double a) { return std::sin(Radians(2.0 * a)); }
double PlateDrag(double a) {
  const double s = std::sin(Radians(a));
  return kProfileDrag + kPlateDrag * s * s;
}

double Blend(double from, double to, double t) { return from + (to - from) * t; }

// Lift for a in [0, 180]; the coefficient is odd in the angle.
double LiftUpTo180(double a) {
  if (a == 0.0 || a == 90.0 || a == 180.0) return 0.0;
  if (a <= kStallAngle) return kLiftSlope * a;
  if (a < kPostStallAngle)
    return Blend(kLiftSlope * kStallAngle, PlateLift(kPostStallAngle),
                 (a - kStallAngle) / (kPostStallAngle - kStallAngle));
  const double back = 180.0 - a;  // degrees from reverse flow
  if (back <= kReverseStall) return -kReverseSlope * back;
  if (back < kReverseFlatPlate)
    return Blend(-kReverseSlope * kReverseStall, PlateLift(180.0 - kReverseFlatPlate),
                 (back - kReverseStall) / (kReverseFlatPlate - kReverseStall));
  return PlateLift(a);
}

// Drag for a in [0, 180]; even in the angle.
double DragUpTo180(double a) {
  if (a <= kStallAngle) return kProfileDrag + 0.00006 * a * a;
  if (a < kPostStallAngle)
    return Blend(kProfileDrag + 0.00006 * kStallAngle * kStallAngle, PlateDrag(kPostStallAngle),
                 (a - kStallAngle) / (kPostStallAngle - kStallAngle));
  const double back = 180.0 - a;
  if (back <= kReverseStall) return kReverseProfileDrag + 0.0003 * back * back;
  if (back < kReverseFlatPlate)
    return Blend(kReverseProfileDrag + 0.0003 * kReverseStall * kReverseStall,
                 PlateDrag(180.0 - kReverseFlatPlate),
                 (back - kReverseStall) / (kReverseFlatPlate - kReverseStall));
  return PlateDrag(a);
}

// Into (-180, 180].
double Fold(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a <= -180.0) a += 360.0;
  return a;
}

}  // namespace

double SectionLiftCoefficient(double degrees) {
  const double a = Fold(degrees);
  return a < 0.0 ? -LiftUpTo180(-a) : LiftUpTo180(a);
}

double SectionDragCoefficient(double degrees) { return DragUpTo180(std::fabs(Fold(degrees))); }

std::string BuildAirfoilTableText() {
  std::string text;
  char line[32];
  // The game negates the stored lift between 90 and 270 degrees, so the
  // table holds it with that sign undone.
  for (int a = 0; a < 360; ++a) {
    double cl = SectionLiftCoefficient(a);
    if (a > 90 && a < 270) cl = -cl;
    std::snprintf(line, sizeof line, "%.6f\n", cl == 0.0 ? 0.0 : cl);
    text += line;
  }
  for (int a = 0; a < 360; ++a) {
    std::snprintf(line, sizeof line, "%.6f\n", SectionDragCoefficient(a));
    text += line;
  }
  for (int a = 0; a < 360; ++a) text += "0.000000\n";
  return text;
}
