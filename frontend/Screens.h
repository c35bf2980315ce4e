#pragma once

#include "engine/input/InputMap.h"

struct FrontEndState;

// A front-end screen. Until the widget toolkit arrives each screen is a
// plain page: a backdrop, a title, and the keys that move the game on.
class Screen {
 public:
  virtual ~Screen() = default;
  void SetContext(FrontEndState* context) { context_ = context; }
  // Creates the screen's widgets once.
  virtual void Build();
  // The screen's frame: actions and drawing onto the back buffer.
  virtual void Update() = 0;
  void LateUpdate() {}

 protected:
  // Fills the back buffer with the backdrop and writes the title and hint.
  void DrawPage(const char* title, const char* hint);
  // Decodes this pass's keys (action 0 Enter, 1 Escape, 2 R); each button's
  // state is asked once per pass.
  void ReadKeys();
  bool Pressed(int action) const { return pressed_[action]; }
  FrontEndState* context_ = nullptr;
  InputMap* keys_ = nullptr;
  ActionState states_[3] = {};
  bool pressed_[3] = {};
};

class StartScreen : public Screen {
 public:
  void Update() override;
};
class BriefingScreen : public Screen {
 public:
  void Update() override;
};
class DebriefingScreen : public Screen {
 public:
  void Update() override;
};

extern StartScreen gStartScreen;
extern BriefingScreen gBriefingScreen;
extern DebriefingScreen gDebriefingScreen;

// The loading screen, run on its own thread during start-up: a bar of
// gLoadStepCount against the given total, redrawn when it grows.
class Thread;
void LoadingScreenThread(Thread& self, int loadingStepTotal);

// The intro and exit pictures and the intro movie; each answers 0 when its
// file is missing.
int OpenIntroMovie(const char* fileName);
int RenderIntroMovie();
void StopIntroMovie();
void CloseIntroMovie();
int LoadIntroPicture(const char* fileName, double seconds);
int DrawIntroPicture(int x, int y);
int LoadOutroPicture(const char* fileName, double seconds);
int DrawOutroPicture(int x, int y);
