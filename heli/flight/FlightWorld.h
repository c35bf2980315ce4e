#pragma once
#include "engine/math/MathLib.h"
#include "world/collision/CollisionResult.h"

// Everything the flight model asks of the world and of the helicopter
// object, as one table of functions, so the model also runs on a stub world
// (the trace tool, the tests, the benchmark). Every vector is in world axes
// (x right, y down, z forward). The defaults are the real terrain and
// segment queries, the game's random generator and harmless stand-ins for
// the helicopter object's own functions, which it binds when it is built.
struct FlightWorld {
  // The ground's world y at (x, z) (y grows downward; 0 is sea level).
  double (*terrainHeight)(double x, double z);
  // The unnormalised upward terrain normal at (x, z), y component -1.
  void (*terrainNormal)(double x, double z, Vec3* out);
  // QueryWorldSegment: nonzero when the segment meets a collision body of
  // the scene other than the helicopter; fills fraction, point, normal, kind
  // and the hit object's velocity.
  int (*querySegment)(const Vec3* start, const Vec3* end, CollisionResult* out);
  // RespondToHelicopterImpact: 0 nothing, 1 body contact, 2 main-rotor
  // strike; fills contact point, normal and contact velocity.
  int (*respondToImpact)(const Vec3* position, const Vec3* move, const Angles* angles,
                         const Angles* turn, CollisionResult* out);
  // DamageHelicopterPart and ExplodeHelicopterPart.
  void (*damagePart)(int part);
  void (*explodePart)(int part, const Vec3* a, const Vec3* b);
  // A uniform value in 0..32767.
  int (*random)();
};

extern FlightWorld gFlightWorld;

// The defaults described above.
FlightWorld DefaultFlightWorld();

// One random draw as a fraction, r / 32767.
double FlightRandomFraction();
