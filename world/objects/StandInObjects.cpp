/*
 * Sets a fixed handful of props around a given point. Each table row whose mesh is found becomes
 * one static object; other rows are skipped and not counted. Pose and body come before the filing,
 * because the grid picks the cell from the position and files the body along with its object.
 */
#include "world/objects/StandInObjects.h"

#include <cstdio>

#include "engine/files/ResourceLists.h"
#include "engine/mesh/Mesh.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/terrain/Landscape.h"

namespace {

struct StandInPlacement {
  const char* mesh;
  // Offsets from the point the caller gives; yaw in radians.
  double dx, dz, yaw;
};

const StandInPlacement kPlacements[] = {
    {"cube", 20, 0, 0.3},      {"cube", -20, 0, 1.1},     {"cube", 0, 20, 0.0},
    {"cube", 0, -20, 0.7},     {"cube", 14, 14, 0.2},     {"cube", -14, -14, 1.4},
    {"helibody", 0, 0, 0.8},   {"figure", 5, -3, 3.0},    {"figure", 6, -1, 2.6},
};

}  // namespace

int PlaceStandInObjects(ObjectGrid* grid, double x, double z) {
  if (!grid) return 0;
  int placed = 0;
  for (const StandInPlacement& p : kPlacements) {
    Mesh* mesh = FindMesh(p.mesh);
    if (!mesh) continue;
    WorldObject* o = new WorldObject();
    o->mesh = mesh;
    std::snprintf(o->name, sizeof o->name, "%s", p.mesh);
    double px = x + p.dx, pz = z + p.dz;
    // The lowest point of the mesh (largest y: y points down) on the ground.
    o->position = {px, TerrainHeight(px, pz) - GetMeshBoundsMax(mesh)[1], pz};
    o->angles = {p.yaw, 0, 0};
    o->UpdateMatrix();
    o->body = new CollisionBody(o, FindCollisionMesh(p.mesh));
    // Kind 0: drawn, but never updated or re-filed.
    grid->Add(o, 0);
    ++placed;
  }
  return placed;
}
