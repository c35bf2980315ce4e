#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Startup.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/game/GameState.h"
#include "frontend/FrontEndState.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/data/MissionDefinition.h"
#include "mission/sim/FlightFlags.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/TestSupport.h"
#include "tests/e2e/KeyEvents.h"
#include "tools/DemoInstall.h"
#include "tools/RegistryWriter.h"

namespace {

std::atomic<bool> gEnded{false};

// The timeout only guards against a hang: a mission start on a machine
// loaded by a parallel build can take half a minute.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 120000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (condition()) return true;
    if (gEnded.load()) break;
    SleepMs(10);
  }
  return condition();
}

// Ends the game as a close of the window does; should that not end it,
// the process ends rather than hang.
void EndGame(const std::string& why) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  std::thread([why] {
    for (int waited = 0; waited < 30000 && !gEnded.load(); waited += 10) SleepMs(10);
    if (gEnded.load()) return;
    std::fprintf(stderr, "mission session step failed (%s) and the game did not end\n", why.c_str());
    std::abort();
  }).detach();
}

GameState Now() { return gGameState.load(); }

// What the built mission looked like, read while the simulation does not run.
struct Built {
  Vec3 site{};
  double hour = 0, wind = 0, direction = 0;
  int objectives = 0;
  std::vector<Vec3> objects;
  std::string text;
};
Built ReadBuilt() {
  Built b;
  b.site = gMission.site;
  b.objectives = gFlightFlags.objectivesTotal;
  b.hour = gMissionHour;
  b.wind = gMissionWind.speed;
  b.direction = gMissionWind.direction;
  if (const MissionDefinition* m = gFrontEndState.mission) {
    for (int i = 0; i < m->objectCount; ++i)
      // People walk and ride in the cabin; the plain objects stay put.
      if (m->objects[i].created && !m->objects[i].aiType[0])
        b.objects.push_back(m->objects[i].created->position);
    b.text = m->missionText;
  }
  return b;
}

TEST(MissionSession, AFlightStartsABuiltMissionAndAReplayBuildsItAgain) {
  ScopedTempDir dir;
  std::string install = dir.Path() + "/install";
  std::string error;
  ASSERT_TRUE(GenerateDemoInstallation(install, error)) << error;
  ASSERT_TRUE(WriteInstallRecord(dir.Path() + "/config/kvl2/registry.ini", install));
  ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
  gEnded.store(false);
  std::string failure;
  Built first, replayed;
  MissionResult result{};
  std::thread driver([&] {
    auto step = [&](bool ok, const char* what) {
      if (!ok) {
        failure = what;
        EndGame(failure);
      }
      return ok;
    };
    if (!step(WaitUntil([] { return PlatformWindowId() != 0 && Now() == GameState::Menu; }), "menu"))
      return;
    // The menu's default action starts the briefing; the mission is built.
    if (!step(WaitUntil([] {
                if (Now() != GameState::Briefing) Tap(SDL_SCANCODE_RETURN);
                return WaitUntil([] { return Now() == GameState::Briefing; }, 1000);
              }),
              "briefing"))
      return;
    // The state changes before the mission start runs; its briefing text
    // is one of its last steps.
    if (!step(WaitUntil([] {
                const MissionDefinition* m = gFrontEndState.mission;
                return m && m->briefingBuilt;
              }),
              "mission built"))
      return;
    first = ReadBuilt();
    if (!step(WaitUntil([] {
                if (Now() != GameState::Flight) Tap(SDL_SCANCODE_RETURN);
                return WaitUntil([] { return Now() == GameState::Flight && gRenderFrameCount.load() >= 5; },
                                 1000);
              }),
              "flight"))
      return;
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitUntil([] { return gLeaveQuestionShown.load() != 0; }), "leave question"))
      return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitUntil([] { return Now() == GameState::Debriefing && gRenderPauseAck.load(); }),
              "debriefing"))
      return;
    result = gFrontEndState.missionResult;
    Tap(SDL_SCANCODE_R);
    if (!step(WaitUntil([] { return Now() == GameState::Flight && gRenderFrameCount.load() >= 3; }),
              "replay"))
      return;
    Tap(SDL_SCANCODE_ESCAPE);
    if (!step(WaitUntil([] { return gLeaveQuestionShown.load() != 0; }), "leave again"))
      return;
    Tap(SDL_SCANCODE_Y);
    if (!step(WaitUntil([] { return Now() == GameState::Debriefing && gRenderPauseAck.load(); }),
              "debriefing again"))
      return;
    replayed = ReadBuilt();
    EndGame("");
  });
  WinMain();
  gEnded.store(true);
  driver.join();
  ASSERT_EQ(failure, "");

  EXPECT_GT(first.objectives, 0);
  EXPECT_EQ(first.text.find('%'), std::string::npos) << first.text;
  EXPECT_NE(first.text.find('|'), std::string::npos) << first.text;
  EXPECT_EQ(result.objectivesTotal, first.objectives);
  EXPECT_EQ(result.outcome, 2);
  EXPECT_EQ(std::string(result.briefingText), first.text);
  // The replay draws from the same seed: the same site and objects.
  EXPECT_EQ(replayed.site.x, first.site.x);
  EXPECT_EQ(replayed.site.z, first.site.z);
  EXPECT_EQ(replayed.hour, first.hour);
  EXPECT_EQ(replayed.wind, first.wind);
  EXPECT_EQ(replayed.direction, first.direction);
  EXPECT_EQ(replayed.objectives, first.objectives);
  ASSERT_EQ(replayed.objects.size(), first.objects.size());
  for (size_t i = 0; i < first.objects.size(); ++i) {
    EXPECT_EQ(replayed.objects[i].x, first.objects[i].x) << i;
    EXPECT_EQ(replayed.objects[i].z, first.objects[i].z) << i;
  }
}

}  // namespace
