#include "heli/flight/FlightWorld.h"

#include "platform/Random.h"
#include "world/terrain/Landscape.h"

namespace {

// Until the collision system's segment test and the helicopter object are
// bound, nothing is ever hit.
int NoSegmentHit(const Vec3*, const Vec3*, CollisionResult*) { return 0; }
int NoImpact(const Vec3*, const Vec3*, const Angles*, const Angles*, CollisionResult*) {
  return 0;
}
void NoDamage(int) {}
void NoExplosion(int, const Vec3*, const Vec3*) {}

}  // namespace

FlightWorld DefaultFlightWorld() {
  return {TerrainHeight, TerrainNormal, NoSegmentHit, NoImpact, NoDamage, NoExplosion, Rand};
}

FlightWorld gFlightWorld = DefaultFlightWorld();

double FlightRandomFraction() { return gFlightWorld.random() / 32767.0; }
