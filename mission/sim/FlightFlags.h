#pragma once
#include <atomic>
#include <cstdint>

// The one record of the flight in progress, and the mission settings the
// mission start copies into it. All zero at program start.
struct FlightFlags {
  int32_t leaveRequested;
  int32_t paused;
  int32_t leaveConfirmShowing;
  int32_t deadPilotShowing;
  int32_t waypointPromptShowing;
  double waypointPromptTimer;
  int32_t audioMutedForMenus;
  // Seconds since a crash sequence began; nothing advances it yet, so it
  // stays 0 unless a test or a later crash sequence sets it.
  double crashTimer;
  // Written by the mission start.
  int32_t physicsMode;  // the menus' value: 0 arcade, 1 realistic
  int32_t crashes;
  int32_t campaignFlight;
  int32_t pilotImmortal;
  int32_t trainingFlight;
  int32_t startPosition;
  int32_t missionIndex;
  int32_t timeLimit;
  int32_t objectivesTotal;
  uint8_t nightLights;
};

extern FlightFlags gFlightFlags;

// Whether the leave question shows, as of the end of the last step, for
// readers on other threads (the end-to-end drivers); the step itself reads
// gFlightFlags.
extern std::atomic<int32_t> gLeaveQuestionShown;
