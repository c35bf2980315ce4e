#include <algorithm>
#include <cmath>

#include "engine/files/ResourceLists.h"
#include "engine/math/Geometry.h"
#include "mission/people/Person.h"
#include "platform/Random.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/terrain/Landscape.h"

namespace {
constexpr double kLookAhead = 17.0;  // m
constexpr double kApproachCone = 0.4363323129985824;  // 25 degrees
constexpr double kStandOff = 5.0;  // m beyond the obstacle's radius
constexpr double kAvoidForward = 10.0;  // against a side weight of 1
constexpr double kTurnSlowdown = 0.7;
constexpr double kStopBand = 1.0;  // m
constexpr double kGravity = 9.82;
constexpr double kFallSpeedLimit = 100.0;
constexpr double kRingRaise = 0.3;  // m above the person

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool Steers(int32_t state) { return state == Walking || state == Running || state == Swimming; }

// The whole metre of a coordinate, for the post normal; 0 when it does not
// fit (a corrupt position must not reach the integer cast).
int32_t WholeMetre(double v) {
  return std::isfinite(v) && std::fabs(v) < 2.0e9 ? int32_t(v) : 0;
}
}  // namespace

Vec3 Person::TurnTowards(const Vec3& wanted, double* k) {
  double h = angles.yaw;
  Vec3 f{-std::sin(h), 0.0, -std::cos(h)};
  // Nowhere to go (at the goal): no turn. The error of a zero direction
  // would be pi, and the person would spin on the spot.
  double e = wanted.x == 0.0 && wanted.z == 0.0 ? 0.0 : HeadingError(f.x, f.z, wanted.x, wanted.z);
  angles.yaw = TurnToward(h, e, turnStep);
  *k = e == 0.0 ? 1.0
                : kTurnSlowdown +
                      (1.0 - kTurnSlowdown) * (1.0 - std::min(std::fabs(e), turnStep) / turnStep);
  return f;
}

void Person::LeaveRing(const Vec3& normal, double startSize, double endSize, double lifetime,
                       double level) {
  // Without a texture list the lookup would only log a miss every step.
  TextureRecord* texture = TextureCount() ? FindTexture("watereye") : nullptr;
  Vec3 at{position.x, position.y - kRingRaise, position.z};
  auto* ring = new Particle(texture, &at, &normal, &kUnitX, startSize, endSize,
                            lifetime, level);
  if (!gObjectGrid || !gObjectGrid->Add(ring, 1)) delete ring;
}

void Person::StepMotion(double dt) {
  switch (state) {
    case Standing:
    case Kneeling:
    case Sitting:
    case LayingInWater:
    case Laying:
    case InHeli:
    case SittingOnEdge:
    case OnRope:
      poseOffset = kZeroVector;
      speed = speedChange = push = 0.0;
      break;
    case Walking:
    case Running: {
      double top = state == Walking ? walkSpeed : runSpeed;
      poseOffset = kZeroVector;
      speedChange = SpeedControl(targetDistance, speed, accel);
      double v = speedChange + push * dt;
      speed += v * dt;
      speedChange = v * 0.95;
      speed = std::clamp(speed, -top, top);
      push = 0.0;
      break;
    }
    case Swimming: {
      // The controller drives the rate of change, not the speed itself.
      push = SpeedControl(targetDistanceFlat, speedChange, accel);
      double v = speedChange + push * dt;
      speed += v * dt;
      speedChange = v * 0.9;
      speed = std::clamp(speed, -swimSpeed, swimSpeed);
      push = 0.0;
      poseOffset = kZeroVector;
      Vec3 n;
      TerrainPostNormal(WholeMetre(position.x), WholeMetre(position.z), &n);
      LeaveRing(n, 0.1, 0.3, 0.2, 0.1);
      break;
    }
    case InAir: {
      poseOffset = kZeroVector;
      double ground = TerrainHeight(position.x, position.z);
      bool above = position.y < ground;
      acceleration = {0.0, kGravity, 0.0};
      velocity.y += kGravity * dt;
      position.x += velocity.x * dt;
      position.y += velocity.y * dt;
      position.z += velocity.z * dt;
      if (position.y >= ground) {
        position.y = ground;
        // Only the arrival splashes and stops the fall: a person left in
        // this state on the ground would otherwise ring every step and
        // keep its falling speed.
        if (above) {
          velocity = kZeroVector;
          Vec3 n;
          TerrainNormal(position.x, position.z, &n);
          LeaveRing(n, 0.5, 10.0, 1.5, 0.5);
        }
      }
      double v = speedChange + push * dt;
      speed += v * dt;
      speedChange = v * 0.95;
      speed = std::clamp(speed, -kFallSpeedLimit, kFallSpeedLimit);
      push = 0.0;
      break;
    }
    default:
      break;
  }
}

int Person::MoveFree(double dt) {
  Vec3 direction = toTarget;
  double k = 1.0;
  if (Steers(state)) {
    BuildAxes();
    axisZ = {-axisZ.x, -axisZ.y, -axisZ.z};
    const Vec3 facing = axisZ;
    Vec3 wanted = toTarget;
    WorldObject* o = FindObstacleAhead(this, DrawPosition(), facing, kLookAhead, carried);
    bool blocked = false;
    if (o) {
      double d = Length(Minus(position, o->position));
      bool blocks = d < targetDistance;
      if (o == interest) {
        if (approachAxis.x == 0.0 && approachAxis.y == 0.0 && approachAxis.z == 0.0) {
          blocks = false;
        } else {
          Vec3 back{-toTarget.x, -toTarget.y, -toTarget.z};
          blocks = blocks && AngleBetween(&back, &approachAxis) >= kApproachCone;
        }
      }
      blocked = blocks;
      if (blocks) {
        if (o != lastObstacle && !avoiding) {
          // Someone already stepping aside for us: take the same side, so
          // both pass; two independent draws would meet on the same world
          // side half the time and turn back and forth for ever.
          auto* other = dynamic_cast<Person*>(o);
          if (other && other->avoiding && other->lastObstacle == this)
            avoidSide = other->avoidSide;
          else
            avoidSide = Rand() % 2 ? 1.0 : -1.0;
        }
        lastObstacle = o;
        avoiding = 1;
        wanted = {facing.x * kAvoidForward + axisX.x * avoidSide, 0.0,
                  facing.z * kAvoidForward + axisX.z * avoidSide};
        double radius = o->body ? o->body->radius : 0.0;
        if (d < radius + kStandOff) wanted = Minus(position, o->position);
      }
    }
    if (!blocked && avoiding) {
      // Turning away from an obstacle close beside soon takes it out of the
      // look-ahead, and turning back to the goal brings it in again: two
      // people side by side would swap the two for ever and walk off
      // together. So the stand-off holds until it is reached.
      WorldObject* n = FindNearestObject(this, position, carried);
      double d = n ? Length(Minus(position, n->position)) : 0.0;
      if (n && n == lastObstacle && n != interest && n->body && d < n->body->radius + kStandOff)
        wanted = Minus(position, n->position);
      else
        avoiding = 0;
    }
    direction = TurnTowards(wanted, &k);
  } else {
    Normalize(&toTarget, &direction);
  }
  double near = targetDistanceFlat >= kStopBand ? 1.0 : targetDistanceFlat;
  StepMotion(dt);
  double step = near * k * speed * dt;
  position.x += direction.x * step;
  position.y += direction.y * step;
  position.z += direction.z * step;
  if (followGround) position.y = TerrainHeight(position.x, position.z);
  return 0;
}

int Person::MoveOnParent(double dt) {
  WorldObject* p = parent;
  ParentToWorld(&target, targetInParent, &p->position, &p->angles);
  if (state == Walking || state == Running) {
    Vec3 direction = Minus(targetInParent, parentPosition);
    double length = Length(direction);
    BuildAxes();
    axisZ = {-axisZ.x, -axisZ.y, -axisZ.z};
    Vec3 travel = direction;
    double k = 1.0;
    // Within the last metre the offset itself is the step, so it shrinks
    // as the person arrives.
    if (length > kStopBand) travel = TurnTowards(direction, &k);
    StepMotion(dt);
    double step = k * speed * dt;
    parentPosition.x += travel.x * step;
    parentPosition.y += travel.y * step;
    parentPosition.z += travel.z * step;
  } else {
    StepMotion(dt);
  }
  ParentToWorld(&position, parentPosition, &p->position, &p->angles);
  return 0;
}
