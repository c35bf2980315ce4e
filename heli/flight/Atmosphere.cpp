/*
 * Keeps the air the helicopter flies in. SetWeather stores the bounded weather and draws the first
 * gust; UpdateWind then shapes the wind at the helicopter by height, terrain and obstacles and
 * runs the gust cycle. SetWeather has to come first, because UpdateWind divides by the gust
 * duration drawn there. BuildTurbulence fills a separate table of smoothed noise, and GetWind
 * hands out the wind in world axes.
 */
#include <algorithm>
#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"

namespace {

// What the air can be; the weather of a mission file is brought into these.
constexpr double kMaxWindSpeed = 100.0;  // m/s
// The lower bound also keeps the absolute temperature, a divisor in the density formula, well
// above zero.
constexpr double kMinTemperature = -60.0;
constexpr double kMaxTemperature = 60.0;
constexpr double kMinPressure = 850.0;
constexpr double kMaxPressure = 1100.0;

// The finite test comes first because std::clamp would let a NaN through.
double Bounded(double v, double lo, double hi, double fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

void DrawGust() {
  FlightModelState& s = gFlightModel;
  s.gustDelay = 30.0 * FlightRandomFraction();
  s.gustAmplitude = s.gustStrength * FlightRandomFraction();
  // For a fraction between 0 and 1 this gives 3 to 18 s; the constant part keeps UpdateWind's
  // divisor away from zero.
  s.gustDuration = 3.0 + 15.0 * FlightRandomFraction();
  const double gx = FlightRandomFraction() - 0.5;
  const double gy = FlightRandomFraction() - 0.5;
  s.gustDirection = {s.windUnit.x + gx, s.windUnit.y + gy, 0.0};
}

// The ground's altitude under a flight-frame point is minus the terrain value.
double HeightOverGround(double z, double x, double y) {
  return z + gFlightWorld.terrainHeight(y, x) - 1.5;
}

}  // namespace

namespace FlightModel {

void SetWeather(double direction, double speed, double gust, double temperature,
                double pressure) {
  FlightModelState& s = gFlightModel;
  s.windDirection = std::isfinite(direction) ? std::fmod(direction, 360.0) : 0.0;
  s.windSpeed = Bounded(speed, 0.0, kMaxWindSpeed, 0.0);
  s.gustStrength = Bounded(gust, 0.0, kMaxWindSpeed, 0.0);
  s.temperature = Bounded(temperature, kMinTemperature, kMaxTemperature, 15.0);
  s.pressure = Bounded(pressure, kMinPressure, kMaxPressure, 1013.25);
  const double d = s.windDirection * kRadiansPerDegree;
  s.windUnit = {std::cos(d), std::sin(d), 0.0};
  s.wind = VecScale(s.windSpeed, s.windUnit);
  s.gustTimer = 0.0;
  DrawGust();
}

void UpdateWind() {
  FlightModelState& s = gFlightModel;
  const Vec3 P = s.position;
  const double h = std::max(HeightOverGround(P.z, P.x, P.y), 0.0);
  // The wind grows with the logarithm of height: none at 0 m, about the set speed at 2 m and a
  // third more at 20 m.
  const double W = std::log10(500.0 * h + 1.0) * 0.333 * s.windSpeed;
  const double E = std::exp(-h / 30.0);

  const double dir = s.windDirection * kRadiansPerDegree;
  const double sd = std::sin(dir), cd = std::cos(dir);
  const double distances[4] = {10.0, 50.0, 100.0, 250.0};
  const double weights[4] = {1.0, 0.25, 0.13, 0.07};
  double S = 0.0;
  for (int i = 0; i < 4; ++i) {
    // The wind vector is added to the velocity to get the air velocity, so it points upwind and
    // these samples lie upwind. Higher ground there makes h - hd positive.
    const double hd = HeightOverGround(P.z, P.x + distances[i] * cd, P.y + distances[i] * sd);
    S += weights[i] * (h - hd);
  }
  // Squeezes the sum into -1 to 1. Ground 10 m higher in weighted sum gives about -0.58, a
  // sheltered and weaker wind; lower ground upwind gives a stronger one. E fades this with height.
  const double T = 2.0 / (std::exp(0.13333333333333333 * S) + 1.0) - 1.0;
  const double W1 = (T * E + 1.0) * W;

  s.gustTimer += s.dt;
  if (s.gustTimer > 2.0 * s.gustDuration + s.gustDelay) {
    s.gustTimer = 0.0;
    DrawGust();
  }
  double g = 0.0;
  if (s.gustTimer > s.gustDelay) {
    // x runs from 1 through 0 to -1, so the gust swells from about 1 percent to its peak one
    // duration after the delay, then dies away over another.
    const double x = (s.gustDuration + s.gustDelay - s.gustTimer) / s.gustDuration;
    g = std::pow(3.5, -3.5 * x * x);
  }
  const Vec3 gust = VecScale(g * s.gustAmplitude, s.gustDirection);
  s.wind = VecAdd(VecScale(W1, s.windUnit), gust);

  s.turbulenceAmplitude = std::max(-(T - 0.1) * E * W1, 0.0);

  // Looks 100 m upwind for an obstacle. One at 30 m adds about 0.37 of the local wind to the
  // turbulence.
  const Vec3 start = {P.y, -P.z, P.x};
  const Vec3 end = {P.y + 100.0 * sd, -P.z, P.x + 100.0 * cd};
  CollisionResult hit;
  if (gFlightWorld.querySegment(&start, &end, &hit))
    s.turbulenceAmplitude += std::exp(-hit.fraction * 100.0 / 30.0) * W1;

  // Uses the set wind speed plus the gust, without the shaping by height and terrain.
  s.worldWind = {sd * s.windSpeed + gust.y, 0.0, cd * s.windSpeed + gust.x};
}

void BuildTurbulence() {
  FlightModelState& s = gFlightModel;
  double* t = s.turbulence;
  for (int i = 0; i < kTurbulenceTableSize; ++i) t[i] = 2.0 * (FlightRandomFraction() - 0.5);
  s.stepA = 0;
  for (int i = 0; i < kTurbulenceTableSize; ++i) {
    double sum = 0.0;
    for (int j = i - 4; j <= i + 3; ++j) {
      int k = j;
      // Indices before the start are mirrored and those past the end wrap round. The smoothing is
      // in place, so earlier entries are read already smoothed.
      if (k < 0) k = -k;
      if (k > kTurbulenceTableSize - 1) k -= kTurbulenceTableSize;
      sum += t[k];
    }
    t[i] = (1.0 / 9.0) * sum;
  }
}

}  // namespace FlightModel

Vec3 GetWind(Vec3* out) {
  if (out) *out = gFlightModel.worldWind;
  return gFlightModel.worldWind;
}
