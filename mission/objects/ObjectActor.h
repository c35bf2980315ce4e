#pragma once
#include <cstdint>

#include "world/objects/WorldObject.h"

// The base the ships and road vehicles need of the mission's Actor: a
// state, a goal and one motion step, all virtual. A stand-in with the
// Actor's fields and slots until the people's Actor exists; then this
// becomes an alias of it and nothing else here changes.
class ObjectActor : public WorldObject {
 public:
  ObjectActor() = default;

  virtual void SetState(int32_t value) { state = value; }
  virtual void SetTarget(const Vec3& p);
  virtual int Move(double) { return 0; }

  int32_t state = -1;
  Vec3 target = kZeroVector;
  Vec3 targetInParent = kZeroVector;  // kept only while a parent is set
  double speed = 0.0;                 // m/s along the heading
  double speedChange = 0.0;           // m/s^2
  double push = 0.0;
};
