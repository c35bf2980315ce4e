#pragma once
#include "engine/math/MathLib.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"

// The world-level collision questions: how far a model can move and turn
// before it touches the ground or another object, where a segment first
// hits an object, which object is nearest or lies ahead. Objects take part
// through a CollisionBody filed in the body lists of gObjectGrid; every
// query looks only there. Main thread only: the model tests keep their
// working state in the module.

class WorldObject;

// One per object that can be hit; owned by its object, whose destructor
// deletes it. Filed by ObjectGrid::Add and ObjectGrid::Rebin.
struct CollisionBody {
  // Records the model (null allowed: such a body never stops a move or a
  // segment, logs "Collision model not loaded" and has radius 1.0, but the
  // owner-based queries still see its owner) and builds the owner's axes.
  CollisionBody(WorldObject* owner, CollisionModel* model);
  ~CollisionBody();
  CollisionBody(const CollisionBody&) = delete;
  CollisionBody& operator=(const CollisionBody&) = delete;

  // Leaves the cell body list (nothing when in none).
  void Unlink();

  double radius;
  CollisionModel* model;  // shared, not owned
  WorldObject* owner;
  CollisionBody* next = nullptr;
  CollisionBody** backLink = nullptr;
};

// Loads the ground plate "flade.bsp" (recorded as missing when it fails).
// 1 when it loaded.
int InitCollisionSystem();
// The ground plate, null before InitCollisionSystem or after a failure.
CollisionModel* GroundCollisionModel();
// Sets the ground plate directly (tests, benchmarks).
void SetGroundCollisionModel(CollisionModel* model);

// Sweeps the model from pose m by displacement d and turn r (angles about
// x, y, z on the local side) against the ground plate laid on the terrain
// under m and against the bodies near m; the owner's own body is skipped.
// No contact: m takes the whole move, 0. Contact: m is left at the last
// free pose, d and r are scaled to the move done, the result holds the
// earliest contact, 1.
int CollideMovingObject(CollisionModel* model, Transform* m, Vec3* d, Vec3* r,
                        CollisionResult* result, WorldObject* owner);
// The first body the segment p0 -> p1 hits. Only the bodies filed around
// p0 (the six cells of ObjectGrid::GatherBodies, at least 128 m on every
// side) are looked at, and never the ground: callers that need the ground
// ask TerrainHeight themselves.
int CollideSegment(const Vec3& p0, const Vec3& p1, CollisionResult* result, WorldObject* ignore);
// The owner nearest to p among the bodies around it; null when none.
// alsoIgnore: a second owner left out (what a person carries).
WorldObject* FindNearestObject(WorldObject* ignore, const Vec3& p, WorldObject* alsoIgnore = nullptr);
// The nearest owner within range whose direction from p lies within angle
// (radians) of dir.
WorldObject* FindObstacleInCone(WorldObject* ignore, const Vec3& p, const Vec3& dir, double angle,
                                double range);
// The nearest owner within range (-1.0: any distance) that dir points at,
// allowing for its radius plus 5 m, or whose radius p lies within.
WorldObject* FindObstacleAhead(WorldObject* ignore, const Vec3& p, const Vec3& dir, double range,
                               WorldObject* alsoIgnore = nullptr);
// The velocity (per second) of the contact point on the object hit; zero
// when none was hit. 0 for a null result, else 1.
int ContactVelocity(CollisionResult* result);
