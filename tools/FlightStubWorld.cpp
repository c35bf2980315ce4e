/*
 * Supplies the flight model with a world made of one plane. BindStubWorld stores the config, seeds
 * the generator and points gFlightWorld at the functions here; they read that stored config, so it
 * has to be called first. World y points down, hence terrain heights are negated altitudes.
 */
#include "tools/FlightStubWorld.h"

#include <cmath>

namespace {

StubWorldConfig gStub;
uint32_t gStubSeed = 1;

int NoSegmentHit(const Vec3*, const Vec3*, CollisionResult*) { return 0; }
void NoDamage(int) {}
void NoExplosion(int, const Vec3*, const Vec3*) {}

}  // namespace

double StubGroundAltitude(double x, double z) {
  switch (gStub.ground) {
    case StubGround::Sea:
      return 0.0;
    case StubGround::Flat:
      return gStub.altitude;
    case StubGround::Slope:
      return gStub.altitude + gStub.slopeX * x + gStub.slopeZ * z;
  }
  return 0.0;
}

double StubTerrainHeight(double x, double z) { return -StubGroundAltitude(x, z); }

// The differences span one metre, so they are the slopes themselves: with slopeX 0.1 the result is
// (-0.1, -1, 0), which points up and is not yet of unit length.
void StubTerrainNormal(double x, double z, Vec3* out) {
  *out = {StubTerrainHeight(x + 0.5, z) - StubTerrainHeight(x - 0.5, z), -1.0,
          StubTerrainHeight(x, z + 0.5) - StubTerrainHeight(x, z - 0.5)};
}

// A contact when the belly point ends the move below the ground while moving
// into it, or starts below it.
int StubImpact(const Vec3* position, const Vec3* move, const Angles*, const Angles*,
               CollisionResult* out) {
  const double c = gStub.bodyClearance;
  const Vec3 start = {position->x, position->y + c, position->z};
  const Vec3 end = {start.x + move->x, start.y + move->y, start.z + move->z};
  const double groundEnd = StubTerrainHeight(end.x, end.z);
  if (end.y < groundEnd) return 0;
  Vec3 n;
  StubTerrainNormal(end.x, end.z, &n);
  NormalizeInPlace(&n);
  // A belly that starts and ends in the ground is a contact whatever its direction; one that
  // enters it must be moving against the normal.
  const bool startsInside = start.y >= StubTerrainHeight(start.x, start.z);
  if (!startsInside && DotProduct(*move, n) >= 0.0) return 0;
  *out = CollisionResult{};
  out->fraction = 0.0;
  out->contactPoint = {end.x, groundEnd, end.z};
  out->normal = n;
  out->kind = gStub.ground == StubGround::Sea ? kContactSea : kContactGround;
  out->otherMass = -1.0;
  return 1;
}

int StubRandom() {
  gStubSeed = gStubSeed * 1103515245u + 12345u;
  return int((gStubSeed >> 16) & 0x7FFF);
}

void BindStubWorld(const StubWorldConfig& config) {
  gStub = config;
  gStubSeed = config.seed;
  gFlightWorld = {StubTerrainHeight, StubTerrainNormal, NoSegmentHit, StubImpact,
                  NoDamage,          NoExplosion,       StubRandom};
}
