#include "frontend/Screens.h"

#include "engine/core/LoadSteps.h"
#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/screens/FrontEndObjects.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

StartScreen gStartScreen;
BriefingScreen gBriefingScreen;
DebriefingScreen gDebriefingScreen;

namespace {
// The menus' backdrop colour (red 55, green 72, blue 80).
constexpr uint32_t kBackdrop = 0x374850;
}  // namespace

void LoadingScreenThread(Thread& self, int total) {
  if (total < 1) total = 1;
  int drawnWidth = -1;
  while (!self.StopRequested()) {
    Display* display = gDisplay;
    DisplaySurface* back = display ? display->GetBackBuffer() : nullptr;
    if (back) {
      double fraction = static_cast<double>(gLoadStepCount.load()) / total;
      if (!(fraction >= 0.0)) fraction = 0.0;
      if (fraction > 1.0) fraction = 1.0;
      int width = static_cast<int>(400 * fraction);
      if (width != drawnWidth) {
        int x = gMenuOriginX + 120, y = gMenuOriginY + 400;
        back->Fill(nullptr, PackRgb(back->Format(), kBackdrop));
        DisplaySurface* picture = gBackdropPicture ? gBackdropPicture->GetDDSurface() : nullptr;
        if (picture) back->Blit(gMenuOriginX, gMenuOriginY, *picture, nullptr);
        SurfaceRect frame{x - 2, y - 2, x + 402, y + 14};
        back->Fill(&frame, PackRgb(back->Format(), 0x101010));
        SurfaceRect bar{x, y, x + width, y + 12};
        if (width > 0) back->Fill(&bar, PackRgb(back->Format(), 0xE0A020));
        display->Flip();
        drawnWidth = width;
      }
    }
    SleepMs(20);
  }
}

// The pictures and the movie come with the front end; without their files
// the game starts in the menu, as it does when they are missing.
int OpenIntroMovie(const char*) { return 0; }
int RenderIntroMovie() { return 0; }
void StopIntroMovie() {}
void CloseIntroMovie() {}
int LoadIntroPicture(const char*, double) { return 0; }
int DrawIntroPicture(int, int) { return 0; }
int LoadOutroPicture(const char*, double) { return 0; }
int DrawOutroPicture(int, int) { return 0; }
