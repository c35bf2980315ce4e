#pragma once
#include <cstdint>

#include "engine/input/InputMap.h"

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
  // Helicopter::UpdateCabin's crew work at the door (cabin operations);
  // called with the helicopter every step after the door point is set.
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
};

extern HelicopterServices gHelicopterServices;

// The defaults described above.
HelicopterServices DefaultHelicopterServices();
