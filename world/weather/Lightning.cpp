/*
 * Builds lightning from short-lived objects. A strike drops its point to the terrain height and
 * adds one bolt from its constructor; a bolt's constructor lays out its points and adds a smaller
 * fork, so the whole tree exists as soon as the strike does. Each bolt then brightens and dies by
 * its own fade. Smaller y is higher.
 */
#include "world/weather/Lightning.h"

#include <cmath>

#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "platform/Random.h"
#include "world/objects/ObjectGrid.h"
#include "world/terrain/Landscape.h"

namespace {
void AddDynamic(WorldObject* object) {
  if (gObjectGrid) gObjectGrid->Add(object, 1);
  else delete object;
}
}  // namespace

LightningStrike::LightningStrike(Vec3 p) {
  p.y = TerrainHeight(p.x, p.z);
  SetPosition(p);
  Vec3 top{p.x + (Rand() % 1000) * 0.2 - 100.0, p.y - 200.0, p.z + (Rand() % 1000) * 0.2 - 100.0};
  AddDynamic(new LightningBolt(p, top, kMaxBoltPoints, FindTexture("lightning"), 20.0));
}

int LightningStrike::Update(double) { return 1; }

LightningBolt::LightningBolt(Vec3 a, Vec3 b, int n, TextureRecord* tex, double jit)
    : texture(tex), jitter(jit) {
  // More points would overrun the array.
  count = n > kMaxBoltPoints ? kMaxBoltPoints : n < 1 ? 1 : n;
  SetPosition(a);
  Vec3 step{(b.x - a.x) / count, (b.y - a.y) / count, (b.z - a.z) / count};
  points[0] = a;
  for (int i = 1; i <= count - 2; ++i) {
    // Only x and z are displaced, by at most a quarter of jitter: 5 either way for 20. Both ends
    // stay exact.
    double ox = ((Rand() % 1000) * 0.001 - 0.5) * jitter * 0.5;
    double oz = ((Rand() % 1000) * 0.001 - 0.5) * jitter * 0.5;
    points[i] = {a.x + i * step.x + ox, a.y + i * step.y, a.z + i * step.z + oz};
  }
  points[count - 1] = b;
  // Halving the count ends the recursion: 14, 7, 3, 1 gives four bolts per strike. The fork starts
  // at a middle point, so the points must be filled first.
  if (count > 1) {
    Vec3 end{b.x + (Rand() % 1000) * jitter * 0.01 - 100.0, b.y,
             b.z + (Rand() % 1000) * jitter * 0.01 - 100.0};
    AddDynamic(new LightningBolt(points[count / 2], end, count / 2, texture, jitter * 0.5));
  }
}

double LightningBolt::Level() const { return 1.0 - std::fabs(fade); }

void LightningBolt::Draw() {
  double level = Level();
  BeginTrail(texture, jitter * 0.5, level, 0, 3);
  for (int i = 0; i < count; ++i) AddTrailPoint(&points[i]);
  Vec3 normal{0, 1, 0}, up{1, 0, 0};
  QueueQuad(FindTexture("lightsky2"), &points[count - 1], &normal, &up, jitter * 20.0,
            jitter * 20.0, 0.0, 8, level, 3);
}

int LightningBolt::Update(double dt) {
  // fade runs from 1 to -1, so Level climbs from 0 to 1 and returns to 0 within 0.2 seconds.
  fade -= 10.0 * dt;
  return fade < -1.0 ? 1 : 0;
}
