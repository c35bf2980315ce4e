// One hoist cable step with 29 m paid out (39 free points) hanging beside a
// field of boxes: the winch, the flight model's free step of every point,
// the length passes and up to three segment queries per point. The boxes
// are answered by a stub query (axis-aligned 2 m boxes on a 5 m grid whose
// tops stand 26 m below the head), so the rope's lower part lies among them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "heli/hoist/HoistCable.h"

namespace {

constexpr double kTop = 26.0;

int BoxField(const Vec3* a, const Vec3* b, CollisionResult* out) {
  if (!(a->y < kTop && b->y >= kTop)) return 0;
  const double f = (kTop - a->y) / (b->y - a->y);
  const Vec3 c = {a->x + f * (b->x - a->x), kTop, a->z + f * (b->z - a->z)};
  const double cx = c.x - 5.0 * std::floor(c.x / 5.0), cz = c.z - 5.0 * std::floor(c.z / 5.0);
  if (cx > 2.0 || cz > 2.0) return 0;
  out->fraction = f;
  out->contactPoint = {c.x, kTop - 0.05, c.z};
  out->normal = {0, -1, 0};
  return 1;
}

void BM_HoistCableUpdate(benchmark::State& state) {
  gFlightWorld = DefaultFlightWorld();
  gFlightWorld.terrainHeight = [](double, double) { return 60.0; };
  gFlightWorld.querySegment = BoxField;
  gFlightModel.dt = 1.0 / 30.0;
  gFlightModel.velocity = kZeroVector;
  gFlightModel.wind = {3.0, 1.0, 0.0};
  gFlightModel.inducedVelocity = 10.0;
  gFlightModel.N = {0, 0, 1};
  Vec3 head = {1.0, 0.0, 1.0};
  HoistCable cable(nullptr, &head);
  cable.SetLength(29.0);
  for (int i = 0; i < 120; ++i) cable.Update(1.0 / 30.0);
  int step = 0;
  for (auto _ : state) {
    head.x = 1.0 + 0.3 * std::sin(0.05 * step++);  // a slow sway keeps the rope moving
    cable.Update(1.0 / 30.0);
    benchmark::DoNotOptimize(cable.hookPosition);
  }
  state.counters["free_points"] = 40 - cable.firstPoint;
  gFlightWorld = DefaultFlightWorld();
}
BENCHMARK(BM_HoistCableUpdate);

}  // namespace
