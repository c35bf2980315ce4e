/*
 * Gives the screens declared extern in the header their one definition.
 */
#include "frontend/Screens.h"

StartScreen gStartScreen;
BriefingScreen gBriefingScreen;
DebriefingScreen gDebriefingScreen;
