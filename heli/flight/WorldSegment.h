#pragma once
#include "engine/math/MathLib.h"
#include "world/collision/CollisionResult.h"

class WorldObject;

// The flight model's segment question to the world: where a segment first
// meets a collision body of the scene, never the helicopter's own. The
// ground is not asked: the wind, ground-effect and gear code take the
// terrain and the sea from TerrainHeight themselves.

// The object whose body the queries skip (the helicopter, once built).
void SetWorldSegmentSelf(WorldObject* self);

// 1 when the segment (world points) hits a body: the result holds the
// fraction before the contact, the contact point and normal, the contact
// kind, the object hit and the contact point's velocity (m/s). 0 otherwise.
int QueryWorldSegment(const Vec3* start, const Vec3* end, CollisionResult* out);

// The contact point and normal of the last hit.
Vec3 LastSegmentContactPoint();
Vec3 LastSegmentContactNormal();
