#pragma once
#include "world/objects/WorldObject.h"

// A mission's piece of equipment. It does nothing by itself: the hoist
// cable, the mover and the mission's places move it. The cabin reads where
// the hook takes it.
class Cargo : public WorldObject {
 public:
  Cargo() = default;
  void SetHook(const Vec3& offset, double factor) {
    hookOffset = offset;
    hookFactor = factor;
  }

  Vec3 hookOffset = kZeroVector;  // object space; its y sets a delivery's cable length
  double hookFactor = 1.0;
};
