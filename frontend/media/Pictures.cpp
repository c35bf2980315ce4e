/*
 * Turns .bmp files into surfaces in the display's format and shows them until a deadline. The
 * intro and exit pictures each have a TimedPicture and share LoadTimed and DrawTimed. Passing the
 * deadline stops the drawing but does not free the bitmap, so ResetPictures has to run before
 * another picture can go into the same slot.
 */
#include "frontend/media/Pictures.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/window/Display.h"
#include "frontend/surface/BmpReader.h"
#include "frontend/surface/Surface.h"
#include "platform/Clock.h"
#include "platform/Surface.h"

SplashBitmap::SplashBitmap() = default;
SplashBitmap::~SplashBitmap() = default;

int SplashBitmap::Load(const char* path, PixelFormat format) {
  // An existing picture is never replaced; Unload has to come first.
  if (surface_ || !path) return 0;
  std::vector<uint8_t> bytes;
  BmpImage image;
  std::string why;
  if (!ReadWholeDataFile(path, bytes) || !DecodeBmp(bytes.data(), bytes.size(), image, why))
    return 0;
  // Filled as a local and moved into the member at the end, so a failure on the way leaves the
  // object empty.
  auto surface = std::make_unique<DisplaySurface>(image.width, image.height, format);
  SurfacePixels px;
  if (surface->Lock(&px) != kSurfaceOk) return 0;
  const int bytesPerPixel = format == PixelFormat::Xrgb8888 ? 4 : 2;
  for (int y = 0; y < image.height; ++y) {
    // Rows are stepped by the surface's pitch, which may be larger than the pixels of one row.
    uint8_t* row = px.pixels + size_t(y) * size_t(px.pitch);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t v = PackRgb(format, image.rgb[size_t(y) * size_t(image.width) + size_t(x)]);
      if (bytesPerPixel == 4) std::memcpy(row + size_t(x) * 4, &v, 4);
      else {
        // The 16-bit formats keep the packed colour in the low half of the value.
        const uint16_t s = uint16_t(v);
        std::memcpy(row + size_t(x) * 2, &s, 2);
      }
    }
  }
  surface->Unlock();
  // Pure black is transparent.
  surface->SetColourKey(PackRgb(format, 0));
  surface_ = std::move(surface);
  width_ = image.width;
  height_ = image.height;
  return 1;
}

void SplashBitmap::Unload() {
  surface_.reset();
  width_ = height_ = 0;
}

int SplashBitmap::Blit(DisplaySurface& target, int x, int y) const {
  if (!surface_) return 0;
  return target.Blit(x, y, *surface_, nullptr, kBlitSourceColourKey) == kSurfaceOk ? 1 : 0;
}

namespace {
struct TimedPicture {
  SplashBitmap bitmap;
  bool loaded = false;
  uint32_t deadline = 0;
};
TimedPicture gIntro, gOutro;
PictureClock gClock = nullptr;
DisplaySurface* gTarget = nullptr;

uint32_t Now() { return gClock ? gClock() : GetTickCount(); }

DisplaySurface* Target() {
  if (gTarget) return gTarget;
  return gDisplay ? gDisplay->GetBackBuffer() : nullptr;
}

int LoadTimed(TimedPicture& p, const char* fileName, double seconds) {
  DisplaySurface* target = Target();
  // The format is fixed at load, so the target should be set before the picture is loaded.
  const PixelFormat format = target ? target->Format() : PixelFormat::Xrgb8888;
  if (!p.bitmap.Load(fileName, format)) {
    p.loaded = false;
    return 0;
  }
  p.loaded = true;
  // Zero, negative and NaN times all become 0 ms, and the picture is then over at once. 2.5
  // seconds give 2500 ms; the cap below keeps the conversion inside 32 bits.
  const double ms = seconds > 0 ? seconds * 1000.0 : 0.0;
  p.deadline = Now() + static_cast<uint32_t>(ms < 4.0e9 ? ms : 4.0e9);
  return 1;
}

int DrawTimed(const TimedPicture& p, int x, int y) {
  // Wrap-safe: drawn while now lies before the deadline.
  if (!p.loaded || TickDelta(Now(), p.deadline) >= 0) return 0;
  // The answer tells whether the picture's time is still running, not whether the blit worked:
  // without a target it is 1 as well.
  if (DisplaySurface* target = Target()) p.bitmap.Blit(*target, x, y);
  return 1;
}
}  // namespace

void SetPictureClock(PictureClock clock) { gClock = clock; }
void SetPictureTarget(DisplaySurface* target) { gTarget = target; }

int LoadIntroPicture(const char* fileName, double seconds) {
  return LoadTimed(gIntro, fileName, seconds);
}
int DrawIntroPicture(int x, int y) { return DrawTimed(gIntro, x, y); }
int LoadOutroPicture(const char* fileName, double seconds) {
  return LoadTimed(gOutro, fileName, seconds);
}
int DrawOutroPicture(int x, int y) { return DrawTimed(gOutro, x, y); }

int ShowStartupLogos(int, int) { return 0; }

void ResetPictures() {
  // The deadlines can stay, since DrawTimed tests loaded first.
  for (TimedPicture* p : {&gIntro, &gOutro}) {
    p->bitmap.Unload();
    p->loaded = false;
  }
}
