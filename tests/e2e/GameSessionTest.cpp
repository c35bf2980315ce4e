#include <SDL.h>
#include <gtest/gtest.h>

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
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/TestSupport.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

// Waits until the condition holds; false after the timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (condition()) return true;
    SleepMs(10);
  }
  return condition();
}

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = PlatformWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  SDL_PushEvent(&e);
}

// A key press long enough for the main loop's polls to see it.
void Tap(SDL_Scancode scancode) {
  PushKey(scancode, true);
  SleepMs(150);
  PushKey(scancode, false);
  SleepMs(150);
}

GameState State() { return gGameState; }

class GameSession : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = dir_.Path() + "/install";
    std::string error;
    ASSERT_TRUE(GenerateDemoInstallation(install_, error)) << error;
    ASSERT_TRUE(WriteInstallRecord(dir_.Path() + "/config/kvl2/registry.ini", install_));
    ::setenv("XDG_CONFIG_HOME", (dir_.Path() + "/config").c_str(), 1);
  }
  std::string Log() { return ReadTestFile(install_ + "/dat/kvl2.log"); }

  ScopedTempDir dir_;
  std::string install_;
};

TEST_F(GameSession, MenuFlightScreenshotPauseResumeAndQuit) {
  std::string failure;
  std::thread driver([&] {
    auto step = [&](bool ok, const char* what) {
      if (!ok && failure.empty()) failure = what;
      return ok;
    };
    if (!step(WaitFor([&] { return Log().find("SIMULATION started") != std::string::npos; }),
              "start-up"))
      return;
    step(WaitFor([] { return PlatformWindowId() != 0 && State() == GameState::Menu; }), "menu");
    Tap(SDL_SCANCODE_RETURN);
    step(WaitFor([] { return State() == GameState::Briefing; }), "briefing");
    Tap(SDL_SCANCODE_RETURN);
    step(WaitFor([] { return State() == GameState::Flight && gRenderFrameCount.load() >= 5; }),
         "flight frames");
    Tap(SDL_SCANCODE_KP_MULTIPLY);
    step(WaitFor([&] { return std::filesystem::exists(install_ + "/Kvl2Dump_000.BMP"); }),
         "screenshot");
    Tap(SDL_SCANCODE_ESCAPE);
    step(WaitFor([] { return State() == GameState::Debriefing && gRenderPauseAck.load(); }),
         "debriefing pauses the render thread");
    int framesWhilePaused = gRenderFrameCount.load();
    SleepMs(200);
    step(gRenderFrameCount.load() == framesWhilePaused, "no frames while paused");
    Tap(SDL_SCANCODE_R);
    step(WaitFor([] { return State() == GameState::Flight && gRenderFrameCount.load() >= 3; }),
         "replay resumes drawing");
    Tap(SDL_SCANCODE_ESCAPE);
    step(WaitFor([] { return State() == GameState::Debriefing; }), "debriefing again");
    Tap(SDL_SCANCODE_RETURN);
    step(WaitFor([] { return State() == GameState::Menu; }), "back in the menu");
    Tap(SDL_SCANCODE_ESCAPE);
  });
  int code = WinMain();
  driver.join();
  EXPECT_EQ(failure, "");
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
  EXPECT_EQ(shot.size(), 921654u);
  EXPECT_EQ(shot.substr(0, 2), "BM");
  // The frame counter is written in white near the top left; rows are
  // stored bottom-up, 640 x 3 bytes each.
  int bright = 0;
  for (int y = 10; y < 50 && shot.size() == 921654u; ++y)
    for (int x = 10; x < 200; ++x)
      if (static_cast<unsigned char>(shot[54 + (479 - y) * 1920 + x * 3]) > 200) ++bright;
  EXPECT_GT(bright, 20);
  if (const char* keep = std::getenv("KVL2_KEEP_SCREENSHOT")) WriteTestFile(keep, shot);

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
