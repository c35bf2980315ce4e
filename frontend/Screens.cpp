#include "frontend/Screens.h"

StartScreen gStartScreen;
BriefingScreen gBriefingScreen;
DebriefingScreen gDebriefingScreen;

// The movie comes with its player; without one the game goes from the intro
// picture to the menu, as it does when "intro.avi" is missing.
int OpenIntroMovie(const char*) { return 0; }
int RenderIntroMovie() { return 0; }
void StopIntroMovie() {}
void CloseIntroMovie() {}
