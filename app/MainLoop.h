#pragma once
#include <cstdint>

#include "engine/game/GameState.h"
#include "engine/game/MissionRequest.h"
#include "engine/game/MissionResult.h"

struct MissionDefinition;

// The transition work calls these; start-up points them at the real
// services, tests at recording doubles.
struct GameStateServices {
  void (*pauseRenderThread)();
  void (*resumeRenderThread)();
  MissionResult (*buildMissionResult)();
  MissionDefinition* (*prepareMission)(MissionRequest* request);
  int (*startMission)(MissionRequest request, MissionDefinition* mission);
  void (*setMissionSeed)(MissionDefinition* mission, uint32_t seed);
  void (*logAndSavePilot)(const MissionResult& result, int trainingMission);
  // Campaign: fills the request from the pilot and its rank.
  void (*applyCampaignChoices)(MissionRequest& request, int trainingMission);
  void (*fatalError)(const char* message);
};
extern GameStateServices gGameStateServices;
void UseDefaultGameStateServices();

// The main loop: runs passes until the window's quit message; returns its
// exit code.
int RunMainLoop();

// Applies a requested state and runs the work of the (previous, new) pair.
void SwitchGameState();

// The sleep after a flight pass: the period when at most one period has
// passed, twice the period minus the elapsed time up to two periods, then 0;
// whole milliseconds, truncated.
int PacingSleepMs(double elapsedMs, double periodMs);

// The CD rules of one pass outside the intro states, given the music volume.
struct CdHooks {
  void (*play)(int from, int to, int flags);
  void (*stop)();
};
void UpdateCdMusic(double musicVolume, const CdHooks& hooks);
