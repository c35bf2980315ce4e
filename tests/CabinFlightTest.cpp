// The cabin's crew work in the running simulation on the demo installation:
// the crew keys through the real poll and step, the console texts, the
// devices on the hook and stowed in the cabin, the rescue swimmer and the
// direct hoister sent by their keys. The hovering helicopter with the basket
// below it is drawn through the render side into a screenshot (kept in the
// folder KVL2_CABIN_SHOTS names, else in the test's own folder).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/frame/FrameMailbox.h"
#include "engine/frame/HandOverData.h"
#include "engine/language/LanguageIds.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "heli/cabin/Cabin.h"
#include "heli/camera/Camera.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/crew/CrewVoice.h"
#include "mission/data/MissionList.h"
#include "mission/sim/MessageConsole.h"
#include "tests/SimulationTestSupport.h"

namespace {

class CabinInFlight : public SimulationFixture {
 protected:
  // A second start-up builds a new helicopter but keeps the camera, which
  // would send the crew keys to the first one.
  void SetUp() override {
    delete gCamera;
    gCamera = nullptr;
    SimulationFixture::SetUp();
  }
  // The demo mission of that file, started in the air before its site.
  void StartDemoMission(const char* file) {
    int id = -1;
    for (MissionListEntry* e = gMissionList.head; e; e = e->next)
      if (e->path.find(file) != std::string::npos) id = e->id;
    ASSERT_GE(id, 0) << file;
    MissionRequest request;
    request.missionIndex = id;
    request.physicsMode = 1;
    request.timeOfDay = 1;
    request.weather = 0;
    request.startPosition = 2;
    MissionDefinition* mission = PrepareMission(&request);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(StartMission(request, mission), 1);
    for (int k = kCrewCollective; k <= kCrewCyclicBank; ++k)
      gCrewKeys->bindings[k].kind = InputBindingKind::Empty;
  }
  // A hover `height` m above the point, facing along +x.
  void HoverOver(const Vec3& at, double height) {
    hold_ = {at.x, 0.0, at.z};
    hoverHeight_ = height;
    gMissionStartHooks.placeHelicopter(1, 0, 1, hold_.x, hold_.z, height, 100.0, kZeroVector,
                                       Angles{1.5707963, 0.0, 0.0});
  }
  Stick HoverStick() const {
    return HoverHoldStick(hold_.x, hold_.z, hoverHeight_);
  }
  template <typename F>
  bool HoverUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step(HoverStick());
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // A key held for one hovering step and let go for the next.
  void Press(int key) {
    gKeyTable[key] = 1;
    Step(HoverStick());
    gKeyTable[key] = 0;
    Step(HoverStick());
  }
  // The door open, the crew's checklist run to its ready call-outs.
  void OpenDoor() {
    Press((VK_F1 + 2 - 1));
    ASSERT_TRUE(HoverUntil([] { return gHelicopter->doorOpening == 1.0; }, 30 * 5));
  }
  static bool ConsoleSays(int textId) {
    const std::string text = gLanguage.Text(textId);
    for (int i = gMessageConsole.head; i != gMessageConsole.tail; i = (i + 1) % kConsoleSlots)
      if (std::string(gMessageConsole.lines[i]).find(text) != std::string::npos) return true;
    return false;
  }
  // How often the last published packet draws the mesh.
  static int Drawn(const Mesh* mesh) {
    FrameSlot* slot = gLatestFrameSlot.load();
    if (!slot || !mesh) return -1;
    const auto* packet = reinterpret_cast<const HandOverData*>(slot->buffer);
    int n = 0;
    for (int i = 0; i < packet->meshCount; ++i) n += packet->meshes[i].mesh == mesh;
    return n;
  }
  bool Shot(const std::string& name) {
    return DrawAndSaveFrame("KVL2_CABIN_SHOTS", name);
  }
  static Person* FieldVictim() {
    const MissionPlace& field = gMission.places[kFieldPlace];
    return field.victimCount > 0 ? field.victims[0].person : nullptr;
  }
  template <typename T>
  static T* Helper(int place) {
    const MissionPlace& p = gMission.places[place];
    for (int i = 0; i < p.helperCount; ++i)
      if (T* t = dynamic_cast<T*>(p.helpers[i])) return t;
    return nullptr;
  }

  Vec3 hold_ = kZeroVector;
  double hoverHeight_ = 10.0;
};

// F5, F6 and F7 rig the basket, the sling and the litter in turn, each
// taken off again before the next; the other two stay stowed in the cabin.
TEST_F(CabinInFlight, CrewKeysRigEachDeviceWhileTheOthersStayStowed) {
  StartDemoMission("hoistpickup.txt");
  Person* victim = FieldVictim();
  ASSERT_NE(victim, nullptr);
  HoverOver({victim->position.x - 15.0, 0.0, victim->position.z}, 12.0);
  HoverUntil([] { return false; }, 30 * 2);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(gMission.stage, kStageAtSite);
  OpenDoor();
  ASSERT_FALSE(HasFatalFailure());
  HoistCable* cable = gHoistCable;
  struct Row {
    int key;
    int32_t device;
    int deployedText;
  };
  const Row rows[] = {{(VK_F1 + 5 - 1), kDeviceBasket, TXT_BasketDeployed},
                      {(VK_F1 + 6 - 1), kDeviceSling, TXT_SlingDeployed},
                      {(VK_F1 + 7 - 1), kDeviceLitter, TXT_LitterDeployed}};
  const int32_t devices[] = {kDeviceBasket, kDeviceSling, kDeviceLitter};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    Press(row.key);
    EXPECT_TRUE(ConsoleSays(row.deployedText));
    ASSERT_TRUE(HoverUntil([&] { return cable->device == row.device; }, 30 * 6));
    ASSERT_TRUE(HoverUntil([] { return gHelicopter->hoist->boomPosition == 0.0; }, 30 * 5));
    for (int32_t d : devices)
      EXPECT_EQ(Drawn(cable->deviceMeshes[d]), 1) << "device " << d << (d == row.device ? " on the hook" : " stowed");
    if (row.device == kDeviceBasket) {
      // Paid out below the hovering helicopter, as the player sees it.
      cable->SetAutoLength(1, 6.0);
      ASSERT_TRUE(HoverUntil([&] { return std::fabs(cable->length - 6.0) < 0.15; }, 30 * 10));
      cable->SetAutoLength(0, 0.2);
      HoverUntil([] { return false; }, 30 * 2);
      EXPECT_GT(cable->hookPosition.y, gHelicopter->position.y + 4.0) << "the basket hangs below";
      SimSetViewMode(8);
      for (int i = 0; i < 20; ++i) {
        SimSetCrashView(3.0);
        Step(HoverStick());
      }
      EXPECT_TRUE(Shot("cabin_basket_below.bmp"));
      cable->SetAutoLength(1, 0.2);
      ASSERT_TRUE(HoverUntil([&] { return cable->length < 0.3; }, 30 * 10));
      cable->SetAutoLength(0, 0.2);
    }
    // Off again by the same key.
    Press(row.key);
    ASSERT_TRUE(HoverUntil([] { return gCabinState.rigging == 0; }, 30 * 8));
    EXPECT_EQ(cable->device, kDeviceHookOnly);
  }
}

TEST_F(CabinInFlight, TheSwimmerJumpsFromTheDoorOnTheReleaseKey) {
  StartDemoMission("swimmer.txt");
  Person* victim = FieldVictim();
  RescueSwimmer* swimmer = Helper<RescueSwimmer>(kHeliPlace);
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(swimmer, nullptr);
  HoverOver({victim->position.x - 12.0, 0.0, victim->position.z}, 7.0);
  HoverUntil([] { return false; }, 30 * 2);
  ASSERT_FALSE(HasFatalFailure());
  OpenDoor();
  ASSERT_FALSE(HasFatalFailure());
  // The crew lets him go once the checklist allows it.
  ASSERT_TRUE(HoverUntil([] { return CrewVoice::SwimmerDeployAllowed(); }, 30 * 40));
  Press((VK_F1 + 3 - 1));
  EXPECT_EQ(Helper<RescueSwimmer>(kFieldPlace), swimmer);
  EXPECT_EQ(gCabinState.swimmerOut, 1);
  EXPECT_TRUE(HoverUntil([&] { return swimmer->state == Swimming; }, 30 * 5));
  // With him in the water the crew may rig the basket: F5, and the basket
  // let down below the hover over the sea.
  HoistCable* cable = gHoistCable;
  Press((VK_F1 + 5 - 1));
  EXPECT_TRUE(ConsoleSays(TXT_BasketDeployed));
  ASSERT_TRUE(HoverUntil([&] { return cable->device == kDeviceBasket; }, 30 * 6));
  ASSERT_TRUE(HoverUntil([] { return gHelicopter->hoist->boomPosition == 0.0; }, 30 * 5));
  cable->SetAutoLength(1, 3.0);
  ASSERT_TRUE(HoverUntil([&] { return std::fabs(cable->length - 3.0) < 0.15; }, 30 * 10));
  cable->SetAutoLength(0, 0.2);
  SimSetViewMode(8);
  for (int i = 0; i < 45; ++i) {
    SimSetCrashView(2.5);
    Step(HoverStick());
  }
  EXPECT_GT(cable->hookPosition.y, gHelicopter->position.y + 2.0) << "the basket hangs below";
  EXPECT_LT(cable->hookPosition.y, 0.0) << "above the sea";
  EXPECT_TRUE(Shot("cabin_basket_over_sea.bmp"));
  // Released again: recalled.
  Press((VK_F1 + 3 - 1));
  EXPECT_EQ(gCabinState.swimmerOut, 0);
}

TEST_F(CabinInFlight, TheDirectHoisterGoesDownOnTheHookKeyAndComesBack) {
  StartDemoMission("directhoist.txt");
  Person* victim = FieldVictim();
  DirectHoister* hoister = Helper<DirectHoister>(kHeliPlace);
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(hoister, nullptr);
  HoverOver({victim->position.x - 9.0, 0.0, victim->position.z}, 9.0);
  HoverUntil([] { return false; }, 30 * 2);
  ASSERT_FALSE(HasFatalFailure());
  OpenDoor();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(HoverUntil([] { return CrewVoice::SwimmerDeployAllowed(); }, 30 * 40));
  Press((VK_F1 + 4 - 1));
  EXPECT_TRUE(ConsoleSays(TXT_SwimmerOnRope));
  EXPECT_EQ(gHoistCable->load, hoister);
  EXPECT_EQ(gHoistCable->loadKind, kLoadSlingPerson);
  EXPECT_EQ(Helper<DirectHoister>(kFieldPlace), hoister);
  // Taken back in on the same key while the cable is still short.
  Press((VK_F1 + 4 - 1));
  EXPECT_EQ(gHoistCable->load, nullptr);
  EXPECT_EQ(Helper<DirectHoister>(kHeliPlace), hoister);
  EXPECT_EQ(gCabinState.swimmerOut, 0);
}

}  // namespace
