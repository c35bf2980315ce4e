/*
 * Walks through the single-mission pages of the running game from a driver thread, while the main
 * thread is inside WinMain. The driver clicks fixed points of the pages and takes the game's
 * global state as the answer, so each click waits for the effect of the one before. The mission it
 * picks is kept for the end, when the main thread has joined the driver and compares it with the
 * settings file.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/Startup.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/game/ConfigBlock.h"
#include "engine/game/GameState.h"
#include "frontend/FrontEndState.h"
#include "frontend/missions/MissionScreens.h"
#include "mission/sim/FlightFlags.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/TestSupport.h"
#include "tests/e2e/GameDriver.h"
#include "tests/e2e/KeyEvents.h"
#include "tests/e2e/MouseEvents.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

GameState State() { return gGameState.load(); }

// Null stays null through the cast, so the pointer is tested before the list is known to be shown.
MissionListScreen* List() {
  return static_cast<MissionListScreen*>(gFrontEndState.missionListScreen);
}
bool Shown(Screen* s) { return s && s->Panel().IsActive(); }

class MissionPages : public InstalledGameTest {};

// The single-mission road by mouse: the list scrolled and a mission picked,
// a weather chosen, the briefing rejected, then flown, paused and resumed,
// paused and aborted, replayed and left, OK back to the start page.
TEST_F(MissionPages, ListOptionsBriefingDebriefingAndReplayByClicks) {
  gGameEnded.store(false);
  std::string failure;
  // Written by the driver and read here only after the join; -1 stands until a mission has been
  // picked.
  int chosen = -1;
  std::thread driver([&] {
    auto step = [&](bool ok, const char* what) {
      if (!ok) {
        failure = what;
        EndTheGame(failure);
      }
      return ok;
    };
    if (!step(WaitFor([&] { return Log().find("SIMULATION started") != std::string::npos; }),
              "start-up") ||
        !step(WaitFor([] { return PlatformWindowId() != 0 && State() == GameState::Menu; }),
              "menu"))
      return;
    MenuMouse mouse([](const std::function<bool()>& c) { return WaitFor(c, 10000); });
    // A click whose pointer has not arrived yet is tried again until the
    // state follows.
    auto clickUntil = [&](int x, int y, const std::function<bool()>& reached) {
      // Asking first matters here, as the same point serves Next, Fly and Take off: a click too
      // many would act on the following page.
      for (int attempt = 0; attempt < 5 && !reached(); ++attempt)
        if (!mouse.MoveTo(x, y) || !mouse.Click(reached)) return WaitFor(reached, 10000);
      return WaitFor(reached, 10000);
    };
    auto flying = [] { return State() == GameState::Flight && gRenderFrameCount.load() >= 3; };
    auto briefing = [] { return State() == GameState::Briefing; };
    auto debriefing = [] { return State() == GameState::Debriefing; };
    // The state alone does not tell which menu page is up, so the start screen's panel is asked as
    // well.
    auto startPage = [] {
      return State() == GameState::Menu && Shown(gFrontEndState.startScreen);
    };
    auto options = [] { return Shown(List() ? List()->Options() : nullptr); };
    // The click falls at y = 129 + 96 + 10 = 235, in the fourth visible row. With the list
    // scrolled down by one, that row holds mission 1 + 3 = 4, so the check covers the scroll
    // offset too.
    if (!step(clickUntil(120, 178, [] { return Shown(List()); }), "single mission: the list") ||
        !step(clickUntil(40, 410, [] { return List()->FirstRow() == 1; }), "arrow down") ||
        !step(clickUntil(200, 129 + 32 * 3 + 10, [] { return List()->ChosenMission() == 4; }),
              "pick the fourth row"))
      return;
    chosen = List()->ChosenMission();
    // The weather buttons are 36 apart: x = 214 + 108 + 17 = 339 hits the fourth, whose value is 3
    // counted from 0. The two steps without a wait read their values at once, since the page they
    // belong to is already shown.
    if (!step(clickUntil(300, 434, options), "next: the options") ||
        !step(clickUntil(214 + 36 * 3 + 17, 128 + 17,
                         [] { return gFrontEndState.missionRequest.weather == 3; }),
              "weather") ||
        !step(clickUntil(300, 434, briefing), "fly: the briefing") ||
        !step(clickUntil(100, 434, debriefing), "reject: the debriefing") ||
        !step(clickUntil(320, 434, startPage), "ok: the start page") ||
        !step(clickUntil(120, 178, [] { return Shown(List()); }), "the list again") ||
        !step(List()->ChosenMission() == chosen && List()->FirstRow() == 1, "the list as left") ||
        !step(clickUntil(300, 434, options), "the options again") ||
        !step(gFrontEndState.missionRequest.weather == 3, "the choices kept") ||
        !step(clickUntil(300, 434, briefing), "fly again") ||
        !step(clickUntil(300, 434, flying), "take off"))
      return;
    Tap(SDL_SCANCODE_F1);
    if (!step(WaitFor(briefing), "pause: the briefing") ||
        !step(clickUntil(300, 434, flying), "resume"))
      return;
    // The second pause takes the other way out of the briefing. The point that aborts there is
    // also the one that starts the replay in the debriefing, so the state must change between the
    // two clicks.
    Tap(SDL_SCANCODE_F1);
    if (!step(WaitFor(briefing), "pause again") ||
        !step(clickUntil(100, 434, debriefing), "abort: the debriefing") ||
        !step(clickUntil(100, 434, flying), "replay"))
      return;
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitFor([] { return gLeaveQuestionShown.load() != 0; }), "leave question"))
      return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitFor(debriefing), "left: the debriefing") ||
        !step(clickUntil(320, 434, startPage), "ok after the flight"))
      return;
    mouse.MoveTo(120, 322);
    // The last condition becomes true only when the main thread has come back from WinMain, so the
    // step shows that Yes really ended the game.
    step(clickUntil(120, 322, [] { return gFrontEndState.exitBoxShown != 0; }), "quit") &&
        step(clickUntil(265, 250, [] { return gGameEnded.load(); }), "yes");
  });
  int code = WinMain();
  gGameEnded.store(true);
  driver.join();
  // Stops the test after a failed step, when the picked mission may still be unset and the file
  // checks would mean nothing.
  ASSERT_EQ(failure, "");
  EXPECT_EQ(code, 0);
  // The next start shows the last choices: the request went into the
  // settings file.
  std::string cfg = ReadTestFile(install_ + "/dat/kvl2.cfg");
  ConfigBlock back;
  ASSERT_TRUE(DecodeConfigBlock(reinterpret_cast<const uint8_t*>(cfg.data()), cfg.size(), back));
  EXPECT_EQ(back.lastRequest.weather, 3);
  EXPECT_EQ(back.lastRequest.missionIndex, chosen);
}

}  // namespace
