#pragma once
#include <cstdint>

// Text on the back buffer where the game used the system's fonts: the text
// font ("Arial", 20 pixels) and the message font ("Arial", 14 pixels), and
// the drawing of the on-screen message ring. Fonts are made on the main
// thread; the drawing runs on the render thread between the frame and the
// flip.

// Creates whichever of the two fonts does not exist yet.
void CreateMessageFonts();
// The text with its top-left at (x, y) in colour 0xRRGGBB, transparent
// background. Nothing without the text font or a usable back buffer.
void DrawGdiText(int x, int y, const char* text, uint32_t rgb);
// Draws the live messages (black shadow one pixel down and right, then
// white) and ages them. Nothing, and no ageing, without the message font or
// a usable back buffer.
void DrawMessages();
