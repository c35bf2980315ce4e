/*
 * Keeps vessels on the water surface and moves them. A Ship rocks at every step and, while moving
 * is set, turns and sails towards its goal; Move then records the step's motion and turn for
 * whatever touches the deck. A SinkingShip neither sails nor rocks: its depth follows from the
 * time the hook has spent nearby.
 */
#include "mission/objects/Ship.h"

#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "mission/objects/ObjectHooks.h"
#include "platform/Random.h"
#include "world/terrain/Landscape.h"

namespace {

// R(a) as a transform without translation.
Transform Orientation(const Angles& a) {
  Transform m;
  OrientationFromAngles(&a, &m);
  return m;
}

}  // namespace

// The random phase, 0 to 0.999 rad, keeps ships from all rocking in step.
Ship::Ship() : bobPhase((Rand() % 1000) * 0.001), goal{3300.0, TerrainHeight(3300.0, 4500.0), 4500.0} {
  gridKind = 1;
}

// Copies only the mesh and person area. Speeds, goal and moving start at their defaults, and the
// copy draws its own rocking phase.
WorldObject* Ship::Clone(const Vec3& p, const Angles& a) {
  Ship* copy = new Ship();
  copy->SetPosition(p);
  copy->angles = a;
  copy->mesh = mesh;
  copy->personArea = personArea;
  copy->UpdateMatrix();
  return copy;
}

void Ship::Draw() {
  if (mesh) QueueMesh(mesh, &position, &angles, 1.0, 0);
}

int Ship::Update(double dt) {
  Move(dt);
  return 0;
}

void Ship::SetTarget(const Vec3& p) {
  Vec3 at = p;
  // y points down, so a negative height is land above sea level. The goal is written only once a
  // point passes, so a failed search leaves it untouched.
  for (int tries = 0; TerrainHeight(at.x, at.z) < 0.0; ++tries) {
    // No water within reach: keep sailing to the present goal.
    if (tries == kShipTargetTries) return;
    at = {at.x - 250.0 + Rand() % 500, 0.0, at.z - 250.0 + Rand() % 500};
  }
  goal = at;
}

int Ship::Move(double dt) {
  bobPhase += 0.5 * dt;
  // Both are saved before anything changes, because the end of the step compares against them.
  const Vec3 start = position;
  const Transform before = Orientation(angles);
  // The phase grows by 0.5 rad a second, so a roll takes about 12.6 s and reaches 0.06 rad. The
  // pitch runs at 0.9 of that pace, so the two drift apart instead of repeating together.
  angles.roll = 0.06 * std::sin(bobPhase);
  angles.pitch = 0.02 * std::cos(0.9 * bobPhase);
  position.y = TerrainHeight(position.x, position.z);
  if (moving) {
    Vec3 d{goal.x - position.x, goal.y - position.y, goal.z - position.z};
    double distance = std::sqrt(DotProduct(d, d));
    if (distance < kShipArrival) {
      // Arrived: braking alone would leave it circling the goal for ever.
      shipSpeed = 0.0;
    } else {
      Vec3 facing{std::sin(angles.yaw), 0.0, std::cos(angles.yaw)};
      double e = HeadingError(facing.x, facing.z, d.x, d.z);
      angles.yaw = TurnToward(angles.yaw, e, turnStep);
      // Taken again after the turn, so the ship sails along its new heading.
      facing = {std::sin(angles.yaw), 0.0, std::cos(angles.yaw)};
      shipSpeed += SpeedControl(distance, shipSpeed, accelLimit) * dt;
      if (shipSpeed > topSpeed) shipSpeed = topSpeed;
      // Ships do not sail astern: the braking stops at rest.
      if (shipSpeed < 0.0) shipSpeed = 0.0;
      position.x += facing.x * shipSpeed * dt;
      position.z += facing.z * shipSpeed * dt;
      position.y = TerrainHeight(position.x, position.z);
    }
  }
  UpdateMatrix();
  // The whole step's motion, sailing included, so ContactVelocity gives the
  // deck's speed to whatever stands or lands on it.
  velocity = {position.x - start.x, position.y - start.y, position.z - start.z};
  Transform back, turn;
  InvertRigid(&before, &back);
  Transform now = Orientation(angles);
  // Undoing the old orientation within the new one leaves just this step's turn.
  ComposeTransform(&now, &back, &turn);
  Angles rate;
  MatrixToAngles(&turn, &rate);
  angularRate = {rate.yaw, rate.pitch, rate.roll};
  return 0;
}

SinkingShip::SinkingShip(double duration, double fraction)
    : sinkDuration(duration), startFraction(fraction) {
  gridKind = 1;
}

void SinkingShip::SetPosition(const Vec3& p) {
  position = p;
  position.y = TerrainHeight(position.x, position.z);
}

// sinkTime is not copied: the new vessel starts at startFraction again.
WorldObject* SinkingShip::Clone(const Vec3& p, const Angles& a) {
  SinkingShip* copy = new SinkingShip(sinkDuration, startFraction);
  copy->SetPosition(p);
  copy->angles = a;
  copy->mesh = mesh;
  copy->personArea = personArea;
  copy->UpdateMatrix();
  return copy;
}

int SinkingShip::Update(double dt) {
  Vec3 hook = gSinkingHookPoint();
  double dx = hook.x - position.x, dy = hook.y - position.y, dz = hook.z - position.z;
  if (dx * dx + dy * dy + dz * dz < kSinkingRangeSquared) sinkTime += dt;
  // The depth is a share of the height above the model's origin. With a highest point at y = -10,
  // a duration of 100 s, a fraction of 0.2 and 50 s elapsed, the share is 0.7 and the origin lies
  // 7 m below the surface; after 80 s the top reaches it.
  if (mesh) {
    // The box minimum's y is the model's highest point (y points down).
    position.y = TerrainHeight(position.x, position.z) -
                 (sinkTime / sinkDuration + startFraction) * GetMeshBoundsMin(mesh)[1];
  }
  UpdateMatrix();
  return 0;
}

SinkingShip* CreateSinkingShip(double duration, double fraction) {
  if (duration == -999.0 || fraction == -999.0) return nullptr;
  if (!std::isfinite(duration) || !std::isfinite(fraction) || duration <= 0.0) return nullptr;
  return new SinkingShip(duration, fraction);
}
