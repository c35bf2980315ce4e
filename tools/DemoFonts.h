#pragma once
#include <string>

// The in-flight page font "textures\HSVDfont.pcx": the characters 32 to 255
// rendered with a system font, each in a filled cell (so that even the
// space has a box) on a background that separates the cells by at least one
// row and column. Deterministic. Returns false with a reason on failure.
bool GenerateDemoFonts(const std::string& dir, std::string& error);

// The picture's file bytes; empty when no font can be rendered.
std::string BuildHsvdFontPcx();
