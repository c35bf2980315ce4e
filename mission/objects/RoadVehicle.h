#pragma once
#include <cstdint>

#include "mission/people/Actor.h"

// Vehicles on land: a RoadVehicle drives over the terrain to its goal,
// steering gently, swerving right of obstacles ahead and leaning with the
// ground; a Car is one of the area traffic, following the road network 2 m
// right of the centre line. Both face their negative local z axis.

struct RoadNode;

// Obstacles within this half angle and range of the facing are seen.
constexpr double kObstacleHalfAngle = 0.4363323129985824;  // 25 degrees
constexpr double kObstacleRange = 20.0;
// Below this speed a vehicle does not turn, m/s.
constexpr double kTurnSpeed = 1.5;
// A goal nearer than this makes a car take the next road node, m.
constexpr double kNodeReach = 6.0;
constexpr double kLaneOffset = 2.0;

class RoadVehicle : public Actor {
 public:
  RoadVehicle() = default;
  void Draw() override;
  int Update(double dt) override;
  // The state is stored as the ships store theirs; vehicles do not read it.
  void SetState(int32_t value) override { moving = value; }
  // The goal at p, on the ground.
  void SetTarget(const Vec3& p) override;
  // One step towards the goal; lane is the direction of the lane, which an
  // obstacle ahead is passed on the right of.
  void Drive(double dt, const Vec3& lane);

  int32_t moving = 0;
  double topSpeed = 13.88888888888889;      // 50 km/h
  double driveSpeed = 0.0;                  // m/s
  double accelLimit = 1.3888888888888888;   // 5 km/h per s
  double turnRate = 0.115;                  // rad per step at top speed
  Vec3 goal = kZeroVector;
};

class Car : public RoadVehicle {
 public:
  // A top speed of its own from 40 to 79.96 km/h, and no road yet.
  Car();
  int Update(double dt) override;

  RoadNode* roadNode = nullptr;
  Vec3 laneDirection = kZeroVector;
};
