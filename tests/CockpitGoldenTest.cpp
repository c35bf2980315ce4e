/*
 * Draws the demo cockpit in software and compares the pictures with stored ones. SetUp writes the
 * demo meshes, fonts and textures into a temporary folder and loads the texture list as the game
 * would, then connects a camera to flight data that the fixture owns. A test fills that data with
 * Flight, queues its drawing into the hand-over packet, and calls Draw, which renders the packet
 * and captures the surface. The packet, the text pages, the pointer and the resource lists are
 * reached through globals, so TearDown detaches or resets them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/HandOverData.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/texture/TextDrawQueue.h"
#include "engine/texture/TextPage.h"
#include "heli/camera/Camera.h"
#include "heli/cockpit/Cockpit.h"
#include "heli/flight/FlightModel.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/DemoCockpit.h"
#include "tools/DemoFonts.h"
#include "tools/DemoMeshes.h"

namespace {

// The surface, the viewports and the captured image all share this size, so changing it
// invalidates every stored picture.
constexpr int kW = 320, kH = 100;

// Copies a rectangle row by row from an image stored as one run of pixels. Nothing is checked
// against the source size, so the rectangle must lie fully inside it.
GoldenImage Crop(const GoldenImage& img, int x0, int y0, int w, int h) {
  GoldenImage out;
  out.width = w, out.height = h;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) out.rgb.push_back(img.rgb[size_t(y) * img.width + x]);
  return out;
}

// The demo cockpit's textures, fonts and levers read back through the
// game's loaders, and the 2D strip drawn by the software renderer.
class CockpitGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    OpenLog("test.log", "start");
    std::string error;
    ASSERT_TRUE(GenerateDemoMeshes(".", error)) << error;
    ASSERT_TRUE(GenerateDemoFonts(".", error)) << error;
    // All three generators have to finish before the list is loaded, because the loaders read the
    // files they write.
    ASSERT_TRUE(GenerateDemoCockpit(".", error)) << error;
    SetTexturePath("textures\\", 0);
    SetMeshPath("models\\", 0);
    ClearResourceLists();
    ASSERT_EQ(LoadTextureList(kTextureListFile), 1) << ReadTestFile("test.log");
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    InitTextDrawQueue();
    savedPointer_ = gHsvdPointer;
    packet_ = std::make_unique<HandOverData>();
    // Clears every byte, so the packet starts out the same in each run. The cast to void* keeps
    // the compiler from warning about clearing a class type this way.
    std::memset(static_cast<void*>(packet_.get()), 0, sizeof(HandOverData));
    SetHandOverData(packet_.get());
    ClearHandOverData();
    // The view keeps a pointer to out_, so values that Flight writes later reach the camera
    // without connecting it again.
    view_.output = &out_;
    camera_ = std::make_unique<Camera>(&view_);
    camera_->SetViewports(0, 0, kW, kH);
  }
  void TearDown() override {
    // The global must let go of the packet before the fixture frees it.
    SetHandOverData(nullptr);
    gHsvdPointer = savedPointer_;
    // The pages die with ResetTextPages: no later test may draw into them.
    for (auto& page : gHsvdPages) page = nullptr;
    ResetTextPages();
    ClearResourceLists();
    ResetMeshPath();
  }
  // Up to this call the tests have only queued work. Texts are drawn first, then the packet is
  // rendered and the batches flushed inside one frame, and the surface is captured after the frame
  // has ended.
  GoldenImage Draw() {
    DrawQueuedTexts();
    BeginRenderFrame();
    RenderHandOverData(packet_.get());
    FlushAllTextures();
    EndRenderFrame();
    return CaptureImage(render_.surfaces, kW, kH);
  }
  // Looks from the origin with no rotation over the whole surface. The panel test does without it
  // and goes through Camera::Render instead.
  void Viewport() {
    const Vec3 eye = {0, 0, 0};
    const Angles a = {0, 0, 0};
    QueueViewport(&eye, &a, 0, 0, kW, kH, 0, 0, kW, kH, 60, 0.175, 5000, 1, 0x20);
  }
  // A climbing right turn at 1500 ft with the master warning on.
  void Flight() {
    view_.angles = {0.6, -0.15, 0.35};
    Transform m;
    OrientationFromAngles(&view_.angles, &m);
    // The three axes are derived from the angles just set, so the two descriptions of the attitude
    // cannot disagree.
    RotateVector(&m, &kUnitX, &view_.right);
    RotateVector(&m, &kUnitY, &view_.down);
    RotateVector(&m, &kUnitZ, &view_.forward);
    out_.radarAltitude = 150.0;
    out_.altitude = 1520.0;
    out_.verticalSpeed = 1.2;
    out_.airspeed = 95.0;
    out_.groundSpeed = 88.0;
    out_.masterWarning = 1;
    out_.legDownLocked[0] = out_.legDownLocked[1] = 1;
    // The gauges are filled by hand to match out_. The first three take the plain reading, while
    // the airspeed gauge takes a needle angle and so needs converting.
    camera_->gauges[0].value = out_.radarAltitude;
    camera_->gauges[1].value = out_.altitude;
    camera_->gauges[2].value = out_.verticalSpeed;
    camera_->gauges[3].value = AirspeedNeedleAngle(out_.airspeed);
    gHsvdPointer.on = 1;
    gHsvdPointer.target = {900.0, 0.0, 1400.0};
  }

  // Members are destroyed in reverse order: the camera goes before the view it points to, the view
  // before out_, and the folder goes last.
  ScopedTempDir dir_;
  ScopedRenderer render_{kW, kH};
  std::unique_ptr<HandOverData> packet_;
  FlightModelOutput out_ = {};
  CameraHelicopterView view_;
  std::unique_ptr<Camera> camera_;
  HsvdPointer savedPointer_;
};

TEST_F(CockpitGoldenTest, EveryPanelNameResolvesAndTheLeversLoad) {
  for (int i = 0; i < kDemoCockpitTextureCount; ++i) {
    TextureRecord* t = FindTexture(kDemoCockpitTextures[i]);
    // A failed lookup is recognised by getting the fallback texture, so comparing with null would
    // not reveal a missing name.
    EXPECT_NE(t, FindTexture("fallback")) << kDemoCockpitTextures[i];
  }
  for (const char* mesh : {"gearlev.bsp", "helengh.bsp", "clever.bsp"}) {
    std::unique_ptr<Mesh> m(LoadMesh(mesh));
    EXPECT_NE(m, nullptr) << mesh;
  }
  // Catches load failures that were only written to the log, for the textures as well as the
  // meshes.
  EXPECT_EQ(ReadTestFile("test.log").find("Unable to load"), std::string::npos);
  EXPECT_EQ(LoadHsvdFont(), 1);
}

TEST_F(CockpitGoldenTest, TheTwoDStripGolden) {
  ASSERT_EQ(LoadHsvdFont(), 1);
  Flight();
  camera_->show2dInstruments = 1;
  camera_->flying = 0;  // the 2D strip alone
  Viewport();
  camera_->DrawCockpit();
  const GoldenImage strip = Draw();
  EXPECT_TRUE(MatchesGolden("cockpit_2d_strip", strip));
}

TEST_F(CockpitGoldenTest, TheHsvdGolden) {
  ASSERT_EQ(LoadHsvdFont(), 1);
  Flight();
  Viewport();
  CockpitTextures t;
  ResolveCockpitTextures(&t);
  // DrawHsvd is called directly, without the camera, so its inputs are copied by hand from the
  // same flight data.
  HsvdInputs in;
  in.yaw = view_.angles.yaw;
  in.forward = view_.forward;
  in.indicatedAirspeed = out_.airspeed;
  in.groundSpeed = out_.groundSpeed;
  in.width = kW;
  in.height = kH;
  const Vec3 centre = {0, 0, 0};
  DrawHsvd(t, in, &centre, &kUnitZ, &kUnitY, &kUnitX, 0.153, 1, 0);
  // One fifth of the width: int(0.2 * 320) = 64. The crop is the 64 by 64 square in the lower left
  // corner, starting at row 36.
  const int side = int(0.2 * kW);
  const GoldenImage hsvd = Crop(Draw(), 0, kH - side, side, side);
  EXPECT_TRUE(MatchesGolden("cockpit_hsvd", hsvd));
}

TEST_F(CockpitGoldenTest, ThePanelSeenFromThePilotsSeat) {
  ASSERT_EQ(LoadHsvdFont(), 1);
  Flight();
  view_.position = {0.0, -300.0, 0.0};
  ViewCamera rig;
  rig.Init(ViewMode::Instruments);
  camera_->AttachViewCamera(&rig);
  SetCameraClampHook(&rig, nullptr);
  camera_->step.nightLights = 0;
  camera_->Render();
  // The test never sets flying itself, so this confirms which state the camera was in when it drew
  // the picture.
  ASSERT_EQ(camera_->flying, 1);
  const GoldenImage panel = Draw();
  EXPECT_TRUE(MatchesGolden("cockpit_3d_panel", panel));
  // The panel fills the view.
  int lit = 0;
  // Counts the pixels in row 90 that differ from the top left one. More than 80 of the 320 must
  // differ, so an almost empty picture fails even if the stored one were just as empty.
  for (int x = 0; x < kW; ++x) lit += panel.rgb[size_t(kH - 10) * kW + x] != panel.rgb[0];
  EXPECT_GT(lit, kW / 4);
}

}  // namespace
