/*
 * Gives vector length, a three-way sign, and inverse sine and cosine that tolerate arguments
 * rounded just past 1.
 */
#include "heli/flight/FlightMath.h"

#include <cmath>

double VecLength(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double SafeAcos(double x) { return std::acos(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x)); }

double SafeAsin(double x) { return std::asin(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x)); }

double Sign(double x) {
  if (x > 0.0) return 1.0;
  if (x == 0.0) return 0.0;
  return -1.0;
}
