/*
 * Answers world-level collision questions by narrowing the grid's bodies with a distance check and
 * handing the survivors to SweepModelVsModel or SegmentVsModel. The moving test asks the ground
 * plate first and then the bodies, shortening the move after each contact, so later tests look
 * only at what is still free. The Find functions never touch model geometry and work from owner
 * positions and, in FindObstacleAhead, body radii. ContactVelocity is a separate second step on a
 * result whose hitObject a query has set. World y grows downward, which decides the signs in the
 * ground placement and the sea test.
 */
#include "world/collision/CollisionSystem.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/math/Geometry.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

constexpr double kStepsPerSecond = 30.0;

// What the ground sweep uses: the model owned by gLoadedGroundModel, or one set from outside,
// which this pointer does not own.
CollisionModel* gGroundModel = nullptr;
std::unique_ptr<CollisionModel> gLoadedGroundModel;  // kept for the run

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length2(const Vec3& v) { return DotProduct(v, v); }
Vec3 Origin(const Transform& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The order, translation and then X, Y, Z, has to match Moved in ModelTests.cpp: a free move is
// tested at that pose and then carried out here.
void ApplyMove(Transform* m, const Vec3& d, const Vec3& r) {
  Translate(d.x, d.y, d.z, m);
  RotateX(r.x, m);
  RotateY(r.y, m);
  RotateZ(r.z, m);
}

// Calls visit(body) for every body filed around (x, z) in the active grid.
template <typename Visit>
void ForBodiesAround(double x, double z, Visit visit) {
  if (!gObjectGrid) return;
  CollisionBody* lists[10];
  // visit must not unlink or delete the body it gets, because the loop reads b->next afterwards
  // and Unlink clears it.
  int count = gObjectGrid->GatherBodies(x, z, lists);
  for (int i = 0; i < count; ++i)
    for (CollisionBody* b = lists[i]; b; b = b->next)
      if (b->owner) visit(b);
}

// The ground plate laid on the terrain under (x, z): its normal is the
// terrain's.
void GroundPlacement(double x, double z, Transform* world, Transform* inverse) {
  Vec3 n;
  TerrainNormal(x, z, &n);
  NormalizeInPlace(&n);
  *world = kIdentityTransform;
  // Up is negative y, so flat ground has n = (0, -1, 0): both atan2 calls then see (0, 1) and give
  // 0, and the plate stays unrotated.
  RotateX(-std::atan2(n.z, -n.y), world);
  // sin q = n.x and cos q = |(n.y, n.z)| bring the plate's up onto n.
  RotateZ(std::atan2(n.x, std::hypot(n.y, n.z)), world);
  world->m[0][3] = x;
  world->m[1][3] = TerrainHeight(x, z);
  world->m[2][3] = z;
  if (!InvertTransform(world, inverse)) InvertRigid(world, inverse);
}

}  // namespace

CollisionBody::CollisionBody(WorldObject* o, CollisionModel* m)
    : radius(CollisionModelRadius(m)), model(m), owner(o) {
  if (owner) owner->BuildAxes();
  if (!model) Log("Collision model not loaded");
}

CollisionBody::~CollisionBody() { Unlink(); }

// backLink holds the address of the pointer that leads here, so removal needs neither the list
// head nor a search. Clearing both links makes a second call do nothing.
void CollisionBody::Unlink() {
  if (backLink) *backLink = next;
  if (next) next->backLink = backLink;
  next = nullptr;
  backLink = nullptr;
}

// After a failed load the pointer is null, and sweeps against the ground then report no contact.
int InitCollisionSystem() {
  gLoadedGroundModel.reset(LoadCollisionModelOrReport(kGroundModelFile));
  gGroundModel = gLoadedGroundModel.get();
  return gGroundModel ? 1 : 0;
}

CollisionModel* GroundCollisionModel() { return gGroundModel; }
void SetGroundCollisionModel(CollisionModel* model) { gGroundModel = model; }

int CollideMovingObject(CollisionModel* model, Transform* m, Vec3* d, Vec3* r,
                        CollisionResult* result, WorldObject* owner) {
  if (!m || !d || !r || !result) return 0;
  result->hitObject = nullptr;
  bool hit = false;
  // Share of the requested move still free. Each sweep measures against the move as already
  // shortened, so shares multiply: the ground at 0.5, then a body at 0.5 of that half, gives 0.25.
  double done = 1.0;
  Transform kept = *m;
  // The moving model's own reach: its owner need not have a body or mesh.
  const double reach = CollisionModelRadius(model);

  // The ground.
  const double x = m->m[0][3], z = m->m[2][3];
  Transform ground, groundInverse;
  GroundPlacement(x, z, &ground, &groundInverse);
  // Sweeps run on copies because m must stay at the start pose for the next test, and because a
  // sweep that finds nothing after its tunnelling check can leave its transform short of the full
  // move.
  Transform copy = *m;
  if (SweepModelVsModel(model, &copy, *d, *r, gGroundModel, ground, groundInverse, result)) {
    hit = true;
    done = result->fraction;
    kept = copy;
    *d = Scale(*d, result->fraction);
    *r = Scale(*r, result->fraction);
    // Judged by the terrain height under the start of the move, not at the contact point.
    result->kind = ground.m[1][3] >= 0.0 ? kContactSea : kContactGround;
    result->otherMass = -1.0;
    result->contactVelocity = kZeroVector;
  }

  // The bodies around; each later test runs with the move shortened so
  // far, so the last contact found is the earliest.
  const Vec3 from = owner ? owner->position : Origin(*m);
  ForBodiesAround(x, z, [&](CollisionBody* body) {
    WorldObject* other = body->owner;
    if (other == owner) return;
    Vec3 q{from.x + d->x, from.y + d->y, from.z + d->z};
    double spheres = body->radius + reach;
    if (spheres * spheres <= Length2(Sub(q, other->position))) return;
    Transform fresh = *m;
    if (!SweepModelVsModel(model, &fresh, *d, *r, body->model, other->world, other->inverse,
                           result))
      return;
    hit = true;
    done *= result->fraction;
    kept = fresh;
    *d = Scale(*d, result->fraction);
    *r = Scale(*r, result->fraction);
    // contactVelocity is not computed for an object here; a caller that needs it runs
    // ContactVelocity next.
    result->kind = kContactObject;
    result->hitObject = other;
    result->otherMass = other->mass;
  });

  if (!hit) {
    ApplyMove(m, *d, *r);
    return 0;
  }
  // The last sweep left only its own share here, or 1.0 if it missed, so the overall share is
  // written at the end.
  result->fraction = done;
  *m = kept;
  return 1;
}

// Without a hit the result gets a null hitObject, zero contactVelocity and fraction 1.0, while its
// other fields stay as they came in.
int CollideSegment(const Vec3& p0, const Vec3& p1In, CollisionResult* result,
                   WorldObject* ignore) {
  if (!result) return 0;
  result->hitObject = nullptr;
  result->contactVelocity = kZeroVector;
  Vec3 p1 = p1In;
  double length = std::sqrt(Length2(Sub(p1, p0)));
  double done = 1.0;
  bool hit = false;
  // Only the bodies filed around p0 are asked, never the ground.
  ForBodiesAround(p0.x, p0.z, [&](CollisionBody* body) {
    WorldObject* other = body->owner;
    if (other == ignore) return;
    // With 100 m of segment left and a radius of 5, a body whose owner is 106 m from p0 is
    // skipped.
    double reach = body->radius + length;
    if (reach * reach <= Length2(Sub(p0, other->position))) return;
    if (!SegmentVsModel(p0, p1, body->model, other->world, other->inverse, result)) return;
    done *= result->fraction;
    // Pulling in both length and p1 means a later body can only replace this one by being hit
    // earlier on the segment.
    length *= result->fraction;
    p1 = result->contactPoint;
    hit = true;
    result->kind = kContactObject;
    result->hitObject = other;
    result->otherMass = other->mass;
  });
  result->fraction = done;
  return hit ? 1 : 0;
}

WorldObject* FindNearestObject(WorldObject* ignore, const Vec3& p, WorldObject* alsoIgnore) {
  WorldObject* best = nullptr;
  double bestDistance = 0.0;
  ForBodiesAround(p.x, p.z, [&](CollisionBody* body) {
    if (body->owner == ignore || (alsoIgnore && body->owner == alsoIgnore)) return;
    double distance = Length2(Sub(p, body->owner->position));
    // Squared distances are enough for ranking; on a tie the body met first stays.
    if (!best || distance < bestDistance) {
      best = body->owner;
      bestDistance = distance;
    }
  });
  return best;
}

WorldObject* FindObstacleInCone(WorldObject* ignore, const Vec3& p, const Vec3& dir, double angle,
                                double range) {
  WorldObject* taken = nullptr;
  // Squaring gives -1.0 no special meaning here, unlike in FindObstacleAhead: it would act as a
  // range of 1 m.
  double limit = range * range;
  ForBodiesAround(p.x, p.z, [&](CollisionBody* body) {
    if (body->owner == ignore) return;
    Vec3 to = Sub(body->owner->position, p);
    double distance = Length2(to);
    if (distance >= limit) return;
    if (AngleBetween(&dir, &to) < angle) {
      taken = body->owner;
      limit = distance;
    }
  });
  return taken;
}

WorldObject* FindObstacleAhead(WorldObject* ignore, const Vec3& p, const Vec3& dir, double range,
                               WorldObject* alsoIgnore) {
  WorldObject* taken = nullptr;
  // The -1.0 case is unlimited only until a first body is taken; its squared distance is the limit
  // from then on.
  bool limited = range != -1.0;
  double limit = range * range;
  ForBodiesAround(p.x, p.z, [&](CollisionBody* body) {
    if (body->owner == ignore || (alsoIgnore && body->owner == alsoIgnore)) return;
    Vec3 to = Sub(body->owner->position, p);
    double distance = Length2(to);
    if (limited && distance >= limit) return;
    if (AngleBetween(&dir, &to) < ObstacleAngle(&to, body->radius) ||
        distance < body->radius * body->radius) {
      taken = body->owner;
      limited = true;
      limit = distance;
    }
  });
  return taken;
}

int ContactVelocity(CollisionResult* result) {
  if (!result) return 0;
  const WorldObject* o = result->hitObject;
  if (!o) {
    result->contactVelocity = kZeroVector;
    return 1;
  }
  // The turn of one step is applied to the arm from the object's position to the contact point;
  // turned minus rel is how far that point is carried. Note that angularRate.x turns about Y and
  // angularRate.y about X.
  Vec3 rel = Sub(result->contactPoint, o->position);
  Transform w = kIdentityTransform;
  RotateY(o->angularRate.x, &w);
  RotateX(o->angularRate.y, &w);
  RotateZ(o->angularRate.z, &w);
  Vec3 turned;
  RotateVector(&w, &rel, &turned);
  Vec3 v = {o->velocity.x + turned.x - rel.x, o->velocity.y + turned.y - rel.y,
            o->velocity.z + turned.z - rel.z};
  // Rates are per step: a velocity.x of 0.5 without any turn becomes 15 per second.
  result->contactVelocity = Scale(v, kStepsPerSecond);
  return 1;
}
