#pragma once
#include <cstdint>

#include "heli/flight/FlightWorld.h"

// A world of nothing but ground for the flight model alone: a flat or
// sloped plane at some altitude, or open sea at altitude 0. The body touches
// the ground at a point a fixed clearance below the model origin; collision
// bodies do not exist, so segment queries never hit. Random numbers come
// from a generator of its own, seeded here, so runs repeat exactly.
enum class StubGround { Flat, Slope, Sea };

struct StubWorldConfig {
  StubGround ground = StubGround::Flat;
  double altitude = 0.0;  // metres above sea level at world (0, 0)
  double slopeX = 0.0;    // rise per metre along world x (Slope only)
  double slopeZ = 0.0;    // rise per metre along world z
  double bodyClearance = 1.0;  // metres from the model origin down to the belly
  uint32_t seed = 1;
};

// Binds the stub into gFlightWorld and seeds its generator.
void BindStubWorld(const StubWorldConfig& config);

// The stub's ground altitude (metres above sea level) under world (x, z).
double StubGroundAltitude(double x, double z);

// The stub's functions, for tests that replace only some of them.
double StubTerrainHeight(double x, double z);
void StubTerrainNormal(double x, double z, Vec3* out);
int StubImpact(const Vec3* position, const Vec3* move, const Angles* angles, const Angles* turn,
               CollisionResult* out);
int StubRandom();
