/*
 * Drives vehicles over the terrain one step at a time. Drive does the shared work: it picks a
 * direction, to the goal or round an obstacle, turns, adjusts the speed, moves, and then sets
 * height and lean from the ground. A plain vehicle passes the straight line to its goal as the
 * lane; a Car first moves its goal along the road network and passes the road's direction.
 */
#include "mission/objects/RoadVehicle.h"

#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "platform/Random.h"
#include "world/collision/CollisionSystem.h"
#include "world/roads/RoadNet.h"
#include "world/terrain/Landscape.h"

namespace {

// The ground-plane unit vector right of w; zero for a zero w.
Vec3 RightOf(const Vec3& w) {
  Vec3 right{w.z, 0.0, -w.x}, unit = kZeroVector;
  Normalize(&right, &unit);
  return unit;
}

}  // namespace

void RoadVehicle::Draw() {
  if (!mesh) return;
  Angles copy = angles;
  QueueMesh(mesh, &position, &copy, 1.0, 0);
}

int RoadVehicle::Update(double dt) {
  Drive(dt, {goal.x - position.x, goal.y - position.y, goal.z - position.z});
  return 0;
}

// The height of p is ignored; the terrain's is used.
void RoadVehicle::SetTarget(const Vec3& p) { goal = {p.x, TerrainHeight(p.x, p.z), p.z}; }

void RoadVehicle::Drive(double dt, const Vec3& lane) {
  Vec3 d{goal.x - position.x, goal.y - position.y, goal.z - position.z};
  // Taken before an obstacle can replace d, so the speed control still works with the distance to
  // the real goal.
  const double distance = std::sqrt(d.x * d.x + d.z * d.z);
  BuildAxes();
  const Vec3 facing{-axisZ.x, -axisZ.y, -axisZ.z};
  if (WorldObject* o = FindObstacleInCone(this, position, facing, kObstacleHalfAngle,
                                          kObstacleRange)) {
    double own = body ? body->radius : GetMeshRadius(mesh);
    double other = o->body ? o->body->radius : GetMeshRadius(o->mesh);
    Vec3 to{position.x - o->position.x, position.y - o->position.y, position.z - o->position.z};
    // The free space between the two bounding spheres; negative when they overlap.
    double gap = std::sqrt(DotProduct(to, to)) - (other + own);
    if (gap < kObstacleRange) {
      Vec3 along = kZeroVector;
      Normalize(&lane, &along);
      Vec3 right = RightOf(lane);
      // The nearer the obstacle, the stronger the swerve: a gap of 20 m gives 0, 10 m gives 0.5
      // and 0 m gives 1, which against the 5 parts along the lane is about 11 degrees.
      double weight = 1.0 - double(float(gap * 0.05));
      d = {5.0 * along.x + weight * right.x, 0.0, 5.0 * along.z + weight * right.z};
    }
  }
  double e = HeadingError(-std::sin(angles.yaw), -std::cos(angles.yaw), d.x, d.z);
  // The turn is per step and grows with speed: at half the top speed a turnRate of 0.115 allows
  // 0.0575 rad.
  if (driveSpeed > kTurnSpeed)
    angles.yaw = TurnToward(angles.yaw, e, turnRate * driveSpeed / topSpeed);
  const Vec3 direction{-std::sin(angles.yaw), 0.0, -std::cos(angles.yaw)};
  driveSpeed += SpeedControl(distance, driveSpeed, accelLimit) * dt;
  if (driveSpeed > topSpeed) driveSpeed = topSpeed;
  // Braking stops at rest; nothing here drives backwards.
  if (driveSpeed < 0.0) driveSpeed = 0.0;
  position.x += direction.x * driveSpeed * dt;
  position.z += direction.z * driveSpeed * dt;
  position.y = TerrainHeight(position.x, position.z);
  // The ground's normal in the vehicle's heading frame.
  Vec3 n;
  TerrainNormal(position.x, position.z, &n);
  double c = std::cos(angles.yaw), s = std::sin(angles.yaw);
  Vec3 local{c * n.x - s * n.z, n.y, s * n.x + c * n.z};
  // y points down, so level ground has the normal (0, -1, 0), which gives zero pitch and roll.
  angles.pitch = -std::atan2(local.z, -local.y);
  angles.roll = std::atan2(local.x, -local.y);
  UpdateMatrix();
}

Car::Car() {
  accelLimit = 15.0 / 3.6;
  driveSpeed = 0.0;
  turnRate = 0.115;
  topSpeed = (40.0 + (Rand() % 1000) * 0.04) / 3.6;
}

int Car::Update(double dt) {
  if (!roadNode) {
    roadNode = gCurrentRoadNet ? gCurrentRoadNet->RandomNode() : nullptr;
    // No road in this area: the car stays where it was made.
    if (!roadNode) return 0;
    // Car and goal start at the same node, so the reach test below can pick the first real target
    // in this same step.
    SetPosition(roadNode->position);
    SetTarget(roadNode->position);
  }
  Vec3 d{goal.x - position.x, goal.y - position.y, goal.z - position.z};
  if (DotProduct(d, d) < kNodeReach * kNodeReach) {
    // Without a next node the car keeps its goal and asks again while it is within reach.
    if (RoadNode* next = roadNode->NextTarget(&laneDirection)) {
      roadNode = next;
      Vec3 right = RightOf(laneDirection);
      goal = {next->position.x + kLaneOffset * right.x, next->position.y,
              next->position.z + kLaneOffset * right.z};
    }
  }
  Drive(dt, laneDirection);
  return 0;
}
