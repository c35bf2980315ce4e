#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
// The crew voice and the procedure-error record the mission reports to.
#include "mission/crew/CrewVoice.h"
#include "mission/procedure/ProcedureErrors.h"
#include "world/objects/WorldObject.h"

struct ConfigBlock;

// What the running mission asks of the helicopter, its cable, the crew's
// voice and console, the error monitor and the layers above. Each is a small
// interface with a stand-in, so the mission runs (and is tested) before the
// real parts are built; the simulation binds the real ones.

// The helicopter as the mission sees it.
class MissionHelicopter {
 public:
  virtual ~MissionHelicopter() = default;
  // Pose: position, angles, axes and world transform.
  virtual const WorldObject& Body() const = 0;
  virtual int32_t LandedState() const = 0;  // 0 airborne, 1 ground, 2 object
  virtual double DoorOpening() const = 0;   // 0 closed .. 1 open
  // Door command and opening to 0: closed at once (time jump).
  virtual void CloseDoorAtOnce() = 0;
  virtual double IndicatedAirspeedKnots() const = 0;
  virtual bool GearInTransit() const = 0;
  virtual bool GearUp() const = 0;
  virtual int32_t WreckState() const = 0;  // 3 crashed
  // HelicopterPart 0 hull/main rotor, 2..4 gear units; 3 destroyed.
  virtual int32_t PartState(int32_t part) const = 0;
  // Flight-model payload slot (helicopter axes); slots above 9 are refused.
  virtual void SetPayload(int slot, const Vec3& position, double mass) = 0;
};

// The hoist cable as the mission sees it.
class MissionCable {
 public:
  virtual ~MissionCable() = default;
  virtual WorldObject* Load() const = 0;
  virtual int32_t RiggedDevice() const = 0;  // RescueDevice; 0 none
  // HoistLoadKind 1 person, 2 equipment; null unhooks without moving it.
  virtual void AttachLoad(WorldObject* load, int32_t kind, int32_t mode, double mass) = 0;
  // The load goes back to the list it came from (the helicopter's place).
  virtual void ReleaseLoad() = 0;
};

// A helicopter that stays where it is put: the default until the simulation
// binds the real one, and the tests' facade.
class StandInHelicopter : public MissionHelicopter {
 public:
  const WorldObject& Body() const override { return body; }
  int32_t LandedState() const override { return landedState; }
  double DoorOpening() const override { return doorOpening; }
  void CloseDoorAtOnce() override { doorOpening = 0.0; doorCommand = 0; }
  double IndicatedAirspeedKnots() const override { return airspeed; }
  bool GearInTransit() const override { return gearInTransit; }
  bool GearUp() const override { return gearUp; }
  int32_t WreckState() const override { return wreckState; }
  int32_t PartState(int32_t part) const override {
    return part >= 0 && part < 5 ? partStates[part] : 4;
  }
  void SetPayload(int slot, const Vec3& position, double mass) override;
  // Moves the body and rebuilds its transform.
  void Place(const Vec3& position, const Angles& angles);

  WorldObject body;
  int32_t landedState = 0;
  double doorOpening = 0.0;
  int32_t doorCommand = 0;
  double airspeed = 0.0;
  bool gearInTransit = false;
  bool gearUp = true;
  int32_t wreckState = 4;
  int32_t partStates[5] = {4, 4, 4, 4, 4};
  // What SetPayload stored, slots 0..9.
  Vec3 payloadPosition[10] = {};
  double payloadMass[10] = {};
};

// A cable that only remembers its load and device.
class StandInHoistCable : public MissionCable {
 public:
  WorldObject* Load() const override { return load; }
  int32_t RiggedDevice() const override { return device; }
  void AttachLoad(WorldObject* object, int32_t kind, int32_t, double) override {
    load = object;
    loadKind = object ? kind : 0;
  }
  void ReleaseLoad() override;

  WorldObject* load = nullptr;
  int32_t loadKind = 0;
  int32_t device = 0;
};

// The mission's words: console lines and speech. The defaults go to the
// message console and the speech channel; tests record them.
struct MissionOutput {
  void (*consoleMessage)(int textId);
  void (*consoleText)(const char* text);
  void (*say)(int speechId);
  void (*enqueue)(int speechId);
  bool (*speechIdle)();
};
extern MissionOutput gMissionOutput;
MissionOutput DefaultMissionOutput();

// What the mission needs of the layers above; app/ binds it. The defaults:
// no pilot (realism 1, mortal), no campaign, the render side always drawing.
struct MissionCoreServices {
  ConfigBlock* (*config)();
  double (*pilotRealism)();     // 0.5 .. 1.0
  int32_t (*pilotImmortal)();
  int32_t (*campaignRunning)();
  int32_t (*trainingMission)();
  // Frames the render side drew since the flight began.
  int32_t (*framesDrawn)();
  // The briefing's wind line (copied into the result).
  const char* (*briefingWindText)();
  // FrontEndState's wind figures for the briefing: knots, knots, degrees.
  void (*setBriefingWind)(double speed, double gust, double direction);
};
extern MissionCoreServices gMissionCoreServices;
MissionCoreServices DefaultMissionCoreServices();
