/*
 * Checks how textures share a limited number of device slots, by drawing frames and reading the
 * device's counters and the screen. A test creates its textures, fixes the slot count with
 * SlotsOnlyForBigClass, then calls Frame, which emits one square per texture and flushes them.
 * Binding during the flush finds or takes over a slot and uploads what is out of date. Counters
 * are reset just before the frame of interest, so the numbers belong to that frame alone. The last
 * test checks the growth of a texture's vertex batch without drawing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/RendererTestSupport.h"

namespace {

constexpr int kBigClass = 6;  // 128 x 128, 8 bits

class TextureSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(render_.ok, 1); }

  // A 128 x 128 texture of one colour (index 1).
  TextureRecord* Solid(const std::string& name, uint32_t rgb) {
    // The size and depth must match kBigClass, or the texture would land in a class that
    // SlotsOnlyForBigClass leaves without slots.
    TextureRecord* t = CreateTexture(name.c_str(), 128, 128, 8, 1);
    EXPECT_NE(t, nullptr);
    TextureSurface s = GetTextureSurface(t);
    // Rows are filled one at a time because they start pitch bytes apart, which need not equal the
    // width.
    for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, 1, size_t(s.width));
    GetTexturePalette(t)[1] = rgb;
    return t;
  }
  // Only the big class gets slots, exactly that many.
  static const char* SlotsOnlyForBigClass(int slots) {
    // Overwrites the counts that creating textures may have raised, so the tests call this after
    // Solid and before drawing.
    for (int i = 0; i < gTextureClassCount; ++i) gTextureClasses[i].required = gTextureClasses[i].wanted = 0;
    gTextureClasses[kBigClass].required = gTextureClasses[kBigClass].wanted = slots;
    return InitTextureSlots();
  }
  // An 8 x 8 square at (x, y), counter-clockwise on the screen.
  static void Square(TextureRecord* t, double x, double y) {
    // The texture coordinates stay between 0.1 and 0.9, away from the texture's edges.
    std::vector<ClipVertex> v = {ScreenVertex(x, y, 5, 0.1, 0.1), ScreenVertex(x, y + 8, 5, 0.1, 0.9),
                                 ScreenVertex(x + 8, y + 8, 5, 0.9, 0.9),
                                 ScreenVertex(x + 8, y, 5, 0.9, 0.1)};
    EmitPolygon(t, MakeRing(v), 0xFFFFFFFF);
  }
  void Frame(const std::vector<TextureRecord*>& drawn) {
    BeginRenderFrame();
    SetRenderPass(kPassOpaque);
    // Square i covers x from 2 + 12i to 10 + 12i and y from 10 to 18, so the tests sample its
    // centre at (6 + 12i, 14). Five squares end at x = 58, inside the 64-pixel screen.
    for (size_t i = 0; i < drawn.size(); ++i) Square(drawn[i], 2 + 12.0 * i, 10);
    FlushAllTextures();
    EndRenderFrame();
  }
  ScopedRenderer render_;
};

TEST_F(TextureSlotsTest, FiveTexturesInFourSlotsRestartTheSceneOnce) {
  const uint32_t colours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
  std::vector<TextureRecord*> t;
  for (int i = 0; i < 5; ++i) t.push_back(Solid("T" + std::to_string(i), colours[i]));
  ASSERT_EQ(SlotsOnlyForBigClass(4), nullptr) << gRenderErrorText;
  ASSERT_EQ(gTextureClasses[kBigClass].slotsMade, 4);

  gRenderDevice->ResetCounters();
  Frame(t);
  // The fifth texture needs a slot that this same flush has already used. Its squares must be
  // drawn before the slot's contents are replaced, hence one restart; the five uploads are one per
  // texture.
  EXPECT_EQ(render_.Counters().sceneRestarts, 1u);
  EXPECT_EQ(render_.Counters().uploads, 5u);
  // Every square still shows its own texture.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(render_.surfaces.Rgb(6 + 12 * i, 14), colours[i]) << i;
}

TEST_F(TextureSlotsTest, TheLeastRecentlyUsedSlotIsReused) {
  std::vector<TextureRecord*> t;
  // The multiples stay distinct and no channel carries into the next: the fifth is 0x50A0F0.
  for (int i = 0; i < 5; ++i) t.push_back(Solid("L" + std::to_string(i), 0x102030u * (i + 1)));
  ASSERT_EQ(SlotsOnlyForBigClass(4), nullptr);
  Frame({t[0], t[1], t[2], t[3]});
  TextureSlot* oldest = t[0]->slot;
  ASSERT_NE(oldest, nullptr);
  // Leaving t[0] out makes its slot the one used longest ago.
  Frame({t[1], t[2], t[3]});
  gRenderDevice->ResetCounters();
  Frame({t[4]});
  EXPECT_EQ(t[4]->slot, oldest);
  // The evicted texture must lose its pointer, or two records would claim the same slot.
  EXPECT_EQ(t[0]->slot, nullptr);
  for (int i = 1; i < 4; ++i) EXPECT_NE(t[i]->slot, nullptr);
  // That slot was last used before this flush interval: no restart needed.
  EXPECT_EQ(render_.Counters().sceneRestarts, 0u);
  EXPECT_EQ(render_.Counters().uploads, 1u);
}

TEST_F(TextureSlotsTest, DirtyTexturesUploadAgainAtTheirNextBind) {
  TextureRecord* t = Solid("DIRTY", 0xFF0000);
  ASSERT_EQ(SlotsOnlyForBigClass(1), nullptr);
  Frame({t});
  gRenderDevice->ResetCounters();
  Frame({t});
  // An unchanged texture that still holds its slot costs neither a pixel nor a palette upload.
  EXPECT_EQ(render_.Counters().uploads, 0u);
  EXPECT_EQ(render_.Counters().paletteUploads, 0u);

  GetTexturePalette(t)[1] = 0x00FF00;
  MarkTexturePaletteDirty(t);
  Frame({t});
  // The pixels still hold index 1, so a new palette alone turns the square green.
  EXPECT_EQ(render_.Counters().paletteUploads, 1u);
  EXPECT_EQ(render_.surfaces.Rgb(6, 14), 0x00FF00u);

  TextureSurface s = GetTextureSurface(t);
  for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, 2, size_t(s.width));
  GetTexturePalette(t)[2] = 0x0000FF;
  // Writing through the surface or palette pointer does not itself ask for an upload; the two
  // marks are what make the next bind send the new data.
  MarkTextureDirty(t);
  MarkTexturePaletteDirty(t);
  Frame({t});
  EXPECT_EQ(render_.Counters().uploads, 1u);
  EXPECT_EQ(render_.surfaces.Rgb(6, 14), 0x0000FFu);
}

TEST_F(TextureSlotsTest, NoVideoMemoryIsReportedAndDrawsUntextured) {
  RenderDeviceOptions o = ScopedRenderer::SmallOptions();
  o.videoMemoryBytes = 0;
  // The fixture's renderer is released and the texture state reset before a device with no video
  // memory is set up on the same surfaces.
  ReleaseRenderer();
  ResetTextures();
  ASSERT_EQ(InitRenderer(&render_.surfaces, 64, 48, 32, o), 1);
  TextureRecord* t = Solid("NOMEM", 0xFF0000);
  const char* text = InitTextureSlots();
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text).find(" VMEMERR: Alloc texture slots failed. "), std::string::npos);
  EXPECT_EQ(BindTexture(t), 0u);
  Frame({t});
  // Without a slot the square is still drawn and shows its white vertex colour.
  EXPECT_EQ(render_.surfaces.Rgb(6, 14), 0xFFFFFFu);
}

TEST_F(TextureSlotsTest, LostSlotsAreRestoredAndUploadedAgain) {
  TextureRecord* t = Solid("LOST", 0x00FF00);
  ASSERT_EQ(SlotsOnlyForBigClass(1), nullptr);
  Frame({t});
  TextureSlot* slot = t->slot;
  gRenderDevice->LoseTextures();
  // Both sides are marked lost: the device's textures and the screen surfaces, whose restoration
  // is counted below.
  render_.surfaces.lost = 1;
  gRenderDevice->ResetCounters();
  Frame({t});
  EXPECT_EQ(render_.surfaces.restores, 1);
  EXPECT_EQ(render_.Counters().uploads, 1u);
  // Restoring keeps the slot and its owner; the contents are gone, so one upload is needed.
  EXPECT_EQ(t->slot, slot);
  EXPECT_FALSE(gRenderDevice->TextureLost(slot->handle));
  EXPECT_EQ(render_.surfaces.Rgb(6, 14), 0x00FF00u);
}

TEST_F(TextureSlotsTest, BatchesGrowByAQuarterAndKeepTheirVertices) {
  TextureRecord* t = Solid("GROW", 0xFF0000);
  EXPECT_EQ(t->batch.capacity, 96);
  // Vertex 97 exceeds the 96 places, so capacity grows by 96 / 4 to 120. Vertex 121 then adds 120
  // / 4, giving 150. Reading sx back shows that growth carries the earlier vertices over.
  for (int i = 0; i < 97; ++i) AllocBatchVertex(t)->sx = float(i);
  EXPECT_EQ(t->batch.capacity, 120);
  EXPECT_GE(t->batch.fanCapacity, 40);
  for (int i = 0; i < 97; ++i) ASSERT_EQ(t->batch.vertices[i].sx, float(i));
  for (int i = 97; i < 121; ++i) AllocBatchVertex(t);
  EXPECT_EQ(t->batch.capacity, 150);
  CloseBatchFan(t);
  EXPECT_EQ(t->batch.fanCount, 1);
  // The fan is recorded when it is closed, and its size spans both growth steps: 121 vertices in
  // one fan.
  EXPECT_EQ(t->batch.fanSizes[0], 121);
}

}  // namespace
