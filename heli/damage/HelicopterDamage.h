#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "world/collision/CollisionResult.h"

class Helicopter;
struct CollisionModel;

// How the helicopter meets the world: the swept tests of its body and rotor,
// the response to a contact of the flight model's step, part damage,
// explosions and the break-up into debris.

// The four swept tests go through this table, so the tests can give their
// own scene and trees; the defaults are CollideMovingObject and
// gTreeManager.Collide.
struct HelicopterSweeps {
  int (*scene)(CollisionModel* model, Transform* m, Vec3* d, Vec3* r, CollisionResult* result,
               Helicopter* owner);
  int (*trees)(CollisionModel* model, Transform* m, double radius, Vec3* d, Vec3* r,
               CollisionResult* result);
};
extern HelicopterSweeps gHelicopterSweeps;
HelicopterSweeps DefaultHelicopterSweeps();

// Binds (or, for null, unbinds) gFlightWorld's impact response, damage and
// explosion to this helicopter.
void BindHelicopterDamage(Helicopter* helicopter);

// Test and response on gHelicopter for the flight model: position and
// attitude in and out (written only on a contact), the step's move and turn.
// 0 none, 1 body, 2 main rotor.
int RespondToHelicopterImpact(Vec3* position, const Vec3& displacement, Angles* attitude,
                              const Angles& turn, CollisionResult* result);

// The cue of a body contact by its contact travel s (metres over the step).
enum class TouchKind : int32_t { Soft = 0, Hard = 1, Crash = 2 };
struct TouchCue {
  TouchKind kind;
  double smokeSize;      // k: the "smoke2" puff's end size, 0 for none
  double groundVolume;   // "col_ground" volume, 0 for none
};
TouchCue ClassifyTouch(double travel);

// Spawns the break-up pieces; only when the mesh list has "debris1".
void BreakUpHelicopter(Helicopter* helicopter, Angles angles, Transform transform);

// A lasting scrape starts "col_ground" only once its previous voice ended
// and "smoke2" at most every 0.2 s (per clock second of the caller).
constexpr double kScrapeSmokeInterval = 0.2;
