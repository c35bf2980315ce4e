#pragma once
#include <cstdint>

#include "engine/math/Geometry.h"
#include "engine/math/MathLib.h"

// Named lists of object templates the missions and the road traffic pick
// from at random, read at start-up from "lists\ObjectLists.txt" and the list
// files it names. Entries are shared and kept for the run.

struct Mesh;
struct CollisionModel;

constexpr int kObjectListNameBytes = 100;
constexpr int kObjectEntryNameBytes = 30;
constexpr int kMaxFireSpots = 4;

struct FireSpot {
  Vec3 position;
  double size;
};

struct ObjectListEntry {
  char name[kObjectEntryNameBytes] = {};
  char meshName[kObjectEntryNameBytes] = {};
  Mesh* mesh = nullptr;
  CollisionModel* model = nullptr;
  double weight = -1.0;
  double maxspeed = 0.0;
  Vec3 hookpos = kZeroVector;
  Vec3 cargopos = kZeroVector;
  PersonArea personArea = {kZeroVector, kZeroVector, 0, 0, 0};
  int32_t hasPersonArea = 0;
  int32_t hasCargopos = 0;
  FireSpot fireSpots[kMaxFireSpots] = {};
  int32_t fireSpotCount = 0;
  ObjectListEntry* next = nullptr;
};

struct ObjectList {
  char name[kObjectListNameBytes] = {};
  ObjectListEntry* head = nullptr;
  int32_t count = 0;
  ObjectList* next = nullptr;
};

class ObjectLists {
 public:
  ObjectLists() = default;
  ~ObjectLists() { Clear(); }
  ObjectLists(const ObjectLists&) = delete;
  ObjectLists& operator=(const ObjectLists&) = delete;

  int Load(const char* path);
  int LoadList(const char* file, const char* listName);
  ObjectList* Find(const char* name) const;
  ObjectListEntry* RandomEntry(const char* name) const;
  void Clear();

  ObjectList* head = nullptr;
  int32_t count = 0;
};

extern ObjectLists gObjectLists;
