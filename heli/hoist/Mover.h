#pragma once
#include "engine/math/MathLib.h"
#include "world/objects/WorldObject.h"

// Carries an object in a straight line from start to end over a time, in a
// parent's frame (null: world), and asks the grid to delete it on arrival.
// It does not own the object; the caller keeps it alive until then.
class Mover : public WorldObject {
 public:
  Mover(WorldObject* object, WorldObject* parent, const Vec3& start, const Vec3& end,
        double duration);
  // 1 once the object is on the end point.
  int Update(double dt) override;

  WorldObject* object;
  WorldObject* moverParent;
  Vec3 start;
  Vec3 delta;
  double elapsed = 0.0;
  double duration;
};
