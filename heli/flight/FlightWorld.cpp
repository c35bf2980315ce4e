#include "heli/flight/FlightWorld.h"

#include "heli/flight/WorldSegment.h"
#include "platform/Random.h"
#include "world/terrain/Landscape.h"

namespace {

// Until the helicopter object binds its impact response, nothing is ever
// hit.
int NoImpact(const Vec3*, const Vec3*, const Angles*, const Angles*, CollisionResult*) {
  return 0;
}
void NoDamage(int) {}
void NoExplosion(int, const Vec3*, const Vec3*) {}

}  // namespace

FlightWorld DefaultFlightWorld() {
  return {TerrainHeight, TerrainNormal, QueryWorldSegment, NoImpact, NoDamage, NoExplosion, Rand};
}

FlightWorld gFlightWorld = DefaultFlightWorld();

double FlightRandomFraction() { return gFlightWorld.random() / 32767.0; }
