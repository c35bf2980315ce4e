#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/Startup.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/game/ConfigBlock.h"
#include "engine/game/GameState.h"
#include "frontend/FrontEndState.h"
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

class GameSession : public InstalledGameTest {};

TEST_F(GameSession, MenuFlightScreenshotPauseResumeAndQuit) {
  gGameEnded.store(false);
  std::string failure;
  std::thread driver([&] {
    // Each key is pressed only once the state that reads it is up; a step
    // that fails ends the game, so the test fails at once.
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
    // The menus by mouse: Single mission opens the mission list, Next the
    // options, whose Fly starts the briefing; Take off stands where Fly
    // stood. A click whose
    // pointer has not arrived yet lands where no button is, so it is tried
    // again until the state follows.
    MenuMouse mouse([](const std::function<bool()>& condition) { return WaitFor(condition, 10000); });
    auto clickUntil = [&](std::initializer_list<std::pair<int, int>> targets,
                          const std::function<bool()>& reached) {
      for (int attempt = 0; attempt < 5 && !reached(); ++attempt)
        for (auto [x, y] : targets)
          if (!mouse.MoveTo(x, y) || !mouse.Click(reached)) return WaitFor(reached, 10000);
      return WaitFor(reached, 10000);
    };
    if (!step(clickUntil({{120, 178}, {300, 434}, {300, 434}},
                         [] { return State() == GameState::Briefing; }),
              "single mission, fly: briefing"))
      return;
    if (!step(clickUntil({{300, 434}},
                         [] { return State() == GameState::Flight && gRenderFrameCount.load() >= 5; }),
              "take off: flight frames"))
      return;
    Tap(SDL_SCANCODE_KP_MULTIPLY);
    if (!step(WaitFor([&] { return std::filesystem::exists(install_ + "/Kvl2Dump_000.BMP"); }),
              "screenshot"))
      return;
    // Escape asks first; "Yes" leaves.
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitFor([] { return gLeaveQuestionShown.load() != 0; }), "leave question"))
      return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitFor([] { return State() == GameState::Debriefing && gRenderPauseAck.load(); }),
              "debriefing pauses the render thread"))
      return;
    int framesWhilePaused = gRenderFrameCount.load();
    SleepMs(200);
    if (!step(gRenderFrameCount.load() == framesWhilePaused, "no frames while paused")) return;
    Tap(SDL_SCANCODE_R);
    if (!step(WaitFor([] { return State() == GameState::Flight && gRenderFrameCount.load() >= 3; }),
              "replay resumes drawing"))
      return;
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitFor([] { return gLeaveQuestionShown.load() != 0; }), "leave question again"))
      return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitFor([] { return State() == GameState::Debriefing; }), "debriefing again")) return;
    Tap(SDL_SCANCODE_RETURN);
    if (!step(WaitFor([] { return State() == GameState::Menu; }), "back in the menu")) return;
    // Quit opens the exit box; its Yes ends the game.
    step(clickUntil({{120, 322}, {265, 250}}, [] { return gGameEnded.load(); }), "quit, yes");
  });
  int code = WinMain();
  gGameEnded.store(true);
  driver.join();
  ASSERT_EQ(failure, "");
  EXPECT_EQ(code, 0);

  std::string log = Log();
  size_t started = log.find("SIMULATION started");
  ASSERT_NE(started, std::string::npos) << log;
  const char* lines[] = {"Loaded ", "SIMULATION ended\n", "Loadingtime:\t ",
                         "SPEECH Loadingtime:\t ", "Time in game:\t\t",
                         "Time in simloop:\t "};
  size_t at = started;
  for (const char* line : lines) {
    size_t next = log.find(line, at);
    EXPECT_NE(next, std::string::npos) << line << "\n" << log;
    if (next != std::string::npos) at = next;
  }

  std::string shot = ReadTestFile(install_ + "/Kvl2Dump_000.BMP");
  if (const char* keep = std::getenv("KVL2_KEEP_SCREENSHOT")) WriteTestFile(keep, shot);
  const ShotPixels pixels(shot, 640, 480);
  ASSERT_TRUE(pixels.Valid()) << shot.size();
  auto where = [&](int x0, int y0, int x1, int y1, auto test) {
    return pixels.Count(x0, y0, x1, y1, test);
  };
  // The first flight: the helicopter on the ground at the mission's base,
  // seen from the chase view behind it. The sky's blue-grey above the
  // horizon, the ground's warm grey below it, and in the middle the
  // helicopter's tail: the shaded grey of the body seen from behind and the
  // red of its stripes, colours that neither the sky nor the ground has.
  EXPECT_GE(where(0, 0, 640, 60, [](auto c) { return c[2] > c[0] + 10 && c[2] > 130; }), 10000)
      << "sky";
  EXPECT_GE(where(0, 300, 640, 340, [](auto c) { return c[0] > c[2] && c[0] > 80; }), 20000)
      << "ground";
  EXPECT_GE(where(270, 150, 370, 300,
                  [](auto c) {
                    return std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12 &&
                           c[0] > 30 && c[0] < 110;
                  }),
            400)
      << "helicopter body";
  EXPECT_GE(where(270, 150, 370, 300, [](auto c) { return c[0] > 2 * c[1] + 20 && c[0] > 50; }), 40)
      << "helicopter's red";
  // The console's background in the lower right corner.
  EXPECT_GE(where(560, 420, 640, 480, [](auto c) { return c[0] < 60 && c[2] < 80; }), 1500)
      << "console";

  std::string cfg = ReadTestFile(install_ + "/dat/kvl2.cfg");
  ASSERT_EQ(cfg.size(), kConfigBlockSize);
  ConfigBlock back;
  ASSERT_TRUE(DecodeConfigBlock(reinterpret_cast<const uint8_t*>(cfg.data()), cfg.size(), back));
  uint8_t a[kConfigBlockSize], b[kConfigBlockSize];
  EncodeConfigBlock(back, a);
  EncodeConfigBlock(gFrontEndState.config, b);
  EXPECT_EQ(std::memcmp(a, b, kConfigBlockSize), 0);
}

}  // namespace
