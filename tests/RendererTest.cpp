/*
 * Checks renderer setup, render passes and screenshots against surfaces held in memory.
 * InitRenderer accepts or refuses a pixel format and depth, SetRenderPass flushes waiting polygons
 * before changing the blend and depth state, and SaveScreenshot writes the clip rectangle as a
 * 24-bit bitmap. The renderer's state is global, so the tests release it, directly or through
 * ScopedRenderer, before the next setup.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "tests/RendererTestSupport.h"
#include "tests/TestSupport.h"

namespace {

uint32_t Le32(const std::string& s, size_t at) {
  // Each char goes through uint8_t first; a signed char of 0x80 or more would otherwise spread its
  // sign over the higher bytes.
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint32_t Le16(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// What a channel keeps after the display format cut its low bits.
uint32_t Kept(PixelFormat f, uint32_t rgb) {
  // 565 keeps 5, 6 and 5 bits, 555 keeps 5 of each, so the masks drop the low 3 or 2 bits of a
  // byte.
  switch (f) {
    case PixelFormat::Rgb565: return rgb & 0xF8FCF8;
    case PixelFormat::Rgb555: return rgb & 0xF8F8F8;
    default: return rgb;
  }
}

// Red follows x, green follows y and blue is constant, so a flipped row, a shifted column or
// swapped channels change the result.
uint32_t Pattern(int x, int y) { return uint32_t((x * 37) & 0xFF) << 16 | uint32_t((y * 11) & 0xFF) << 8 | 0x5A; }

TEST(RendererTest, DisplayModes) {
  struct Case {
    PixelFormat format;
    int bits;
    // The depth must suit the surface format: 555 may be called 15 or 16 bits, 565 only 16 and
    // Xrgb8888 only 32.
    int ok;
  } cases[] = {
      {PixelFormat::Rgb565, 16, 1},   {PixelFormat::Rgb555, 16, 1}, {PixelFormat::Rgb555, 15, 1},
      {PixelFormat::Xrgb8888, 32, 1}, {PixelFormat::Rgb565, 8, 0},  {PixelFormat::Xrgb8888, 24, 0},
      {PixelFormat::Xrgb8888, 16, 0}, {PixelFormat::Rgb565, 32, 0},
  };
  for (const Case& c : cases) {
    MemorySurfaces s(32, 32, c.format);
    EXPECT_EQ(InitRenderer(&s, 32, 32, c.bits), c.ok) << c.bits << " bits";
    EXPECT_EQ(gRenderDevice != nullptr, c.ok == 1);
    ReleaseRenderer();
  }
  EXPECT_EQ(InitRenderer(nullptr, 640, 480, 16), 0);
  ResetTextures();
}

TEST(RendererTest, InitSetsTheScreenAndEnumeratesClassFormats) {
  ScopedRenderer r(320, 200, PixelFormat::Rgb565);
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(gScreenWidth, 320);
  EXPECT_EQ(gScreenHeight, 200);
  EXPECT_EQ(gClipRect.right, 320);
  EXPECT_EQ(gClipRect.bottom, 200);
  // Green in 565 starts at bit 5 and has 6 bits, so an 8-bit value loses its lowest 2.
  EXPECT_EQ(gDisplayGreen.shift, 5);
  EXPECT_EQ(gDisplayGreen.loss, 2);
  for (int i = 0; i < kPredefinedTextureClasses; ++i) EXPECT_TRUE(gTextureClasses[i].hasFormat) << i;
  EXPECT_EQ(gTextureClasses[0].format.format, TextureFormat::Palette8);
  EXPECT_EQ(gTextureClasses[1].format.format, TextureFormat::Rgb565);
  EXPECT_EQ(gTextureClasses[2].format.format, TextureFormat::Xrgb8888);
}

TEST(RendererTest, APassChangeFlushesOnce) {
  ScopedRenderer r;
  ASSERT_EQ(r.ok, 1);
  int32_t stamp = gFlushStamp;
  SetRenderPass(kPassDarken);
  // Setting the current pass again does nothing, so the stamp goes up by one for the two calls. An
  // unknown pass number is ignored and leaves both pass and stamp alone.
  SetRenderPass(kPassDarken);
  EXPECT_EQ(gFlushStamp, stamp + 1);
  SetRenderPass(9);  // not a pass
  EXPECT_EQ(gRenderPass, kPassDarken);
  EXPECT_EQ(gFlushStamp, stamp + 1);
  EXPECT_EQ(gDepthMode, 1);
  EXPECT_EQ(gSrcBlend, BlendFactor::Zero);
  EXPECT_EQ(gDstBlend, BlendFactor::InvSrcColour);

  SetMeshTransparency(0.25);
  SetRenderPass(kPassAlpha);
  // 0.25 transparent leaves 0.75 * 255 = 191, or 0xBF, in the top byte. The opaque pass overrides
  // it with full alpha.
  EXPECT_EQ(gVertexAlpha, 0xBF000000u);  // pass 4 keeps the transparency
  SetRenderPass(kPassOpaque);
  EXPECT_EQ(gVertexAlpha, 0xFF000000u);
  EXPECT_EQ(gDepthMode, 0);
  EXPECT_EQ(gBlendEnable, 0);
}

TEST(RendererTest, PassesBlendAndWriteDepthAsTheTableSays) {
  // A grey 0x40 square over a grey 0x80 background.
  struct Case {
    int pass;
    int expected;
    bool writesDepth;
  } cases[] = {
      {kPassOpaque, 0x40, true},
      {kPassLighten, 0x40 + 0x80 * (255 - 0x40) / 255, false},
      {kPassDarken, 0x80 * (255 - 0x40) / 255, false},
      {kPassAdditive, 0xC0, false},
      {kPassAlpha, (0x40 * 127 + 0x80 * 128) / 255, false},
  };
  for (const Case& c : cases) {
    ScopedRenderer r;
    ASSERT_EQ(r.ok, 1);
    BeginRenderFrame();
    ClearColour(0x80, 0x80, 0x80);
    ClearDepth();
    SetMeshTransparency(0.5);
    SetRenderPass(c.pass);
    std::vector<ClipVertex> v = {ScreenVertex(4, 4, 2), ScreenVertex(4, 40, 2), ScreenVertex(60, 40, 2),
                                 ScreenVertex(60, 4, 2)};
    // gVertexAlpha is read after SetRenderPass because the pass decides whether the transparency
    // applies.
    EmitPolygon(nullptr, MakeRing(v), gVertexAlpha | 0x404040);
    // Changing the pass draws the waiting square with the state it was given under. It must be a
    // different pass, since repeating the current one would not flush.
    SetRenderPass(c.pass == kPassOpaque ? kPassAdditive : kPassOpaque);
    EndRenderFrame();
    uint32_t rgb = r.surfaces.Rgb(30, 20);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int((rgb >> shift) & 0xFF), c.expected, 2) << "pass " << c.pass;
    EXPECT_EQ(gRenderDevice->DepthAt(30, 20) > 0, c.writesDepth) << "pass " << c.pass;
  }
}

TEST(RendererTest, MeshTransparency) {
  struct Case {
    double level;
    uint32_t alpha;
  } cases[] = {{0.25, 0xBF000000u}, {-1, 0xFF000000u}, {2, 0}, {0, 0xFF000000u}, {1, 0}, {NAN, 0xFF000000u}};
  for (const Case& c : cases) {
    SetMeshTransparency(c.level);
    EXPECT_EQ(gVertexAlpha, c.alpha) << c.level;
  }
}

TEST(RendererTest, ScreenshotFilesAreExactBitmaps) {
  struct Case {
    int width, height;
    PixelFormat format;
    int rowGap;                      // bytes past each locked row
    double clipX, clipY, clipW, clipH;
    bool inFrame;                    // taken while the frame holds the buffer
    // Rows are three bytes a pixel rounded up to a multiple of 4: 638 * 3 = 1914 becomes 1916, 33
    // * 3 = 99 becomes 100. The file is the 54 header bytes plus rows times height.
    size_t fileSize, rowBytes;
  } cases[] = {
      {640, 480, PixelFormat::Xrgb8888, 0, 0, 0, 640, 480, true, 921654, 1920},
      {800, 600, PixelFormat::Rgb565, 12, 0, 0, 800, 600, false, 1440054, 2400},
      {640, 12, PixelFormat::Rgb555, 6, 1, 2, 638, 9, true, 54 + 1916 * 9, 1916},
      {33, 5, PixelFormat::Xrgb8888, 4, 0, 0, 33, 5, false, 54 + 100 * 5, 100},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    ScopedRenderer r(c.width, c.height, c.format, ScopedRenderer::SmallOptions(), c.rowGap);
    ASSERT_EQ(r.ok, 1);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) r.surfaces.SetRgb(x, y, Pattern(x, y));
    if (c.inFrame) BeginRenderFrame();
    // Set after the frame begins, so this rectangle is the one in force when the picture is taken.
    SetClipRect(c.clipX, c.clipY, c.clipW, c.clipH);
    ASSERT_EQ(SaveScreenshot("Kvl2Dump_000.BMP"), 1);
    if (c.inFrame) EndRenderFrame();

    std::string f = ReadTestFile("Kvl2Dump_000.BMP");
    ASSERT_EQ(f.size(), c.fileSize) << c.width;
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(Le32(f, 2), c.fileSize);
    EXPECT_EQ(Le32(f, 10), 54u);
    EXPECT_EQ(Le32(f, 14), 40u);
    EXPECT_EQ(Le32(f, 18), uint32_t(c.clipW));
    EXPECT_EQ(Le32(f, 22), uint32_t(c.clipH));
    EXPECT_EQ(Le16(f, 26), 1u);
    EXPECT_EQ(Le16(f, 28), 24u);
    EXPECT_EQ(Le32(f, 30), 0u);
    EXPECT_EQ(Le32(f, 34), c.fileSize - 54);
    EXPECT_EQ(Le32(f, 38), 3780u);
    EXPECT_EQ(Le32(f, 42), 3780u);
    int x0 = int(c.clipX), y0 = int(c.clipY), w = int(c.clipW), h = int(c.clipH);
    auto pixel = [&](int fileRow, int x) {
      size_t at = 54 + size_t(fileRow) * c.rowBytes + size_t(x) * 3;
      // Bitmap pixels are stored blue, green, red.
      return uint32_t(uint8_t(f[at + 2])) << 16 | uint32_t(uint8_t(f[at + 1])) << 8 | uint8_t(f[at]);
    };
    // The first pixel of the file is the bottom-left one of the rectangle.
    EXPECT_EQ(pixel(0, 0), Kept(c.format, Pattern(x0, y0 + h - 1)));
    EXPECT_EQ(pixel(0, w - 1), Kept(c.format, Pattern(x0 + w - 1, y0 + h - 1)));
    EXPECT_EQ(pixel(h - 1, 0), Kept(c.format, Pattern(x0, y0)));
    EXPECT_EQ(pixel(h / 2, w / 2), Kept(c.format, Pattern(x0 + w / 2, y0 + h - 1 - h / 2)));
    // The padding bytes must be zero, not left-over memory.
    for (size_t pad = size_t(w) * 3; pad < c.rowBytes; ++pad) EXPECT_EQ(f[54 + pad], 0);
    EXPECT_FALSE(r.surfaces.locked);
  }
}

TEST(RendererTest, ScreenshotFailuresLeaveNoFile) {
  ScopedTempDir dir;
  ScopedRenderer r(640, 480, PixelFormat::Rgb565);
  ASSERT_EQ(r.ok, 1);
  // A folder that does not exist.
  EXPECT_EQ(SaveScreenshot("nofolder\\Kvl2Dump_000.BMP"), 0);

  // A disk that fills up part way.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 100000;
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // makes the write fail instead, and that is the failure wanted: the picture needs 921654 bytes
  // and the limit is 100000.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = SaveScreenshot("Kvl2Dump_001.BMP");
  // Limit and handler go back before the checks, so they do not affect anything else that writes.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(std::filesystem::exists("Kvl2Dump_001.BMP"));
  // The partly written temporary file has to go as well.
  EXPECT_FALSE(std::filesystem::exists("Kvl2Dump_001.BMP.tmp"));

  // A back buffer that cannot be locked.
  r.surfaces.failLock = true;
  EXPECT_EQ(SaveScreenshot("Kvl2Dump_002.BMP"), 0);
  EXPECT_FALSE(std::filesystem::exists("Kvl2Dump_002.BMP"));
}

}  // namespace
