// RoadNet::Load over arbitrary bytes: the net's counts must agree with its
// chains, every join must name a point, and a walk must never fail.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "world/roads/RoadNet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterTempFolder("fuzz_roadnet");
    ready = true;
  }
  fuzz::WriteInput("roads.txt", data, size);
  RoadNet net;
  fuzz::Check(net.Load("roads.txt") == 1);
  int32_t total = 0, roads = 0;
  for (Road* r = net.first; r; r = r->next) {
    ++roads;
    int32_t n = 0;
    for (RoadNode* p = r->last; p; p = p->previous) {
      fuzz::Check(p->road == r);
      ++n;
    }
    fuzz::Check(n == r->pointCount && n > 0);
    fuzz::Check(r->joinCount >= 0 && r->joinCount <= kMaxRoadJoins);
    for (int i = 0; i < r->joinCount; ++i) fuzz::Check(r->joins[i] != nullptr);
    total += n;
  }
  fuzz::Check(roads == net.count && total == net.NodeCount());
  RoadNode* node = net.RandomNode();
  fuzz::Check((node == nullptr) == (total == 0));
  Vec3 v{0, 0, 1};
  for (int i = 0; node && i < 50; ++i) node = node->NextTarget(&v);
  return 0;
}
