#pragma once
#include <atomic>
#include <cstdint>

// What the main loop shows and runs. 7 is not used; Replay lasts only inside
// SwitchGameState, which turns it into Flight or Menu.
enum class GameState : int32_t {
  None = 0,
  Menu = 1,
  Briefing = 2,
  Debriefing = 3,
  Replay = 4,
  Flight = 5,
  IntroMovie = 6,
  IntroPicture = 8,
};

// Written by the main loop; atomic so that another thread may watch it.
extern std::atomic<GameState> gGameState;
extern GameState gPreviousGameState;
extern int gMenuFrameCount;
extern int gWantedCdTrack;
extern int gPlayingCdTrack;
extern bool gMusicOn;
extern bool gShutdownStarted;
