#pragma once
#include <cstdint>

struct FlightModelOutput;

// What the crew voice reads of the flight, the helicopter and the mission;
// the defaults ask the running game, tests replace them.
struct CrewInputs {
  const FlightModelOutput* (*flight)();
  double (*doorOpening)();  // 0 closed .. 1 open
  int32_t (*landedState)();  // 0 airborne
  double (*boomPosition)();  // 0 fully out
  bool (*loadOnCable)();
  int32_t (*stage)();
  int32_t (*missionType)();
  double (*missionTime)();
  double (*distanceToSite)();
  double (*distanceToNearestVictim)();
  double (*distanceToNearestTask)();
  int32_t (*fieldHelpers)();
  int32_t (*victimsInHelicopter)();
  int32_t (*victimsInField)();
  int32_t (*hoistDeviceNeeded)();
  void (*setStage)(int32_t stage);
  void (*console)(int textId);
  int32_t (*random)();
};
extern CrewInputs gCrewInputs;
CrewInputs DefaultCrewInputs();

// The crew's call-outs: flags, last seen states and timers that make each
// call come once or at most every few seconds. One instance, gCrewVoice,
// reset at every mission start.
class CrewVoice {
 public:
  static void Reset();
  static void Update();
  static void RunChecklist();
  static void CancelChecklist();
  static void SayDoorOpen();
  static void SayDoorClosed();
  static bool StretcherReadyGiven();
  static bool RescueDeviceReadyGiven();
  static bool EquipmentReadyGiven();
  static bool SwimmerReadyGiven();
  static bool ReadyForTakeoffGiven();
  static bool DeviceChangeAllowed(int32_t device);
  static bool SwimmerDeployAllowed();
  static void SayObjectivesDone();
  static void ClearEmergencyFlag();
  static void SayOpenDoorToUnload();
  static void CheckSwimmerHealth(double health);
  static void SaySwimmerAway();
  static void SaySwimmerInWater();
  static void SaySwimmerReleased();
  static void SayTouchdown();
  static void NoteDamage();
  static void SayTimeJumpActivated();
  static void SayDeviceInWater(int32_t device);
  static void SaySwimmerContact(int32_t device, int32_t loadKind);
  static void SayReadyToBeHoisted();
  static void SayStretcherMoving();
  static void SaySurvivorInCabin();
  static void SayStretcherInCabin();
  static void ResetHoistCallouts();
  static void SayLoadAttached(int32_t loadKind, int32_t device, int32_t mode);
  static void SayTakingTheLoad();
  static void NoteDelivered(int32_t subjectKind);
  static void SayDetached(int32_t subjectKind);
  static void SayBoomingOut(int32_t device);
  static void SayOutsideDoor(int32_t device, int32_t loadKind, double cableLength);
  static void SayBelowAircraft(int32_t device, int32_t loadKind, double cableLength);
  static void SayHelicopterDestroyed();
  static void SayHullCollision();
  static void SayHullDamaged();
  static void MarkDestroyed();
  static void SayMissionRecorded();
  static void SayMissionTerminated();
  static void SayMissionCompleted();
  static void SayMissionFailed();

  uint8_t outsideDoorSaid = 1;
  uint8_t belowAircraftSaid = 1;
  uint8_t contactSaid = 1;
  uint8_t checklistRan = 0;
  uint8_t doorOpenSaid = 0;
  uint8_t readyForFlightSaid = 0;
  uint8_t startupSaid = 0;
  uint8_t enginesRunningSaid = 0;
  uint8_t readyForTakeoffQueued = 0;
  uint8_t objectivesDoneSaid = 0;
  uint8_t hoistPowerSecured = 0;
  uint8_t swimmerDeadSaid = 0;
  uint8_t swimmerTroubleSaid = 0;
  uint8_t emergencySaid = 0;
  uint8_t damagePending = 0;
  int32_t damageCount = 0;
  uint8_t hullCalloutsOff = 0;
  uint8_t helicopterDestroyed = 0;
  uint8_t prepareToTakeLoadSaid = 0;
  int32_t passengersDelivered = 0;
  int32_t afcsPrev = -1, talonArmedPrev = -1, talonEngagedPrev = -1, hoverPrev = -1,
          altitudeHoldPrev = -1;
  double touchdownTimer = 0.0, unloadPromptTimer = 0.0;
  double deviceTimer = 99999.0, hullCollisionTimer = 99999.0, hullDamagedTimer = 99999.0;
  // Steps of torque at 100 % or more, from -60: the warning comes at 0.
  int32_t overTorqueCounter = -60;
};
extern CrewVoice gCrewVoice;

// Hoist load kinds the call-outs tell apart.
constexpr int32_t kCrewLoadVictim = 1;
constexpr int32_t kCrewLoadCargo = 2;
