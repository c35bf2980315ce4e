#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "world/objects/WorldObject.h"

// Power lines: chains of poles with wires from each pole to the next. The
// pole types come from "lists\Poles.txt"; every area reads its lines from a
// binary pole file and keeps them; at a mission start they become PowerPole
// objects in the area's grid. Main thread only.

struct CollisionModel;
struct TextureRecord;
class ObjectGrid;

constexpr int kMaxPoleTypes = 10;
constexpr int kMaxPoleWires = 6;
constexpr int kPoleNameBytes = 20;

struct PoleWire {
  Vec3 attach;  // pole space
  TextureRecord* texture;
  double width;
};

struct PoleType {
  char name[kPoleNameBytes];
  Mesh* mesh;
  CollisionModel* model;  // may be null
  PoleWire wires[kMaxPoleWires];
  int32_t wireCount;
  int32_t id;
};

class PowerPole;

struct PolePlacement {
  Vec3 position = kZeroVector;
  Angles angles = {0, 0, 0};
  PolePlacement* next = nullptr;
  PowerPole* created = nullptr;  // belongs to the grid
  PoleType* type = nullptr;
};

struct PoleLine {
  PolePlacement* first = nullptr;
  int32_t count = 0;
  PoleType* type = nullptr;
  PoleLine* next = nullptr;
};

// The lines of one area; the area owns it.
struct PoleLineList {
  PoleLineList() = default;
  ~PoleLineList() { Clear(); }
  PoleLineList(const PoleLineList&) = delete;
  PoleLineList& operator=(const PoleLineList&) = delete;
  void Clear();
  PoleLine* head = nullptr;
  int32_t count = 0;
};

class PowerPole : public WorldObject {
 public:
  struct Wire {
    TextureRecord* texture;
    double width;
    Vec3 a, b;
  };
  void ClearWires() { wireCount = 0; }
  int AddWire(double width, TextureRecord* texture, const Vec3& a, const Vec3& b);
  void Draw() override;

  Wire wires[kMaxPoleWires] = {};
  int32_t wireCount = 0;
};

struct PoleTypes {
  // "lists\Poles.txt": 1, or 0 after "error parsing pole-types".
  int Load(const char* path);
  PoleType* FindById(int32_t id);
  void Reset();

  PoleType types[kMaxPoleTypes] = {};
  int32_t count = 0;
};

extern PoleTypes gPoleTypes;
// The scene brightness wires are drawn at; bound above to the weather's,
// 1.0 until then.
extern double (*gPoleWireBrightness)();
// The graphics setting that switches pole creation off.
extern int gPolesEnabled;

// An area's pole file into the list: 1, or 0 when it cannot be opened or
// is damaged (one log line; the lines read before the damage are kept).
int LoadAreaPoles(const char* path, PoleLineList* into);
void LinkPoleWires(PoleLine* line);
// The pole into the grid (null: gObjectGrid).
void CreatePowerPole(PolePlacement* placement, ObjectGrid* grid);
void BuildPoleLines(PoleLineList* lines, ObjectGrid* grid);
// Forgets the created poles (the grid deleted them).
void ResetPoles(PoleLineList* lines);
