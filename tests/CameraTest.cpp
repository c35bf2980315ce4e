/*
 * Drives a Camera frame by frame with made-up key and axis states and checks what comes out: the
 * rig's view mode, glance and zoom, messages to the helicopter, console texts and the packet
 * handed to the renderer. Tests write into the keys array through Press, Release and Axis, then
 * Step runs Update and Render at a fixed 30 frames a second. Free callback functions collect the
 * results in gSent and gConsole. SetUp installs the hooks, some of them global, and TearDown
 * detaches the global ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/language/LanguageIds.h"
#include "heli/camera/Camera.h"
#include "heli/flight/FlightModel.h"
#include "world/objects/WorldObject.h"
#include "tests/TestSupport.h"

namespace {

constexpr double kDt = 1.0 / 30.0;
constexpr double kPi = 3.14159265358979323846;

// The callbacks are free functions without access to the fixture, so their records are globals.
// They outlive a test, which is why SetUp empties them.
std::vector<Message> gSent;
std::vector<int> gConsole;
void RecordMessage(void*, Message* m) { gSent.push_back(*m); }
void RecordConsole(int id) { gConsole.push_back(id); }
// Heights grow downwards: the helicopter sits at y = -100 and this ground at y = 1,000,000, far
// beneath it.
double FarBelow(double, double) { return 1e6; }

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    // Value-initialising the union sets only its counter; axes read all
    // eight bytes.
    std::memset(static_cast<void*>(keys), 0, sizeof keys);
    gSent.clear();
    gConsole.clear();
    gCameraServices.addConsoleMessage = RecordConsole;
    SetViewTerrainQuery(FarBelow);
    view.position = {0.0, -100.0, 0.0};
    view.output = &output;
    view.handleMessage = RecordMessage;
    camera = std::make_unique<Camera>(&view);
    camera->SetViewports(0, 0, 1024, 768);
    rig.Init(ViewMode::Trail);
    camera->AttachViewCamera(&rig);
    SetCameraClampHook(&rig, nullptr);
    camera->crewKeys = keys;
  }
  void TearDown() override {
    gCameraServices.addConsoleMessage = [](int) {};
    SetCameraClampHook(nullptr, nullptr);
    SetViewTerrainQuery(nullptr);
    // A test's packet is a local that is already destroyed when TearDown runs, so the global
    // pointer to it must be dropped here.
    SetHandOverData(nullptr);
  }
  // Counter and value share storage, so use an action either as a key or as an axis: a Press would
  // overwrite part of an axis value.
  void Press(int action) { keys[action].counter = 1; }
  void Release(int action) { keys[action].counter = 0; }
  void Axis(int action, double v) { keys[action].value = v; }
  // One step as the simulation runs it: keys, then the frame.
  void Step() {
    camera->Update(kDt);
    camera->Render();
  }
  // Costs one whole frame, so an axis still deflected moves the glance or zoom by one more step.
  // The camera sees the release at the next Step.
  void SelectView(int action) {
    Press(action);
    Step();
    Release(action);
  }

  ScopedTempDir dir_;
  ActionState keys[CrewKey::kCount] = {};
  FlightModelOutput output = {};
  CameraHelicopterView view;
  ViewCamera rig;
  // Declared last so that it is destroyed first: it was given pointers to the view, the rig and
  // the keys above.
  std::unique_ptr<Camera> camera;
};

TEST_F(CameraTest, TheLastViewKeyInAskingOrderWins) {
  using namespace CrewKey;
  const struct {
    std::vector<int> keys;
    ViewMode mode;
  } cases[] = {
      {{kViewChase, kViewRightSide}, ViewMode::Chase},  // keys 3 and 5
      {{kViewCockpit, kViewDoor}, ViewMode::Door},      // keys 1 and 2
      {{kViewCockpit, kViewOrbit}, ViewMode::Orbit},    // keys 1 and 9
      {{kViewFront}, ViewMode::Front},
      {{kViewTop, kViewBelow, kViewFlyby}, ViewMode::Flyby},
      {{kViewTrail, kViewLeftSide}, ViewMode::LeftSide},
  };
  for (const auto& c : cases) {
    // Back to a known mode, so that a case cannot pass on the view left by the one before it.
    rig.Init(ViewMode::Trail);
    // All keys of a case go down before a single Step, so the camera's order of asking decides and
    // not the order in the list: chase beats right side although it is listed first.
    for (int k : c.keys) Press(k);
    Step();
    for (int k : c.keys) Release(k);
    EXPECT_EQ(rig.Mode(), c.mode) << static_cast<int>(c.mode);
    // A frame with the keys up, so that the next case starts with fresh presses.
    Step();
  }
}

TEST_F(CameraTest, GlanceAndZoomRatesAreLimited) {
  SelectView(CrewKey::kViewCockpit);
  Axis(CrewKey::kGlanceXPad, 1.0);  // numeric pad 6
  // Full deflection moves the glance by 1.0 a second: 30 steps of 1/30 reach the limit. The ten
  // further steps must leave exactly 1.0, because the clamp sets the limit itself.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_NEAR(camera->glanceX, 1.0, 1e-9);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(camera->glanceX, 1.0);
  Axis(CrewKey::kGlanceXPad, 0.0);

  Axis(CrewKey::kZoom, 1.0);  // numeric pad plus
  // Zoom starts at 1.4 and a positive axis lowers it by 1.0 a second, so 30 steps end at the lower
  // limit of 0.4.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_NEAR(camera->zoom, 0.4, 1e-9);
  Step();
  EXPECT_EQ(camera->zoom, 0.4);
  Axis(CrewKey::kZoom, -1.0);
  // Ten seconds the other way add 10.0 to the 0.4.
  for (int i = 0; i < 300; ++i) Step();
  EXPECT_NEAR(camera->zoom, 10.4, 1e-6);

  // The stick axes add to the pad's; the sum is still clamped.
  Axis(CrewKey::kZoom, 0.0);
  Axis(CrewKey::kGlanceY, -1.0);
  Axis(CrewKey::kGlanceYPad, -1.0);
  // Two axes at -1 add up to a rate of -2 a second, so half a second is enough to reach -1.
  for (int i = 0; i < 15; ++i) Step();
  EXPECT_NEAR(camera->glanceY, -1.0, 1e-9);
  Axis(CrewKey::kGlanceY, 0.0);
  Axis(CrewKey::kGlanceYPad, 0.0);
  Press(CrewKey::kResetGlance);
  Step();
  EXPECT_EQ(camera->glanceX, 0.0);
  EXPECT_EQ(camera->glanceY, 0.0);
}

TEST_F(CameraTest, EachViewKeepsItsOwnGlance) {
  SelectView(CrewKey::kViewChase);
  Axis(CrewKey::kGlanceXPad, 1.0);
  // Nine steps of 1/30 give 0.3, well inside the limit, so the value can be told from a clamped
  // one.
  for (int i = 0; i < 9; ++i) Step();
  Axis(CrewKey::kGlanceXPad, 0.0);
  const double chaseGlance = camera->glanceX;
  EXPECT_NEAR(chaseGlance, 0.3, 1e-9);
  SelectView(CrewKey::kViewOrbit);
  EXPECT_EQ(camera->glanceX, 0.0);
  SelectView(CrewKey::kViewChase);
  // Compared exactly, since the stored number must come back rather than be worked out again.
  EXPECT_EQ(camera->glanceX, chaseGlance);
}

TEST_F(CameraTest, TheInstrumentKeyWorksFromTheCockpitOnly) {
  SelectView(CrewKey::kViewChase);
  SelectView(CrewKey::kInstrumentView);
  EXPECT_EQ(rig.Mode(), ViewMode::Chase);
  EXPECT_EQ(camera->instrumentView, 0);

  SelectView(CrewKey::kViewCockpit);
  Axis(CrewKey::kGlanceXPad, 1.0);
  for (int i = 0; i < 6; ++i) Step();
  Axis(CrewKey::kGlanceXPad, 0.0);
  // Read after the axis is back at zero; otherwise the frame inside SelectView would move the
  // cockpit glance beyond this value of about 0.2.
  const double glance = camera->glanceX;
  SelectView(CrewKey::kInstrumentView);
  EXPECT_EQ(rig.Mode(), ViewMode::Instruments);
  EXPECT_EQ(camera->instrumentView, 1);
  EXPECT_EQ(camera->glanceX, 0.0);

  // Zoom and glance keys do nothing meanwhile.
  Axis(CrewKey::kGlanceXPad, 1.0);
  Axis(CrewKey::kZoom, 1.0);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(camera->glanceX, 0.0);
  EXPECT_EQ(camera->zoom, 1.4);
  Axis(CrewKey::kGlanceXPad, 0.0);
  Axis(CrewKey::kZoom, 0.0);

  // The same key leads back to the cockpit, and the glance held before the instrument view returns
  // with it.
  SelectView(CrewKey::kInstrumentView);
  EXPECT_EQ(rig.Mode(), ViewMode::Cockpit);
  EXPECT_EQ(camera->glanceX, glance);

  SelectView(CrewKey::kInstrumentView);
  EXPECT_EQ(camera->instrumentView, 1);
  // Choosing another view directly must also clear the instrument flag, not just the instrument
  // key.
  SelectView(CrewKey::kViewTop);
  EXPECT_EQ(camera->instrumentView, 0);
  EXPECT_EQ(rig.Mode(), ViewMode::Top);
}

TEST_F(CameraTest, CabinKeysSendTheirCommands) {
  using namespace CrewKey;
  const struct {
    int key;
    int32_t id;
  } cases[] = {
      {kDoor[0], CameraCommand::kToggleDoor},     {kDoor[2], CameraCommand::kToggleDoor},
      {kRotateHoist, CameraCommand::kRotateHoist}, {kReleaseDiver, CameraCommand::kReleaseDiver},
      {kHookDiver, CameraCommand::kHookOnRope},    {kRigBasket, CameraCommand::kRigBasket},
      {kRigSling, CameraCommand::kRigSling},       {kRigLitter, CameraCommand::kRigLitter},
  };
  for (const auto& c : cases) {
    gSent.clear();
    Press(c.key);
    Step();
    Step();  // held: not sent again
    Release(c.key);
    ASSERT_EQ(gSent.size(), 1u) << c.key;
    EXPECT_EQ(gSent[0].id, c.id);
    EXPECT_EQ(gSent[0].param, 0);
    EXPECT_EQ(gSent[0].pointer, nullptr);
  }
  // Two door buttons in one step send one command.
  gSent.clear();
  Press(kDoor[0]);
  Press(kDoor[1]);
  Step();
  EXPECT_EQ(gSent.size(), 1u);
}

TEST_F(CameraTest, TheWinchRunsWhileHeldAndRopeOutWaitsForThePrompt) {
  using namespace CrewKey;
  Press(kRopeDown[0]);  // S
  Step();               // pressed, not yet held
  // Drops whatever the first frame of the press sent, so that the count below covers held frames:
  // one message a frame.
  gSent.clear();
  for (int i = 0; i < 3; ++i) Step();
  ASSERT_EQ(gSent.size(), 3u);
  for (const auto& m : gSent) {
    EXPECT_EQ(m.id, CameraCommand::kWinch);
    EXPECT_EQ(m.param, CameraCommand::kWinchDown);
  }
  camera->step.waypointPromptShowing = 1;
  gSent.clear();
  // The key is still down here, so the prompt alone silences it.
  Step();
  EXPECT_TRUE(gSent.empty());
  Release(kRopeDown[0]);
  Press(kRopeUp[1]);
  Step();
  // The first step registers the press and the second counts as held, which gives one message. The
  // prompt is still showing, so it blocks rope down but not rope up.
  Step();
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].param, CameraCommand::kWinchUp);
  Release(kRopeUp[1]);
  gSent.clear();
  Step();
  EXPECT_TRUE(gSent.empty());
}

TEST_F(CameraTest, BrakeChangesAreAnnouncedButNotOnTheFirstFrame) {
  output.wheelBrakes = 1;
  // The first frame just takes over the brake state, so brakes that are on at the start are not
  // reported as a change.
  Step();
  EXPECT_TRUE(gConsole.empty());
  Step();
  EXPECT_TRUE(gConsole.empty());
  output.wheelBrakes = 0;
  Step();
  Step();
  ASSERT_EQ(gConsole.size(), 1u);
  EXPECT_EQ(gConsole[0], TXT_WheelBrakesOff);
  output.wheelBrakes = 1;
  Step();
  ASSERT_EQ(gConsole.size(), 2u);
  EXPECT_EQ(gConsole[1], TXT_WheelBrakesOn);
  // Reset makes the next frame a first frame again: the change from 1 to 0 is taken over silently
  // and the count stays at 2.
  camera->Reset();
  output.wheelBrakes = 0;
  Step();
  EXPECT_EQ(gConsole.size(), 2u);
}

TEST_F(CameraTest, RenderQueuesTheViewportAtTheRigsEye) {
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  ClearHandOverData();
  Step();
  ASSERT_EQ(packet->viewportCount, 1);
  const ViewportRequest& v = packet->viewports[0];
  EXPECT_EQ(v.cameraPosition.x, rig.eye.x);
  EXPECT_EQ(v.cameraPosition.y, rig.eye.y);
  EXPECT_EQ(v.width, 1024);
  EXPECT_EQ(v.clipHeight, 768);
  EXPECT_EQ(v.fieldOfView, 60);
  EXPECT_EQ(v.nearDistance, 0.175);
  EXPECT_EQ(v.farDistance, 5000);
  // The leave confirmation freezes the rig.
  Vec3 eye = rig.eye;
  // Moves the helicopter so that a rig still following it would show a different eye. Render is
  // called alone, without Update.
  view.position.x += 30.0;
  camera->step.leaveConfirmShowing = 1;
  camera->Render();
  EXPECT_EQ(rig.eye.x, eye.x);
}

TEST_F(CameraTest, AWreckDrawsOnlyTheTwoDInstrumentsAtZero) {
  auto packet = std::make_unique<HandOverData>();
  SetHandOverData(packet.get());
  // Readings away from zero, so that needles at their zero marks prove the wreck ignores the
  // flight model's output.
  output.radarAltitude = 100.0;
  output.altitude = 1234.0;
  view.wreckState = 3;
  ClearHandOverData();
  camera->Render();
  EXPECT_EQ(camera->flying, 0);
  EXPECT_EQ(packet->screenSpriteCount, 0);
  EXPECT_EQ(packet->quadCount, 0);

  camera->show2dInstruments = 1;
  ClearHandOverData();
  camera->Render();
  EXPECT_GT(packet->screenSpriteCount, 0);
  EXPECT_EQ(packet->quadCount, 0);
  EXPECT_EQ(packet->texturedQuadCount, 0);
  EXPECT_EQ(packet->meshCount, 0);
  // The radar-altimeter needle (the first gauge's needle) at its zero value.
  EXPECT_NEAR(packet->screenSprites[1].rotation, -kPi + kPi, 1e-12);
  // The vertical-speed needle at -0.5 pi.
  EXPECT_NEAR(packet->screenSprites[7].rotation, -0.5 * kPi + kPi, 1e-12);
}

TEST_F(CameraTest, TheClampHookKeepsTheEyeAboveTheGround) {
  // Far from any tile the ground is at y = 0.
  const struct {
    double y, want;
  } cases[] = {{5.0, -0.5}, {-0.4, -0.5}, {-0.5, -0.5}, {-20.0, -20.0}};
  // With y pointing down, above the ground means a smaller y. An eye at 5.0 or -0.4 is lifted to
  // -0.5, one exactly at -0.5 stays, and -20.0 is high enough already.
  for (const auto& c : cases) {
    Vec3 eye = {7.0e7, c.y, 7.0e7};
    ClampCameraAboveTerrain(&eye, nullptr, nullptr);
    EXPECT_EQ(eye.y, c.want) << c.y;
  }
}

}  // namespace
