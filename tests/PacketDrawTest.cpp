/*
 * These tests record draw requests into a heap packet, replay it with RenderHandOverData on a 64 x
 * 48 surface, and check pixels, fan counts, batched vertices and what the world hooks received.
 * The fixture installs the packet for the recorders and points the hooks at a log. Its Draw wraps
 * one replay in a frame and captures the picture. A viewport must be queued before the request
 * lists show anything, because they are drawn once for each viewport. The last test also sends a
 * packet through the mailbox and the render thread, and holds the screenshot to the same golden
 * image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/frame/FrameMailbox.h"
#include "engine/frame/PacketDraw.h"
#include "engine/frame/Recorders.h"
#include "engine/frame/RenderThread.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/render/View.h"
#include "engine/texture/Texture.h"
#include "engine/window/AppWindow.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "tests/GoldenImage.h"
#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"

namespace {

// The pixel positions in the tests follow from this size: (32, 24) is the middle of the screen,
// (16, 24) and (48, 24) the middles of its two halves.
constexpr int kW = 64, kH = 48;

// A 2 x 2 m square plate in its own xy plane, front towards -z, one node.
std::unique_ptr<Mesh> Plate(TextureRecord* texture) {
  // The caller owns the mesh and must keep it alive while a packet refers to it, since QueueMesh
  // is given the bare pointer.
  auto m = std::make_unique<Mesh>();
  m->materials.resize(1);
  // Zeroed as raw bytes, so the texture given below is the only thing that sets this material
  // apart.
  std::memset(&m->materials[0], 0, sizeof(MeshMaterial));
  m->materialTextures = {texture};
  // Index 0 is the top left corner and index 3 the bottom left: y grows downward, so -1 is the
  // upper edge.
  const double xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& p : xy) {
    ClipVertex v{};
    v.x = p[0], v.y = p[1], v.z = 0;
    m->vertices.push_back(v);
  }
  // Top left, bottom left, bottom right, top right: counter-clockwise.
  m->corners = {{0, 1, 0, 0}, {3, 2, 0, 1}, {2, 3, 1, 1}, {1, -1, 1, 0}};
  // One polygon, starting at corner 0. Each corner names its vertex and the next corner, so the
  // chain runs 0, 1, 2, 3 and ends at the -1. The last two numbers are the texture position.
  m->polygons = {{0, 0, 0}};
  BspNode n{};
  // The z bounds stay 0 from the empty initialiser, which is right for a flat plate.
  n.boxMin[0] = -1, n.boxMin[1] = -1, n.boxMax[0] = 1, n.boxMax[1] = 1;
  // The normal is (0, 0, -1), the side that faces a camera looking along +z. The distance stays 0
  // because the plate passes through its own origin.
  n.plane[2] = -1;
  // The node's front list starts at link 0, and that link names polygon 0 and ends there. The -1
  // entries mean no second list and no children.
  n.listA = 0, n.listB = -1, n.childA = -1, n.childB = -1;
  m->nodes = {n};
  m->links = {{0, -1}};
  // The distance from the centre to a corner, sqrt(1 + 1), so the sphere encloses the whole plate.
  m->radius = std::sqrt(2.0);
  return m;
}

// What the world hooks saw.
struct HookLog {
  std::vector<Vec3> backgrounds;
  // A flare row is x, y, width, height. A shadow row is rotation, greatest height, width, length,
  // brightness argument b and the pass running at the call, in that order; the tests index into
  // it.
  std::vector<std::vector<double>> flares, shadows;
  std::vector<uint32_t> tints;
};
// The hook lambdas capture nothing, so they reach the running test's log through this pointer. It
// is set only between SetUp and TearDown.
HookLog* gHookLog = nullptr;

class PacketDrawTest : public ::testing::Test {
 protected:
  // The renderer is already up, as a member of the fixture, when this runs. The textures are made
  // before InitTextureSlots, and the packet is installed before it is cleared, because
  // ClearHandOverData works on the installed packet.
  void SetUp() override {
    ASSERT_EQ(render_.ok, 1);
    checker_ = CheckerTexture("CHECKER", 32, 0xE0E0E0, 0x303030);
    warm_ = CheckerTexture("WARM", 32, 0xFF8020, 0xFFE040);
    white_ = CheckerTexture("WHITE", 32, 0xFFFFFF, 0xFFFFFF);
    ASSERT_EQ(InitTextureSlots(), nullptr) << gRenderErrorText;
    packet_.reset(new HandOverData);
    // The packet comes from new without initial values, and a clear does not reset everything: the
    // landscape tint survives it. Without this the first draw would read garbage.
    std::memset(static_cast<void*>(packet_.get()), 0, sizeof(HandOverData));
    SetHandOverData(packet_.get());
    ClearHandOverData();
    gHookLog = &log_;
    gPacketWorldHooks.drawBackground = [](const Vec3* p, const Angles*) {
      gHookLog->backgrounds.push_back(*p);
    };
    gPacketWorldHooks.drawLensFlare = [](const Vec3*, double x, double y, double w, double h) {
      gHookLog->flares.push_back({x, y, w, h});
    };
    // Also notes gRenderPass at the moment of the call, which is how a test learns the pass a
    // shadow was drawn in.
    gPacketWorldHooks.drawGroundShadow = [](TextureRecord*, const Vec3*, double rotation,
                                            double maxHeight, double w, double l, double b) {
      gHookLog->shadows.push_back({rotation, maxHeight, w, l, b, double(gRenderPass)});
    };
    gPacketWorldHooks.setLandscapeTint = [](uint32_t c) { gHookLog->tints.push_back(c); };
  }
  // The hooks go back to their defaults before the log pointer is dropped, so none is left that
  // would write through null. The packet is uninstalled before the fixture frees it.
  void TearDown() override {
    gPacketWorldHooks = PacketWorldHooks();
    gHookLog = nullptr;
    SetHandOverData(nullptr);
  }
  // Queues a viewport whose clip rectangle equals its own rectangle. By default it covers the
  // whole surface, with the camera at the origin and a black clear. With zero angles the camera
  // looks along +z, so points with positive z are in front of it.
  void Viewport(double x = 0, double y = 0, double w = kW, double h = kH, Vec3 camera = {0, 0, 0},
                uint32_t clear = 1, uint32_t colour = 0) {
    const Angles a = {0, 0, 0};
    QueueViewport(&camera, &a, x, y, w, h, x, y, w, h, 60, 0.175, 5000, clear, colour);
  }
  // RenderHandOverData leaves fans waiting in the textures' batches. They have to be flushed
  // before the frame ends, or the captured picture would lack them.
  GoldenImage Draw() {
    BeginRenderFrame();
    RenderHandOverData(packet_.get());
    FlushAllTextures();
    EndRenderFrame();
    return CaptureImage(render_.surfaces, kW, kH);
  }
  // Reads the blue byte alone, which is enough where the three channels are equal.
  int Grey(int x, int y) { return int(render_.surfaces.Rgb(x, y) & 0xFF); }

  // Declared first, so it is built before the other members and destroyed after them.
  ScopedRenderer render_{kW, kH};
  std::unique_ptr<HandOverData> packet_;
  TextureRecord *checker_ = nullptr, *warm_ = nullptr, *white_ = nullptr;
  HookLog log_;
};

// An untextured sprite, 14 wide and 40 high, centred on (x, 24). Columns 16 apart therefore do not
// overlap. Without a texture the level gives the brightness: 1.0 is 255 and 0.25 is 63.
void Sprite(double x, double level, uint32_t pass) {
  QueueScreenSprite(nullptr, x, 24, 14, 40, 0, 0, level, pass, 0, 1, 0, 1, 1.0);
}

// Another order would show in the greys. Pass 0 after pass 2 would leave 255 in the first column.
// Pass 1 before pass 4 would leave 63 in the third. Pass 3 before pass 1 would give about 127 + 63
// x 0.5 = 158 in the fourth.
TEST_F(PacketDrawTest, PassesRunInTheOrder02413) {
  Viewport();
  // Each column blends two neighbouring passes; the grey shows which ran
  // first.
  Sprite(8, 1.0, 0), Sprite(8, 0.5, 2);                    // 255 darkened by half
  Sprite(24, 1.0, 0), Sprite(24, 0.5, 2), Sprite(24, 0.25, 4);  // then covered by 63
  Sprite(40, 0.25, 4), Sprite(40, 0.5, 1);                 // 127 + 63 x (1 - 0.5)
  Sprite(56, 0.5, 1), Sprite(56, 0.25, 3);                 // 127 + 63
  Draw();
  // The margin of 2 takes up the rounding of 255 x 0.5 and of the blends to whole bytes.
  EXPECT_NEAR(Grey(8, 24), 128, 2);
  EXPECT_NEAR(Grey(24, 24), 63, 2);
  EXPECT_NEAR(Grey(40, 24), 158, 2);
  EXPECT_NEAR(Grey(56, 24), 190, 2);
}

// The passes that run are 0 to 4. A request with another number stays in its list and matches none
// of them, including the largest unsigned value.
TEST_F(PacketDrawTest, RequestsOfOtherPassesAreNeverDrawn) {
  Viewport();
  Sprite(32, 1.0, 5);
  Sprite(32, 1.0, 0xFFFFFFFFu);
  Vec3 c = {0, 0, 10};
  QueueBillboard(checker_, &c, 5, 5, 0, 0, 1, 7);
  Draw();
  // No fan at all was submitted, which says more than a black pixel: the requests were skipped,
  // not drawn invisibly.
  EXPECT_EQ(render_.Counters().fans, 0u);
  EXPECT_EQ(render_.surfaces.Rgb(32, 24), 0u);
}

TEST_F(PacketDrawTest, APacketWithoutViewportsOnlyAppliesItsSettings) {
  SetFrameFog(1, 10, 500, 0x336699);
  SetFrameFade(0x000000, 0.5);
  SetFrameLandscapeTint(0x808080);
  // Recorded but not drawn, since there is no viewport to draw it in. The fan count below would be
  // 2 otherwise.
  Sprite(32, 1.0, 0);
  Draw();
  EXPECT_EQ(gFog.mode, 1);
  EXPECT_EQ(gFog.end, 500);
  EXPECT_EQ(log_.tints, (std::vector<uint32_t>{0x808080}));
  EXPECT_TRUE(log_.backgrounds.empty());
  EXPECT_EQ(render_.Counters().fans, 1u);  // the fade alone

  // The next packet records no fog and no fade: the fog stays, the fade goes.
  ClearHandOverData();
  // Replayed without Draw so that the fog and fade state can be read while the frame is still
  // open.
  BeginRenderFrame();
  RenderHandOverData(packet_.get());
  EXPECT_EQ(gFog.mode, 1);
  EXPECT_EQ(gFog.colour, 0x336699u);
  EXPECT_EQ(gFade.level, 0.0);
  EndRenderFrame();
}

// The packet holds two viewports. With the second one empty the background hook runs once; with
// its width restored it runs twice, each time with that viewport's own camera position.
TEST_F(PacketDrawTest, EveryViewportDrawsTheWorldAndTheListsAgain) {
  Viewport(0, 0, 32, 48, {0, 0, 0});
  Viewport(32, 0, 0, 48, {0, 0, 1});   // no width: skipped
  Viewport(32, 0, 32, 48, {1, 2, 3});  // dropped: a third viewport
  packet_->viewports[1].width = 0;
  ASSERT_EQ(packet_->viewportCount, 2);
  Draw();
  ASSERT_EQ(log_.backgrounds.size(), 1u);
  // Both widths were recorded as 0, so both must be restored for the right half to be drawn.
  packet_->viewports[1].width = packet_->viewports[1].clipWidth = 32;
  // Drops the entry of the first draw, so the sizes below count the second draw alone.
  log_ = HookLog();
  Vec3 c = {0, 0, 10};
  QueueBillboard(white_, &c, 4, 4, 0, 0, 1, 0);
  Draw();
  ASSERT_EQ(log_.backgrounds.size(), 2u);
  // The second camera stands at z = 1, which tells its call from the first one's.
  EXPECT_EQ(log_.backgrounds[1].z, 1);
  // The flare always gets the whole screen, whatever the viewport.
  for (const auto& f : log_.flares) EXPECT_EQ(f, (std::vector<double>{0, 0, kW, kH}));
  // The billboard in the middle of each half.
  EXPECT_EQ(render_.surfaces.Rgb(16, 24), 0xFFFFFFu);
  EXPECT_EQ(render_.surfaces.Rgb(48, 24), 0xFFFFFFu);
  // The border between the halves stays black: each billboard keeps to the middle of its own
  // viewport.
  EXPECT_EQ(render_.surfaces.Rgb(32, 24), 0u);
}

// Of the colour 0x123456 the red 0x12 and the green 0x34 are dropped, and the surface is filled
// with 0x000056.
TEST_F(PacketDrawTest, TheClearUsesOnlyTheBlueByte) {
  Viewport(0, 0, kW, kH, {0, 0, 0}, 1, 0x123456);
  Draw();
  EXPECT_EQ(render_.surfaces.Rgb(10, 10), 0x000056u);
}

TEST_F(PacketDrawTest, GlowsKeepTheirScreenSizeAndFadeWithDistance) {
  Viewport();
  // Only the near glow can be seen. The far one lies exactly at the greatest distance of 400,
  // where the fade reaches zero, and the last is behind the camera. Hence four vertices below, not
  // eight or twelve.
  Vec3 near = {0, 0, 100}, far = {0, 0, 400}, behind = {0, 0, -50};
  QueueGlow(checker_, &near, 2, 3, 400, 1);
  QueueGlow(checker_, &far, 2, 3, 400, 1);
  QueueGlow(checker_, &behind, 2, 3, 400, 1);
  // Written out in place of Draw because the vertices must be read before the flush.
  BeginRenderFrame();
  RenderHandOverData(packet_.get());
  // Still queued in pass 3, the last pass.
  ASSERT_EQ(checker_->batch.vertexCount, 4);
  const RenderVertex* v = checker_->batch.vertices.get();
  // The glow's width in metres is distance x factor x 0.001, and projecting divides by the
  // distance again. The distance cancels, so the size in pixels is the same near and far.
  const double pixels = 100 * 2 * 0.001 * gProjScale / 100;  // 0.2 m at 100 m
  EXPECT_NEAR(v[2].sx - v[0].sx, pixels, 1e-3);
  // The height factor is 3 against a width factor of 2, hence 1.5 times the width.
  EXPECT_NEAR(v[1].sy - v[0].sy, 1.5 * pixels, 1e-3);
  // The brightness falls linearly with distance: 255 x (1 - 100 / 400) = 191.25, cut to 191.
  EXPECT_EQ(v[0].diffuse & 0xFF, 191u);
  FlushAllTextures();
  EndRenderFrame();
}

// The size passed to the hook depends on the pitch: 14 by 14 at pitch 0, 19 by 4 at a quarter
// turn. Rotation, greatest height and b go through unchanged.
TEST_F(PacketDrawTest, GroundShadowsAreSizedByPitchInTheirPass) {
  Viewport();
  Vec3 at = {0, 10, 20};
  QueueGroundShadow(checker_, &at, 0.3, 0, 25, 0.6, 2);
  Draw();
  ASSERT_EQ(log_.shadows.size(), 1u);
  EXPECT_EQ(log_.shadows[0], (std::vector<double>{0.3, 25, 14, 14, 0.6, 2}));
  ClearHandOverData();
  Viewport();
  QueueGroundShadow(checker_, &at, 0.3, M_PI / 2, 25, 0.6, 1);
  Draw();
  ASSERT_EQ(log_.shadows.size(), 2u);
  // Compared with a tolerance because M_PI / 2 is not exactly a right angle, so the sine and
  // cosine behind the size carry a rounding error.
  EXPECT_NEAR(log_.shadows[1][2], 19, 1e-12);
  EXPECT_NEAR(log_.shadows[1][3], 4, 1e-12);
  EXPECT_EQ(log_.shadows[1][5], 1);
}

// A mesh in pass 4 is see-through by its level: 0.25 gives alpha 0.75. Drawing may store neither
// that alpha nor anything else in the packet, which is drawn again for the next viewport.
TEST_F(PacketDrawTest, GlassMeshesLeaveThePacketAndTheirPassAlone) {
  auto plate = Plate(white_);
  Viewport(0, 0, 32, 48, {0, 0, 0});
  Viewport(32, 0, 32, 48, {0, 0, 0});
  Vec3 at = {0, 0, 6};
  Angles still = {0, 0, 0};
  QueueMesh(plate.get(), &at, &still, 0.25, 4);
  Sprite(4, 1.0, 4);  // after the glass in the same pass, one in each viewport
  Sprite(36, 1.0, 4);
  // A byte copy of the whole packet, padding included. That works here because the same memory is
  // compared with itself before and after.
  const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(packet_.get()),
                                          reinterpret_cast<unsigned char*>(packet_.get() + 1));
  Draw();
  EXPECT_EQ(std::memcmp(before.data(), packet_.get(), sizeof(HandOverData)), 0);
  EXPECT_EQ(packet_->meshes[0].level, 0.25);
  // White at alpha (1 - 0.25) x 255 over black, in both viewports alike.
  EXPECT_NEAR(Grey(16, 24), 191, 2);
  // A level altered while drawing the first viewport would show here as a different grey.
  EXPECT_NEAR(Grey(48, 24), 191, 2);
  // The sprite is not see-through like the glass before it.
  EXPECT_EQ(Grey(4, 24), 255);
  EXPECT_EQ(Grey(36, 24), 255);
}

// Fills nearly every kind of list once and draws the packet three ways: directly, directly again,
// and through the render thread. The plate must outlive all three, as the packet holds only its
// pointer.
TEST_F(PacketDrawTest, RecordedPacketGolden) {
  auto plate = Plate(checker_);
  const Vec3 camera = {0, -1, -2};
  const Angles look = {0.1, -0.1, 0};
  QueueViewport(&camera, &look, 0, 0, kW, kH, 0, 0, kW, kH, 60, 0.175, 5000, 1, 0x40);
  Angles turned = {0.5, 0.2, 0};
  Vec3 at = {-1.5, -1, 6};
  QueueMesh(plate.get(), &at, &turned, 0.9, 0);
  Vec3 glass = {1.5, -1.5, 7};
  // Pass 4 with level 0.5 makes this plate half transparent, while the one above is drawn solid in
  // pass 0.
  QueueMesh(plate.get(), &glass, &turned, 0.5, 4);
  // Quads: a gauge facing the camera, a two-sided one seen from behind.
  Vec3 qc = {1.2, 0.2, 4}, qn = {0, 0, -1}, qu = {0, -1, 0}, back = {0.3, 0, 1};
  QueueQuad(warm_, &qc, &qn, &qu, 1.0, 0.6, 0.3, 0, 1.0, 0);
  Vec3 qc2 = {-1.4, 0.4, 4};
  // The normal points away from the camera, so the quad shows only because of kTwoSided.
  QueueQuad(warm_, &qc2, &back, &qu, 0.8, 0.8, 0, kTwoSided, 0.7, 0);
  QueueTexturedQuad(checker_, &qc2, &qn, &qu, 0.5, 0.5, 0, 0, 1.0, 0.25, 0.5, 0.25, 0.5, 3);
  // Billboards in two passes.
  for (int i = 0; i < 4; ++i) {
    Vec3 b = {-1.0 + i * 0.7, -2.5, 8.0 + i};
    // Even ones are white in pass 0, odd ones warm in pass 3, each a metre farther away than the
    // last.
    QueueBillboard(i % 2 ? warm_ : white_, &b, 0.6, 0.6, i * 0.3, uint32_t(i), 0.8, i % 2 ? 3 : 0);
  }
  // A trail from far to behind the camera, and a ribbon.
  BeginTrail(checker_, 0.15, 1.0, 0, 0);
  // The camera stands at z = -2, so the last point, at z = -3, lies behind it and the last segment
  // has to be clipped.
  for (Vec3 p : {Vec3{-3, 1, 12}, Vec3{-1, 0.5, 6}, Vec3{0.5, 0.8, 2}, Vec3{1, 1, -3}}) AddTrailPoint(&p);
  BeginRibbon(warm_, 0.05, 0.9, 0, 0);
  for (int i = 0; i < 6; ++i) {
    Vec3 p = {2.0 - i * 0.1, -3.0 + i * 0.6, 5.0};
    AddRibbonPoint(&p, i * 0.5);
  }
  QueueScreenSprite(warm_, 54, 8, 16, 10, 0, 0, 1.0, 0, 0, 1, 0, 0.5, 0.2);
  SetFrameFog(1, 2, 30, 0x000040);
  const GoldenImage first = Draw();
  EXPECT_TRUE(MatchesGolden("packet_recorded", first));
  // The same packet again draws the same picture.
  const GoldenImage second = Draw();
  // Compared byte for byte, so any state left over from the first draw, or any change to the
  // packet, would be noticed.
  EXPECT_EQ(first.rgb, second.rgb);

  // And through the mailbox, the render thread and its screenshot.
  ScopedTempDir dir;
  ResetFrameMailbox();
  // The slot size must be that of a whole packet, because the copy below fills the slot
  // completely.
  ASSERT_EQ(SetSimulationHooks(nullptr, 30.0, sizeof(HandOverData), nullptr), 1);
  std::memcpy(AcquireFrameSlot(), packet_.get(), sizeof(HandOverData));
  PublishFrameSlot();
  // The callback draws and flushes only. Opening and closing the frame is left to the render
  // thread's services set below.
  SetRenderCallback([](int, int, void* data) {
    RenderHandOverData(static_cast<const HandOverData*>(data));
    FlushAllTextures();
    return 1;
  });
  gRenderThreadServices = RenderThreadServices{};
  gRenderThreadServices.beginFrame = BeginRenderFrame;
  gRenderThreadServices.endFrame = EndRenderFrame;
  gRenderThreadServices.setFullViewport = SetFullViewport;
  gRenderThreadServices.saveScreenshot = SaveScreenshot;
  // Requested before the thread starts. The thread sets the request back to 0 once it has dealt
  // with it, which is what the loop below waits for.
  gScreenshotRequest.store(1);
  Thread render;
  render.Start(RenderThread);
  // Waits at most 500 x 10 ms = 5 s, so a stuck thread makes the test fail and not hang.
  for (int i = 0; i < 500 && gScreenshotRequest.load(); ++i) SleepMs(10);
  // The thread must have stopped before the services and the mailbox it uses are reset.
  StopRenderThread(render);
  gRenderThreadServices = RenderThreadServices{};
  ResetFrameMailbox();
  GoldenImage shot;
  ASSERT_TRUE(ReadBmp24("Kvl2Dump_000.BMP", &shot));
  EXPECT_TRUE(MatchesGolden("packet_recorded", shot));
}

}  // namespace
