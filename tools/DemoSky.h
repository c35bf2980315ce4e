#pragma once
#include <string>

// The weather's data: "lists\weather.txt" with all 24 "<time of day>
// <weather>" blocks, and the sky, sun, lens, rain, lightning, fire and
// smoke textures under "textures\", appended to "lists\textures.tx" (which
// must exist already). Glows and streaks on black carry the "alpha" word,
// so black is their key.

// The text of "lists\weather.txt".
std::string BuildWeatherText();
bool GenerateDemoSky(const std::string& dir, std::string& error);
