#pragma once
#include <string>

// The flight's screen pictures under "textures\", appended to
// "lists\textures.tx": the console's background "console" and, in each of
// the five languages, the leave question ("quit_eng" ...) and the two halves
// of the dead-pilot notice ("deadpilot1_eng", "deadpilot2_eng" ...). Each
// is 128 x 128 with the same picture in both halves, since the step draws
// the upper half in one pass and the lower half in another. Deterministic.
bool GenerateDemoFlightPictures(const std::string& dir, std::string& error);
