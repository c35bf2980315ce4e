#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"
#include "engine/math/MathLib.h"

class Helicopter;
class WorldObject;

// What the helicopter asks of the layers above it (the mission, the crew,
// the console, the camera, the simulation step). app/ binds it field by
// field (fields may be added at the end); the defaults are harmless: no
// mission stage, no voice, no console, an outside view, never paused, no
// night lights.
struct HelicopterServices {
  // gMission's stage; 5 (StageCompleted) freezes the flight model.
  int32_t (*missionStage)();
  // The mission's elapsed time in seconds (the crew figures' head motion).
  double (*missionTime)();
  // The mission's night-lights flag (evening and night missions).
  int32_t (*nightLights)();
  // The simulation step's pause or quit-confirmation flag: the drawing then
  // stops the rotor discs and spawns no particles.
  int32_t (*pausedOrConfirming)();
  // gViewCamera's ViewMode (0 Cockpit .. 11 Instruments).
  int32_t (*viewMode)();
  // The crew keys' action states the flight axes are bound on (actions 11
  // to 14); null: the axes read as centred.
  const ActionState* (*crewKeyStates)();
  // CrewVoice call-outs.
  void (*sayTouchdown)();
  void (*sayDoorOpen)();
  void (*sayDoorClosed)();
  void (*sayTakingTheLoad)();
  // MessageConsole::AddMessage with a language text key ("GearsIsUp").
  void (*consoleMessage)(const char* textKey);
  // ProcedureErrors::CheckLiftOff.
  void (*checkLiftOff)();
  // The crew work at the door, called with the helicopter every step after
  // the door point is set; by default Helicopter::UpdateCabin itself, which
  // reaches the mission through the cabin fields below.
  void (*updateCabin)(class Helicopter* helicopter, double dt);
  // Damage and crash: CrewVoice::SayHelicopterDestroyed, SayHullDamaged,
  // SayHullCollision, NoteDamage (a gear unit lost) and MarkDestroyed.
  void (*sayHelicopterDestroyed)();
  void (*sayHullDamaged)();
  void (*sayHullCollision)();
  void (*noteDamage)();
  void (*markDestroyed)();
  // ProcedureErrors::Report with an error number (16: damaged by a
  // collision).
  void (*reportProcedureError)(int32_t error);
  // Mission::SetStage (6 fails the mission) and Mission::DeleteCarriedObjects.
  void (*setMissionStage)(int32_t stage);
  void (*deleteCarriedObjects)();
  // ViewCamera::SetMode of gViewCamera (8: Orbit, after the hull is lost).
  void (*setViewMode)(int32_t mode);

  // The hoist cable's mission work. Places: 0 the helicopter, 1 the field.
  // A load moves between the mission's lists by its HoistLoadKind (1 victim,
  // 2 cargo, 4 rescue swimmer, 5 person in the sling; the last two with
  // CrewPerson::role 1 when they come aboard).
  void (*moveHoistLoad)(class WorldObject* load, int32_t kind, int32_t toPlace);
  // Actor::SetState of a person on the hook (MovementState).
  void (*setPersonState)(class WorldObject* person, int32_t state);
  // 1 while a person on the hook has health above 0.
  int32_t (*personAlive)(class WorldObject* person);
  // Mission::ReportCondition of a survivor taken aboard.
  void (*reportCondition)(class WorldObject* victim);
  // Victims left in the field, and those still waiting for the direct
  // hoister (Mission::NearestWaitingVictim, any distance).
  int32_t (*fieldVictimCount)();
  int32_t (*waitingDirectHoistVictims)();
  // CrewVoice call-outs of the cable.
  void (*sayLoadAttached)(int32_t kind, int32_t device, int32_t mode);
  void (*sayBelowAircraft)(int32_t device, int32_t kind, double length);
  void (*sayDeviceInWater)(int32_t device, int32_t kind);
  void (*saySwimmerContact)(int32_t device, int32_t kind);
  void (*saySwimmerReleased)();
  // The hook's world position after every cable step (gMission.hookPoint).
  void (*publishHookPoint)(const Vec3& hook);

  // The cabin operations' mission work (Helicopter::UpdateCabin). Places: 0
  // the helicopter, 1 the field; a negative radius means any distance; a
  // list is named by a HoistLoadKind (1 victims, 2 cargo, 4 and 5 helpers).
  int32_t (*missionType)();
  WorldObject* (*nearestHelper)(const Vec3& p, double radius, int32_t helperType, int32_t place);
  WorldObject* (*nearestWaitingVictim)(const Vec3& p, double radius, int32_t helperType,
                                       int32_t place);
  WorldObject* (*nearestCargo)(const Vec3& p, double radius, int32_t place);
  WorldObject* (*nearestVictim)(const Vec3& p, double radius, int32_t place);
  void (*addToPlace)(WorldObject* object, int32_t kind, int32_t place);
  void (*removeFromPlace)(WorldObject* object, int32_t kind, int32_t place);
  // Mission::GetCabinSpot: a stowed device's place, t 0 its cabin spot .. 1
  // the hook.
  Vec3 (*cabinSpot)(int32_t spot, double t);
  // Cargo's hook offset (object space; its y sets a delivery's cable length).
  Vec3 (*cargoHookOffset)(WorldObject* cargo);
  // The crew persons (CrewPerson): Recall and SendToMission, the role state
  // (1 idle, 2 going), the stretcher team's job (2 fetch), the swimmer's
  // in-water flag, the mesh of a HumanModelSet pose, Actor::SetTarget.
  void (*recallCrew)(WorldObject* person);
  void (*sendCrewToMission)(WorldObject* person);
  void (*setCrewRole)(WorldObject* person, int32_t role);
  void (*setCrewJob)(WorldObject* person, int32_t job);
  void (*setInWater)(WorldObject* person, int32_t inWater);
  void (*setPersonPose)(WorldObject* person, int32_t pose);
  void (*setPersonTarget)(WorldObject* person, const Vec3& target);
  // CrewVoice: the checklist, the ready signals, what the mission type
  // allows, and the cabin's call-outs.
  void (*cancelChecklist)();
  int32_t (*stretcherReadyGiven)();
  int32_t (*rescueDeviceReadyGiven)();
  int32_t (*equipmentReadyGiven)();
  int32_t (*swimmerReadyGiven)();
  int32_t (*deviceChangeAllowed)(int32_t device);
  int32_t (*swimmerDeployAllowed)();
  void (*saySwimmerAway)();
  void (*sayStretcherMoving)();
  void (*sayBoomingOut)(int32_t device);
  void (*resetHoistCallouts)();
};

extern HelicopterServices gHelicopterServices;

// The defaults described above.
HelicopterServices DefaultHelicopterServices();
