#include "engine/window/MessageDraw.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/window/Display.h"
#include "platform/Text.h"

namespace {
// Made once and never freed: the render thread may draw until the end.
std::atomic<TextFont*> gTextFont{nullptr};
std::atomic<TextFont*> gMessageFont{nullptr};

void CreateOnce(std::atomic<TextFont*>& slot, int height) {
  if (slot.load()) return;
  slot.store(TextFont::Create("Arial", height, 400).release());
}

// The back buffer, locked; null when there is none or it is lost.
DisplaySurface* LockBackBuffer(SurfacePixels& view) {
  DisplaySurface* back = gBackBuffer;
  return back && back->Lock(&view) == kSurfaceOk ? back : nullptr;
}
}  // namespace

void CreateMessageFonts() {
  CreateOnce(gTextFont, 20);
  CreateOnce(gMessageFont, 14);
}

void DrawGdiText(int x, int y, const char* text, uint32_t rgb) {
  TextFont* font = gTextFont.load();
  SurfacePixels view;
  if (!font || !text) return;
  DisplaySurface* back = LockBackBuffer(view);
  if (!back) return;
  font->Draw(view, x, y, text, rgb);
  back->Unlock();
}

void DrawMessages() {
  TextFont* font = gMessageFont.load();
  SurfacePixels view;
  if (!font) return;
  DisplaySurface* back = LockBackBuffer(view);
  if (!back) return;
  VisitAndAgeMessages([&](int x, int y, const char* text) {
    font->Draw(view, x + 1, y + 1, text, 0x000000);
    font->Draw(view, x, y, text, 0xFFFFFF);
  });
  back->Unlock();
}
