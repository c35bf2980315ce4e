#pragma once
#include <string>
#include <string_view>

#include "platform/Surface.h"

// Surfaces as 24-bit BMP files (the screenshot format): bottom-up rows of
// blue, green, red, each row padded to four bytes.

// The whole file image of a locked surface.
void EncodeBmp24(const SurfacePixels& pixels, std::string& out);
// Writes the surface to a game path (temporary file, then rename). 1/0; 0
// also for a lost surface.
int WriteSurfaceBmp(std::string_view gamePath, DisplaySurface& surface);
