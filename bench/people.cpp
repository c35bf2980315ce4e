// One simulation step of 100 walking people among 50 objects: every person
// runs its own obstacle query (FindObstacleAhead over the bodies of the
// grid cells around it), steers, and moves. The people walk between random
// points of a 200 m square over the sea, where the boxes stand too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mission/people/Person.h"
#include "platform/Random.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"

namespace {

constexpr double kCentre = 10000.0, kHalf = 100.0;
CollisionModel gNoShape;

Vec3 RandomPoint() {
  return {kCentre - kHalf + 2.0 * kHalf * (Rand() % 1000) * 0.001, 0.0,
          kCentre - kHalf + 2.0 * kHalf * (Rand() % 1000) * 0.001};
}

struct Crowd {
  std::unique_ptr<ObjectGrid> grid = std::make_unique<ObjectGrid>();
  std::vector<Person*> people;
};

Crowd& GetCrowd() {
  static Crowd crowd = [] {
    Crowd c;
    gObjectGrid = c.grid.get();
    SRand(5);
    for (int i = 0; i < 50; ++i) {
      auto* box = new WorldObject();
      box->position = RandomPoint();
      box->body = new CollisionBody(box, &gNoShape);
      box->body->radius = 2.0;
      box->UpdateMatrix();
      c.grid->Add(box, 0);
    }
    for (int i = 0; i < 100; ++i) {
      auto* p = new Person();
      p->position = RandomPoint();
      p->body = new CollisionBody(p, &gNoShape);
      p->body->radius = 0.5;
      p->SetState(Walking);
      p->target = RandomPoint();
      p->angles.yaw = (Rand() % 1000) * 0.00628;
      p->UpdateMatrix();
      c.grid->Add(p, 1);
      c.people.push_back(p);
    }
    return c;
  }();
  return crowd;
}

void BM_StepOfHundredWalkers(benchmark::State& state) {
  Crowd& c = GetCrowd();
  gObjectGrid = c.grid.get();
  for (auto _ : state) {
    for (Person* p : c.people) {
      if (std::hypot(p->target.x - p->position.x, p->target.z - p->position.z) < 2.0)
        p->target = RandomPoint();
      p->Move(1.0 / 30.0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(c.people.size()));
}
BENCHMARK(BM_StepOfHundredWalkers)->Unit(benchmark::kMicrosecond);

}  // namespace
