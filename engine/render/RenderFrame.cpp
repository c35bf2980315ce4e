/*
 * Opens and closes each frame around the drawing that happens in between, and sets up its clears,
 * fog and fade. BeginRenderFrame must run first, because it binds the back buffer the later calls
 * draw into; EndRenderFrame draws a pending fade, ends the scene and unlocks the buffer. SetFog
 * and SetFade only fill shared state that others act on later: SetRenderPass reads gFog.mode
 * whenever the pass changes, and EndRenderFrame reads gFade.level.
 */
#include "engine/render/RenderFrame.h"

#include "engine/core/Log.h"
#include "engine/render/Clip.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"

FogState gFog;
FadeState gFade;

namespace {

RenderRect ClipRectPixels() {
  RenderRect r;
  r.left = int(gClipRect.left);
  r.top = int(gClipRect.top);
  r.right = int(gClipRect.right);
  r.bottom = int(gClipRect.bottom);
  return r;
}

// Hands every batch to the device ahead of a clear. The device queues the
// clear behind them, so no flush is needed: the frame's clears and drawing
// go to the band threads together.
void SubmitBatches() {
  FlushTexture(nullptr);
  for (TextureRecord* t = gTextureList; t; t = t->next) FlushTexture(t);
}

// Clamps to a byte, drops the bits the display lacks and moves the rest into place. Red 200 in 565
// gives 200 >> 3 = 25, then 25 << 11 = 0xC800.
uint32_t Channel(int value, const DisplayChannel& c) {
  uint32_t v = uint32_t(value < 0 ? 0 : value > 255 ? 255 : value);
  return (v >> c.loss) << c.shift;
}

}  // namespace

void BeginRenderFrame() {
  gFramePolygonCount = 0;
  // Restoring comes before AcquireBackBuffer, which locks this surface.
  if (gRenderSurfaces && gRenderSurfaces->BackBufferLost()) gRenderSurfaces->RestoreBackBuffer();
  RestoreLostTextureSlots();
  AcquireBackBuffer();
  if (gRenderDevice) gRenderDevice->BeginScene();
}

void EndRenderFrame() {
  if (gFade.level > 0) DrawFade();
  if (gRenderDevice) gRenderDevice->EndScene();
  ReleaseBackBuffer();
}

void ClearDepth() {
  SubmitBatches();
  if (!gRenderDevice || !gRenderDevice->Target().pixels) {
    Log("Unable to clear zbuffer");
    return;
  }
  // Depth 0 is the farthest value: vertices carry 1/z and pass 0 tests greater-or-equal.
  gRenderDevice->ClearDepth(ClipRectPixels(), 0.0f);
}

void ClearColour(int red, int green, int blue) {
  SubmitBatches();
  if (!gRenderDevice) return;
  uint32_t pixel = Channel(red, gDisplayRed) + Channel(green, gDisplayGreen) +
                   Channel(blue, gDisplayBlue);
  gRenderDevice->ClearColour(ClipRectPixels(), pixel);
}

void SetFog(uint32_t enabled, double start, double end, uint32_t colour) {
  if (!enabled) {
    if (gRenderDevice) gRenderDevice->SetFogEnable(false);
    gFog.mode = 0;
    return;
  }
  gFog.mode = 1;
  gFog.start = start < 0 ? 0 : start;
  // Keeps the range above 0, so invRange stays finite: start 50 and end 50 give end 50.1.
  gFog.end = end > gFog.start ? end : gFog.start + 0.1;
  gFog.range = gFog.end - gFog.start;
  gFog.invRange = 1.0 / gFog.range;
  gFog.colour = colour & 0xFFFFFF;
  if (gRenderDevice) {
    gRenderDevice->SetFogColour(gFog.colour);
    // Waiting for the next change to pass 0 would leave this frame unfogged.
    if (gRenderPass == kPassOpaque) gRenderDevice->SetFogEnable(true);
  }
}

void SetFade(double level, uint32_t colour) {
  gFade.level = level;
  gFade.colour = colour;
}

void DrawFade() {
  SetRenderPass(kPassAlpha);
  double level = gFade.level < 1 ? gFade.level : 1.0;
  if (!(level > 0)) level = 0;
  uint32_t colour = (gFade.colour & 0xFFFFFF) + (uint32_t(255.0 * level) << 24);
  float w = float(gScreenWidth), h = float(gScreenHeight);
  // 1/near places the fade at the near plane, so it passes the greater-or-equal test against what
  // lies beyond.
  float rhw = float(1.0 / gNearDistance);
  RenderVertex v[4] = {
      {0, 0, 1.0f, rhw, colour, 0, 0, 0},
      {0, h, 1.0f, rhw, colour, 0, 0, 0},
      {w, h, 1.0f, rhw, colour, 0, 0, 0},
      {w, 0, 1.0f, rhw, colour, 0, 0, 0},
  };
  if (gRenderDevice) {
    gRenderDevice->SetTexture(0);
    gRenderDevice->DrawTriangleFan(v, 4);
  }
  SetRenderPass(kPassOpaque);
}

void ReleaseRenderer() {
  // The buffer and the slots are released while the device still exists.
  ReleaseBackBuffer();
  ReleaseTextureSlots();
  ReleaseRenderDevice();
}
