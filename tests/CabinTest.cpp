// The crew's work at the cabin door (Helicopter::UpdateCabin) with the
// hoist's own boom and cable, on a recording services double, a small fake
// mission of two places and a stub world.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "heli/cabin/Cabin.h"
#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "heli/hoist/Mover.h"
#include "world/objects/ObjectGrid.h"
#include "tests/TestSupport.h"

namespace {

// One step is a thirtieth of a second, so step counts below read as time: 30 steps are 1 s, and a
// loop limit of 300 is 10 s.
constexpr double kDt = 1.0 / 30.0;

// The mission's lists: place, then victims 0, cargo 1, helpers 2.
int ListOf(int32_t kind) { return kind == kLoadVictim ? 0 : kind == kLoadCargo ? 1 : 2; }

// The small mission and the record of what the cabin asked for. In lists[place][list] place 0 is
// the cabin and place 1 the field. The pointers are not owned here; the fixture's people vector
// keeps the objects alive.
struct Fake {
  std::vector<WorldObject*> lists[2][3];
  std::map<WorldObject*, int32_t> helperType;  // HelperType of each crew member
  std::map<WorldObject*, int32_t> waitsFor;    // HelperType a victim waits for
  std::map<WorldObject*, int32_t> role, job, inWater, pose;
  std::map<WorldObject*, Vec3> target;
  std::vector<std::string> console;
  std::vector<int32_t> errors;
  std::vector<SpeechId> speech;
  std::vector<std::string> crew;  // crew-voice and crew-person calls in order
  std::vector<std::pair<int32_t, double>> spots;  // cabinSpot calls
  int32_t missionType = 8;
  int32_t changeAllowed = 1, deployAllowed = 1, readyGiven = 1;
  double ground = 0.0;  // world y of the flat ground (0 the sea)
  Vec3 hookOffset = {0, -1.5, 0};  // the demo crate's

  // Compares by pointer, so a test can tell which list holds an object, or that none does while it
  // is being handed out.
  bool Has(int place, int list, WorldObject* o) const {
    for (WorldObject* x : lists[place][list])
      if (x == o) return true;
    return false;
  }
  int Count(const std::string& key) const {
    int n = 0;
    for (const std::string& s : console) n += s == key;
    return n;
  }
  // A count, not a flag: comparing with 1 also catches an error reported twice, and comparing with
  // 0 shows that it was not reported.
  int Errors(int32_t e) const {
    int n = 0;
    for (int32_t x : errors) n += x == e;
    return n;
  }
};
// Global because the service hooks are lambdas without captures and can reach their state only
// this way.
Fake gFake;

// Returns the first object in list order that passes both filters, not the closest one, so with
// several candidates the order of the Put calls decides. Without a match it gives nullptr. A null
// `types` switches the type filter off.
WorldObject* Nearest(const std::vector<WorldObject*>& list, const Vec3& p, double radius,
                     const std::map<WorldObject*, int32_t>* types, int32_t type) {
  for (WorldObject* o : list) {
    // An object without an entry in the map is skipped like one of the wrong type, so a victim put
    // down without a helper type is not found as waiting for anyone.
    if (types) {
      auto it = types->find(o);
      if (it == types->end() || it->second != type) continue;
    }
    const Vec3 d = {o->position.x - p.x, o->position.y - p.y, o->position.z - p.z};
    // Compared squared to spare the root: with radius 2 an offset of (1, 1, 1) gives 3 against 4
    // and passes. A radius of zero or less means no limit.
    if (radius > 0.0 && DotProduct(d, d) > radius * radius) continue;
    return o;
  }
  return nullptr;
}

// Starts from the default services, so a hook not replaced here keeps its default. The lambdas
// look gFake up at each call, which lets a test change its fields after the binding.
void BindFake() {
  HelicopterServices& s = gHelicopterServices;
  s = DefaultHelicopterServices();
  s.consoleMessage = [](const char* key) { gFake.console.push_back(key); };
  s.reportProcedureError = [](int32_t e) { gFake.errors.push_back(e); };
  s.missionType = [] { return gFake.missionType; };
  s.nearestHelper = [](const Vec3& p, double r, int32_t type, int32_t place) {
    return Nearest(gFake.lists[place][2], p, r, &gFake.helperType, type);
  };
  s.nearestWaitingVictim = [](const Vec3& p, double r, int32_t type, int32_t place) {
    return Nearest(gFake.lists[place][0], p, r, &gFake.waitsFor, type);
  };
  s.nearestCargo = [](const Vec3& p, double r, int32_t place) {
    return Nearest(gFake.lists[place][1], p, r, nullptr, 0);
  };
  s.nearestVictim = [](const Vec3& p, double r, int32_t place) {
    return Nearest(gFake.lists[place][0], p, r, nullptr, 0);
  };
  s.addToPlace = [](WorldObject* o, int32_t kind, int32_t place) {
    gFake.lists[place][ListOf(kind)].push_back(o);
  };
  s.removeFromPlace = [](WorldObject* o, int32_t kind, int32_t place) {
    auto& l = gFake.lists[place][ListOf(kind)];
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == o) {
        // Only the first entry goes, and the loop must end here because the erase shifts the
        // indexes behind it. An object that is not in the list is passed over silently.
        l.erase(l.begin() + long(i));
        return;
      }
  };
  // The cable's own move of a load into the cabin.
  s.moveHoistLoad = [](WorldObject* o, int32_t kind, int32_t to) {
    // With two places, 1 - to is the other one. Going through the bound hooks keeps the move the
    // same as a removal and an addition made one by one.
    gHelicopterServices.removeFromPlace(o, kind, 1 - to);
    gHelicopterServices.addToPlace(o, kind, to);
  };
  s.cabinSpot = [](int32_t spot, double t) {
    gFake.spots.push_back({spot, t});
    // The spot and the travel come back as coordinates, so a drawn position tells which arguments
    // were used: spot 2 at 0.25 gives (2, 0.25, 0).
    return Vec3{double(spot), t, 0.0};
  };
  s.cargoHookOffset = [](WorldObject*) { return gFake.hookOffset; };
  s.recallCrew = [](WorldObject*) { gFake.crew.push_back("recall"); };
  s.sendCrewToMission = [](WorldObject*) { gFake.crew.push_back("send"); };
  s.setCrewRole = [](WorldObject* o, int32_t r) { gFake.role[o] = r; };
  s.setCrewJob = [](WorldObject* o, int32_t j) { gFake.job[o] = j; };
  s.setInWater = [](WorldObject* o, int32_t w) { gFake.inWater[o] = w; };
  s.setPersonPose = [](WorldObject* o, int32_t p) { gFake.pose[o] = p; };
  s.setPersonTarget = [](WorldObject* o, const Vec3& t) { gFake.target[o] = t; };
  s.cancelChecklist = [] { gFake.crew.push_back("cancel checklist"); };
  // The four ready call-outs share one flag. Setting readyGiven to 0 makes whatever the crew does
  // next premature, whichever device or person it concerns.
  s.stretcherReadyGiven = [] { return gFake.readyGiven; };
  s.rescueDeviceReadyGiven = [] { return gFake.readyGiven; };
  s.equipmentReadyGiven = [] { return gFake.readyGiven; };
  s.swimmerReadyGiven = [] { return gFake.readyGiven; };
  s.deviceChangeAllowed = [](int32_t) { return gFake.changeAllowed; };
  s.swimmerDeployAllowed = [] { return gFake.deployAllowed; };
  s.saySwimmerAway = [] { gFake.crew.push_back("swimmer away"); };
  s.sayStretcherMoving = [] { gFake.crew.push_back("stretcher moving"); };
  // The device number is part of the recorded text, so a test checks both the call-out and the
  // device it was made for.
  s.sayBoomingOut = [](int32_t d) { gFake.crew.push_back("booming out " + std::to_string(d)); };
  s.resetHoistCallouts = [] { gFake.crew.push_back("reset hoist callouts"); };
}

// Runs a real Helicopter with its own hoist and cable against the fakes. SetUp leaves it hovering
// with the door fully open and the cabin reset; a test puts people into the two places, sends
// requests through Step and reads the lists, the records and the cable.
class CabinTest : public ::testing::Test {
 protected:
  // The world, the sound and the services are bound before the helicopter is built, so whatever
  // its construction calls already meets the doubles. A fresh gFake keeps one test's records out
  // of the next.
  void SetUp() override {
    OpenLog("test.log", "start");
    gFake = Fake{};
    gFlightWorld = DefaultFlightWorld();
    // Reads the height at call time, so a test may raise the ground after SetUp.
    gFlightWorld.terrainHeight = [](double, double) { return gFake.ground; };
    // Up is negative y in this world, so flat ground has the normal (0, -1, 0) and heights are
    // subtracted.
    gFlightWorld.terrainNormal = [](double, double, Vec3* n) { *n = {0, -1, 0}; };
    gFlightWorld.querySegment = [](const Vec3*, const Vec3*, CollisionResult*) { return 0; };
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterSound.play = [](const char*, double, double, const Vec3*, const Vec3*) {
      return VoiceHandle(1);
    };
    gHelicopterSound.update = [](VoiceHandle, double, double, const Vec3*, const Vec3*) {};
    gHelicopterSound.stop = [](VoiceHandle) {};
    gHelicopterSound.say = [](SpeechId id) { gFake.speech.push_back(id); };
    BindFake();
    heli = new Helicopter();
    FlightModelState& f = gFlightModel;
    f.dt = kDt;
    f.velocity = kZeroVector;
    f.wind = kZeroVector;
    f.inducedVelocity = 0.0;
    hoist = heli->hoist;
    cable = hoist->cable;
    Hover(10.0);
    // Both the command and the opening are set, because the tests meet two different checks: a
    // closed command refuses a rigging, while an opening of 0.99 already stops the stretcher team
    // and the direct hoister.
    heli->doorCommand = 1;
    heli->doorOpening = 1.0;
    heli->ResetCabin();
  }
  // The packet and the grid are locals of a test body and are gone by now, so their global
  // pointers are cleared before the helicopter is deleted. The doubles are taken away last, so the
  // helicopter's destruction still meets them.
  void TearDown() override {
    SetHandOverData(nullptr);
    gObjectGrid = nullptr;
    delete heli;
    gHelicopterSound = DefaultHelicopterSound();
    gHelicopterServices = DefaultHelicopterServices();
    gFlightWorld = DefaultFlightWorld();
  }
  // The helicopter's origin this far above the ground.
  void Hover(double metres) {
    // Metres above the ground become a smaller y: 10 over the sea gives -10, and 7 over ground at
    // -1 gives -8. The ground must therefore be set before this is called.
    heli->position = {0.0, gFake.ground - metres, 0.0};
    // The turned heading makes local and world axes differ, so a door point left in the
    // helicopter's own coordinates would not pass for a world position.
    heli->angles = {0.3, 0, 0};
    // The matrix has to follow the new position and angles first, or the door point below would be
    // computed from the pose before.
    heli->UpdateMatrix();
    const Vec3 door = {0.7, 1.43, 1.63};
    TransformPoint(&heli->world, &door, &gCabinDoorPoint);
  }
  // One step of the cabin and the hoist, as Helicopter::Update runs them,
  // with the requests of this step.
  void Step(std::initializer_list<int> requests = {}) {
    // Requests are flags, so the order in which a test lists them has no effect; the cabin's own
    // order decides.
    for (int r : requests) heli->cabinRequests[r] = 1;
    // The cabin runs before the hoist and so acts on the boom and cable of the step before. The
    // grid comes between them, so an object the cabin has just put in motion can move in the same
    // step.
    heli->UpdateCabin(kDt);
    if (gObjectGrid) gObjectGrid->Update(kDt);
    hoist->Update(kDt);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Adds an object to a place's list and returns a pointer that stays valid until the fixture
  // ends, even when the vector grows, since each object has its own allocation. For a victim
  // helperType says whom he waits for, for a crew member what he is; cargo gets no entry.
  WorldObject* Put(int place, int32_t kind, int32_t helperType = 0) {
    people.push_back(std::make_unique<WorldObject>());
    WorldObject* o = people.back().get();
    o->mass = 70.0;
    o->position = {5.0, gFake.ground, 5.0};
    gFake.lists[place][ListOf(kind)].push_back(o);
    if (kind == kLoadVictim && helperType) gFake.waitsFor[o] = helperType;
    if (kind != kLoadVictim && kind != kLoadCargo) gFake.helperType[o] = helperType;
    return o;
  }

  // Indexes into cabinRequests. The release and hook keys serve several missions: release sends
  // the swimmer or the stretcher team, hook lowers the swimmer, the direct hoister, the cargo or
  // the victim.
  static constexpr int kRelease = 0, kBasket = 1, kSling = 2, kLitter = 3, kHook = 4;
  Helicopter* heli = nullptr;
  Hoist* hoist = nullptr;
  HoistCable* cable = nullptr;
  std::vector<std::unique_ptr<WorldObject>> people;
};

// Each refusal of a rig request shows its text and changes nothing.
TEST_F(CabinTest, RigRefusalsShowTheirConsoleText) {
  WorldObject load;
  struct Row {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture and get everything they change as
    // arguments or through globals.
    void (*arrange)(Helicopter*, HoistCable*, WorldObject*);
    int32_t device;
    const char* text;
  };
  const Row rows[] = {
      {"door closed", [](Helicopter* h, HoistCable*, WorldObject*) { h->doorCommand = 0; },
       kDeviceBasket, "DoorIsNotOpen"},
      {"rigging", [](Helicopter*, HoistCable*, WorldObject*) { gCabinState.rigging = 1; },
       kDeviceBasket, "HoistIsInUse"},
      {"sling on the hook", [](Helicopter*, HoistCable* c, WorldObject*) { c->SetDevice(2); },
       kDeviceBasket, "HoistIsInUse"},
      {"a load on the hook",
       [](Helicopter*, HoistCable* c, WorldObject* o) { c->AttachLoad(o, kLoadCargo, 1, 10); },
       kDeviceLitter, "HoistIsInUse"},
      {"cable down", [](Helicopter*, HoistCable* c, WorldObject*) { c->SetLength(1.95); },
       kDeviceSling, "HoistIsDown"},
      {"change not allowed", [](Helicopter*, HoistCable*, WorldObject*) { gFake.changeAllowed = 0; },
       kDeviceSling, "NotPossible"},
  };
  // Each row first restores a state with the door open, nothing being rigged, a bare hook and a
  // short cable, then spoils one thing. The refusal so has a single cause, and no row inherits the
  // load or device of the one before.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gFake.console.clear();
    gFake.changeAllowed = 1;
    gCabinState = CabinState{};
    heli->doorCommand = 1;
    cable->AttachLoad(nullptr, kLoadNone, 0, 0.0);
    cable->SetDevice(kDeviceHookOnly);
    cable->SetLength(0.2);
    row.arrange(heli, cable, &load);
    // Taken after the row's own change, because some rows alter the device or the length
    // themselves; it is this altered state that the refusal must leave alone.
    const int32_t device = cable->device;
    const double length = cable->length;
    EXPECT_EQ(heli->RigDevice(row.device), 0);
    ASSERT_EQ(gFake.console.size(), 1u);
    EXPECT_EQ(gFake.console[0], row.text);
    EXPECT_EQ(cable->device, device);
    EXPECT_EQ(cable->length, length);
    // Neither the cable nor the boom may have started its automatic move: the checks have to come
    // before the first change.
    EXPECT_EQ(cable->autoLength, 0);
    EXPECT_EQ(hoist->autoBoom, 0);
  }
}

// The requests run sling, litter, basket: the first starts rigging and the
// others of the same step are refused.
TEST_F(CabinTest, RigRequestsRunSlingLitterBasketInOneStep) {
  Step({kBasket, kLitter, kSling});
  ASSERT_EQ(gFake.console.size(), 3u);
  EXPECT_EQ(gFake.console[0], "SlingDeployed");
  EXPECT_EQ(gFake.console[1], "HoistIsInUse");
  EXPECT_EQ(gFake.console[2], "HoistIsInUse");
  EXPECT_EQ(gCabinState.riggedDevice, kDeviceSling);
  EXPECT_EQ(gCabinState.rigging, 1);
  // The requests last one step.
  for (int32_t r : heli->cabinRequests) EXPECT_EQ(r, 0);
  Step();
  EXPECT_EQ(gFake.console.size(), 3u);
}

// Putting the basket on: it travels to the hook in 1 s while the boom
// swings in and the cable takes its rig length, then the boom swings out
// with the basket on the hook. Taking it off brings it back to its spot.
TEST_F(CabinTest, RiggingABasketOnAndOffWithTheAutomaticBoomAndCable) {
  Step({kBasket});
  EXPECT_EQ(gFake.console.back(), "BasketDeployed");
  EXPECT_EQ(cable->autoLength, 1);
  EXPECT_DOUBLE_EQ(cable->autoTarget, kRigLengthBasket);
  EXPECT_EQ(hoist->boomCommand, 0) << "the boom swings in";
  // With the step of the request these make 15, or 0.5 s of the 1 s way. The device thus already
  // moves in the step that asks for it.
  Steps(14);
  EXPECT_NEAR(gCabinState.stowed[0], 0.5, 1e-9) << "half way after 0.5 s";
  EXPECT_EQ(cable->device, kDeviceHookOnly);
  int steps = 15;
  // The step limit keeps a rigging that never ends from hanging the test; the assertion after the
  // loop then reports it.
  while (cable->device != kDeviceBasket && steps < 300) {
    Step();
    ++steps;
  }
  ASSERT_EQ(cable->device, kDeviceBasket);
  // The boom needs 3 s to come in; the device waits at the hook till then
  // (the cabin sees the boom of the step before, which has swung back a
  // step since).
  EXPECT_GE(steps, 86);
  // The bounds come from the 3 s swing: 0.95 of it is 2.85 s or 85.5 steps, so 86 is the first
  // whole step, and 90 steps are the full swing.
  EXPECT_LE(steps, 90);
  EXPECT_EQ(gCabinState.stowed[0], 1.0);
  // One step moves the boom by 1/90 of its way, which is the margin for the step it has already
  // swung back.
  EXPECT_GE(hoist->boomPosition, 0.95 - 1.0 / 90.0);
  EXPECT_LE(cable->length, kRigLengthBasket + 0.3);
  EXPECT_EQ(gCabinState.rigging, 0);
  EXPECT_EQ(hoist->autoBoom, 0);
  EXPECT_EQ(hoist->boomCommand, 1) << "and swings out again";
  EXPECT_EQ(cable->autoLength, 0);
  EXPECT_EQ(gFake.crew.back(), "booming out 1");
  EXPECT_TRUE(hoist->HookInUse());

  // Off again: no console text, the boom in first.
  Steps(100);
  // Command and position run opposite ways: command 1 swings the boom out, where its position is
  // 0, and command 0 brings it in towards 1. The 100 steps outlast the 90 of a full swing.
  ASSERT_EQ(hoist->boomPosition, 0.0);
  gFake.console.clear();
  Step({kBasket});
  EXPECT_TRUE(gFake.console.empty());
  EXPECT_EQ(gCabinState.riggingMode, 0);
  EXPECT_EQ(cable->device, kDeviceBasket) << "still on the hook while the boom comes in";
  steps = 1;
  while (cable->device == kDeviceBasket && steps < 300) {
    Step();
    ++steps;
  }
  EXPECT_GE(hoist->boomPosition, 0.95 - 1.0 / 90.0);
  ASSERT_EQ(gFake.speech.size(), 1u);
  EXPECT_EQ(gFake.speech[0], SpeechId::BasketInCabin);
  EXPECT_LT(gCabinState.stowed[0], 1.0);
  // The device already left the hook position in the step that took it off, so these 29 complete
  // its 1 s of travel. The rigging is still on then and ends with the step after.
  Steps(29);
  EXPECT_EQ(gCabinState.rigging, 1);
  Step();
  EXPECT_EQ(gCabinState.rigging, 0);
  EXPECT_EQ(gCabinState.stowed[0], 0.0);
  EXPECT_FALSE(hoist->HookInUse());
  // The boom is held out until the next rigging.
  EXPECT_EQ(hoist->autoBoom, 1);
  Steps(100);
  EXPECT_EQ(hoist->boomPosition, 0.0);
  // While autoBoom holds the boom, the pilot's rotate message must not move it. If it did, ten
  // steps would bring it about 0.11 of its way in, enough for the check to notice.
  Message rotate{kRotateHoist, 0, nullptr};
  hoist->HandleMessage(&rotate);
  Steps(10);
  EXPECT_EQ(hoist->boomPosition, 0.0);
}

// The devices not on the hook are queued in the cabin at their spots.
TEST_F(CabinTest, TheDevicesNotOnTheHookAreDrawnStowed) {
  Mesh meshes[3];
  cable->deviceMeshes[kDeviceBasket] = &meshes[0];
  cable->deviceMeshes[kDeviceSling] = &meshes[1];
  cable->deviceMeshes[kDeviceLitter] = &meshes[2];
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  // The packet is cleared before each draw, so meshCount counts that draw alone.
  ClearHandOverData();
  heli->DrawStowedDevices();
  ASSERT_EQ(packet->meshCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(packet->meshes[i].mesh, &meshes[i]);
    // The x is the spot number handed to cabinSpot: basket 0, sling 1, litter 2.
    EXPECT_EQ(packet->meshes[i].position.x, double(i));
    EXPECT_EQ(packet->meshes[i].angles.yaw, heli->angles.yaw);
  }
  // With the sling on the hook only the basket and the litter remain, so the second queued mesh is
  // now the litter's. The basket's 0.25 shows up in y because the fake spot returns the travel
  // there.
  cable->SetDevice(kDeviceSling);
  gCabinState.stowed[0] = 0.25;
  ClearHandOverData();
  heli->DrawStowedDevices();
  ASSERT_EQ(packet->meshCount, 2);
  EXPECT_EQ(packet->meshes[0].mesh, &meshes[0]);
  EXPECT_EQ(packet->meshes[0].position.y, 0.25);
  EXPECT_EQ(packet->meshes[1].mesh, &meshes[2]);
  // The meshes are locals, while the cable lives until TearDown; it must not keep pointers to
  // them.
  for (Mesh*& m : cable->deviceMeshes) m = nullptr;
}

// Release over the sea by the height of the helicopter's origin.
TEST_F(CabinTest, SwimmerReleaseByHeightAndGround) {
  gFake.missionType = kCabinRescueSwimmer;
  struct Row {
    double ground, height;
    bool released;
    const char* text;
    bool tooHigh;
  };
  // The rows show three bands over the sea: at 7 m the release is clean, at 22 m he still jumps
  // but an error is reported, and at 23 m he is refused. The last row repeats 7 m over ground 1 m
  // above sea level, which is refused as not being water.
  const Row rows[] = {
      {0.0, 22.0, true, nullptr, true},
      {0.0, 23.0, false, "ToHighToReleaseSwimmer", false},
      {0.0, 7.0, true, nullptr, false},
      {-1.0, 7.0, false, "NotOverWater", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    // A new Fake empties the lists, so the swimmer and victim of the row before cannot be found
    // again.
    gFake = Fake{};
    BindFake();
    gFake.missionType = kCabinRescueSwimmer;
    // Must come before Hover and Put, which both read the ground.
    gFake.ground = row.ground;
    heli->ResetCabin();
    heli->velocity = {3, 0, 1};
    Hover(row.height);
    WorldObject* swimmer = Put(0, kLoadSwimmer, kCabinHelperSwimmer);
    Put(1, kLoadVictim, kCabinHelperSwimmer);
    Step({kRelease});
    EXPECT_EQ(gFake.Has(1, 2, swimmer), row.released);
    EXPECT_EQ(gCabinState.swimmerOut, row.released ? 1 : 0);
    EXPECT_EQ(gFake.Errors(kErrorSwimmerDroppedTooHigh), row.tooHigh ? 1 : 0);
    if (row.text) {
      ASSERT_EQ(gFake.console.size(), 1u);
      EXPECT_EQ(gFake.console[0], row.text);
    }
    if (row.released) {
      EXPECT_EQ(gFake.role[swimmer], 2);
      EXPECT_EQ(swimmer->position.x, gCabinDoorPoint.x);
      EXPECT_EQ(swimmer->velocity.x, 3.0) << "he jumps with the helicopter's speed";
    }
  }
}

// One key takes three steps in turn. After the jump the swimmer stays in the field's list, so the
// second press recalls him there and the third sends him on again, without a new release from the
// cabin.
TEST_F(CabinTest, ReleasingAgainRecallsTheSwimmerAndOnceMoreSendsHimBack) {
  gFake.missionType = kCabinRescueSwimmer;
  Hover(7.0);
  WorldObject* swimmer = Put(0, kLoadSwimmer, kCabinHelperSwimmer);
  Put(1, kLoadVictim, kCabinHelperSwimmer);
  // A missing ready call does not stop the release; it only adds a procedure error.
  gFake.readyGiven = 0;
  Step({kRelease});
  ASSERT_TRUE(gFake.Has(1, 2, swimmer));
  EXPECT_EQ(gFake.Errors(kErrorSwimmerBeforeReady), 1);
  Step({kRelease});
  EXPECT_EQ(gFake.crew.back(), "recall");
  EXPECT_EQ(gCabinState.swimmerOut, 0);
  Step({kRelease});
  EXPECT_EQ(gFake.crew.back(), "send");
  EXPECT_EQ(gCabinState.swimmerOut, 1);
  EXPECT_TRUE(gFake.Has(1, 2, swimmer));
}

// The swimmer let down on the cable, released at the surface by the cable,
// then hooked on again and wound up into the cabin.
TEST_F(CabinTest, SwimmerDownOnTheRopeAndBackUp) {
  gFake.missionType = kCabinRescueSwimmer;
  Hover(12.0);
  WorldObject* swimmer = Put(0, kLoadSwimmer, kCabinHelperSwimmer);
  Put(1, kLoadVictim, kCabinHelperSwimmer);
  Step({kHook});
  EXPECT_EQ(gFake.console.back(), "SwimmerOnRope");
  EXPECT_EQ(cable->load, swimmer);
  EXPECT_EQ(cable->loadKind, kLoadSwimmer);
  EXPECT_EQ(cable->loadMode, 1);
  EXPECT_EQ(cable->device, kDeviceSling);
  EXPECT_GE(cable->length, 1.5);
  EXPECT_EQ(gFake.inWater[swimmer], 0);
  EXPECT_EQ(gFake.role[swimmer], 2);
  ASSERT_TRUE(gFake.Has(1, 2, swimmer));
  // Down to the water: the cable lets him go within 1 m of the surface.
  cable->SetAutoLength(1, 12.0);
  // At most 900 steps, or 30 s, for the cable to run out towards 12 m. The loop ends as soon as
  // the cable drops its load by itself.
  for (int i = 0; i < 900 && cable->load; ++i) Step();
  EXPECT_EQ(cable->load, nullptr);
  EXPECT_EQ(gCabinState.swimmerOut, 1);
  // Hooked on again by himself and wound up: the crew takes him in.
  cable->SetAutoLength(1, 1.8);
  for (int i = 0; i < 900 && cable->length > 1.9; ++i) Step();
  // The automatic is switched off before the hook key, so the cable is no longer being driven
  // while the crew takes him in.
  cable->SetAutoLength(0, 0.2);
  // The test hangs him on directly, standing in for the swimmer hooking himself on.
  cable->AttachLoad(swimmer, kLoadSwimmer, 1, 100.0);
  Step({kHook});
  EXPECT_TRUE(gFake.Has(0, 2, swimmer));
  EXPECT_FALSE(gFake.Has(1, 2, swimmer));
  EXPECT_EQ(gFake.role[swimmer], 1);
  EXPECT_EQ(cable->load, nullptr);
  EXPECT_EQ(cable->device, kDeviceHookOnly);
  EXPECT_EQ(gCabinState.swimmerOut, 0);
  EXPECT_EQ(gFake.speech.back(), SpeechId::SwimmerInTheCabin);
}

TEST_F(CabinTest, DirectHoisterOntoTheRopeAndBack) {
  gFake.missionType = kCabinDirectHoisting;
  WorldObject* hoister = Put(0, kLoadSlingPerson, kCabinHelperDirectHoister);
  // Almost open is not enough: the check wants the full 1.0.
  heli->doorOpening = 0.99;
  Step({kHook});
  EXPECT_EQ(gFake.console.back(), "OpenDoorFirst");
  EXPECT_EQ(cable->load, nullptr);
  heli->doorOpening = 1.0;
  Step({kHook});
  EXPECT_EQ(gFake.console.back(), "SwimmerOnRope");
  EXPECT_EQ(cable->load, hoister);
  EXPECT_EQ(cable->loadKind, kLoadSlingPerson);
  // The direct hoister hangs with load mode 2, where the rescue swimmer on the same key gets 1.
  EXPECT_EQ(cable->loadMode, 2);
  EXPECT_EQ(gFake.pose[hoister], 10);
  EXPECT_TRUE(gFake.Has(1, 2, hoister));
  EXPECT_EQ(gCabinState.swimmerOut, 1);
  // Down below 2 m the crew refuses to take him back.
  cable->SetLength(5.0);
  gFake.console.clear();
  Step({kHook});
  EXPECT_EQ(gFake.console.back(), "HoistIsDown");
  EXPECT_EQ(cable->load, hoister);
  // Just under the 2 m limit for taking a person in. The same 1.95 m counts as down when a device
  // is to be rigged, so the two limits differ.
  cable->SetLength(1.95);
  Step({kHook});
  EXPECT_EQ(cable->load, nullptr);
  EXPECT_TRUE(gFake.Has(0, 2, hoister));
  EXPECT_EQ(gCabinState.swimmerOut, 0);
  EXPECT_NEAR(cable->length, 1.95, 0.2) << "the length is kept";
  EXPECT_EQ(gFake.speech.back(), SpeechId::SwimmerInTheCabin);
}

// The cargo goes before the victim: the mover carries it to the door in
// 1 s, it waits there until the boom is in and the cable at its length,
// then it hangs on the hook in the field's list.
TEST_F(CabinTest, HoistDeliveryHandsOutTheCargoFirst) {
  ObjectGrid grid;
  // Step updates the grid only when one is set, and the mover needs that to carry the cargo.
  gObjectGrid = &grid;
  gFake.missionType = kCabinHoistDeliver;
  WorldObject* cargo = Put(0, kLoadCargo);
  WorldObject* victim = Put(0, kLoadVictim);
  cargo->mass = 40.0;
  Step({kHook});
  EXPECT_FALSE(gFake.Has(0, 1, cargo));
  EXPECT_FALSE(gFake.Has(1, 1, cargo)) << "in no list while it is handed out";
  EXPECT_EQ(gCabinState.delivering, 1);
  EXPECT_NEAR(gCabinState.rigLength, 0.1, 1e-12);
  EXPECT_EQ(hoist->boomCommand, 0);
  Step({kHook});
  // A different text from the HoistIsInUse that refuses a rigging; the two keys must not be
  // merged.
  EXPECT_EQ(gFake.console.back(), "HoistInUse");
  // After 1 s the cargo stands at the door.
  Steps(29);
  // Worked out from the helicopter's matrix here, so the check does not lean on gCabinDoorPoint.
  Vec3 door;
  const Vec3 local = {0.7, 1.43, 1.63};
  TransformPoint(&heli->world, &local, &door);
  EXPECT_NEAR(cargo->position.x, door.x, 1e-9);
  EXPECT_NEAR(cargo->position.y, door.y, 1e-9);
  EXPECT_NEAR(cargo->position.z, door.z, 1e-9);
  EXPECT_EQ(cable->load, nullptr) << "waiting for the boom";
  int steps = 31;
  while (!cable->load && steps < 300) {
    Step();
    ++steps;
    // Only while it waits: once on the hook, the cargo is placed by the cable and leaves the door.
    if (!cable->load) {
      EXPECT_NEAR(cargo->position.x, door.x, 1e-9);
    }
  }
  ASSERT_EQ(cable->load, cargo);
  EXPECT_GE(hoist->boomPosition, 0.95 - 1.0 / 90.0);
  // The same 2.85 s of boom travel as for a device, so the cargo cannot be on the hook before step
  // 86.
  EXPECT_GE(steps, 86);
  EXPECT_EQ(cable->loadKind, kLoadCargo);
  EXPECT_EQ(cable->loadMode, 1);
  EXPECT_EQ(cable->loadMass, 40.0);
  EXPECT_TRUE(gFake.Has(1, 1, cargo));
  EXPECT_EQ(gCabinState.delivering, 0);
  EXPECT_EQ(hoist->boomCommand, 1) << "the boom swings out with it";
  EXPECT_TRUE(gFake.Has(0, 0, victim));
  // The victim follows in the basket once the hook is free.
  cable->AttachLoad(nullptr, kLoadNone, 0, 0.0);
  gFake.readyGiven = 0;
  Step({kHook});
  // He is on the hook within the step of the key, without the delivering phase the cargo went
  // through, and the missing ready call costs an error but does not hold him back.
  EXPECT_EQ(cable->load, victim);
  EXPECT_EQ(cable->device, kDeviceBasket);
  EXPECT_EQ(cable->loadKind, kLoadVictim);
  EXPECT_TRUE(gFake.Has(1, 0, victim));
  EXPECT_EQ(gFake.Errors(kErrorDeviceBeforeReady), 1);
}

// A hook low on the cargo would ask for more cable than the boom comes in
// with: the hand-out still ends, at the boom's 1.3 m.
TEST_F(CabinTest, AHandOutWithALowHookEndsAtTheBoomsCableLimit) {
  gFake.missionType = kCabinHoistDeliver;
  // With y pointing down, 0.4 puts the hook point below the cargo's origin, where the default -1.5
  // is above it, so more cable is needed to reach it.
  gFake.hookOffset = {0, 0.4, 0};
  WorldObject* cargo = Put(0, kLoadCargo);
  Step({kHook});
  EXPECT_DOUBLE_EQ(gCabinState.rigLength, 1.3);
  // No grid is set here, so no mover is updated; the hand-out has to end on the boom and the cable
  // alone.
  for (int i = 0; i < 300 && !cable->load; ++i) Step();
  EXPECT_EQ(cable->load, cargo);
  EXPECT_EQ(gCabinState.delivering, 0);
  EXPECT_NEAR(cable->length, 1.3, 0.11);
}

TEST_F(CabinTest, StretcherTeamOnlyLandedAndWithTheDoorFullyOpen) {
  gFake.missionType = kCabinLandAndPickup;
  Hover(2.5);
  WorldObject* team = Put(0, kLoadSlingPerson, kCabinHelperStretcher);
  WorldObject* victim = Put(1, kLoadVictim, kCabinHelperStretcher);
  // The victim stands at the door, well within reach of the search, so a refusal can only come
  // from the landing or the door.
  victim->position = gCabinDoorPoint;
  // The door is still fully open here, and later the helicopter is landed when the door is at
  // 0.99, so each press meets one obstacle.
  heli->landedState = kAirborne;
  Step({kRelease});
  EXPECT_EQ(gFake.console.back(), "YouHaveToLand");
  heli->landedState = kLandedOnGround;
  heli->doorOpening = 0.99;
  Step({kRelease});
  EXPECT_EQ(gFake.console.back(), "OpenDoorFirst");
  EXPECT_TRUE(gFake.Has(0, 2, team));
  heli->doorOpening = 1.0;
  Step({kRelease});
  EXPECT_EQ(gFake.console.back(), "StretcherDeployed");
  EXPECT_TRUE(gFake.Has(1, 2, team));
  EXPECT_EQ(gFake.job[team], 2);
  EXPECT_EQ(team->position.x, gCabinDoorPoint.x);
  // The team steps out a quarter turn from the helicopter's heading: 0.3 - 1.5708 gives -1.2708.
  EXPECT_EQ(team->angles.yaw, heli->angles.yaw - 3.14159265358979323846 / 2.0);
  EXPECT_EQ(gFake.target[team].z, gCabinDoorPoint.z);
}

TEST_F(CabinTest, StretcherTeamOnADeckGoesOnlyToAVictimStandingOnIt) {
  gFake.missionType = kCabinLandOnObjectAndPickup;
  Hover(2.5);
  heli->landedState = kLandedOnObject;
  WorldObject* team = Put(0, kLoadSlingPerson, kCabinHelperStretcher);
  WorldObject* victim = Put(1, kLoadVictim, kCabinHelperStretcher);
  victim->position = gCabinDoorPoint;
  Step({kRelease});
  EXPECT_TRUE(gFake.console.empty()) << "no parent: silently nothing";
  EXPECT_TRUE(gFake.Has(0, 2, team));
  // On a deck the team is placed relative to the object the victim stands on, so the deck gets an
  // offset that would show if world coordinates were stored.
  WorldObject deck;
  deck.position = {1.0, 0.0, -2.0};
  deck.personArea.centre = {0, -3.0, 0};
  victim->parent = &deck;
  Step({kRelease});
  EXPECT_EQ(gFake.console.back(), "StretcherDeployed");
  EXPECT_EQ(team->parent, &deck);
  EXPECT_DOUBLE_EQ(team->parentPosition.x, gCabinDoorPoint.x - 1.0);
  // The height comes from the centre of the deck's person area, not from the door, while x is the
  // door's less the deck's 1.0.
  EXPECT_DOUBLE_EQ(team->parentPosition.y, -3.0);
  EXPECT_DOUBLE_EQ(team->parentAngles.yaw, heli->angles.yaw - 3.14159265358979323846 / 2.0);
}

}  // namespace
