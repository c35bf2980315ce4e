/*
 * Turns the distance from the helicopter into a share of downwash that fades with the square of
 * the remaining range.
 */
#include "mission/people/Downwash.h"

#include <cmath>

#include "world/objects/WorldObject.h"

const WorldObject* gPeopleHelicopter = nullptr;

double DownwashFactorAt(const Vec3& point) {
  if (!gPeopleHelicopter) return 0.0;
  const Vec3& h = gPeopleHelicopter->position;
  double d = std::sqrt((point.x - h.x) * (point.x - h.x) + (point.y - h.y) * (point.y - h.y) +
                       (point.z - h.z) * (point.z - h.z));
  if (!(d < 30.0)) return 0.0;
  // At 15 m f is 0.5 and the share 0.25.
  double f = 1.0 - d / 30.0;
  return f * f;
}
