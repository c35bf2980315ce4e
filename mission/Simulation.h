#pragma once
#include <cstdint>

#include "engine/game/GameState.h"
#include "platform/WindowMessages.h"

struct ConfigBlock;

// What the simulation needs of the layers above it; the composition root
// binds it before InitSimulation.
struct SimulationServices {
  // The settings block the setup pages edit.
  ConfigBlock* (*config)();
  // Asks the main loop for a state change at the top of its next pass.
  void (*requestState)(GameState state);
  // Marks that a flight has run since the mission started.
  void (*enterFlight)();
};
extern SimulationServices gSimulationServices;

// The simulation's start-up and step, and the render side's start-up and
// per-frame callback. Each returns 1 on success, 0 on failure.
int InitSimulation(WindowHandle window, const char* commandLine, int showCommand);
int InitRenderSide(WindowHandle window, const char* commandLine, int showCommand);
void SimCallback(double dt);
int RenderCallback(int, int, void* packet);

// The setup page's lens-flare switch, for the weather server.
bool IsLensFlareEnabled();

// Milliseconds the speech samples took to load.
extern uint32_t gSpeechLoadingTimeMs;
// Simulation steps since start-up.
extern uint32_t gSimStepCount;
