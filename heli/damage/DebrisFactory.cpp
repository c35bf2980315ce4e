/*
 * Holds the hook that makes loose parts and calls it when bound; callers must be ready for null.
 */
#include "heli/damage/DebrisFactory.h"

DebrisFactory gMakeDebris = nullptr;

WorldObject* MakeDebris(Mesh* mesh, CollisionModel* model, double mass, const Vec3& position,
                        const Angles& angles, const Vec3& velocity, const Vec3& angularRate) {
  return gMakeDebris ? gMakeDebris(mesh, model, mass, position, angles, velocity, angularRate)
                     : nullptr;
}
