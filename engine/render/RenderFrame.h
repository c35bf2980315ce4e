#pragma once
#include <cstdint>

// Brackets and prepares every 3D frame: surface recovery and the scene,
// clears of the clip rectangle, distance fog, the full-screen fade, and the
// release of the device at shutdown. Render thread only, but
// ReleaseRenderer, which shutdown calls after the render thread has ended.

struct FogState {
  int mode = 0;  // 1 on
  double start = 0, end = 0;  // metres of camera depth
  double range = 0, invRange = 0;
  uint32_t colour = 0;  // 0xRRGGBB
};
// Polygon emission reads it; the heaven dome replaces and restores it.
extern FogState gFog;

struct FadeState {
  double level = 0;     // 0 none, 1 full
  uint32_t colour = 0;  // 0xRRGGBB
};
extern FadeState gFade;

// Frame polygon count to 0, lost surfaces and slots restored, the back
// buffer bound, scene begun.
void BeginRenderFrame();
// The fade when its level is above 0, scene ended, back buffer given back.
void EndRenderFrame();

// Both flush every batch first and fill only the clip rectangle.
void ClearDepth();
// Channels 0..255, cut to the display format. A viewport's clear colour is
// deliberately passed as (0, 0, its low byte): only its blue byte counts.
void ClearColour(int red, int green, int blue);

// Enabled: fog from max(start, 0) to end (start + 0.1 when end is not
// beyond start) in the colour; switches the device fog on at once in pass 0,
// else at the next change to pass 0. Disabled: fog off at once.
void SetFog(uint32_t enabled, double start, double end, uint32_t colour);
void SetFade(double level, uint32_t colour);
// Blends the fade colour over the whole screen by the fade level.
void DrawFade();

// Frees the texture slots and the device.
void ReleaseRenderer();
