/*
 * Checks that the missions, the object lists and the meshes, written by three separate generators,
 * fit together. Each mission of the list is loaded, each object it names is looked up in the
 * object lists, and each entry found there must have a mesh, a collision model, a weight and the
 * extra fields its kind calls for. The resource lists and injuries are loaded before the missions,
 * and the log is searched at the end for lookups that failed quietly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "platform/Random.h"
#include "tests/MeshTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoMissions.h"
#include "tools/DemoScenery.h"
#include "world/collision/CollisionModel.h"
#include "world/scenery/ObjectLists.h"

namespace {

// What a mission needs of the template it creates from each list.
struct ExpectedList {
  // The name a mission uses for the object, compared exactly and with case.
  const char* list;
  bool weightAndHook, personArea, cargopos, fire;
};
// One row for each list the missions may use. A pontoon entry, for example, must have a person
// area and a cargo position but no fire spots.
const ExpectedList kExpected[] = {
    {"persons", false, false, false, false}, {"crew", false, false, false, false},
    {"box", true, false, false, false},      {"pontoon", false, true, true, false},
    {"boat", false, true, false, false},     {"wreck", false, false, false, true},
};

class DemoObjectLists : public MeshFolderTest {};

TEST_F(DemoObjectLists, EveryObjectADemoMissionCreatesResolvesWithItsFields) {
  ClearResourceLists();
  std::string error;
  ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
  ASSERT_TRUE(GenerateDemoScenery(".", error)) << error;
  ASSERT_TRUE(GenerateDemoMissions(".", error)) << error;
  SetCollisionModelPath("models\\", 0);
  ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
  // Equal counts mean that each listed mesh got its collision model, so the mesh list has to be
  // loaded first.
  ASSERT_EQ(LoadListedCollisionModels(), MeshCount());
  gInjuries.Clear();
  ASSERT_EQ(gInjuries.Load("lists\\Injuries_english.txt"), 1);
  ObjectLists lists;
  ASSERT_EQ(lists.Load("lists\\ObjectLists.txt"), 1);
  MissionList missions;
  ASSERT_EQ(missions.Load("lists\\Missions_english.txt"), 1);
  int checked = 0;
  for (MissionListEntry* e = missions.head; e; e = e->next) {
    SRand(3);
    std::unique_ptr<MissionDefinition> m(MissionDefinition::Load(e->path.c_str()));
    ASSERT_TRUE(m) << e->path;
    for (int i = 0; i < m->objectCount; ++i) {
      const char* name = m->objects[i].objectName;
      ObjectList* list = lists.Find(name);
      ASSERT_NE(list, nullptr) << e->path << ": " << name;
      // Stays null when a mission names a list without a row in kExpected, which stops the test: a
      // new kind of mission object needs a row there too.
      const ExpectedList* x = nullptr;
      for (const ExpectedList& c : kExpected)
        if (std::strcmp(c.list, name) == 0) x = &c;
      ASSERT_NE(x, nullptr) << name;
      for (ObjectListEntry* o = list->head; o; o = o->next) {
        EXPECT_NE(o->mesh, nullptr) << name;
        EXPECT_NE(o->model, nullptr) << name;
        EXPECT_GT(o->weight, 0.0) << name;
        if (x->weightAndHook) {
          EXPECT_LT(o->hookpos.y, 0.0) << name;  // above the box's base
        }
        // Checked both ways: a list that should have no person area fails if an entry has one.
        EXPECT_EQ(o->hasPersonArea, x->personArea ? 1 : 0) << name;
        EXPECT_EQ(o->hasCargopos, x->cargopos ? 1 : 0) << name;
        if (x->fire) {
          EXPECT_GE(o->fireSpotCount, 1) << name;
        } else {
          EXPECT_EQ(o->fireSpotCount, 0) << name;
        }
      }
      ++checked;
    }
  }
  // Without this the test would pass if no mission had any objects.
  EXPECT_GT(checked, 0);
  ClearResourceLists();
  // A miss would have fallen back to the first mesh with a message.
  EXPECT_EQ(ReadTestFile("test.log").find("not found"), std::string::npos) << ReadTestFile("test.log");
}

}  // namespace
