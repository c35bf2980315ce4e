/*
 * Builds and starts missions, from generated demo files and from short bodies written in the
 * tests, and checks the objects, tasks, time budget, weather and helicopter placement that result.
 * One fixture loads the data a build needs and swaps in its own object grid; a second, derived
 * from it, adds the mission list and records where the helicopter is put. A test goes from file to
 * definition to Build or StartMission, then reads the outcome from the definition and the global
 * gMission. Those globals outlast a single build, so the loops clear the grid between rounds.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "mission/Mission.h"
#include "mission/core/CrewStandIns.h"
#include "mission/core/MissionStart.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/data/MissionList.h"
#include "mission/sim/FlightFlags.h"
#include "platform/Random.h"
#include "tests/MeshTestSupport.h"
#include "tests/MissionTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoMeshes.h"
#include "tools/DemoMissions.h"
#include "tools/DemoScenery.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionModel.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/ObjectLists.h"

namespace {

// The four mission site lists hold this one point, so the site picked is known beforehand and
// distances can be measured from it.
constexpr Vec3 kSite = {10000, 0, 10000};

// The demo's object lists, injuries and missions in a flat, empty area 1
// with every site list the missions name around one site.
class MissionBuilds : public MeshFolderTest, public MissionHarness {
 protected:
  void SetUp() override {
    MeshFolderTest::SetUp();
    Begin();
    ClearResourceLists();
    std::string error;
    // The generators write the files that the loads below read, so they have to run first.
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    ASSERT_TRUE(GenerateDemoScenery(".", error)) << error;
    ASSERT_TRUE(GenerateDemoMissions(".", error)) << error;
    SetCollisionModelPath("models\\", 0);
    ASSERT_EQ(LoadMeshList(kMeshListFile), 1);
    // The collision models are loaded for the meshes just listed, one for each mesh.
    ASSERT_EQ(LoadListedCollisionModels(), MeshCount());
    gInjuries.Clear();
    ASSERT_EQ(gInjuries.Load("lists\\Injuries_english.txt"), 1);
    gObjectLists.Clear();
    ASSERT_EQ(gObjectLists.Load("lists\\ObjectLists.txt"), 1);
    gSiteLists.Clear();
    for (const char* list : {"landsite", "platformsite", "seasite", "freeflight"})
      gSiteLists.Add(list, 1, kSite);
    // Away from the site on both axes, so the direction from base to site has a length to divide
    // by.
    gSiteLists.Add("base", 1, {14000, 0, 14000});
    savedGrid = gObjectGrid;
    gObjectGrid = &grid;
    savedLookup = gSiteAreaGrid;
    // Only area 1 is found, at grid position (0, 0); for another number the lookup reports
    // failure.
    gSiteAreaGrid = [](int number, int* gx, int* gz) {
      *gx = *gz = 0;
      return number == 1;
    };
    gCurrentAreaNumber = 1;
    gFlightFlags.startPosition = 0;
  }
  void TearDown() override {
    // The mission is let go while this fixture's grid is still the current one.
    gMission.Reset();
    gObjectGrid = savedGrid;
    gSiteAreaGrid = savedLookup;
    gSiteLists.Clear();
    gObjectLists.Clear();
    gInjuries.Clear();
    End();
  }
  // Kept out of SetUp so that a test can build with one or both of these sites absent.
  void AddRoute() {
    gSiteLists.Add("hospital", 1, {12000, 0, 10000});
    gSiteLists.Add("dropoffsite", 1, {10000, 0, 12000});
  }
  // Fills in areas, base and start by hand, because tests that use it go to Build without
  // PrepareMission. A file that fails to load gives null.
  std::unique_ptr<MissionDefinition> Load(const char* path) {
    std::unique_ptr<MissionDefinition> m(MissionDefinition::Load(path));
    if (m) {
      m->siteArea = m->baseArea = m->startArea = 1;
      m->base = {14000, 0, 14000};
      m->start = m->base;
    }
    return m;
  }
  // Counts by dynamic type over the dynamic list of every cell, so it finds a fire wherever it was
  // put.
  int FireSources() {
    int n = 0;
    for (int x = 0; x < kGridCells; ++x)
      for (int z = 0; z < kGridCells; ++z)
        for (WorldObject* o = grid.Cell(x, z).dynamicList; o; o = o->nextInCell)
          if (dynamic_cast<FireSource*>(o)) ++n;
    return n;
  }
  // Builds a mission body in a file of its own; the log it wrote.
  std::string BuildBody(const std::string& body, int* built) {
    // The definition is destroyed on return, but what it built stays in gMission and the grid,
    // where callers read it and must clear it.
    WriteTestFile("t.txt", "MISSION \"t\"\n{\nMissionSite landsite\n" + body + "}\n");
    std::unique_ptr<MissionDefinition> m = Load("t.txt");
    // Opened after Load, so the returned log holds just what PickSite and Build wrote. A failed
    // load or pick gives -1, which tells it apart from the 0 of a failed build.
    OpenLog("build.log", "start");
    *built = m && m->PickSite() ? m->Build() : -1;
    return ReadTestFile("build.log");
  }

  ObjectGrid grid;
  ObjectGrid* savedGrid = nullptr;
  AreaGridLookup savedLookup = nullptr;
};

// True for an object that is neither delivered, picked up from another nor attached. These are the
// ones allowed to leave their ring for free ground.
bool Placed(const ObjectDescription& d) {
  return !d.deliver && !d.deliverTo && !d.pickupFrom && !d.attachTo;
}

TEST_F(MissionBuilds, EveryDemoMissionBuildsItsObjectsTasksAndBudget) {
  AddRoute();
  MissionList missions;
  ASSERT_EQ(missions.Load("lists\\Missions_english.txt"), 1);
  for (MissionListEntry* e = missions.head; e; e = e->next) {
    SCOPED_TRACE(e->path);
    gMission.Reset();
    // A fixed seed makes the random choices in loading, site picking and building the same on each
    // run.
    SRand(11);
    std::unique_ptr<MissionDefinition> m = Load(e->path.c_str());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->PickSite(), 1);
    ASSERT_EQ(m->Build(), 1);
    // First index is the place, second the kind registered: 0 victim, 1 cargo, 2 helper.
    int perPlace[2][3] = {};
    // Expected number of tasks of each RescueTask kind, worked out from the description's flags.
    // One object can add to several kinds, but PickupFrom and Pickup together make a single task.
    int kinds[8] = {};
    int fires = 0;
    for (int i = 0; i < m->objectCount; ++i) {
      const ObjectDescription& d = m->objects[i];
      ASSERT_NE(d.created, nullptr) << d.objectName;
      if (d.registered) ++perPlace[d.registerPlace][d.registerKind];
      if (d.deliverTo) ++kinds[1];
      // A deliverId of -2 means that Deliver was given without an id, which makes a different kind
      // of task.
      if (d.deliver) ++kinds[d.deliverId == -2 ? 3 : 4];
      if (d.pickupFrom || d.pickup) ++kinds[2];
      if (d.inspect) ++kinds[7];
      const ObjectListEntry* entry = static_cast<const ObjectListEntry*>(d.entry);
      // A burning object gets one fire source for each fire spot of its list entry.
      if (d.onFire) fires += entry->fireSpotCount;
      // On its ring, or moved from it to free ground by at most 35 m.
      double r = std::hypot(d.created->position.x - kSite.x, d.created->position.z - kSite.z);
      // With a ring of 100 to 200, a placed object may end up between 65 and 235; for the others
      // just rounding is allowed.
      double slack = Placed(d) ? 35.0 + 1e-9 : 1e-9;
      EXPECT_GE(r, d.position[0] - slack) << d.objectName;
      EXPECT_LE(r, d.position[1] + slack) << d.objectName;
      if (d.attachTo) EXPECT_NE(d.created->parent, nullptr);
    }
    for (int place = 0; place < 2; ++place) {
      EXPECT_EQ(gMission.places[place].victimCount, perPlace[place][0]);
      EXPECT_EQ(gMission.places[place].cargoCount, perPlace[place][1]);
      EXPECT_EQ(gMission.places[place].helperCount, perPlace[place][2]);
    }
    int taskKinds[8] = {};
    for (RescueTask* t = gMission.tasks; t; t = t->next) {
      ++taskKinds[t->kind];
      ASSERT_NE(t->subject, nullptr);
      if (t->kind == RescueTask::kUnloadAtObject || t->kind == RescueTask::kHoistDeliver)
        EXPECT_NE(t->deliveryObject, nullptr);
      if (t->kind == RescueTask::kHoistPickup)
        EXPECT_EQ(t->device, gMission.HoistDeviceNeeded());
    }
    for (int k = 0; k < 8; ++k) EXPECT_EQ(taskKinds[k], kinds[k]) << "kind " << k;
    EXPECT_EQ(FireSources(), fires);
    // The last part of the budget depends on the victims. With none at either place it is
    // legTimes[2]; otherwise it is legTimes[5] + 80, or legTimes[4] + 80 as soon as one victim at
    // place 1 has toHospital set.
    double budget = gMission.legTimes[2];
    bool anyone = gMission.places[0].victimCount + gMission.places[1].victimCount > 0;
    bool hospital = false;
    for (int i = 0; i < gMission.places[1].victimCount; ++i)
      hospital = hospital || gMission.places[1].victims[i].person->health.toHospital;
    if (anyone) budget = hospital ? gMission.legTimes[4] + 80 : gMission.legTimes[5] + 80;
    // The fixed amounts 55, 18, 50 and 50 add up to 173 and each objective adds 75, so two
    // objectives give 323 before the legs.
    EXPECT_NEAR(gMission.EstimatedTime(),
                gMission.legTimes[1] + 55 + 18 + 50 + 75 * m->objectiveCount + 50 + budget, 1e-6);
    // These two types are expected to carry the filler text as their name, and the other types a
    // name of their own.
    bool named = m->type != kMissionFire && m->type != kMissionSearchForSuvivors;
    EXPECT_EQ(std::strcmp(m->typeName, "WWWWHHHHHHHAAAAAATTT") != 0, named) << m->typeName;
    // Everything built lies in the site's grid; the grid frees it.
    for (int place = 0; place < 2; ++place) gMission.places[place] = MissionPlace{};
    grid.DeleteAllDynamic();
  }
}

TEST_F(MissionBuilds, BadDescriptionsFailTheBuildWithTheirLine) {
  AddRoute();
  struct Row {
    const char* body;
    const char* line;
  };
  // Each body loads but cannot be built; id 7 belongs to no object. The first row uses an AI name
  // that is known, yet fails like "dancer": it lacks the HelperType, Injury and REGISTER lines
  // that the victim in the injury test has. The \xB4 in the messages is a single byte used as an
  // apostrophe, and the search compares bytes, so a plain ' would not match.
  const Row rows[] = {
      {"MissionType HoistPickup\nCREATE persons\n{\nAI victim\nMovementState Laying\n}\n",
       "unknown AI specified"},
      {"MissionType HoistPickup\nCREATE persons\n{\nAI dancer\n}\n", "unknown AI specified"},
      {"MissionType HoistDeliver\nCREATE box\n{\nAI Cargo\nDeliverTo 7 4 3\n}\n",
       "deliverto ID doesn\xB4t exists"},
      {"MissionType LandAndDeliver\nCREATE box\n{\nAI Cargo\nDeliver 7 4\n}\n",
       "deliverto ID doesn\xB4t exists"},
      {"MissionType HoistPickup\nCREATE box\n{\nPickupFrom 7 4 3\n}\n",
       "PickupFrom ID doesn\xB4t exists"},
      {"MissionType HoistPickup\nCREATE box\n{\nAttachTo 7\n}\n", "Attachto ID doesn\xB4t exists"},
      {"CREATE box\n{\n}\n", "MissionType not specified"},
      {"MissionType HoistPickup\nCREATE nosuchlist\n{\n}\n", "couldn\xB4t find object list: nosuchlist"},
  };
  for (const Row& r : rows) {
    // No result of BuildBody is -2, so a value left unwritten would show.
    int built = -2;
    std::string log = BuildBody(r.body, &built);
    // Must be 0 and not -1: the file was read and a site picked, and the build itself refused.
    EXPECT_EQ(built, 0) << r.body;
    EXPECT_NE(log.find(r.line), std::string::npos) << r.body << log;
    gMission.Reset();
    grid.DeleteAllDynamic();
  }
}

// The sites are added one at a time. With neither, the hospital is reported; with the hospital
// there, the drop-off site is; with both, even a mission without objects builds.
TEST_F(MissionBuilds, AMissingHospitalOrDropOffSiteFailsTheBuild) {
  int built = -2;
  std::string log = BuildBody("MissionType HoistPickup\n", &built);
  EXPECT_EQ(built, 0);
  EXPECT_NE(log.find("Couldn\xB4t find hospital"), std::string::npos) << log;
  gSiteLists.Add("hospital", 1, {12000, 0, 10000});
  log = BuildBody("MissionType HoistPickup\n", &built);
  EXPECT_EQ(built, 0);
  EXPECT_NE(log.find("Couldn\xB4t find dropoffsite"), std::string::npos) << log;
  gSiteLists.Add("dropoffsite", 1, {10000, 0, 12000});
  BuildBody("MissionType HoistPickup\n", &built);
  EXPECT_EQ(built, 1);
}

TEST_F(MissionBuilds, AnEmptyOrUnknownInjuryGroupLeavesThePersonHealthy) {
  AddRoute();
  // A group that has a name but no injuries, linked in at the head of the list by hand with
  // groupCount kept in step.
  InjuryGroup* empty = new InjuryGroup();
  std::snprintf(empty->name, sizeof empty->name, "nothing");
  empty->next = gInjuries.groups;
  gInjuries.groups = empty;
  ++gInjuries.groupCount;
  // A group that is empty, one that does not exist, and a real one to show that the check can tell
  // the difference.
  for (const char* group : {"nothing", "nosuchgroup", "stretchercase"}) {
    int built = -2;
    BuildBody(std::string("MissionType HoistPickup\nCREATE persons\n{\nAI victim\n"
                          "MovementState Laying\nHelperType Stretcher\nInjury ") +
                  group + "\nREGISTER victim field\n}\n",
              &built);
    ASSERT_EQ(built, 1) << group;
    // A reference into the built person, so it has to be used before the delete at the end of the
    // round.
    const HealthRecord& h = gMission.places[kFieldPlace].victims[0].person->health;
    bool injured = std::strcmp(group, "stretchercase") == 0;
    // "Healty" is how the healthy record's name is spelled in the data, and the comparison needs
    // that exact spelling.
    EXPECT_EQ(std::strcmp(h.name, "Healty") != 0, injured) << group << " " << h.name;
    if (injured && h.dying) EXPECT_GT(h.timeToDeath, 600.0);
    gMission.Reset();
    grid.DeleteAllDynamic();
  }
}

}  // namespace

namespace {

// What the last call of the placeHelicopter hook was given. A startKind of -1 means that no call
// has come.
struct Placement {
  int calls = 0;
  int startKind = -1;
  double x = 0, z = 0, height = 0;
  Vec3 velocity{};
  Angles angles{};
};
// Global because the hook's lambda captures nothing and so can write only to data of static
// lifetime.
Placement gPlacement;

class MissionStarts : public MissionBuilds {
 protected:
  void SetUp() override {
    // The base fixture goes first, as it generates the mission list file loaded below.
    MissionBuilds::SetUp();
    AddRoute();
    ASSERT_EQ(gMissionList.Load("lists\\Missions_english.txt"), 1);
    savedHooks = gMissionStartHooks;
    gPlacement = Placement{};
    gMissionStartHooks.placeHelicopter = [](int32_t, int32_t, int32_t kind, double x, double z,
                                            double height, double, const Vec3& v,
                                            const Angles& a) {
      // The right side is built before the assignment, so the old call count is read and carried
      // on.
      gPlacement = {gPlacement.calls + 1, kind, x, z, height, v, a};
    };
  }
  void TearDown() override {
    gMissionStartHooks = savedHooks;
    gMissionList.Clear();
    MissionBuilds::TearDown();
  }
  // The first mission of the list that is not a free flight.
  int SiteMission() {
    for (MissionListEntry* e = gMissionList.head; e; e = e->next)
      if (e->type != kMissionFreeFlight) return e->id;
    return -1;
  }
  MissionStartHooks savedHooks{};
};

TEST_F(MissionStarts, RandomWeatherAndTimeOfDayAreDrawnAndWrittenBack) {
  // Both values lie just outside the valid 0 to 5, and 9 lies outside the 0 to 3 of timeOfDay. The
  // drawn values have to land in the request itself, since StartMission is later given that same
  // request.
  for (int weather : {-1, 6}) {
    MissionRequest request;
    request.weather = weather;
    request.timeOfDay = 9;
    request.missionIndex = SiteMission();
    ASSERT_NE(PrepareMission(&request), nullptr);
    EXPECT_GE(request.weather, 0);
    EXPECT_LE(request.weather, 5);
    EXPECT_GE(request.timeOfDay, 0);
    EXPECT_LE(request.timeOfDay, 3);
  }
}

TEST_F(MissionStarts, AListOfCommentsAloneFliesTheFallbackMission) {
  // The fixture has already loaded the demo list.
  gMissionList.Clear();
  WriteTestFile("lists/comments.txt", ";nothing\n//here\n");
  ASSERT_EQ(gMissionList.Load("lists\\comments.txt"), 1);
  // A file of comments loads without error and leaves no entries, which is what brings in the
  // fallback; the index stays -1.
  ASSERT_EQ(gMissionList.count, 0);
  MissionRequest request;
  request.missionIndex = -1;
  MissionDefinition* m = PrepareMission(&request);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(request.missionIndex, -1);
  EXPECT_EQ(m->type, kMissionLandOnObjectAndPickup);
}

TEST_F(MissionStarts, TheThreeStartPositions) {
  for (int start : {0, 1, 2}) {
    SCOPED_TRACE(start);
    // Cleared each round, so that a count of 1 means this start placed the helicopter exactly
    // once.
    gPlacement = Placement{};
    MissionRequest request;
    request.startPosition = start;
    request.missionIndex = SiteMission();
    MissionDefinition* m = PrepareMission(&request);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->startArea, start == 2 ? m->siteArea : 1);
    ASSERT_EQ(StartMission(request, m), 1);
    EXPECT_EQ(gPlacement.calls, 1);
    EXPECT_EQ(gPlacement.startKind, start);
    // The level unit vector from base to site. From (14000, 14000) to (10000, 10000) the
    // difference is -4000 on both axes and the length about 5657, which gives about -0.707 each.
    Vec3 d = {gMission.site.x - m->base.x, 0, gMission.site.z - m->base.z};
    double len = std::hypot(d.x, d.z);
    d = {d.x / len, 0, d.z / len};
    // Indexed by start position.
    const double heights[3] = {50, 40, 25};
    EXPECT_EQ(gPlacement.height, heights[start]);
    if (start == 2) {
      // Start 2 is 200 short of the site on the line from the base, at about x = 10141 with the
      // numbers above, moving towards the site at speed 1. Starts 0 and 1 are at the base, the
      // first at rest and the second at speed 25.
      EXPECT_NEAR(gPlacement.x, gMission.site.x - 200 * d.x, 1e-6);
      EXPECT_NEAR(gPlacement.z, gMission.site.z - 200 * d.z, 1e-6);
      EXPECT_NEAR(gPlacement.velocity.x, d.x, 1e-9);
    } else {
      EXPECT_NEAR(gPlacement.x, m->base.x, 1e-9);
      EXPECT_NEAR(gPlacement.z, m->base.z, 1e-9);
      EXPECT_NEAR(gPlacement.velocity.z, start == 1 ? 25 * d.z : 0.0, 1e-9);
    }
    // Yaw is measured from the z axis towards x, hence atan2(x, z); for this direction it is about
    // -2.356. Start 0 has a fixed heading of minus a quarter turn.
    if (start != 0) EXPECT_NEAR(gPlacement.angles.yaw, std::atan2(d.x, d.z), 1e-9);
    if (start == 0) EXPECT_NEAR(gPlacement.angles.yaw, -1.5707963267948966, 1e-9);
    EXPECT_EQ(gMission.stage, kStageAtSite);
    grid.DeleteAllDynamic();
  }
}

TEST_F(MissionStarts, AReplayOfOneDefinitionBuildsTheSameMission) {
  MissionRequest request;
  request.timeOfDay = 3;
  request.weather = 4;
  request.missionIndex = SiteMission();
  MissionDefinition* m = PrepareMission(&request);
  ASSERT_NE(m, nullptr);
  // Holds copies, because the objects are deleted before the two starts are compared.
  struct Seen {
    double hour, wind, gust, direction;
    Vec3 site;
    std::vector<Vec3> objects;
    std::string briefing;
  };
  auto start = [&] {
    EXPECT_EQ(StartMission(request, m), 1);
    Seen s{gMissionHour, gMissionWind.speed, gMissionWind.gust, gMissionWind.direction,
           gMission.site, {}, m->missionText};
    for (int i = 0; i < m->objectCount; ++i) s.objects.push_back(m->objects[i].created->position);
    grid.DeleteAllDynamic();
    return s;
  };
  // No seed is set between the two starts, so the repetition has to come from StartMission and the
  // definition.
  Seen a = start();
  // Whatever hung on the hook went with the rebuilt world.
  cable.AttachLoad(NewObject({}), 2, 0, 10);
  Seen b = start();
  EXPECT_EQ(cable.load, nullptr);
  // For timeOfDay 3 the hour runs on past 24 instead of wrapping to 0.
  EXPECT_GE(a.hour, 22);
  EXPECT_LE(a.hour, 29);
  // Compared for equality and not nearness: a replay must repeat the very same values.
  EXPECT_EQ(a.hour, b.hour);
  EXPECT_EQ(a.wind, b.wind);
  EXPECT_EQ(a.gust, b.gust);
  EXPECT_EQ(a.direction, b.direction);
  EXPECT_EQ(a.site.x, b.site.x);
  EXPECT_EQ(a.briefing, b.briefing);
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (size_t i = 0; i < a.objects.size(); ++i) {
    EXPECT_EQ(a.objects[i].x, b.objects[i].x);
    EXPECT_EQ(a.objects[i].z, b.objects[i].z);
  }
  EXPECT_GE(gMissionWind.speed, 5);
  EXPECT_LE(gMissionWind.speed, 15);
  EXPECT_EQ(gFlightFlags.nightLights, 1);
}

}  // namespace
