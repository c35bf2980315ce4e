#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

// An area's roads: polylines of points, joined where their ends lie within
// 25 units of each other. Cars drive from point to point along them.

struct Road;

struct RoadNode {
  Vec3 position;
  RoadNode* previous;  // read earlier; null at the road's start
  RoadNode* next;      // read later; null at the road's end
  Road* road;
  // The next point to drive to, given the direction v (updated).
  RoadNode* NextTarget(Vec3* v);
};

constexpr int kMaxRoadJoins = 6;
constexpr double kRoadJoinDistanceSquared = 625.0;

struct Road {
  RoadNode* last = nullptr;  // the points chain backwards from here
  int32_t pointCount = 0;
  RoadNode* joins[kMaxRoadJoins] = {};
  int32_t joinCount = 0;
  Road* next = nullptr;
  Road* previous = nullptr;

  RoadNode* FirstNode() const;
  // A join within 25 units of the node, chosen by Rand; null when none.
  RoadNode* RandomJoin(const RoadNode* node) const;
};

class RoadNet {
 public:
  RoadNet() = default;
  ~RoadNet();
  RoadNet(const RoadNet&) = delete;
  RoadNet& operator=(const RoadNet&) = delete;

  // Reads the road file; 1, or 0 when it cannot be opened. Roads without
  // points are dropped, since nothing can drive on them.
  int Load(const char* path);
  void BuildGraph();
  int32_t NodeCount() const;
  RoadNode* RandomNode() const;
  void Clear();

  Road* first = nullptr;  // newest first
  int32_t count = 0;

 private:
  void Push(Road* road);
};

// The active area's roads; null before the first activation.
extern RoadNet* gCurrentRoadNet;
