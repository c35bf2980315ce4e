/*
 * Keeps an object's pose consistent between its angles, axes and matrices, and takes it out of its
 * cell when it dies. UpdateMatrix carries position and angles into the axes and matrices, and
 * SetFromMatrix works backwards from world. Changing position or angles alone leaves the matrices
 * behind until UpdateMatrix runs.
 */
#include "world/objects/WorldObject.h"

#include <cmath>

#include "engine/frame/Recorders.h"
#include "world/collision/CollisionSystem.h"

WorldObject::WorldObject() { UpdateMatrix(); }

WorldObject::~WorldObject() {
  UnlinkFromCell();
  if (body) {
    body->Unlink();
    delete body;
    body = nullptr;
  }
}

void WorldObject::UnlinkFromCell() {
  // backLink may be the cell's head or the previous object's nextInCell; one write serves both.
  if (backLink) *backLink = nextInCell;
  if (nextInCell) nextInCell->backLink = backLink;
  // Cleared links make a second call harmless: after a deferred deletion the destructor unlinks
  // again.
  nextInCell = nullptr;
  backLink = nullptr;
}

void WorldObject::SetPosition(const Vec3& p) { position = p; }

WorldObject* WorldObject::Clone(const Vec3& p, const Angles& a) {
  WorldObject* copy = new WorldObject();
  copy->SetPosition(p);
  copy->angles = a;
  copy->UpdateMatrix();
  copy->personArea = personArea;
  copy->cargoPosition = cargoPosition;
  copy->mesh = mesh;
  return copy;
}

void WorldObject::Draw() {
  if (mesh) QueueMesh(mesh, &position, &angles, 1.0, 0);
}

int WorldObject::Update(double) { return 0; }

void WorldObject::HandleMessage(Message*) {}

void WorldObject::BuildAxes() {
  Transform r;
  OrientationFromAngles(&angles, &r);
  axisX = {r.m[0][0], r.m[1][0], r.m[2][0]};
  axisY = {r.m[0][1], r.m[1][1], r.m[2][1]};
  axisZ = {r.m[0][2], r.m[1][2], r.m[2][2]};
}

void WorldObject::UpdateMatrix() {
  BuildAxes();
  const Vec3* axes[3] = {&axisX, &axisY, &axisZ};
  for (int c = 0; c < 3; ++c) {
    world.m[0][c] = axes[c]->x;
    world.m[1][c] = axes[c]->y;
    world.m[2][c] = axes[c]->z;
  }
  world.m[0][3] = position.x;
  world.m[1][3] = position.y;
  world.m[2][3] = position.z;
  InvertRigid(&world, &inverse);
}

void WorldObject::SetFromMatrix() {
  const double(*w)[4] = world.m;
  axisX = {w[0][0], w[1][0], w[2][0]};
  axisY = {w[0][1], w[1][1], w[2][1]};
  axisZ = {w[0][2], w[1][2], w[2][2]};
  position = {w[0][3], w[1][3], w[2][3]};
  // Undo the heading, then the pitch, reading each from what is left.
  angles.yaw = std::atan2(w[0][2], w[2][2]);
  Transform copy = world;
  PreRotateY(-angles.yaw, &copy);
  Vec3 f;
  RotateVector(&copy, &kUnitZ, &f);
  // Rx(pitch) takes unit z to (0, -sin pitch, cos pitch), hence the minus.
  angles.pitch = std::atan2(-f.y, f.z);
  PreRotateX(-angles.pitch, &copy);
  Vec3 r;
  RotateVector(&copy, &kUnitX, &r);
  // Only Rz(roll) is left; it takes unit x to (cos roll, sin roll, 0).
  angles.roll = std::atan2(r.y, r.x);
}
