/*
 * Keeps a goal in world space and, with a parent set, relative to the parent too.
 */
#include "mission/objects/ObjectActor.h"

#include "engine/math/Geometry.h"

void ObjectActor::SetTarget(const Vec3& p) {
  target = p;
  if (parent)
    ParentOffset(&targetInParent, &p, &parent->personArea.centre, &parent->position,
                 &parent->angles);
}
