/*
 * Reads roads as chains of nodes and picks where a traveller goes next, crossing between roads
 * whose ends lie close together. Load collects the roads and then has BuildGraph compare the ends
 * of every pair and record the joins. NextTarget follows the chain and looks at the joins only
 * where the chain stops.
 */
#include "world/roads/RoadNet.h"

#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/files/VFile.h"
#include "engine/math/Geometry.h"
#include "platform/Random.h"

RoadNet* gCurrentRoadNet = nullptr;

namespace {

double DistanceSquared(const RoadNode* a, const RoadNode* b) {
  double dx = a->position.x - b->position.x, dy = a->position.y - b->position.y,
         dz = a->position.z - b->position.z;
  return dx * dx + dy * dy + dz * dz;
}

// The word must be lower case. A shorter line fails at its terminator, so nothing past it is read.
bool StartsWithRoad(const char* line, const char* word) {
  for (; *word; ++word, ++line)
    if (std::tolower(static_cast<unsigned char>(*line)) != *word) return false;
  return true;
}

void FreeRoad(Road* road) {
  RoadNode* node = road->last;
  while (node) {
    RoadNode* previous = node->previous;
    delete node;
    node = previous;
  }
  delete road;
}

}  // namespace

RoadNode* Road::FirstNode() const {
  RoadNode* node = last;
  while (node && node->previous) node = node->previous;
  return node;
}

// A road keeps the joins of both its ends in one array; the distance test leaves those near the
// given node.
RoadNode* Road::RandomJoin(const RoadNode* node) const {
  RoadNode* near[kMaxRoadJoins];
  int n = 0;
  for (int i = 0; i < joinCount; ++i)
    if (DistanceSquared(joins[i], node) <= kRoadJoinDistanceSquared) near[n++] = joins[i];
  if (n == 0) return nullptr;
  return near[Rand() % n];
}

// v comes in as the direction of travel and goes out as the way to the target: a unit vector when
// there were two choices, the full offset when only one. With no way on, the node returns itself
// and v is unchanged.
RoadNode* RoadNode::NextTarget(Vec3* v) {
  RoadNode* a = previous ? previous : road->RandomJoin(this);
  RoadNode* b = next ? next : road->RandomJoin(this);
  if (!a && !b) return this;
  auto towards = [this](RoadNode* to) {
    return Vec3{to->position.x - position.x, to->position.y - position.y,
                to->position.z - position.z};
  };
  if (!a) {
    *v = towards(b);
    return b;
  }
  if (!b) {
    *v = towards(a);
    return a;
  }
  Vec3 da = towards(a), db = towards(b);
  // The smaller turn wins and a tie goes to b. Travelling along +x, a node ahead at +x measures 0
  // and the one behind 180 degrees, so the traveller does not turn back.
  if (AngleBetween(&db, v) <= AngleBetween(&da, v)) {
    Normalize(&db, v);
    return b;
  }
  Normalize(&da, v);
  return a;
}

RoadNet::~RoadNet() { Clear(); }

void RoadNet::Clear() {
  while (first) {
    Road* next = first->next;
    FreeRoad(first);
    first = next;
  }
  count = 0;
}

// Takes the road over; an empty one is deleted at once and never listed.
void RoadNet::Push(Road* road) {
  if (road->pointCount == 0) {
    delete road;
    return;
  }
  road->next = first;
  road->previous = nullptr;
  if (first) first->previous = road;
  first = road;
  ++count;
}

int RoadNet::Load(const char* path) {
  VFILE* file = vopen(path, "r");
  if (!file) return 0;
  char line[257];
  Road* road = nullptr;
  while (vgets(line, sizeof line, file)) {
    // Tested before "road", which is a prefix of it.
    if (StartsWithRoad(line, "roadend")) {
      if (road) Push(road);
      road = nullptr;
      continue;
    }
    if (StartsWithRoad(line, "road")) {
      if (road) Push(road);  // a road left open ends where the next begins
      road = new Road();
      continue;
    }
    if (!road) continue;
    double x, y, z;
    if (std::sscanf(line, "%lf %lf %lf", &x, &y, &z) != 3) continue;
    RoadNode* node = new RoadNode{{x, y, z}, road->last, nullptr, road};
    if (road->last) road->last->next = node;
    road->last = node;
    ++road->pointCount;
  }
  if (road) Push(road);
  vclose(file);
  BuildGraph();
  return 1;
}

void RoadNet::BuildGraph() {
  // Load adds to the roads already held, so the joins are rebuilt for all of them.
  for (Road* r = first; r; r = r->next) r->joinCount = 0;
  for (Road* a = first; a; a = a->next) {
    RoadNode* firstA = a->FirstNode();
    for (Road* b = a->next; b; b = b->next) {
      RoadNode* firstB = b->FirstNode();
      if (!firstA || !firstB) continue;
      double d[4] = {DistanceSquared(firstA, firstB), DistanceSquared(firstA, b->last),
                     DistanceSquared(a->last, firstB), DistanceSquared(a->last, b->last)};
      int m = 0;
      // One join a pair, the first hit from 4 down. With m = 2, a's first node meets b's last: a
      // records b->last and b records firstA.
      for (int k = 4; k >= 1 && !m; --k)
        if (d[k - 1] <= kRoadJoinDistanceSquared) m = k;
      if (!m) continue;
      if (a->joinCount < kMaxRoadJoins)
        a->joins[a->joinCount++] = (m == 1 || m == 3) ? firstB : b->last;
      if (b->joinCount < kMaxRoadJoins)
        b->joins[b->joinCount++] = (m == 1 || m == 2) ? firstA : a->last;
    }
  }
}

int32_t RoadNet::NodeCount() const {
  int32_t n = 0;
  for (Road* r = first; r; r = r->next) n += r->pointCount;
  return n;
}

RoadNode* RoadNet::RandomNode() const {
  int32_t total = NodeCount();
  if (total == 0) return nullptr;
  int32_t k = Rand() % total;
  for (Road* r = first; r; r = r->next) {
    // With roads of 3 and 5 nodes, k = 4 passes the first, becomes 1 and gives the second road's
    // last node but one.
    if (k < r->pointCount) {
      RoadNode* node = r->last;
      for (int32_t i = 0; i < k && node; ++i) node = node->previous;
      return node;
    }
    k -= r->pointCount;
  }
  Log("returning 0 and no road");
  return nullptr;
}
