// Air density, weather, the wind profile, gusts and turbulence.
#include <gtest/gtest.h>

#include <cmath>

#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"

namespace {

// Each call makes its own harness, so the rows do not influence one another. Weather and altitude
// must be set before UpdateMassProperties, which computes the density from them.
double DensityAt(double temperature, double pressure, double altitude) {
  FlightHarness h;
  FlightModel::SetWeather(0, 0, 0, temperature, pressure);
  gFlightModel.position.z = altitude;
  FlightModel::UpdateMassProperties();
  return gFlightModel.density;
}

TEST(FlightAtmosphere, DensityAgainstTheStandardAtmosphere) {
  // Sea-level rows are held to near exact values, while those at 1 and 3 km only have to come
  // close to the standard figures. Warm air thins in proportion to absolute temperature: at 30 C
  // it is 1.225 * 288.15 / 303.15, about 1.164.
  const struct {
    double temperature, pressure, altitude, density, tolerance;
  } cases[] = {
      {15.0, 1013.25, 0.0, 1.225, 1e-9},
      {15.0, 1013.25, 1000.0, 1.112, 0.015},  // standard atmosphere at 1 km
      {15.0, 1013.25, 3000.0, 0.909, 0.025},
      {30.0, 1013.25, 0.0, 1.225 * 288.15 / 303.15, 1e-9},
      {15.0, 980.0, 0.0, 1.225 * 980.0 / 1013.25, 1e-6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DensityAt(c.temperature, c.pressure, c.altitude), c.density, c.tolerance)
        << c.temperature << " C " << c.pressure << " hPa " << c.altitude << " m";
}

TEST(FlightAtmosphere, StandardAirBeforeAnyWeatherIsSet) {
  FlightHarness h;
  // A fresh model that never saw SetWeather.
  InputMap* map = gFlightModel.inputMap;
  gFlightModel = InitialFlightModelState();
  // The whole state has just been replaced, so the harness's input map pointer is put back before
  // the model runs again.
  gFlightModel.inputMap = map;
  FlightModel::Reset();
  FlightModel::UpdateMassProperties();
  EXPECT_NEAR(gFlightModel.density, 1.225, 1e-9);
  h.Run(30);
  EXPECT_EQ(gFlightModel.wind.x, 0.0);
}

TEST(FlightAtmosphere, WeatherIsClampedToWhatAirCanBe) {
  FlightHarness h;
  // Finite values are held to their range, so -300 C becomes -60. Values that are not finite take
  // a default instead of the nearest limit: an infinite speed gives 0, not 100. Direction loses
  // whole turns, 450 becoming 90, but -90 keeps its sign.
  const struct {
    double direction, speed, gust, temperature, pressure;
    double wantDirection, wantSpeed, wantGust, wantTemperature, wantPressure;
  } cases[] = {
      {90, 5, 2, 20, 1000, 90, 5, 2, 20, 1000},
      {450, -3, -1, -300, 0, 90, 0, 0, -60, 850},
      {NAN, INFINITY, NAN, NAN, NAN, 0, 0, 0, 15, 1013.25},
      {-90, 1e9, 1e9, 1e9, 1e9, -90, 100, 100, 60, 1100},
  };
  for (const auto& c : cases) {
    FlightModel::SetWeather(c.direction, c.speed, c.gust, c.temperature, c.pressure);
    const FlightModelState& s = gFlightModel;
    EXPECT_EQ(s.windDirection, c.wantDirection);
    EXPECT_EQ(s.windSpeed, c.wantSpeed);
    EXPECT_EQ(s.gustStrength, c.wantGust);
    EXPECT_EQ(s.temperature, c.wantTemperature);
    EXPECT_EQ(s.pressure, c.wantPressure);
    h.Step();  // the harness checks every value stays finite
  }
}

TEST(FlightAtmosphere, LogarithmicWindProfileOverFlatGround) {
  FlightHarness h(Scenario("ground flat 0\nweather 0 10 0 15 1013.25\n"));
  gFlightModel.dt = 1.0 / 30.0;
  // The speed is log10(500 h + 1) * 0.333 times the nominal wind. At h = 0 the logarithm is 0 and
  // the air is still; at 2 m it is log10(1001) * 0.333 * 10, about 9.99.
  const struct {
    double height;  // over the ground, less the 1.5 m the profile starts at
    double speed;
  } cases[] = {
      {0.0, 0.0},
      {2.0, std::log10(1001.0) * 0.333 * 10.0},  // about the nominal speed
      {10.0, std::log10(5001.0) * 0.333 * 10.0},
      {100.0, std::log10(50001.0) * 0.333 * 10.0},
  };
  for (const auto& c : cases) {
    gFlightModel.position.z = c.height + 1.5;
    // With no gust, wind.x is the profile alone and can be compared exactly.
    gFlightModel.gustAmplitude = 0.0;
    FlightModel::UpdateWind();
    EXPECT_NEAR(gFlightModel.wind.x, c.speed, 1e-9) << c.height;
    EXPECT_NEAR(gFlightModel.wind.y, 0.0, 1e-9);
    // Level ground: the turbulence is a tenth of the wind near the ground.
    EXPECT_NEAR(gFlightModel.turbulenceAmplitude, 0.1 * std::exp(-c.height / 30.0) * c.speed,
                1e-9);
  }
  EXPECT_NEAR(std::log10(1001.0) * 0.333, 0.999, 1e-3);
}

TEST(FlightAtmosphere, RisingGroundUpwindShelters) {
  // The wind comes from flight X (world z), and the ground rises that way.
  FlightHarness h(Scenario("ground slope 0 0 0.2\nweather 0 10 0 15 1013.25\nstart 2 20\n"));
  gFlightModel.dt = 1.0 / 30.0;
  gFlightModel.gustAmplitude = 0.0;
  FlightModel::UpdateWind();
  const double lee = gFlightModel.wind.x;
  const double leeTurbulence = gFlightModel.turbulenceAmplitude;
  // Setting the weather also draws a new gust, so the amplitude has to be cleared again before the
  // next update.
  FlightModel::SetWeather(180, 10, 0, 15, 1013.25);  // now from downhill
  gFlightModel.gustAmplitude = 0.0;
  FlightModel::UpdateWind();
  // The wind now blows along negative flight X; the sign is turned so that both cases compare as
  // speeds.
  const double exposed = -gFlightModel.wind.x;
  // Over flat ground the speed at this height would be about 13.2. The sheltered wind must lie
  // below it and the exposed wind above it.
  const double profile = std::log10(500.0 * 18.5 + 1.0) * 0.333 * 10.0;  // 20 m less 1.5
  EXPECT_LT(lee, profile);
  EXPECT_GT(exposed, profile);
  EXPECT_GT(leeTurbulence, gFlightModel.turbulenceAmplitude);
  // The wind sock still shows the nominal wind.
  Vec3 w;
  GetWind(&w);
  // GetWind answers in world axes, where z is flight X. It gives the plain 10, without the profile
  // or the slope.
  EXPECT_NEAR(w.z, -10.0, 1e-9);
  EXPECT_NEAR(w.x, 0.0, 1e-6);
}

TEST(FlightAtmosphere, GustShapeOverItsTimer) {
  FlightHarness h(Scenario("ground flat 0\nstart 2 50\n"));
  FlightModelState& s = gFlightModel;
  s.dt = 1.0 / 30.0;
  // No steady wind, so what UpdateWind leaves in wind is the gust alone.
  s.windSpeed = 0.0;
  // The gust factor is 3.5 to the power -3.5 u², where u is the distance from the peak divided by
  // the duration. At 7 s that is |7 - 9| / 4 = 0.5, giving the exponent -0.875 and a factor of
  // about 0.33. The last row stops 1e-9 short of 5 + 2 * 4 = 13 s, since past that point a new
  // gust replaces this one.
  const struct {
    double timer;  // before the step adds dt
    double g;
  } cases[] = {
      {2.0, 0.0},                                  // before the delay
      {5.0 + 2.0 - s.dt, std::pow(3.5, -0.875)},   // halfway up
      {9.0 - s.dt, 1.0},                           // the peak at delay + duration
      {11.0 - s.dt, std::pow(3.5, -0.875)},        // halfway down
      {13.0 - s.dt - 1e-9, std::pow(3.5, -3.5)},   // the end
  };
  for (const auto& c : cases) {
    s.gustDelay = 5.0;
    s.gustDuration = 4.0;
    s.gustAmplitude = 2.0;
    s.gustDirection = {1.0, 0.5, 0.0};
    s.gustTimer = c.timer;
    FlightModel::UpdateWind();
    EXPECT_NEAR(s.wind.x, c.g * 2.0, 1e-9) << c.timer;
    // The direction's y of 0.5 times the amplitude of 2 gives 1. In world axes this sideways part
    // appears as x.
    EXPECT_NEAR(s.wind.y, c.g * 1.0, 1e-9) << c.timer;
    Vec3 w;
    GetWind(&w);
    EXPECT_NEAR(w.z, c.g * 2.0, 1e-9);
    EXPECT_NEAR(w.x, c.g * 1.0, 1e-9);
  }
  // Past twice the duration and the delay a new gust is drawn.
  s.gustTimer = 13.0;
  FlightModel::UpdateWind();
  EXPECT_EQ(s.gustTimer, 0.0);
  EXPECT_EQ(s.gustAmplitude, 0.0) << "no gust strength, no gust";
  EXPECT_GE(s.gustDuration, 3.0);
  EXPECT_LE(s.gustDuration, 18.0);
}

TEST(FlightAtmosphere, GustsDrawnWithinTheirRanges) {
  FlightHarness h;
  // The gusts are random, so the limits are tried on 50 draws. The amplitude may not exceed the
  // gust strength of 4, and each direction component stays within 0.5 of the wind's own.
  for (int i = 0; i < 50; ++i) {
    FlightModel::SetWeather(30, 5, 4, 15, 1013.25);
    const FlightModelState& s = gFlightModel;
    EXPECT_GE(s.gustDelay, 0.0);
    EXPECT_LE(s.gustDelay, 30.0);
    EXPECT_GE(s.gustAmplitude, 0.0);
    EXPECT_LE(s.gustAmplitude, 4.0);
    EXPECT_GE(s.gustDuration, 3.0);
    EXPECT_LE(s.gustDuration, 18.0);
    EXPECT_LE(std::fabs(s.gustDirection.x - s.windUnit.x), 0.5);
    EXPECT_LE(std::fabs(s.gustDirection.y - s.windUnit.y), 0.5);
    EXPECT_EQ(s.gustTimer, 0.0);
  }
}

TEST(FlightAtmosphere, SmoothedTurbulenceTable) {
  FlightHarness h;
  // Any non-zero value would do; it shows that building the table also puts the read position back
  // to the start.
  gFlightModel.stepA = 77;
  FlightModel::BuildTurbulence();
  EXPECT_EQ(gFlightModel.stepA, 0);
  const double* t = gFlightModel.turbulence;
  double mean = 0.0, variance = 0.0, lag = 0.0;
  for (int i = 0; i < kTurbulenceTableSize; ++i) {
    EXPECT_LE(std::fabs(t[i]), 8.0 / 9.0);
    mean += t[i];
  }
  mean /= kTurbulenceTableSize;
  // Ends one entry early so that t[i + 1] stays inside the table. Both sums run over the same
  // entries, so their ratio needs no division by a count. Unrelated neighbours would give about 0.
  for (int i = 0; i + 1 < kTurbulenceTableSize; ++i) {
    variance += (t[i] - mean) * (t[i] - mean);
    lag += (t[i] - mean) * (t[i + 1] - mean);
  }
  EXPECT_NEAR(mean, 0.0, 0.1);
  EXPECT_GT(lag / variance, 0.6) << "neighbours follow each other";
}

// An obstacle 30 m upwind.
int ObstacleAt30m(const Vec3*, const Vec3*, CollisionResult* out) {
  *out = CollisionResult{};
  out->fraction = 0.3;
  out->kind = kContactObject;
  return 1;
}

TEST(FlightAtmosphere, ObstacleUpwindAddsTurbulence) {
  FlightHarness h(Scenario("ground flat 0\nweather 0 8 0 15 1013.25\nstart 2 20\n"));
  gFlightModel.dt = 1.0 / 30.0;
  gFlightModel.gustAmplitude = 0.0;
  FlightModel::UpdateWind();
  const double open = gFlightModel.turbulenceAmplitude;
  const double wind = gFlightModel.wind.x;
  gFlightWorld.querySegment = ObstacleAt30m;
  FlightModel::UpdateWind();
  // Subtracting the turbulence of open ground leaves the obstacle's share, which falls off with
  // distance: exp(-30 / 30) times the wind, about 37 percent of it.
  EXPECT_NEAR(gFlightModel.turbulenceAmplitude - open, std::exp(-1.0) * wind, 1e-9);
}

}  // namespace
