// The helicopter's engine mix, door and gear sounds and the gear call-outs,
// on a recording sound output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "heli/damage/HelicopterDamage.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "tests/TestSupport.h"

namespace {

// One started sample. It stays in the list after Stop, with alive cleared, so a test can still
// read its final volume and pitch.
struct Voice {
  std::string name;
  double volume, pitch;
  bool positioned;
  bool alive = true;
  int updates = 0, refreshes = 0;
};
// The index into this vector is the voice handle, so entries are not erased during a test;
// removing one would shift the handles behind it.
std::vector<Voice> gVoices;
std::vector<std::string> gSpeech;
int32_t gView = 1;

// Records whether a position was given, not where it was: a null pointer means a sample without a
// place in the world.
VoiceHandle Play(const char* name, double volume, double pitch, const Vec3* position,
                 const Vec3*) {
  gVoices.push_back({name, volume, pitch, position != nullptr});
  return VoiceHandle(gVoices.size() - 1);
}
// The stubs look handles up with at(), so a handle that Play did not return throws and fails the
// test instead of reading stray memory.
void Update(VoiceHandle v, double volume, double pitch, const Vec3* position, const Vec3*) {
  Voice& voice = gVoices.at(size_t(v));
  voice.volume = volume;
  voice.pitch = pitch;
  voice.positioned = position != nullptr;
  ++voice.updates;
}
void Stop(VoiceHandle v) { gVoices.at(size_t(v)).alive = false; }
bool Alive(VoiceHandle v) { return gVoices.at(size_t(v)).alive; }
void Refresh(VoiceHandle v) { ++gVoices.at(size_t(v)).refreshes; }

class HelicopterSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    gVoices.clear();
    gSpeech.clear();
    gView = 1;
    // Filled in before the helicopter is built, so sounds started from its constructor on are
    // recorded too. The two speech stubs write any id other than GearsUp as "down".
    gHelicopterSound = {Play, Update, Stop, Alive, Refresh,
                        [](SpeechId id) {
                          gSpeech.push_back(id == SpeechId::GearsUp ? "say up" : "say down");
                        },
                        [](SpeechId id) {
                          gSpeech.push_back(id == SpeechId::GearsUp ? "cancel up"
                                                                    : "cancel down");
                        }};
    gHelicopterServices = DefaultHelicopterServices();
    // Stage 5 freezes the flight model, so the numbers a test writes to lastOutput survive Update.
    gHelicopterServices.missionStage = [] { return int32_t{5}; };  // the output is ours
    gHelicopterServices.viewMode = [] { return gView; };
    gHelicopterServices.consoleMessage = [](const char* key) { gSpeech.push_back(key); };
    heli = new Helicopter();
    Output(0.0, 0.0, false);
  }
  void TearDown() override {
    // Deleted while the recording tables are still installed, so a Stop sent during destruction
    // still finds its handles.
    delete heli;
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterServices = DefaultHelicopterServices();
  }
  // Sets only the first gas generator's speed but both engine states. It also puts every leg back
  // to fully extended, so a gear test writes the extensions itself afterwards.
  void Output(double rpm, double engine, bool running) {
    FlightModelOutput& o = heli->lastOutput;
    o.rotorRpm = rpm;
    o.gasGeneratorSpeed[0] = engine;
    o.engineState[0] = o.engineState[1] = running ? 2 : 0;
    for (FlightGearOutput& leg : o.legs) leg.extension = 1.0;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) heli->Update(1.0 / 30.0);
  }
  // The newest voice of that name, null when none was ever started.
  const Voice* Last(const std::string& name) const {
    for (auto it = gVoices.rbegin(); it != gVoices.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  // Counts voices that have stopped as well, so it gives the number of starts, not of sounds now
  // playing.
  int Started(const std::string& name) const {
    int n = 0;
    for (const Voice& v : gVoices) n += v.name == name;
    return n;
  }

  ScopedTempDir dir;
  Helicopter* heli = nullptr;
};

TEST_F(HelicopterSoundTest, TheViewMovesTheEngineBetweenCockpitAndOutsideSamples) {
  Output(280.0, 100.0, true);
  gView = 0;  // Cockpit
  Step();
  const Voice* cockpit = Last("engine_cockpit");
  const Voice* outside = Last("engine_outside");
  ASSERT_NE(cockpit, nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(cockpit->volume, 1.0);
  EXPECT_NEAR(cockpit->pitch, 280.0 / 350.0, 1e-12);
  EXPECT_FALSE(cockpit->positioned);
  EXPECT_EQ(outside->volume, 0.0);
  EXPECT_TRUE(outside->positioned);
  // Taken as a baseline because the first step may refresh too; the checks below look only at the
  // change from here.
  const int refreshed = cockpit->refreshes;
  Step();
  EXPECT_EQ(cockpit->refreshes, refreshed) << "no change of view, no refresh";
  gView = 5;
  Step();
  EXPECT_EQ(cockpit->volume, 0.0);
  EXPECT_EQ(outside->volume, 1.0);
  EXPECT_EQ(cockpit->refreshes, refreshed + 1);
  EXPECT_EQ(outside->refreshes, refreshed + 1);
  EXPECT_EQ(Started("engine_cockpit"), 1) << "the same voices, moved";
  // A rotor at rest is silent but keeps its voices.
  Output(2.0, 0.0, false);
  Step();
  EXPECT_EQ(outside->volume, 0.0);
  EXPECT_NEAR(outside->pitch, 0.01, 1e-12) << "pitch never below 0.01";
}

TEST_F(HelicopterSoundTest, IdleSamplesFollowTheRotorSpeed) {
  // gView is still 1 from SetUp, an outside view, so the cockpit sample runs at volume 0.
  Output(150.0, 5.0, true);
  Step();
  ASSERT_NE(Last("engineidle"), nullptr);
  EXPECT_NEAR(Last("engineidle")->volume, 0.6, 1e-12);
  EXPECT_EQ(Last("engineidle_cockpit")->volume, 0.0) << "outside view";
  // A point inside the fade: 150 rpm gives the full 0.6, 250 rpm half of it, and at 360 rpm with
  // the engine at 100 both voices are stopped.
  Output(250.0, 5.0, true);
  Step();
  EXPECT_NEAR(Last("engineidle")->volume, 0.6 * 0.5, 1e-12);
  Output(360.0, 100.0, true);
  Step();
  EXPECT_FALSE(Last("engineidle")->alive);
  EXPECT_FALSE(Last("engineidle_cockpit")->alive);
}

TEST_F(HelicopterSoundTest, TheEndSampleStartsOnceUntilAnEngineRunsAgain) {
  Output(350.0, 100.0, true);
  Step();
  EXPECT_NEAR(Last("enginestart")->volume, 0.0, 1e-12);
  // Spool is the engine speed over 5: 4.9 / 5 = 0.98 and 4.0 / 5 = 0.8. The end sample then plays
  // at 0.6 * (1 - 0.8) = 0.12.
  Output(300.0, 4.9, false);  // spool 0.98: not yet
  Step();
  EXPECT_EQ(Started("engineend"), 0);
  EXPECT_FALSE(Last("enginestart")->alive);
  Output(250.0, 4.0, false);  // spool 0.8
  Step();
  ASSERT_EQ(Started("engineend"), 1);
  EXPECT_NEAR(Last("engineend")->volume, 0.6 * 0.2, 1e-12);
  // The stub voices do not end by themselves. Marking this one dead shows that the sound code does
  // not take a finished sample as a reason to start it again.
  gVoices.back().alive = false;  // it has played out
  for (const double e : {3.0, 2.0, 1.0}) {
    Output(200.0, e, false);
    Step();
  }
  EXPECT_EQ(Started("engineend"), 1) << "not again";
  Output(300.0, 80.0, true);
  Step();
  Output(250.0, 4.0, false);
  Step();
  EXPECT_EQ(Started("engineend"), 2) << "after the engines ran again";
}

TEST_F(HelicopterSoundTest, ALostHullSilencesTheEngineSamplesOnly) {
  // These values have all four engine voices playing before the hull is lost, so the checks tell
  // stopped voices from ones that were not started.
  Output(300.0, 3.0, true);
  Step();
  heli->hullState = kPartDestroyed;
  Step();
  EXPECT_FALSE(Last("engine_cockpit")->alive);
  EXPECT_FALSE(Last("engine_outside")->alive);
  EXPECT_TRUE(Last("enginestart")->alive);
  EXPECT_TRUE(Last("engineidle")->alive);
}

TEST_F(HelicopterSoundTest, DoorTravelsWithItsSoundAndLocksOnce) {
  Step();
  EXPECT_EQ(Started("door") + Started("door_dunk"), 0) << "nothing on the first step";
  Message toggle{kToggleDoor, 0, nullptr};
  heli->HandleMessage(&toggle);
  // A full stroke takes 15 steps (0.5 s at 30 steps a second), so after 14 the door is still
  // moving and the lock sound must not have come.
  Step(14);
  EXPECT_EQ(Started("door"), 1);
  EXPECT_TRUE(Last("door")->alive);
  EXPECT_EQ(Started("door_dunk"), 0);
  Step();
  EXPECT_EQ(Started("door_dunk"), 1);
  Step(3);
  EXPECT_EQ(Started("door_dunk"), 1);
  EXPECT_FALSE(Last("door")->alive) << "a still door is silent";
}

TEST_F(HelicopterSoundTest, GearCallOutComesWhenTheLastUnitLocks) {
  Step();
  // Retracting: the units move at slightly different times.
  double e[3] = {1.0, 1.0, 1.0};
  bool calledBefore = false;
  for (int i = 0; i < 120; ++i) {
    // The units close by 0.01, 0.011 and 0.012 a step and reach 0 at steps 100, 91 and 84. The
    // call-out therefore has to wait for unit 0, and the remaining steps would reveal a repeat.
    for (int k = 0; k < 3; ++k) e[k] = std::max(0.0, 1.0 - 0.01 * (i + 1) * (1.0 + 0.1 * k));
    for (int k = 0; k < 3; ++k) heli->lastOutput.legs[k].extension = e[k];
    Step();
    const bool allUp = e[0] == 0.0 && e[1] == 0.0 && e[2] == 0.0;
    if (!allUp && !gSpeech.empty()) calledBefore = true;
  }
  EXPECT_FALSE(calledBefore) << "no call-out while a unit still moves";
  EXPECT_EQ(Started("hjul"), 3);
  EXPECT_EQ(Started("hjul_dunk"), 3);
  // The order matters: both pending gear call-outs are cancelled before the new one is spoken, and
  // the console line comes last.
  const std::vector<std::string> want = {"cancel up", "cancel down", "say up", "GearsIsUp"};
  EXPECT_EQ(gSpeech, want);
  // A destroyed unit is silent but its extension still counts.
  gSpeech.clear();
  heli->gear[1].state = kPartDestroyed;
  // The extension reaches 1.0 at step 100, and ten more steps follow at rest. Two intact units add
  // two travel and two lock sounds.
  for (int i = 0; i < 110; ++i) {
    for (FlightGearOutput& leg : heli->lastOutput.legs) leg.extension = std::min(1.0, 0.01 * (i + 1));
    Step();
  }
  EXPECT_EQ(Started("hjul"), 3 + 2);
  EXPECT_EQ(Started("hjul_dunk"), 3 + 2);
  EXPECT_EQ(gSpeech.back(), "GearsIsDown");
}

}  // namespace
