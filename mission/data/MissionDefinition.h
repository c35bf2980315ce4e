#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

class Area;
class WorldObject;
struct VFILE;

// What one CREATE block of a mission file says.
struct ObjectDescription {
  char objectName[30] = "";
  char textureSet[40] = "";
  int32_t onFire = 0;
  char aiType[30] = "";
  char injuryGroup[30] = "";
  int32_t id = -1;
  double position[4] = {0.0, 0.0, 0.0, 6.283185307179586};
  Angles rotation = {0.0, 0.0, 0.0};
  double aiParams[5] = {-999.0, -999.0, -999.0, -999.0, -999.0};
  int32_t registered = 0;
  int32_t registerPlace = -1;
  int32_t registerKind = -1;
  int32_t inspect = 0;
  double inspectRadius = 0.0, inspectTime = 0.0;
  int32_t deliver = 0;
  int32_t deliverTo = 0;
  int32_t deliverId = -2;
  double deliverTime = 0.0;
  double deliverRadius = 0.0;
  int32_t pickupFrom = 0;
  int32_t pickupId = -2;
  int32_t pickup = 0;
  double pickupTime = 0.0;
  double pickupRadius = 0.0;
  int32_t attachTo = 0;
  int32_t attachId = -2;
  int32_t noCollision = 0;
  int32_t movementState = -1;
  int32_t helperType = -1;
  WorldObject* created = nullptr;
  const void* entry = nullptr;  // the object-list entry ("template"), set by the build

  // Creates, places and registers the object (mission/core); 1 made.
  int Instantiate();
};

// A mission file read into memory; one allocation per load, owned by the
// caller.
struct MissionDefinition {
  static constexpr int kMaxObjects = 30;

  char missionText[2048] = "";
  int32_t type = 0;
  ObjectDescription objects[kMaxObjects];
  int32_t objectCount = 0;
  int32_t objectiveCount = 0;
  char siteList[50] = "";
  char typeName[256] = "";
  char title[256] = "";
  int32_t siteArea = 0, baseArea = 0, startArea = 0;
  Area* siteAreaRec = nullptr;
  Area* baseAreaRec = nullptr;
  Area* startAreaRec = nullptr;
  Vec3 base = {0.0, 0.0, 0.0};
  Vec3 start = {0.0, 0.0, 0.0};
  double pointerInner = -1.0, pointerOuter = -1.0;
  int32_t briefingBuilt = 0;
  int32_t freeFlightArea = 0;
  uint32_t loadTicks = 0;

  // The definition of a mission file, or null with its log lines.
  static MissionDefinition* Load(const char* path);
  // The mission site of gMission and its pointer radii; 0 without a site.
  int PickSite();
  // The running mission from this definition (mission/core); 1 built.
  int Build();
};

namespace MissionFile {
// Parses lines up to the "}" closing the current block; 1 parsed, 0 failed.
// object is the description of the innermost open CREATE block, or null.
int ParseBlock(VFILE* file, MissionDefinition* mission, ObjectDescription* object);
}  // namespace MissionFile

enum MissionType {
  kMissionLandAndPickup = 1,
  kMissionLandAndDeliver = 2,
  kMissionLandOnObjectAndPickup = 3,
  kMissionLandOnObjectAndDeliver = 4,
  kMissionDirectHoisting = 5,
  kMissionSearchForSuvivors = 6,
  kMissionInspect = 7,
  kMissionHoistPickup = 8,
  kMissionHoistDeliver = 9,
  kMissionFire = 10,
  kMissionRescueSwimmer = 11,
  kMissionFreeFlight = 12,
};

// The word tables of the mission files, case ignored; -1 for other words.
int MissionTypeFromName(const char* word);
int MovementStateFromName(const char* word);
