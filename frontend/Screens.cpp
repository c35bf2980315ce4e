#include "frontend/Screens.h"

#include "engine/core/LoadSteps.h"
#include "engine/game/GameState.h"
#include "engine/input/InputMap.h"
#include "engine/language/Language.h"
#include "engine/window/Display.h"
#include "engine/window/MessageDraw.h"
#include "frontend/FrontEndState.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

StartScreen gStartScreen;
BriefingScreen gBriefingScreen;
DebriefingScreen gDebriefingScreen;

namespace {
// The menus' backdrop colour (red 55, green 72, blue 80).
constexpr uint32_t kBackdrop = 0x374850;

enum ScreenKey { kEnter = 0, kEscape = 1, kReplay = 2, kScreenKeyCount = 3 };

void RequestState(FrontEndState* fe, GameState state) {
  if (fe) fe->requestedState = static_cast<int32_t>(state);
}
}  // namespace

void Screen::Build() {
  keys_ = CreateInputMap(1);
  BindButton(keys_, kEnter, "Continue", 0, 0, VK_RETURN);
  BindButton(keys_, kEscape, "Back", 0, 0, VK_ESCAPE);
  BindButton(keys_, kReplay, "Replay", 0, 0, 'R');
}

void Screen::ReadKeys() {
  if (!keys_) return;
  ReadInputEvents(keys_->events, states_, kScreenKeyCount);
  for (int i = 0; i < kScreenKeyCount; ++i)
    pressed_[i] = ButtonState(states_, i) == ButtonPhase::Pressed;
}

void Screen::DrawPage(const char* title, const char* hint) {
  if (!gDisplay || !gDisplay->GetBackBuffer()) return;
  DisplaySurface* back = gDisplay->GetBackBuffer();
  back->Fill(nullptr, PackRgb(back->Format(), kBackdrop));
  int x = gMenuOriginX, y = gMenuOriginY;
  DrawGdiText(x + 28, y + 36, title, 0xFFFFFF);
  DrawGdiText(x + 28, y + 420, hint, 0xC0C0C0);
}

void StartScreen::Update() {
  ReadKeys();
  bool enter = Pressed(kEnter), escape = Pressed(kEscape);
  DrawPage("KVL2", "Enter: fly a mission    Escape: quit");
  if (enter) RequestState(context_, GameState::Briefing);
  if (escape && context_) context_->quitRequested = 1;
}

void BriefingScreen::Update() {
  ReadKeys();
  bool enter = Pressed(kEnter), escape = Pressed(kEscape);
  DrawPage("Briefing", "Enter: take off    Escape: leave the mission");
  if (enter) RequestState(context_, GameState::Flight);
  else if (escape) RequestState(context_, GameState::Debriefing);
}

void DebriefingScreen::Update() {
  ReadKeys();
  bool enter = Pressed(kEnter), replay = Pressed(kReplay);
  DrawPage("Debriefing", "Enter: back to the menu    R: fly it again");
  if (enter) RequestState(context_, GameState::Menu);
  else if (replay) RequestState(context_, GameState::Replay);
}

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
