#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

class WorldObject;

// Contact kinds of a CollisionResult.
enum CollisionKind : int32_t {
  kContactGround = 0,  // land, or no contact
  kContactObject = 1,
  kContactSea = 2,  // ground where the terrain lies at or below sea level
};

// What a collision query found; every vector in world space.
struct CollisionResult {
  double fraction = 1.0;  // share of the move or segment that is free
  Vec3 contactPoint = kZeroVector;  // 0.05 off the surface hit, along the normal
  Vec3 normal = kZeroVector;        // reversed for polygons of a node's second list
  Vec3 contactTravel = kZeroVector;  // moving tests: travel of the contact point
  uint32_t polygon = 0;              // index in the model hit
  uint32_t polygonFlags = 0;         // that polygon's flag word
  int32_t kind = kContactGround;
  double otherMass = 0.0;  // kg; -1.0 for the ground
  Vec3 contactVelocity = kZeroVector;
  WorldObject* hitObject = nullptr;  // null for the ground or no contact
};
