#pragma once

#include "frontend/media/Pictures.h"
#include "frontend/missions/MissionScreens.h"
#include "frontend/screens/StandInPages.h"
#include "frontend/screens/StartScreen.h"

// The three global screens: the menu tree under the start screen, and the
// briefing and debriefing drawn in their own game states.
extern StartScreen gStartScreen;
extern BriefingScreen gBriefingScreen;
extern DebriefingScreen gDebriefingScreen;

// The loading screen, run on its own thread during start-up: a bar of
// gLoadStepCount against the given total, redrawn when it grows
// (frontend/media/LoadingScreen.cpp).
class Thread;
void LoadingScreenThread(Thread& self, int loadingStepTotal);

// The intro movie (frontend/media/IntroMovie.cpp); each answers 0 when its
// file is missing or cannot play.
int OpenIntroMovie(const char* fileName);
int RenderIntroMovie();
void StopIntroMovie();
void CloseIntroMovie();
