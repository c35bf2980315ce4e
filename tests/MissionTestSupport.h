/*
 * Puts a recording mission around a test: messages and speech go into vectors, and the helicopter
 * and cable are objects the test sets by hand. Begin saves the global hooks and installs its own,
 * Step advances the mission, and End restores what was saved. The fixture ties this to
 * GoogleTest's SetUp and TearDown. Since it works on the global mission, one harness can be active
 * at a time.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/language/Language.h"
#include "engine/sound/AudioMixer.h"
#include "mission/core/MissionLinks.h"
#include "mission/core/MissionState.h"
#include "mission/core/RescueTask.h"
#include "mission/people/Bystanders.h"
#include "world/areas/Area.h"

// What the mission said during a test, and a helicopter and cable facade
// the test moves by hand.
struct MissionRecord {
  std::vector<int> console;
  std::vector<std::string> texts;
  std::vector<int> speech;
  // The answer given when the mission asks whether speech is idle. Clear leaves it as it is.
  bool idle = true;

  int Count(const std::vector<int>& v, int id) const {
    return static_cast<int>(std::count(v.begin(), v.end(), id));
  }
  int Console(int id) const { return Count(console, id); }
  int Said(SpeechId id) const { return Count(speech, static_cast<int>(id)); }
  void Clear() {
    console.clear();
    texts.clear();
    speech.clear();
  }
};

// The callbacks capture nothing and reach the record through this pointer, so it must be set while
// they are installed.
inline MissionRecord* gMissionRecord = nullptr;

// The mission's outputs recorded, its helicopter and cable the test's own,
// and everything put back at the end.
struct MissionHarness {
  void Begin() {
    gMissionRecord = &record;
    // Saved before the lambdas overwrite it. The services are saved as well, so a test may replace
    // them freely.
    savedOutput = gMissionOutput;
    savedServices = gMissionCoreServices;
    gMissionOutput.consoleMessage = [](int id) { gMissionRecord->console.push_back(id); };
    gMissionOutput.consoleText = [](const char* t) { gMissionRecord->texts.push_back(t); };
    gMissionOutput.say = [](int id) { gMissionRecord->speech.push_back(id); };
    // Queued and direct speech share one list, so Said counts both alike.
    gMissionOutput.enqueue = [](int id) { gMissionRecord->speech.push_back(id); };
    gMissionOutput.speechIdle = [] { return gMissionRecord->idle; };
    savedHeli = gMission.helicopter;
    savedCable = gMission.hoistCable;
    gMission.helicopter = &heli;
    gMission.hoistCable = &cable;
    savedArea = gCurrentAreaNumber;
    gCurrentAreaNumber = 0;
    gMission.Reset();
    // Reset leaves the route alone: every place starts in area 0 here.
    gMission.siteArea = gMission.baseArea = gMission.hospitalArea = gMission.dropoffArea = 0;
    gMission.targetArea = 0;
    heli.Place({0, 0, 0}, {0, 0, 0});
  }
  void End() {
    // The mission is reset while its objects still exist; after the deletes its lists would point
    // at freed memory. The helicopter and cable are put back before the harness's own ones go
    // away.
    gMission.Reset();
    for (WorldObject* o : owned) delete o;
    gMission.helicopter = savedHeli;
    gMission.hoistCable = savedCable;
    gMissionOutput = savedOutput;
    gMissionCoreServices = savedServices;
    gCurrentAreaNumber = savedArea;
    gMissionRecord = nullptr;
  }
  // A victim kept by the test (no grid owns it).
  Victim* NewVictim(const Vec3& at) {
    Victim* v = new Victim("_");
    v->SetPosition(at);
    owned.push_back(v);
    return v;
  }
  WorldObject* NewObject(const Vec3& at) {
    WorldObject* o = new WorldObject();
    o->SetPosition(at);
    owned.push_back(o);
    return o;
  }
  void Step(int steps = 1) {
    // Thirty steps make one second.
    for (int i = 0; i < steps; ++i) gMission.Update(1.0 / 30.0);
  }

  MissionRecord record;
  StandInHelicopter heli;
  StandInHoistCable cable;
  std::vector<WorldObject*> owned;
  MissionOutput savedOutput{};
  MissionCoreServices savedServices{};
  MissionHelicopter* savedHeli = nullptr;
  MissionCable* savedCable = nullptr;
  int32_t savedArea = 0;
};

// A derived fixture with its own SetUp or TearDown must call these, or the global mission isn't
// prepared or restored.
class MissionFixture : public ::testing::Test, public MissionHarness {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
};
