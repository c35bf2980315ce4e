#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "mission/core/MissionLinks.h"
#include "mission/people/Person.h"

class Area;
struct TextureRecord;
class RescueTask;

// The running mission: its kind, stage, places and the two lists of what
// it counts (place 0 in the helicopter, place 1 in the field).
//
// How the simulation drives it (mission/Simulation.cpp):
//   InitSimulation: gMission.helicopter = <the helicopter facade>;
//                   gMission.hoistCable = <the cable facade>;
//                   (the stand-ins stay until then)
//   SimCallback:    gMission.RebinCarriedObjects() before the area server;
//                   unless paused or confirming: gMission.Update(dt), the
//                   helicopter, then gMission.UpdateCarried(dt);
//                   gMission.DrawTaskMarkers() while recording the frame;
//                   gMission.CheckAreaEdge() after the publish;
//                   gMission.RequestTimeJump() on the time-jump key,
//                   gMission.AdvanceStage(true) on the next-waypoint answer,
//                   gMission.ReportCondition(true) on "Check cond.".
//   app/Bindings:   gAreaServerServices.applyTimeJump -> MissionApplyTimeJump;
//                   the helicopter's missionStage -> MissionStageNow; its hull
//                   destroyed -> MissionHullDestroyed.

constexpr int kHeliPlace = 0;
constexpr int kFieldPlace = 1;
constexpr int kPlaceCapacity = 25;

enum MissionStage : int32_t {
  kStageNone = 0,
  kStageAtSite = 1,
  kStageToHospital = 2,
  kStageToDropoff = 3,
  kStageReturnToBase = 4,
  kStageCompleted = 5,
  kStageFailed = 6,
};

struct VictimEntry {
  uint8_t deadReported;
  uint8_t stabilizedReported;
  Person* person;
};

struct MissionPlace {
  Person* helpers[kPlaceCapacity] = {};
  int32_t helperCount = 0;
  VictimEntry victims[kPlaceCapacity] = {};
  int32_t victimCount = 0;
  WorldObject* cargo[kPlaceCapacity] = {};
  int32_t cargoCount = 0;
};

// The distance call-outs towards the current destination.
class WaypointCallouts {
 public:
  static constexpr int kCount = 10;
  void Arm(double metres);
  void Update(double metres);
  uint8_t announced[kCount] = {};
};

class Mission {
 public:
  Mission();
  ~Mission();
  Mission(const Mission&) = delete;
  Mission& operator=(const Mission&) = delete;

  void Reset();
  void AddVictim(Person* person, int place);
  void RemoveVictim(Person* person, int place);
  void AddCargo(WorldObject* object, int place);
  void RemoveCargo(WorldObject* object, int place);
  void AddHelper(Person* person, int place);
  void RemoveHelper(Person* person, int place);
  Person* NearestVictim(const Vec3& p, double radius, int place) const;
  WorldObject* NearestCargo(const Vec3& p, double radius, int place) const;
  Person* NearestWaitingVictim(const Vec3& p, double radius, int helperType, int place) const;
  Person* NearestHelperOfType(const Vec3& p, double radius, int helperType, int place) const;
  void AddTask(RescueTask* task);
  Vec3 GetCabinSpot(int line, double t) const;
  void UpdateCarried(double dt);
  void RebinCarriedObjects();
  void DeleteCarriedObjects();
  void DrawTaskMarkers();
  int TotalObjectives() const;
  int ObjectivesLeft() const;
  int FieldHelperCount() const { return places[kFieldPlace].helperCount; }
  double DistanceToNearestVictim() const;
  double DistanceToNearestTask() const;
  double DistanceToSite() const;
  double EstimatedTime() const { return estimatedTime; }
  int DeliveredDeadCount() const { return deadOnDelivery; }
  int HoistDeviceNeeded() const;
  HealthRecord* MostUrgentVictim();

  // Stages and the per-step update (MissionStages.cpp).
  void Update(double dt);
  void AdvanceStage(bool keepReturnToBase);
  void SetStage(int32_t newStage);
  void ReportCondition(bool forced);
  void CheckAreaEdge();
  void RequestTimeJump();
  void ApplyTimeJump(double seconds);
  void SetPointerRadii(double inner, double outer);
  int SetupRoute(int baseAreaNumber, const Vec3& basePosition, int startAreaNumber,
                 const Vec3& startPosition, int siteAreaNumber, int objectives);
  void ComputeTimeBudget();

  // Where a point of the helicopter's axes lies in the world.
  Vec3 HeliPoint(const Vec3& local) const;
  // The active area's number (0 without an area server).
  static int ActiveAreaNumber();
  // The helicopter's place in the destination area's frame is compared only
  // while that area is active.
  bool InActiveArea(int areaNumber) const { return areaNumber == ActiveAreaNumber(); }

  double clock = 0.0;
  int32_t type = 0;
  int32_t stage = 0;
  Vec3 site = kZeroVector;
  Vec3 pointerTarget = kZeroVector;
  RescueTask* tasks = nullptr;
  MissionPlace places[2];
  MissionCable* hoistCable = nullptr;
  MissionHelicopter* helicopter = nullptr;
  Vec3 hookPoint = kZeroVector;
  double stageTime = 0.0;
  double freeFlightAirborneTime = 0.0;
  int32_t deadOnDelivery = 0;
  int32_t startArea = 0, siteArea = 0, targetArea = 0, baseArea = 0, hospitalArea = 0,
          dropoffArea = 0;
  Area *startAreaRec = nullptr, *siteAreaRec = nullptr, *baseAreaRec = nullptr,
       *hospitalAreaRec = nullptr, *dropoffAreaRec = nullptr;
  Vec3 hospital = kZeroVector, base = kZeroVector, start = kZeroVector, dropoff = kZeroVector;
  double legTimes[8] = {};
  Vec3 crewSeat = kZeroVector, crewEdgeSeat = kZeroVector;
  Vec3 stowLines[3][2] = {};
  Vec3 doorPoint = kZeroVector;
  double missionTime = 0.0;
  double flightClock = 0.0;
  double estimatedTime = 0.0;
  double pointerInnerRadius = 200.0, pointerOuterRadius = 400.0;
  int32_t unloadCounter = 0;
  // The flight clock of the last edge warning; -1 for none this mission.
  double lastEdgeWarning = -1.0;
  WaypointCallouts callouts;
  TextureRecord* markerTexture = nullptr;

 private:
  StandInHelicopter standInHelicopter_;
  StandInHoistCable standInCable_;
};

extern Mission gMission;

// Mission-wide values beside the record.
extern int32_t gStageChanged;
extern int32_t gStageAnnouncePending;
extern double gConditionReportTimer;
extern int32_t gTimeJumpPending;
extern Vec3 gPointerTargetInArea;
extern double gEdgeDistance;
extern int32_t gNearEdge;
extern Vec3 gUnloadSpots[5];
// The cockpit's pointer record itself, so the HSVD follows the mission.
extern double& gHsvdPointerOuter;
extern double& gHsvdPointerInner;
extern int32_t& gHsvdShowDistance;

double FlightTimeSeconds(const Vec3& a, const Vec3& b, double knots);
int FindFreeSpot(Vec3* position, double range, double clearance);
void DrawMarkerPulse(double clock, const Vec3& position, TextureRecord* texture, double minSize,
                     double maxSize, double period);

// The hooks the lower layers call up through.
void MissionApplyTimeJump(double seconds);
int32_t MissionStageNow();
// The helicopter's hull destroyed: stage 6 and the carried objects gone.
void MissionHullDestroyed();
