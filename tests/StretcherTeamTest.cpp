#include <gtest/gtest.h>

#include <cmath>

#include "engine/language/LanguageIds.h"
#include "mission/crew/CrewPerson.h"
#include "tests/CrewSpeechRecorder.h"
#include "tests/MissionTestSupport.h"

namespace {
using S = SpeechId;

Vec3 gDoor = {0.0, 0.0, -2.0};
double gOpening = 1.0;

// A stretcher team sent out by a landed stand-in helicopter, victims lying
// in the field, the door point and opening set by the test.
class StretcherTeamTest : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    savedHeli_ = gCrewHelicopterInputs;
    gCrewHelicopterInputs.doorPoint = [] { return gDoor; };
    gCrewHelicopterInputs.doorOpening = [] { return gOpening; };
    gCrewHelicopterInputs.body = []() -> WorldObject* { return nullptr; };
    gOpening = 1.0;
    team = new StretcherTeam();
    owned.push_back(team);
    team->SetPosition(gDoor);
    team->UpdateMatrix();
    gMission.AddHelper(team, kFieldPlace);
    team->job = kCrewJobFetch;
    team->role = kRoleSentOut;
  }
  void TearDown() override {
    gCrewHelicopterInputs = savedHeli_;
    MissionFixture::TearDown();
  }
  Victim* Stretcher(const Vec3& at) {
    Victim* v = NewVictim(at);
    v->helperNeeded = kHelperStretcherTeam;
    gMission.AddVictim(v, kFieldPlace);
    return v;
  }
  // Steps until the team is back in, at most the given number.
  int RunUntilIn(int limit) {
    for (int i = 0; i < limit; ++i) {
      team->Update(1.0 / 30.0);
      if (team->role == kRoleInHeli) return i;
    }
    return -1;
  }

  CrewHarness crew;
  StretcherTeam* team = nullptr;
  CrewHelicopterInputs savedHeli_{};
};

TEST_F(StretcherTeamTest, TwoStretcherVictimsGiveTwoTripsThenTheTeamClimbsIn) {
  Stretcher({12.0, 0.0, 0.0});
  Stretcher({-10.0, 0.0, 6.0});
  ASSERT_GE(RunUntilIn(30 * 120), 0) << "the team never came back in";
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 2);
  EXPECT_EQ(gMission.places[kFieldPlace].victimCount, 0);
  EXPECT_EQ(record.Console(TXT_SurvivorIn), 2);
  EXPECT_EQ(record.Console(TXT_SurvivorInCabin), 1) << "said while one is left";
  EXPECT_EQ(record.Console(TXT_StretcherInCabin), 1);
  EXPECT_EQ(crew.rec.Count(S::SurvivorInCabin), 1);
  EXPECT_EQ(crew.rec.Count(S::StretcherInCabin), 1);
  EXPECT_EQ(gMission.places[kHeliPlace].helperCount, 1);
  EXPECT_EQ(gMission.FieldHelperCount(), 0);
  EXPECT_EQ(team->job, 0);
}

TEST_F(StretcherTeamTest, AHalfOpenDoorRepeatsDoorNotOpenEveryStep) {
  Victim* v = Stretcher({8.0, 0.0, 0.0});
  gOpening = 0.5;
  int steps = 0;
  for (; steps < 30 * 60 && team->partner != v; ++steps) team->Update(1.0 / 30.0);
  ASSERT_EQ(team->partner, v);
  // Carry it back to the door and wait there.
  for (int i = 0; i < 30 * 60 && record.Console(TXT_DoorNotOpen) == 0; ++i)
    team->Update(1.0 / 30.0);
  ASSERT_GT(record.Console(TXT_DoorNotOpen), 0);
  const int before = record.Console(TXT_DoorNotOpen);
  for (int i = 0; i < 10; ++i) team->Update(1.0 / 30.0);
  EXPECT_EQ(record.Console(TXT_DoorNotOpen), before + 10);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 0) << "no hand-over";
  EXPECT_EQ(team->partner, v);
  gOpening = 1.0;
  team->Update(1.0 / 30.0);
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
}

// On a turned deck the team walks in the deck's frame: goals given only as
// world points left it running on the spot beside the door.
TEST_F(StretcherTeamTest, OnADeckTheTeamFetchesItsSurvivor) {
  WorldObject deck;
  deck.position = {1.0, 0.0, 1.0};
  deck.angles = {0.6, 0.0, 0.0};
  deck.UpdateMatrix();
  Stretcher({6.0, 0.0, 4.0});
  team->parent = &deck;
  team->parentPosition = WorldToParent(gDoor, deck.position, deck.angles);
  ASSERT_GE(RunUntilIn(30 * 60), 0) << "the team never came back in";
  EXPECT_EQ(gMission.places[kHeliPlace].victimCount, 1);
}

TEST_F(StretcherTeamTest, ASurvivorBeyond150MetresIsNotFetched) {
  Stretcher({160.0, 0.0, 0.0});
  for (int i = 0; i < 30; ++i) team->Update(1.0 / 30.0);
  EXPECT_EQ(team->partner, nullptr);
}
}  // namespace
