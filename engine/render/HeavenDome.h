#pragma once
#include <cstdint>

// The sky's cloud layer: a texture tiled over a flat-topped square dome that
// follows the camera and turns with its heading, faded towards the horizon
// by a fog range of its own. Drawn at once in pass 0 without depth test or
// write, so everything later covers it; fog, depth and colour-key states are
// as before when it returns. Render thread only.

struct TextureRecord;

void DrawHeavenDome(TextureRecord* texture, double repeatLength, double height, double radius,
                    double fogStart, double fogEnd, uint32_t fogColour);
