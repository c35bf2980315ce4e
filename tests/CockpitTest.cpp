/*
 * Checks the helicopter cockpit, from single scale functions up to a whole recorded panel. The
 * first tests call the gauge, lever and HSVD functions directly with tables of worked values.
 * CockpitDrawTest fills a FlightModelOutput, lets a Camera draw from it, and reads the result back
 * from the sprites and textured quads in a HandOverData packet, so no screen is needed.
 * MasterWarningSoundTest puts a mixer on a recording device under the same fixture and counts
 * playing voices. The packet, the HSVD pointer and pages, and the mixer are global state, so what
 * a test installs has to be taken out again before its objects die.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/sound/AudioMixer.h"
#include "engine/sound/SoundEngine.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "engine/texture/Texture.h"
#include "platform/CdAudio.h"
#include "heli/camera/Camera.h"
#include "heli/cockpit/Cockpit.h"
#include "heli/flight/FlightModel.h"
#include "tests/SoundTestSupport.h"
#include "tests/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inputs beyond a scale's ends must park the needle at the end stop. Gauge 0 bends at 200: 1350
// lies halfway from 200 to 2500, giving half of 0.7 pi, and 3000 stays at 0.7 pi. Gauge 2 swings
// equally both ways from -0.5 pi: a value of 1 moves it 0.34 pi and 4 moves it 0.95 pi, which -5
// does not exceed. Gauge 3 takes a ready-made angle and limits it to 0 to 1.9 pi.
TEST(CockpitGaugeTest, NeedleAnglesFollowEachScale) {
  CockpitGauge g[kCockpitGaugeCount];
  InitCockpitGauges(g);
  const struct {
    int gauge;
    double value, angle;
  } cases[] = {
      {0, 100.0, -kPi / 2}, {0, 200.0, 0.0},        {0, 1350.0, 0.35 * kPi},
      {0, 3000.0, 0.7 * kPi}, {0, -10.0, -kPi},     {1, 250.0, 0.5 * kPi},
      {1, 1000.0, 2 * kPi}, {2, 0.0, -0.5 * kPi},   {2, -5.0, -1.45 * kPi},
      {2, 2.5, 0.145 * kPi}, {2, -1.0, -0.84 * kPi}, {2, 4.0, 0.45 * kPi},
      {3, AirspeedNeedleAngle(0.0), 0.0}, {3, 7.0, 1.9 * kPi}, {3, 1.0, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(NeedleAngle(g[c.gauge], c.value), c.angle, 1e-9)
        << "gauge " << c.gauge << " value " << c.value;
  // The raw airspeed angle is negative at rest; the limit inside NeedleAngle is what turns it into
  // 0 in the table above.
  EXPECT_NEAR(AirspeedNeedleAngle(0.0), -1.337, 1e-12);
  // The sign of the speed is dropped, so flying backwards moves the needle like flying forwards.
  EXPECT_EQ(AirspeedNeedleAngle(-100.0), AirspeedNeedleAngle(100.0));
  // A NaN passes through ordinary comparisons as false, so a plain clamp could let it reach the
  // drawing code.
  EXPECT_TRUE(std::isfinite(NeedleAngle(g[0], NAN)));
}

// Expected values are in 128ths of the texture. The rotor tape gains 0.75 per percent above 105:
// 110 gives 91 + 5 * 0.75 = 94.75, and 125 gives 106, the top. The torque tape gains 1.2 per
// percent from 100 to 110 and then jumps to full, so 111 reads 106 and not 105.2. At -500 percent
// both stop at 0.
TEST(CockpitGaugeTest, TapeScalesLightTheirFractionAndNeverGoNegative) {
  const struct {
    double percent, torque128, rotor128;
  } cases[] = {
      {0.0, 27.0, 27.0},       {50.0, 47.5, 27.0 + 18.75 * 0.5},
      {80.0, 28.0 + 39 * 1.25 * 0.7, 42.0},
      {100.0, 92.0, 53.0 + 38 * 6.666666666666667 * 0.1},
      {105.0, 98.0, 91.0},     {110.0, 104.0, 94.75},
      {111.0, 106.0, 95.5},    {125.0, 106.0, 106.0},
      {200.0, 106.0, 106.0},   {-500.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(TorqueTapeScale(c.percent) * 128.0, c.torque128, 1e-9) << c.percent;
    EXPECT_NEAR(RotorTapeScale(c.percent) * 128.0, c.rotor128, 1e-9) << c.percent;
  }
}

// A unit vector built from rounded products can have a component slightly above 1, and the arc
// sine of 1 + 1e-15 is NaN. The middle rows feed such values at 90 degrees of roll either way.
TEST(CockpitGaugeTest, AttitudeBallStaysFiniteWhenRoundingOvershoots) {
  const struct {
    Vec3 right, down;
    double roll;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0.0},
      {{0, 1 + 1e-15, 0}, {-1, 0, 0}, -kPi / 2},
      {{0, -1 - 1e-15, 0}, {1, 0, 0}, kPi / 2},
      {{-1, 0, 0}, {0, -1, 0}, kPi},  // inverted
  };
  for (const auto& c : cases) {
    double r = AdiRoll(c.right, c.down);
    EXPECT_TRUE(std::isfinite(r));
    // The tolerance is wide because near 90 degrees an error in the sine grows to about its square
    // root in the angle: 1e-15 becomes roughly 4.5e-8.
    EXPECT_NEAR(r, c.roll, 1e-7);
  }
  // Level flight sits at the middle of the scroll range, 0.25; steep directions stop at its ends,
  // 0 and 0.5, so the ball's window stays on its strip.
  EXPECT_EQ(AdiPitchScroll({0, 0, 1}), 0.25);
  EXPECT_EQ(AdiPitchScroll({0, 50, 0.1}), 0.5);
  EXPECT_EQ(AdiPitchScroll({0, -50, 0.1}), 0.0);
}

// The warning needs both conditions: radar altitude strictly below 200 and at least one leg not
// locked down. The rows at 199.9 and 200.0 pin the edge.
TEST(CockpitGaugeTest, GearWarningTruthTable) {
  const struct {
    double radar;
    uint8_t locked[3];
    bool on;
  } cases[] = {
      {150.0, {1, 1, 1}, false}, {150.0, {1, 0, 1}, true}, {150.0, {0, 0, 0}, true},
      {199.9, {1, 1, 0}, true},  {200.0, {0, 0, 0}, false}, {250.0, {0, 1, 0}, false},
      {250.0, {1, 1, 1}, false},
  };
  for (const auto& c : cases) {
    FlightModelOutput out = {};
    out.radarAltitude = c.radar;
    std::memcpy(out.legDownLocked, c.locked, 3);
    EXPECT_EQ(GearWarningOn(out), c.on) << c.radar << " " << int(c.locked[0]) << int(c.locked[1])
                                        << int(c.locked[2]);
  }
}

// One Step moves the gear and engine levers by 1/30 and the rotor brake by 2/30, and a lever stops
// at its target without overshooting. Engine state 1 aims at 0.5 and state 2 at 0.
TEST(CockpitLeverTest, LeversTravelAtTheirRates) {
  CockpitLevers l;
  FlightModelOutput out = {};
  out.engineState[0] = out.engineState[1] = 0;
  l.gear = 1.0;
  l.rotorBrake = 1.0;
  l.engine[0] = l.engine[1] = 1.0;
  out.gearDownCommanded = 1;
  out.rotorBrake = 1;
  out.engineState[0] = 1;
  out.engineState[1] = 7;  // an unknown state keeps the old target
  l.engineTarget[1] = 1.0;
  const struct {
    int steps;
    double gear, brake, engine0;
  } track[] = {{1, 1 - 1.0 / 30, 1 - 2.0 / 30, 1 - 1.0 / 30},
               {14, 0.5, 0.0, 0.5},
               {15, 0.0, 0.0, 0.5},
               {10, 0.0, 0.0, 0.5}};
  // The levers keep their positions between rows, so the checks fall after 1, 15, 30 and 40 steps
  // in total. After 15 the brake has covered 15 * 2/30 = 1 and is home, while the gear is halfway.
  for (const auto& t : track) {
    for (int i = 0; i < t.steps; ++i) l.Step(out);
    EXPECT_NEAR(l.gear, t.gear, 1e-9);
    EXPECT_NEAR(l.rotorBrake, t.brake, 1e-9);
    EXPECT_NEAR(l.engine[0], t.engine0, 1e-9);
    EXPECT_EQ(l.engine[1], 1.0);
  }
  out.gearDownCommanded = 0;
  out.engineState[0] = 2;
  // Thirty steps are a full gear travel; engine 0 needs 15 of them to go from 0.5 to 0 and then
  // has to stay there.
  for (int i = 0; i < 30; ++i) l.Step(out);
  EXPECT_NEAR(l.gear, 1.0, 1e-9);
  EXPECT_NEAR(l.engine[0], 0.0, 1e-9);
}

// Bearings are measured from the forward direction in the x-z plane, positive towards +x when
// looking along +z. The rows with no or almost no horizontal distance guard against dividing by
// zero.
TEST(HsvdTest, BearingDistanceAndFade) {
  const Vec3 c = {100, -20, 100};
  const struct {
    Vec3 target, forward;
    double bearing, distance;
  } cases[] = {
      {{100, 0, 300}, {0, 0, 1}, 0.0, 200.0},
      {{300, 0, 100}, {0, 0, 1}, kPi / 2, 200.0},
      {{-100, 50, 100}, {0, 0, 1}, -kPi / 2, 200.0},
      {{100, -500, 100}, {0, 0, 1}, 0.0, 0.0},  // overhead: height ignored
      {{100 + 1e-7, 0, 100}, {1, 0, 0}, 0.0, 1e-7},
  };
  for (const auto& k : cases) {
    // Starting at -1 shows that the distance is written even when the target is directly overhead.
    double d = -1;
    double b = HsvdBearing(c, k.target, k.forward, &d);
    EXPECT_TRUE(std::isfinite(b));
    // Angles that differ by a full turn are equal here, so the difference is first reduced to -pi
    // to pi.
    EXPECT_NEAR(std::remainder(b - k.bearing, 2 * kPi), 0.0, 1e-9) << k.target.x;
    EXPECT_NEAR(d, k.distance, 1e-9);
  }
  const struct {
    double distance, r0, r1, level;
  } fades[] = {{375, 250, 500, 0.5}, {200, 250, 500, 0.0}, {600, 250, 500, 1.0},
               {249.9, 250, 250.05, 0.0}, {250, 250, 250.05, 1.0}};
  // The level rises linearly between the radii: (375 - 250) / 250 = 0.5. With a band of just 0.05
  // it becomes a step at the inner radius, so 250 already gives 1.
  for (const auto& f : fades) EXPECT_EQ(HsvdFade(f.distance, f.r0, f.r1), f.level) << f.distance;
}

// Distances come in metres and show as nautical miles, 1852 m to one. Speeds are rounded, 87.6 to
// 88, and padded to a fixed width so that the digits do not shift.
TEST(HsvdTest, TextsReadAsThePilotSeesThem) {
  char text[32];
  FormatHsvdDist(text, sizeof text, 1852.0);
  EXPECT_STREQ(text, "DIST\n1.0");
  FormatHsvdIas(text, sizeof text, 87.6);
  EXPECT_STREQ(text, " IAS\n  88");
  FormatHsvdGspd(text, sizeof text, 120.2);
  EXPECT_STREQ(text, " GSPD\n 120");
}

// The whole panel recorded into a packet.
class CockpitDrawTest : public ::testing::Test {
 protected:
  // The log opens before the camera is built, so load messages reach test.log. The view keeps a
  // pointer to out, which lets a test change flight values between draws without rebuilding
  // anything.
  void SetUp() override {
    OpenLog("test.log", "start");
    view.output = &out;
    view.position = {0, -100, 0};
    out.radarAltitude = 100.0;
    camera = std::make_unique<Camera>(&view);
    camera->SetViewports(0, 0, 1024, 768);
    packet = std::make_unique<HandOverData>();
    SetHandOverData(packet.get());
    ClearHandOverData();
    savedPointer = gHsvdPointer;
  }
  // The global packet pointer is cleared before the fixture frees the packet, and the HSVD pointer
  // goes back to its saved state for later tests.
  void TearDown() override {
    SetHandOverData(nullptr);
    gHsvdPointer = savedPointer;
  }
  void Draw() {
    // Without this the counts would add up over successive draws.
    ClearHandOverData();
    camera->flying = view.wreckState == 4;
    camera->DrawCockpit();
  }
  // Textured quads whose texture window starts at (u, v).
  int CountWindows(double u, double v, uint32_t pass) const {
    int n = 0;
    for (int i = 0; i < packet->texturedQuadCount; ++i) {
      const auto& q = packet->texturedQuads[i];
      if (q.uOrigin == u && q.vOrigin == v && q.pass == pass) ++n;
    }
    return n;
  }
  // Members are destroyed in reverse order, so the camera goes before the view and flight output
  // it reads through pointers.
  ScopedTempDir dir_;
  FlightModelOutput out = {};
  CameraHelicopterView view;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<HandOverData> packet;
  HsvdPointer savedPointer;
};

// Over-torque and low-speed lamps share one texture window, so the test can check just their sum.
// Torque lights a lamp from 100 up, and a gas generator speed lights one at 84.0 but not at 84.01.
TEST_F(CockpitDrawTest, LampsFollowTheirFlags) {
  const struct {
    double torque1, total, torque2, speed1, speed2;
    int overTorque, lowSpeed;
  } cases[] = {
      {99.9, 99.9, 99.9, 100, 100, 0, 0},  {100.0, 50, 50, 100, 100, 1, 0},
      {120, 120, 120, 90, 90, 3, 0},       {50, 50, 50, 84.0, 84.01, 0, 1},
      {50, 50, 50, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    out.engineTorque[0] = c.torque1;
    out.totalTorque = c.total;
    out.engineTorque[1] = c.torque2;
    out.gasGeneratorSpeed[0] = c.speed1;
    out.gasGeneratorSpeed[1] = c.speed2;
    Draw();
    int lamps = CountWindows(0.8828125, 0.0, 1);
    EXPECT_EQ(lamps, c.overTorque + c.lowSpeed) << c.torque1 << " " << c.speed1;
  }
  const struct {
    uint8_t locked[3];
    uint8_t transit;
    int legLamps, transitLamps;
  } gear[] = {{{1, 1, 1}, 0, 3, 0}, {{0, 1, 0}, 1, 1, 1}, {{0, 0, 0}, 0, 0, 0}};
  for (const auto& g : gear) {
    std::memcpy(out.legDownLocked, g.locked, 3);
    out.gearInTransit = g.transit;
    Draw();
    EXPECT_EQ(CountWindows(0.8046875, 0.7265625, 3), g.legLamps);
    EXPECT_EQ(CountWindows(0.7734375, 0.2578125, 3), g.transitLamps);
  }
}

TEST_F(CockpitDrawTest, WarningLightsAndTheRadarBar) {
  out.masterWarning = 0;
  std::memset(out.legDownLocked, 1, 3);
  camera->gauges[0].value = 0.0;
  Draw();
  EXPECT_EQ(CountWindows(0.0, 0.015625, 0), 1);  // master warning: off window
  EXPECT_EQ(CountWindows(0.0, 0.53125, 0), 1);   // gear warning off
  out.masterWarning = 1;
  // One unlocked leg is enough, because SetUp left the radar altitude at 100, below the warning's
  // limit of 200.
  out.legDownLocked[2] = 0;
  Draw();
  EXPECT_EQ(CountWindows(0.0, 0.015625, 0), 1);
  EXPECT_EQ(CountWindows(0.0, 0.546875, 0), 1);  // gear warning on
  // At 0 ft the bar is fully lit; at 250 ft there is none.
  bool bar = false;
  for (int i = 0; i < packet->texturedQuadCount; ++i)
    if (packet->texturedQuads[i].uSize == 0.65625) {
      // The bar has no index of its own in the packet; its window width picks it out.
      bar = true;
      EXPECT_EQ(packet->texturedQuads[i].level, 1.0);
    }
  EXPECT_TRUE(bar);
  camera->gauges[0].value = 250.0;
  Draw();
  for (int i = 0; i < packet->texturedQuadCount; ++i)
    EXPECT_NE(packet->texturedQuads[i].uSize, 0.65625);
}

TEST_F(CockpitDrawTest, TheTwoDAdiHidesBehindTheConsole) {
  camera->show2dInstruments = 1;
  Draw();
  const int with = packet->screenSpriteCount;
  camera->step.consoleShowing = 1;
  Draw();
  EXPECT_EQ(packet->screenSpriteCount, with - 4);  // ball, mask, front, radar bar
  // The 3D ADI stays.
  EXPECT_EQ(CountWindows(0.0, 0.25, 0), 1);
}

// Guards the packet's capacity: a new cockpit picture changes the exact counts below, which forces
// a fresh look at the room left.
TEST_F(CockpitDrawTest, TheWorstCaseFitsThePacketWithRoomForTheOverlays) {
  // Everything on: 2D and 3D, pointer, night lights, every lamp.
  camera->show2dInstruments = 1;
  camera->step.nightLights = 1;
  gHsvdPointer.on = 1;
  gHsvdPointer.target = {500, 0, 500};
  out.masterWarning = 1;
  out.engineTorque[0] = out.engineTorque[1] = out.totalTorque = 120;
  std::memset(out.legDownLocked, 1, 3);
  out.gearInTransit = 1;
  camera->gauges[0].value = 10.0;
  // The HSVD's three text pages, as start-up makes them.
  TextureRecord pageTextures[3];
  TextPage pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i].texture = &pageTextures[i];
    gHsvdPages[i] = &pages[i];
  }
  InitTextDrawQueue();
  Draw();
  // The pages are locals of this test, so the globals must be cleared before it returns. The next
  // test also starts by requiring an empty page pointer.
  for (auto& page : gHsvdPages) page = nullptr;
  EXPECT_EQ(packet->screenSpriteCount, 28);
  // The overlays recorded after the cockpit (console, its text, the flight
  // page, the leave and crash pictures) still fit.
  for (int i = 0; i < 24; ++i) QueueScreenSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0.2);
  EXPECT_EQ(packet->screenSpriteCount, 52);
  // Rain and the helicopter's own quads come on top of the panel's.
  const int panel = packet->texturedQuadCount;
  EXPECT_EQ(panel, 28);
  EXPECT_GE(kMaxTexturedQuadRequests - panel, 64);
}

TEST_F(CockpitDrawTest, WithoutItsFontTheHsvdLeavesItsTextsOut) {
  // Precondition: a page left behind by another test would make the checks below meaningless.
  ASSERT_EQ(gHsvdPages[0], nullptr);
  gHsvdPointer.on = 1;
  camera->show2dInstruments = 1;
  Draw();
  // No blank quads where the texts would be: every sprite has a texture
  // window of its own or is a panel picture.
  for (int i = 0; i < packet->screenSpriteCount; ++i) {
    const auto& q = packet->screenSprites[i];
    EXPECT_FALSE(q.uSize == 0.625 || q.uSize == 0.78125) << i;
  }
  for (int i = 0; i < packet->texturedQuadCount; ++i) {
    const auto& q = packet->texturedQuads[i];
    EXPECT_FALSE(q.uSize == 0.625 || q.uSize == 0.78125) << i;
  }
}

TEST_F(CockpitDrawTest, MissingResourcesAreLoggedOnceAtStartNotEachStep) {
  for (int i = 0; i < 30; ++i) Draw();
  const std::string log = ReadTestFile("test.log");
  // Counts occurrences of a text in the log. The search resumes one character after each match.
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
    return n;
  };
  // The meshes do not exist here, so loading fails; thirty draws must not repeat the message.
  EXPECT_EQ(count("Unable to load cockpit mesh gearlev.bsp"), 1) << log;
  EXPECT_EQ(count("Unable to load cockpit mesh clever.bsp"), 1);
  EXPECT_EQ(count("Unable to load cockpit mesh helengh.bsp"), 1);
}

// The master-warning sound through the mixer on a recording device.
class MasterWarningSoundTest : public CockpitDrawTest {
 protected:
  // The order matters: the base builds the camera, then the device and mixer start, and the file
  // must be on disk before LoadSample reads it. It is written with a slash and loaded with a
  // backslash, so the loader has to accept both.
  void SetUp() override {
    CockpitDrawTest::SetUp();
    InitSoundOnDevice(&device_);
    SetListener(0, 1, kZeroVector, Angles{0, 0, 0}, kZeroVector);
    VirtualCd()->SetLineVolume(kCdLineVolumeDefault);
    gAudioMixer.Init();
    WriteTestFile("sounds/warn.wav", ToneWav(0.05, 880.0, 0.5));
    camera->cockpit.masterWarningSound = LoadSample("sounds\\warn.wav", 10.0, 1.0, 1, 0.0);
    ASSERT_GE(camera->cockpit.masterWarningSound, 0);
  }
  // Runs opposite to SetUp: the mixer lets go of its voices before the sound system closes, and
  // both finish before device_ is destroyed.
  void TearDown() override {
    gAudioMixer.Reset();
    ShutdownSound();
    CockpitDrawTest::TearDown();
  }
  int Playing() const { return gAudioMixer.effects.Count(); }
  RecordingAudioDevice device_;
};

// The stored voice handle links the frames: it is set while the flag is up and returns to kNoVoice
// when the sound stops.
TEST_F(MasterWarningSoundTest, RisesAndFallsWithTheFlagAndStaysSilentInAWreck) {
  out.masterWarning = 1;
  camera->Render();
  EXPECT_EQ(Playing(), 1);
  EXPECT_NE(camera->cockpit.masterWarningVoice, kNoVoice);
  camera->Render();
  EXPECT_EQ(Playing(), 1);  // refreshed, not started again
  out.masterWarning = 0;
  camera->Render();
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(camera->cockpit.masterWarningVoice, kNoVoice);

  out.masterWarning = 1;
  camera->Render();
  EXPECT_EQ(Playing(), 1);
  // Wrecked with the 2D instruments on: stopped, and not restarted.
  view.wreckState = 3;
  camera->show2dInstruments = 1;
  for (int i = 0; i < 3; ++i) camera->Render();
  EXPECT_EQ(Playing(), 0);
  // Lowering and raising the flag gives a fresh rising edge, which must not start the sound either
  // while wrecked.
  out.masterWarning = 0;
  camera->Render();
  out.masterWarning = 1;
  camera->Render();
  EXPECT_EQ(Playing(), 0);
}

}  // namespace
