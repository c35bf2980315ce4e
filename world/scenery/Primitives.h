#pragma once
#include <cstdint>

#include "engine/math/Geometry.h"
#include "engine/math/MathLib.h"

// Scenery primitives: one template WorldObject per mesh of the mesh list,
// turned into a scene object, given a person area or cargo position, or
// marked unimportant by the mesh's object script ("<mesh>.txt" in the model
// folder). Areas place copies by name. Main thread only.

class WorldObject;
class ObjectGrid;

constexpr int kSpecialNameBytes = 40;

struct BspScript {
  BspScript() { Clear(); }
  // Every field back to its default, so no value outlives its script.
  void Clear();
  // 1 when no line is in error; a missing file is no error.
  int Parse(const char* path);
  // The special object the script names, or null.
  WorldObject* CreateSpecialObject() const;

  char specialName[kSpecialNameBytes];
  PersonArea personArea;
  int32_t hasPersonArea;
  Vec3 cargoPosition;
  int32_t hasCargoPosition;
  int32_t notImportant;
  char lightTexture[kSpecialNameBytes];
  double p[7];
};

class PrimitiveLibrary {
 public:
  PrimitiveLibrary() = default;
  ~PrimitiveLibrary() { Clear(); }
  PrimitiveLibrary(const PrimitiveLibrary&) = delete;
  PrimitiveLibrary& operator=(const PrimitiveLibrary&) = delete;

  int Load();
  WorldObject* Find(const char* name) const;
  WorldObject* Place(ObjectGrid* grid, const char* name, const Vec3& position,
                     const Angles& angles);
  WorldObject* Create(const char* name);
  void Clear();

  WorldObject* head = nullptr;
  int32_t count = 0;
};

extern PrimitiveLibrary gPrimitives;

// Builds the special objects of the layers above ("ship", "smoke"); null
// until bound, which leaves such primitives plain.
extern WorldObject* (*gMakeSpecialObject)(const BspScript& script);
