#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "tests/TestSupport.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

// What the end-to-end drivers share: the game's end, waiting for a state,
// and ending the game when a step fails.

// Set once WinMain has returned, so that the driver stops waiting. Each
// test clears it before it starts the game.
inline std::atomic<bool> gGameEnded{false};

// Waits until the condition holds; false after the timeout or when the game
// has ended without it. The timeout only guards against a hang: a mission
// start on a machine loaded by a parallel build can take half a minute.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 120000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (condition()) return true;
    if (gGameEnded.load()) break;
    SleepMs(10);
  }
  return condition();
}

// Ends the game as a close of the window does. Should even that not end it,
// the test process ends rather than waiting for the harness's timeout.
inline void EndTheGame(const std::string& failure) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  std::thread([failure] {
    for (int waited = 0; waited < 30000 && !gGameEnded.load(); waited += 10) SleepMs(10);
    if (gGameEnded.load()) return;
    std::fprintf(stderr, "driver step failed (%s) and the game did not end\n", failure.c_str());
    std::abort();
  }).detach();
}

// A fresh demo installation, registered in a configuration folder of its
// own, for a test that runs the whole game on it.
class InstalledGameTest : public ::testing::Test {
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
