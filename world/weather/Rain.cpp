/*
 * Places one sheet of rain ahead of the eye and draws it at a level that follows its distance. The
 * constructor fixes position and facing once, while Draw reads the eye again through the kept
 * pointer, which must therefore outlive the sheet.
 */
#include "world/weather/Rain.h"

#include <cmath>

#include "engine/frame/Recorders.h"
#include "platform/Random.h"

RainDrop::RainDrop(TextureRecord* tex, Vec3 back, Vec3* eyePos, Vec3* eyeVel, Vec3 r, Vec3 d,
                   Vec3 f, double strength)
    : repeat(80.0 * strength),
      texture(tex),
      eyePosition(eyePos),
      eyeVelocity(eyeVel),
      right(r),
      down(d),
      forward(f) {
  normal = {back.x, 0.0, back.z};
  // Looking straight up or down leaves no horizontal facing: face back
  // along the heading instead, a quarter turn from the right axis.
  if (normal.x * normal.x + normal.z * normal.z < 1e-12) {
    // A right axis of (1, 0, 0) gives (0, 0, -1).
    normal = {r.z, 0.0, -r.x};
    if (!NormalizeInPlace(&normal)) normal = {0, 0, -1};
  }
  Vec3 fn = f;
  NormalizeInPlace(&fn);
  // s yields 4 to 4.5 and u yields -1 to 1, drawn anew for each use, so successive sheets do not
  // coincide.
  auto s = [] { return 4.0 + (Rand() % 1000) * 0.0005; };
  auto u = [] { return 2.0 * ((Rand() % 1000) * 0.001 - 0.5); };
  Vec3 p{eyePos->x + fn.x * s(), 0, 0};
  p.y = eyePos->y + fn.y * s();
  p.z = eyePos->z + fn.z * s();
  p.x += r.x * u();
  p.y += r.y * u();
  p.z += r.z * u();
  p.x += d.x * u();
  p.y += d.y * u();
  p.z += d.z * u();
  // Weaker rain hangs further off: 1 unit at strength 1, 26 at 0.5.
  double ahead = 1.0 + 50.0 * (1.0 - strength);
  const double lead = 0.13333333333333333;
  p.x += f.x * ahead + eyeVel->x * lead;
  p.y += f.y * ahead + eyeVel->y * lead;
  p.z += f.z * ahead + eyeVel->z * lead;
  SetPosition(p);
}

// Rises from 0 at the eye to 1 at 20 units, then falls to 0 at 70; at 45 units it is 0.5.
double RainDrop::ComputeLevel() const {
  double dx = position.x - eyePosition->x, dy = position.y - eyePosition->y,
         dz = position.z - eyePosition->z;
  double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (dist <= 20.0) return 0.05 * dist;
  double l = 1.0 - 0.02 * (dist - 20.0);
  return l < 0 ? 0 : l > 1 ? 1 : l;
}

void RainDrop::Draw() {
  level = ComputeLevel();
  if (level <= 0.05) return;
  QueueTexturedQuad(texture, &position, &normal, &up, size, size, 0.0, 8, level, 0.0,
                    1.1 * repeat, 0.0, 1.1 * repeat, 1);
}

int RainDrop::Update(double dt) {
  life -= dt;
  return life <= 0 ? 1 : 0;
}
