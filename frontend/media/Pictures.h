#pragma once
#include <cstdint>
#include <memory>

#include "platform/PixelFormat.h"

class DisplaySurface;

// A full-screen picture shown for a fixed time outside the menus (the intro
// and exit pictures): a .bmp file (8-bit with its palette, or 24-bit)
// converted to the display's format at load, drawn with pure black as the
// transparent colour.
class SplashBitmap {
 public:
  SplashBitmap();
  ~SplashBitmap();
  // 1 on success; 0 for a missing or unreadable file, or when a picture is
  // already loaded. format: the display's.
  int Load(const char* path, PixelFormat format);
  // One keyed blit at (x, y); 1 when drawn.
  int Blit(DisplaySurface& target, int x, int y) const;
  void Unload();
  bool IsLoaded() const { return surface_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  std::unique_ptr<DisplaySurface> surface_;
  int width_ = 0, height_ = 0;
};

// The clock the pictures' deadlines are measured on (tests set a virtual
// one; null: the tick count).
using PictureClock = uint32_t (*)();
void SetPictureClock(PictureClock clock);

// Where the pictures draw (tests; null: the display's back buffer) and the
// format they load in without a display.
void SetPictureTarget(DisplaySurface* target);

// The intro picture: loaded with its time on screen, drawn until the
// deadline; 1 while drawn, 0 when not loaded or over.
int LoadIntroPicture(const char* fileName, double seconds);
int DrawIntroPicture(int x, int y);
// The exit picture, the same way.
int LoadOutroPicture(const char* fileName, double seconds);
int DrawOutroPicture(int x, int y);
// The start-up logos: none is loaded, so this answers 0 at once.
int ShowStartupLogos(int x, int y);
// Forgets the loaded pictures (tests, a new run).
void ResetPictures();
