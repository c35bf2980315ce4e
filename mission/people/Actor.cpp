#include "mission/people/Actor.h"

Vec3 WorldToParent(const Vec3& p, const Vec3& parentPosition, const Angles& parentAngles) {
  Transform r;
  OrientationFromAngles(&parentAngles, &r);
  Vec3 d{p.x - parentPosition.x, p.y - parentPosition.y, p.z - parentPosition.z};
  // R is a rotation: its transpose undoes it.
  return {r.m[0][0] * d.x + r.m[1][0] * d.y + r.m[2][0] * d.z,
          r.m[0][1] * d.x + r.m[1][1] * d.y + r.m[2][1] * d.z,
          r.m[0][2] * d.x + r.m[1][2] * d.y + r.m[2][2] * d.z};
}

void Actor::SetTarget(const Vec3& p) {
  target = p;
  // The motion on a parent compares this with the position in the parent's
  // frame and turns it back with ParentToWorld, so it must be in that frame
  // too: a plain horizontal offset would put the goal elsewhere on a turned
  // deck. Its height is the deck's, where people on the parent stand.
  if (parent) {
    targetInParent = WorldToParent(p, parent->position, parent->angles);
    targetInParent.y = parent->personArea.centre.y;
  }
}
