#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "engine/window/AppWindow.h"
#include "frontend/screens/Screen.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/TestSupport.h"
#include "tests/e2e/KeyEvents.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

constexpr char kSharedDirVariable[] = "KVL2_FATAL_TEST_DIR";

bool SanitizerReport(const std::string& out) {
  return out.find("Sanitizer") != std::string::npos ||
         out.find("runtime error:") != std::string::npos;
}

// The death test's child: the whole game, whose first mission cannot be
// loaded. Only FatalError may end it with status 1; a driver step that fails
// ends it with another status, so the test fails instead of hanging.
void RunUntilTheMissionFails(const std::string& root) {
  if (!std::freopen((root + "/stdout.txt").c_str(), "w", stdout) ||
      !std::freopen((root + "/stderr.txt").c_str(), "w", stderr))
    std::_Exit(2);
  std::string log = root + "/install/dat/kvl2.log";
  std::thread([log] {
    bool up = false;
    for (int waited = 0; waited < 60000 && !up; waited += 10) {
      SleepMs(10);
      // The render thread's start flag is set after start-up binds the
      // default services: waiting for it orders the write below after
      // theirs (the log file alone is no ordering ThreadSanitizer sees).
      up = ReadTestFile(log).find("SIMULATION started") != std::string::npos &&
           PlatformWindowId() != 0 && gRenderThreadStarted.load() != 0;
    }
    if (!up) std::_Exit(3);
    // Read by the main thread only once a key has come through the queue.
    gGameStateServices.prepareMission = [](MissionRequest*) -> MissionDefinition* {
      return nullptr;
    };
    // Return starts a mission once the menu is up: the intro picture and
    // movie come first.
    for (int waited = 0; waited < 60000 && gMenuFramesDrawn.load() == 0; waited += 10) SleepMs(10);
    for (int waited = 0; waited < 60000; waited += 100) {
      Tap(SDL_SCANCODE_RETURN);
      SleepMs(100);
    }
    std::_Exit(4);
  }).detach();
  int code = WinMain();
  std::_Exit(10 + code);
}

// A fatal error in the main loop, with the render thread started and the
// sound running (on SDL's device and on the silent stand-in), ends the
// program with the failure status, without an abort or a sanitizer report.
TEST(FatalErrorDeathTest, AMissionThatCannotBeLoadedEndsWithTheFailureStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from its start: it takes the parent's
  // installation instead of making one of its own.
  std::unique_ptr<ScopedTempDir> own;
  std::string root;
  if (const char* shared = std::getenv(kSharedDirVariable)) {
    root = shared;
  } else {
    own = std::make_unique<ScopedTempDir>();
    root = own->Path();
    std::string error;
    ASSERT_TRUE(GenerateDemoInstallation(root + "/install", error)) << error;
    ASSERT_TRUE(WriteInstallRecord(root + "/config/kvl2/registry.ini", root + "/install"));
  }
  ScopedEnv share(kSharedDirVariable, root.c_str());
  ScopedEnv config("XDG_CONFIG_HOME", (root + "/config").c_str());
  const std::pair<const char*, const char*> drivers[] = {
      {"dummy", "Sound device: SDL audio"},
      {"kvl2-no-such-driver", "Sound device: silent"},
  };
  for (auto [driver, device] : drivers) {
    SCOPED_TRACE(driver);
    ScopedEnv audio("SDL_AUDIODRIVER", driver);
    EXPECT_EXIT(RunUntilTheMissionFails(root), ::testing::ExitedWithCode(1), "");
    std::string err = ReadTestFile(root + "/stderr.txt");
    EXPECT_FALSE(SanitizerReport(err)) << err;
    std::string log = ReadTestFile(root + "/install/dat/kvl2.log");
    size_t started = log.find("SIMULATION started");
    EXPECT_NE(log.find(device), std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_NE(log.find("Error loading mission.... sorry\n", started), std::string::npos) << log;
    std::string out = ReadTestFile(root + "/stdout.txt");
    EXPECT_NE(out.find("[Fatal Error!] Error loading mission.... sorry"), std::string::npos)
        << out;
  }
}

}  // namespace
