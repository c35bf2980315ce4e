/*
 * Asks the collision system where a segment first hits, skipping one registered object, and keeps
 * the last hit's contact for later readers.
 */
#include "heli/flight/WorldSegment.h"

#include "world/collision/CollisionSystem.h"

namespace {

WorldObject* gSelf = nullptr;
Vec3 gLastPoint = kZeroVector;
Vec3 gLastNormal = kZeroVector;

}  // namespace

void SetWorldSegmentSelf(WorldObject* self) { gSelf = self; }

int QueryWorldSegment(const Vec3* start, const Vec3* end, CollisionResult* out) {
  CollisionResult result;
  if (!CollideSegment(*start, *end, &result, gSelf)) {
    // A miss still fills the caller's result but leaves the stored contact of the earlier hit.
    if (out) *out = result;
    return 0;
  }
  ContactVelocity(&result);
  gLastPoint = result.contactPoint;
  gLastNormal = result.normal;
  if (out) *out = result;
  return 1;
}

Vec3 LastSegmentContactPoint() { return gLastPoint; }
Vec3 LastSegmentContactNormal() { return gLastNormal; }
