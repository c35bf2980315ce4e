/*
 * Generates the demo's mission files and reads them back with the game's own loaders, so a
 * generator and a reader that disagree show up as a failed test. The base fixture writes the data
 * and opens a log; the tests then load lists, missions, ranks and human models by relative path
 * and also search that log for complaints. The derived fixture adds a renderer for the tests that
 * load textured models. Injuries and the mesh path are state shared across the process, so the
 * tests that use them reset them before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "engine/texture/Texture.h"
#include "mission/RankRecord.h"
#include "mission/data/HumanModels.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "platform/Random.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoMissions.h"

namespace {

// The demo's mission data, generated alone into a fresh folder.
class DemoMissions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GenerateDemoMissions(dir_.Path(), error)) << error;
    OpenLog("t.log", "start");
  }
  ScopedTempDir dir_;
};

// The list must hold twelve entries, each typed 1 to 12, and all twelve types must be seen, which
// together means exactly one mission per type.
TEST_F(DemoMissions, EveryMissionLoadsWithItsTypeObjectsAndObjectives) {
  // The missions' injury groups are looked up in the game's table.
  gInjuries.Clear();
  ASSERT_EQ(gInjuries.Load("lists\\Injuries_english.txt"), 1);
  EXPECT_EQ(gInjuries.typeCount, 4);
  EXPECT_EQ(gInjuries.groupCount, 4);
  MissionList list;
  ASSERT_EQ(list.Load("lists\\Missions_english.txt"), 1);
  ASSERT_EQ(list.count, 12);
  struct Expected {
    int objects, objectives;
    const char* site;
  };
  // By type 1..12.
  // The fallen climber has a kneeling companion and three spectators.
  const Expected expected[12] = {{6, 1, "landsite"},     {1, 1, "landsite"},  {3, 1, "platformsite"},
                                 {2, 1, "platformsite"}, {2, 1, "landsite"},  {2, 2, "seasite"},
                                 {1, 1, "seasite"},      {1, 1, "landsite"},  {2, 1, "platformsite"},
                                 {1, 1, "landsite"},     {2, 1, "seasite"},   {0, 0, "freeflight"}};
  // Indexed by the type itself, so slot 0 stays unused.
  bool seen[13] = {};
  for (MissionListEntry* e = list.head; e; e = e->next) {
    // These two are assertions, not expectations, because the type indexes both seen and expected
    // below.
    ASSERT_GE(e->type, 1);
    ASSERT_LE(e->type, 12);
    seen[e->type] = true;
    EXPECT_GE(e->difficulty, 1);
    EXPECT_LE(e->difficulty, 3);
    EXPECT_FALSE(e->title.empty());
    // Loading can make random choices, such as the MAYBE objects, so each mission starts from the
    // same seed and its result doesn't depend on the missions loaded before it.
    SRand(5);
    std::unique_ptr<MissionDefinition> m(MissionDefinition::Load(e->path.c_str()));
    ASSERT_TRUE(m) << e->path;
    // Types count from 1 and rows from 0: type 12, the free flight, reads expected[11] and so
    // wants no objects, no objectives and the site list "freeflight".
    const Expected& x = expected[e->type - 1];
    EXPECT_EQ(m->type, e->type);
    // The fire mission's spectator is a MAYBE: one or two descriptions.
    if (e->type == kMissionFire)
      EXPECT_TRUE(m->objectCount == 1 || m->objectCount == 2);
    else
      EXPECT_EQ(m->objectCount, x.objects) << e->path;
    EXPECT_EQ(m->objectiveCount, x.objectives) << e->path;
    EXPECT_STREQ(m->siteList, x.site);
    EXPECT_NE(m->missionText[0], '\0');
  }
  for (int t = 1; t <= 12; ++t) EXPECT_TRUE(seen[t]) << t;
  std::unique_ptr<MissionDefinition> fallback(MissionDefinition::Load("lists\\missions\\pontons.txt"));
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->type, kMissionLandOnObjectAndPickup);
  // Read after all the loads, so one search covers the missions of the list and the fallback
  // alike.
  EXPECT_EQ(ReadTestFile("t.log").find("not found"), std::string::npos) << ReadTestFile("t.log");
  gInjuries.Clear();
}

TEST_F(DemoMissions, EveryLanguageHasItsTables) {
  for (int language = 0; language < 5; ++language) {
    Injuries injuries;
    EXPECT_EQ(injuries.Load(InjuriesFileName(language)), 1);
    RankTable ranks;
    ASSERT_EQ(ranks.Load(RanksFileName(language)), 1);
    EXPECT_EQ(ranks.count, 3);
    MissionList list;
    ASSERT_EQ(list.Load(MissionListFileName(language)), 1);
    // Every rank has missions to give.
    for (int r = 0; r < ranks.count; ++r)
      EXPECT_GT(list.CollectByDifficulty(ranks.ranks[r].MinMissionDifficulty,
                                         ranks.ranks[r].MaxMissionDifficulty, nullptr),
                0);
  }
}

// Textures need the renderer's texture classes.
class DemoHumanModels : public DemoMissions {
 protected:
  // A member of the derived class, so it is built after the base's folder and destroyed before
  // that folder goes.
  ScopedRenderer render_;
};

TEST_F(DemoHumanModels, EverySetLoadsDressed) {
  ASSERT_EQ(render_.ok, 1);
  // The pose meshes' own material texture comes with the demo meshes.
  std::filesystem::copy_file("textures/civilian1.pcx", "textures/body.pcx");
  // The path is emptied before the demo's folder is added, so a folder left by an earlier test
  // can't supply a mesh.
  ResetMeshPath();
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  HumanModels models;
  ASSERT_EQ(models.Load("lists\\TextureSets.txt"), 1) << ReadTestFile("t.log");
  EXPECT_EQ(models.groupCount, 2);
  for (HumanModelSet* set : {models.civilian, models.SwimmerSet(), models.HoisterSet(), models.CrewSet()}) {
    ASSERT_TRUE(set);
    for (int i = 0; i < HumanModelSet::kPoseCount; ++i) {
      ASSERT_TRUE(set->Pose(i));
      // The poses are generated with body.pcx as their only material, so -1, no such material,
      // shows that loading the set swapped in a texture of its own.
      EXPECT_EQ(FindMeshMaterial(set->Pose(i), "body.pcx"), -1);  // re-dressed
    }
  }
  // A known group yields a set other than the default one, while a name that no group has falls
  // back to the civilian set.
  EXPECT_NE(models.RandomTextureSet("Civilians"), models.civilian);
  EXPECT_EQ(models.RandomTextureSet("pirates"), models.civilian);
  ResetMeshPath();
}

TEST_F(DemoHumanModels, MissingPoseNamesItsSlot) {
  std::filesystem::copy_file("textures/civilian1.pcx", "textures/body.pcx");
  // Removed after the generator ran, so this one pose is absent and the rest of the cm_ set is
  // there; its slot number is the 13 expected in the log.
  std::filesystem::remove("models/cm_OnRope_WithSling.bsp");
  ResetMeshPath();
  SetMeshPath("models\\", 0);
  SetTexturePath("textures\\", 0);
  HumanModelSet set;
  EXPECT_EQ(set.Load("cm_"), 0);
  EXPECT_NE(ReadTestFile("t.log").find("Unable to load human model cm_ nr 13\n"), std::string::npos);
  ResetMeshPath();
}

}  // namespace
