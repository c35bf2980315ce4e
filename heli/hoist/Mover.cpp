/*
 * Interpolates an object's position by elapsed time over duration. Time is capped at the duration,
 * so the last step lands on the end point. The parent's matrix is read anew each step, so the path
 * moves with it.
 */
#include "heli/hoist/Mover.h"

Mover::Mover(WorldObject* carried, WorldObject* frame, const Vec3& from, const Vec3& to,
             double seconds)
    : object(carried),
      moverParent(frame),
      start(from),
      delta({to.x - from.x, to.y - from.y, to.z - from.z}),
      duration(seconds) {}

int Mover::Update(double dt) {
  int done = 0;
  elapsed += dt;
  if (elapsed >= duration) {
    elapsed = duration;
    done = 1;
  }
  // A zero duration is already there.
  const double f = duration > 0.0 ? elapsed / duration : 1.0;
  Vec3 p = {start.x + delta.x * f, start.y + delta.y * f, start.z + delta.z * f};
  if (moverParent) {
    const Vec3 local = p;
    TransformPoint(&moverParent->world, &local, &p);
  }
  if (object) object->SetPosition(p);
  return done;
}
