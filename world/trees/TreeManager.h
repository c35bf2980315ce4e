#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/MathLib.h"

// Forests are circles of trees that are never stored: every step the trees
// of the current forests are regenerated from a fixed seed, so the same
// trees stand in the same places, and recorded into the frame packet as
// meshes near the camera and billboards farther out, each with a shadow
// decal. Main thread only.

struct Mesh;
struct CollisionModel;
struct CollisionResult;
struct TextureRecord;

constexpr int kMaxTreeTypes = 30;
constexpr int kTreeLevels = 5;
constexpr int kTreeNameBytes = 20;
constexpr uint32_t kForestSeed = 14089;

struct TreeType {
  char name[kTreeNameBytes];
  Mesh* mesh[kTreeLevels];
  CollisionModel* model[kTreeLevels];
  double radius[kTreeLevels];
  TextureRecord* texture;
  double height[kTreeLevels];
  double width[kTreeLevels];
};

struct ForestType {
  ForestType* next = nullptr;
  double x = 0, z = 0, radius = 0;
  int32_t count = 0;
  uint32_t seed = kForestSeed;
  int32_t types[kMaxTreeTypes] = {};
  int32_t typeCount = 0;
};

// The forests of one area; the area owns it, the manager only looks at the
// current one.
struct ForestList {
  ForestList() = default;
  ~ForestList() { Clear(); }
  ForestList(const ForestList&) = delete;
  ForestList& operator=(const ForestList&) = delete;
  void Clear();
  ForestType* head = nullptr;
  int32_t count = 0;
};

// One generated tree.
struct TreeSpot {
  Vec3 position;
  int32_t type;
  int32_t level;
};

// The step of the tree sequence.
uint32_t TreeHash(uint32_t u);
// The next tree of a forest from the sequence state u (advanced).
TreeSpot NextTree(const ForestType& forest, uint32_t* u);

// What the trees take from the weather; bound above, defaults until then.
struct TreeLighting {
  double sunStrength = 1.0;
  Vec3 sunDirection = {0.0, -1.0, 0.0};
  uint32_t ambientColour = 0x808080, sunColour = 0xFFFFFF;
  double ambientStrength = 0.6, sunStrengthFactor = 0.6;
};
extern TreeLighting (*gTreeLighting)();

class TreeManager {
 public:
  TreeManager();

  // "lists\trees.txt": 1, or 0 with one log line.
  int LoadTreeTypes(const char* path);
  void AddTreeType(const char* name, Mesh* const meshes[kTreeLevels],
                   CollisionModel* const models[kTreeLevels], TextureRecord* texture,
                   const double heights[kTreeLevels], const double widths[kTreeLevels]);
  // An area's tree file into the list.
  int LoadForests(const char* path, ForestList* into);
  ForestType* AddForest(ForestList* into, double x, double z, double radius, int32_t count);
  void SetTreeDetail(double d);
  // The list Generate and Collide walk; null: none. Not owned.
  void SetCurrentForests(const ForestList* list) { current_ = list; }
  const ForestList* CurrentForests() const { return current_; }

  void Generate(const Vec3& camera, const Angles& angles, double fieldOfView);
  int Collide(CollisionModel* model, Transform* m, double radius, Vec3* d, Vec3* r,
              CollisionResult* result);

  // Types and forests forgotten, detail 0.45 (tests, a new run).
  void Reset();

  double detail() const { return detail_; }
  double nearDistance() const { return d1_; }
  double fadeDistance() const { return d2_; }
  double farDistance() const { return d3_; }
  double density() const { return density_; }
  int typeCount() const { return typeCount_; }
  const TreeType& type(int i) const { return types_[i]; }

  // Trees recorded by the last Generate: meshes, billboards, shadows.
  int meshesDrawn = 0, billboardsDrawn = 0, shadowsDrawn = 0;

 private:
  void DrawShadow(TextureRecord* shadow, const TreeSpot& t, double scale, double level);
  void DrawMesh(const TreeSpot& t);
  void DrawBillboard(const TreeSpot& t, double scale, double brightness);
  double BillboardBrightness(const Angles& angles) const;

  const ForestList* current_ = nullptr;
  double detail_ = -1.0;
  double d1_ = 0, d2_ = 0, d3_ = 0, density_ = 0;
  TreeType types_[kMaxTreeTypes] = {};
  int typeCount_ = 0;
  // "treeshadow", looked up once per run: a missing one logs once, not
  // every step.
  TextureRecord* shadow_ = nullptr;
  bool shadowResolved_ = false;
};

extern TreeManager gTreeManager;
