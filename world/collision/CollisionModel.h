#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/MathLib.h"
#include "engine/mesh/Mesh.h"

struct CollisionResult;

// The collision shape of a mesh: the polygons and BSP tree of a .bsp file
// in double precision, with a bounding sphere per node. Read through the
// mesh reader's checks, so every index is in range and no walk can cycle.
// Loaded at start-up on the main thread, shared by every body that uses it
// and kept for the run.

struct CollisionPolygon {
  uint32_t material;
  uint32_t firstCorner;
  uint32_t stamp;  // visit marks of the overlap test, 0 between tests
  uint32_t flags;  // bit 0: ignored by every test
};

struct CollisionNodeSphere {
  Vec3 centre;           // of the node's box
  float radiusSquared;   // |max - centre|^2
  float radius;
};

struct CollisionModel {
  std::vector<MeshMaterial> materials;  // stored as read, unused
  std::vector<Vec3> vertices;
  std::vector<MeshCorner> corners;
  std::vector<CollisionPolygon> polygons;
  std::vector<BspNode> nodes;  // node 0 is the root
  std::vector<CollisionNodeSphere> spheres;  // one per node
  std::vector<PolygonLink> links;
};

constexpr int kMissingModelsTextCapacity = 4096;
inline constexpr char kGroundModelFile[] = "flade.bsp";

// The folder is stored with a backslash appended when it lacks one. The
// search mode is -1 (the name as given) unless the folder is not empty and
// the mode is 0 (folder first), 1 (name first) or 2 (folder only).
void SetCollisionModelPath(const char* directory, int mode);

// Counts a loading step and reads the first file the search mode opens.
// Null when none opens, when reading fails or when the file is refused (one
// log line naming the file and the reason). The caller owns the model.
CollisionModel* LoadCollisionModel(const char* name);
// LoadCollisionModel; a failure is counted and " - " and the name appended
// to the missing-models text while it stays below 4096 bytes.
CollisionModel* LoadCollisionModelOrReport(const char* name);
// The text of the failed names and, through count, how many failed.
const char* MissingCollisionModels(int* count);
// Forgets the failures and the search path (a new run, tests).
void ResetCollisionModels();

// Start-up: loads the collision model that every line of the mesh list
// names and hands it to its entry (LoadCollisionModelOrReport, so a failure
// is recorded for the "Unable to load all collision-models" check). The
// models live for the run (a second call replaces those of the first).
// Returns how many loaded; a failed entry also logs "ERROR: mesh '%s' is
// not loaded".
int LoadListedCollisionModels();

// The distance from the model origin to the farthest corner of the root
// box; 1.0 for a null model or one without nodes.
double CollisionModelRadius(const CollisionModel* model);

// The geometric tests (ModelTests.cpp). Main thread only: they share the
// module's working state.

// The first polygon the segment p0 -> p1 (world) crosses, the model placed
// by world and its inverse. 1 on a hit with fraction, contact point,
// normal, polygon and flags in the result; 0 (result untouched) otherwise.
int SegmentVsModel(const Vec3& p0, const Vec3& p1, CollisionModel* model, const Transform& world,
                   const Transform& inverse, CollisionResult* result);
// Model a at pose m moved by d and turned by r (angles about x, y, z, on
// the local side) against model b placed by bWorld and bInverse. 1 on
// contact: fraction is the share of the move done before touching, m the
// last free pose found. 0: no contact (m is then scratch).
int SweepModelVsModel(CollisionModel* a, Transform* m, const Vec3& d, const Vec3& r,
                      CollisionModel* b, const Transform& bWorld, const Transform& bInverse,
                      CollisionResult* result);
// The sweep's check for a move whose origin path crosses b's surface while
// the end pose is free; on at start.
void SetTunnellingCheck(int on);
