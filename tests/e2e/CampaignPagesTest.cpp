/*
 * Runs the whole game in one process: the main thread sits in WinMain while a driver thread pushes
 * SDL input and polls the game's global state to see what each input did. A step goes on only when
 * the state it waits for has come, and a step that fails closes the game. What the driver gathered
 * is checked on the main thread after the join, followed by the files left in the installation.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/Startup.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/game/GameState.h"
#include "frontend/FrontEndState.h"
#include "frontend/campaign/CampaignScreens.h"
#include "mission/sim/FlightFlags.h"
#include "platform/Window.h"
#include "tests/TestSupport.h"
#include "tests/e2e/GameDriver.h"
#include "tests/e2e/KeyEvents.h"
#include "tests/e2e/MouseEvents.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

GameState State() { return gGameState.load(); }

// Typed characters as the window system sends them, in UTF-8.
void TypeText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = PlatformWindowId();
  // A text longer than the event's fixed buffer is cut there and still ends in a null.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  SDL_PushEvent(&e);
}
bool Shown(Screen* s) { return s && s->Panel().IsActive(); }
CampaignScreen* Campaign() { return static_cast<CampaignScreen*>(gFrontEndState.campaignScreen); }
RunningCampaignScreen* Running() {
  return static_cast<RunningCampaignScreen*>(gFrontEndState.runningCampaignScreen);
}

class CampaignPages : public InstalledGameTest {};

// A campaign by mouse and keys: a new pilot named and given options,
// started, one mission flown and left, booked on the running campaign and
// in the log page; the save and the log are on disk.
TEST_F(CampaignPages, NewPilotNextMissionAndTheMissionBooked) {
  // Cleared before the driver starts, since WaitFor gives up early once this flag is set and a
  // finished test leaves it set.
  gGameEnded.store(false);
  // The driver writes both strings and the main thread reads them only after the join, so they
  // need no lock.
  std::string failure;
  std::string logPage;
  std::thread driver([&] {
    // Hands the result back, so that a chain of || stops at the first failure and the string keeps
    // that step's name.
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
    // The state is asked for before each click, so one that has already come gets no further
    // click, which could hit a button of the next page. After five attempts, or once the mouse
    // reports failure, a last wait of up to ten seconds decides.
    auto clickUntil = [&](int x, int y, const std::function<bool()>& reached) {
      for (int attempt = 0; attempt < 5 && !reached(); ++attempt)
        if (!mouse.MoveTo(x, y) || !mouse.Click(reached)) return WaitFor(reached, 10000);
      return WaitFor(reached, 10000);
    };
    FrontEndState& fe = gFrontEndState;
    auto newPilotShown = [] { return Campaign() && Shown(Campaign()->NewPilot()); };
    auto runningShown = [] { return State() == GameState::Menu && Shown(Running()); };
    if (!step(clickUntil(120, 214, [] { return Shown(Campaign()); }), "campaign") ||
        !step(clickUntil(100, 106, newPilotShown), "new pilot") ||
        !step(clickUntil(300, 105, [&] { return fe.nameEditState == 1; }), "name editing"))
      return;
    // Two events of three and two letters: the length of 5 awaited below is reached only if the
    // second is added to the first.
    TypeText("Eri");
    TypeText("ka");
    if (!step(WaitFor([&] { return std::strlen(Campaign()->NewPilot()->Name()) == 5; }),
              "typed name"))
      return;
    Tap(SDL_SCANCODE_RETURN);
    if (!step(WaitFor([&] { return fe.nameEditState == 0 && fe.cursorElement->IsActive(); }),
              "name done") ||
        !step(clickUntil(231, 181, [&] { return fe.pilot.save.immortal == 1; }), "immortal") ||
        !step(clickUntil(231, 289, [&] { return fe.pilot.save.replayOption == 1; }), "replay") ||
        !step(clickUntil(300, 434, runningShown), "start campaign") ||
        !step(clickUntil(500, 434, [] { return State() == GameState::Briefing; }),
              "next mission: the briefing") ||
        !step(clickUntil(300, 434,
                         [] {
                           return State() == GameState::Flight && gRenderFrameCount.load() >= 3;
                         }),
              "take off"))
      return;
    // Escape only raises the question, so Y must wait until the flag shows that it is up.
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitFor([] { return gLeaveQuestionShown.load() != 0; }), "leave question")) return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitFor([] { return State() == GameState::Debriefing; }), "debriefing") ||
        !step(clickUntil(320, 434, runningShown), "ok: the running campaign") ||
        !step(WaitFor([&] { return fe.pilot.save.missionsFlown == 1; }), "the mission booked") ||
        !step(clickUntil(100, 322, [] { return Shown(Running()->Log()); }), "pilots log"))
      return;
    // The page reads the log in its first frame.
    if (!step(WaitFor([] { return Running()->Log()->LineCount() > 10; }), "the log read")) return;
    // Copied while the game still runs, because the checks come after WinMain has returned.
    logPage = Running()->Log()->LogText();
    if (!step(clickUntil(100, 434, runningShown), "back") ||
        !step(clickUntil(300, 434, [] { return Shown(Campaign()); }), "exit campaign") ||
        !step(WaitFor([] { return Campaign()->LoadButton()->IsActive(); }),
              "the slot holds the pilot") ||
        !step(clickUntil(100, 214, [] { return Shown(gFrontEndState.startScreen); }), "back"))
      return;
    step(clickUntil(120, 322, [] { return gFrontEndState.exitBoxShown != 0; }), "quit") &&
        step(clickUntil(265, 250, [] { return gGameEnded.load(); }), "yes");
  });
  int code = WinMain();
  // Set before the join, or a driver still inside WaitFor would poll on until its timeout.
  gGameEnded.store(true);
  driver.join();
  ASSERT_EQ(failure, "");
  EXPECT_EQ(code, 0);
  EXPECT_NE(logPage.find("Erika|"), std::string::npos);
  EXPECT_NE(logPage.find("-----------------------------------------|"), std::string::npos);

  // What a later start reads: the save of slot 0 and its log.
  std::string bytes = ReadTestFile(install_ + "/saves/save00.sav");
  PilotSaveBlock save;
  ASSERT_TRUE(PilotSaveBlock::Decode(bytes.data(), bytes.size(), save, nullptr));
  EXPECT_STREQ(save.name, "Erika");
  EXPECT_EQ(save.missionsFlown, 1);
  EXPECT_EQ(save.immortal, 1);
  EXPECT_EQ(save.replayOption, 1);
  EXPECT_EQ(save.status, 2);
  // The file ends its lines with CR LF where the page's text, checked above, has a bar.
  const std::string log = ReadTestFile(install_ + "/saves/save00.log");
  EXPECT_NE(log.find("Erika\r\n\r\n"), std::string::npos);
  EXPECT_NE(log.find("-----------------------------------------\r\n"), std::string::npos);
}

}  // namespace
