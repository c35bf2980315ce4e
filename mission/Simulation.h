#pragma once
#include <cstdint>

#include "platform/WindowMessages.h"

// The simulation's start-up and step, and the render side's start-up and
// per-frame callback. Each returns 1 on success, 0 on failure.
int InitSimulation(WindowHandle window, const char* commandLine, int showCommand);
int InitRenderSide(WindowHandle window, const char* commandLine, int showCommand);
void SimCallback(double dt);
int RenderCallback(int, int, void* packet);

// Milliseconds the speech samples took to load.
extern uint32_t gSpeechLoadingTimeMs;
