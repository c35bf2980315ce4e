#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/MathLib.h"
#include "world/poles/Poles.h"
#include "world/roads/RoadNet.h"
#include "world/trees/TreeManager.h"

class ObjectGrid;
class WorldObject;
struct TextureRecord;

// One square of the map with its own tile set, roads, sites, detail
// placements and scenery objects, and its own object grid. Its frame runs
// from 0 to 28672 on x and z; the tiles lie at indices 1 to 5.

constexpr int kMaxDetailPlacements = 1000;
constexpr int kMaxAreaObjects = 1400;
constexpr int kAreaDirectoryBytes = 30;
constexpr int kAreaPathBytes = 60;
constexpr int kAreaNameBytes = 20;
constexpr double kAreaCentre = 14336.0;
constexpr double kAreaStep = 20480.0;

struct DetailTexturePlacement {
  char name[kAreaNameBytes];
  TextureRecord* texture;
  double x, z;
  int32_t kx, kz;  // the 64-unit cell
  uint8_t flags;
};

struct AreaObject {
  char name[kAreaNameBytes];
  WorldObject* created;
  Vec3 position;
  Angles angles;
};

// The cell key of a coordinate: 64 floor(v / 64).
int32_t DetailCellKey(double v);

// What activation hands the landscape renderer; a no-op until it is bound.
extern void (*gSetTileCellSpot)(double x, double z, TextureRecord* texture, uint8_t flags);

// Makes one road car for the traffic (a mission class, bound by app/); null
// until bound, so an area then has no traffic.
extern WorldObject* (*gMakeCar)();

class Area {
 public:
  explicit Area(const char* directory);
  ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  int ParseAreaFile(const char* fileName);
  void SetDetailTexture(double x, double z, const char* name, uint8_t flags);
  void SetBlendDetailTexture(double x, double z, const char* name, uint8_t flags);
  // Checks the tile set, then loads the forests, poles, roads and the
  // area's "Sites.txt" into lists the area owns.
  int LoadContents();
  int CreateObjects();
  // The road cars for that hour of the day, made through gMakeCar.
  void SpawnTraffic(double hour);
  int Activate();

  DetailTexturePlacement detail[kMaxDetailPlacements];
  int32_t detailCount = 0;
  DetailTexturePlacement blendDetail[kMaxDetailPlacements];
  int32_t blendDetailCount = 0;
  AreaObject objects[kMaxAreaObjects];
  int32_t objectCount = 0;
  Area* next = nullptr;
  ForestList forests;
  PoleLineList poles;
  RoadNet roads;
  int32_t gx = 0, gz = 0;
  std::unique_ptr<ObjectGrid> grid;
  int32_t number = 0;
  char directory[kAreaDirectoryBytes] = {};
  char areaFile[kAreaPathBytes] = {};
  char qfile[kAreaPathBytes] = {};
  char treefile[kAreaPathBytes] = {};
  char roadfile[kAreaPathBytes] = {};
  char polefile[kAreaPathBytes] = {};

 private:
  // directory + value into out; a result that does not fit is refused.
  bool JoinPath(char* out, const char* value, const char* what);
};

extern int32_t gCurrentAreaNumber;
// Share of the unimportant scenery objects created (0..1).
extern double gObjectDensity;
