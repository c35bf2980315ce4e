/*
 * Draws small scenes with RenderDevice into plain memory and checks pixels, depths, counters and
 * texture slots. Canvas owns the memory and the device, and helpers build vertices and test
 * textures. Some tests compare the picture with a stored golden image, others work out exact
 * values. Draws and clears are queued, so pixels may be read only after Finish, which
 * Canvas::Image calls itself. Depth grows towards the viewer: 0 is the cleared, farthest value and
 * a greater or equal depth passes by default. Tests that change the global gRasterSimdLimit set it
 * back to 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Rasterizer.h"
#include "platform/RenderDevice.h"
#include "tests/GoldenImage.h"

namespace {

// Compares the three colour channels one by one, a difference of exactly tol still passing; the
// top byte is ignored.
bool Near(uint32_t a, uint32_t b, int tol) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
  return true;
}

// The defaults make a vertex neutral: white diffuse, rhw 1 so nothing is foreshortened, and a
// specular that adds no colour and whose alpha 255 means no fog. Note that rhw comes late in the
// arguments but fourth in the vertex.
RenderVertex V(float x, float y, float z, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0,
               float rhw = 1.0f, uint32_t specular = 0xFF000000) {
  return {x, y, z, rhw, diffuse, specular, u, v};
}

// A memory target with its device; golden tests turn dither and culling off
// unless they are about them.
struct Canvas {
  int w, h;
  PixelFormat fmt;
  int pitch;
  // Initialised after pitch, which gives its size; swapping the two members would size the buffer
  // from an unset value.
  std::vector<uint8_t> mem;
  // Holds a pointer into mem through SetTarget, so it is declared last to be destroyed first.
  // Copying a Canvas would leave the copy's device drawing into the original's memory.
  RenderDevice dev;

  explicit Canvas(int width = 64, int height = 64, PixelFormat f = PixelFormat::Rgb565,
                  RenderDeviceOptions opt = {}, int extraPitch = 0)
      : w(width),
        h(height),
        fmt(f),
        pitch(width * BytesPerPixel(f) + extraPitch),
        mem(size_t(pitch) * size_t(height), 0),
        dev(opt) {
    EXPECT_EQ(dev.SetTarget({mem.data(), pitch, w, h, fmt}), 1);
    dev.SetDither(false);
    dev.SetCullMode(CullMode::None);
    // Starts every pixel at the farthest depth, so the first quad with a depth of 0 or more passes
    // the test.
    dev.ClearDepth({0, 0, w, h}, 0.0f);
  }
  // Puts the pixel together from its bytes, low byte first. It does not wait for queued drawing,
  // so callers run Finish before it.
  uint32_t Raw(int x, int y) const {
    const uint8_t* p = mem.data() + size_t(y) * size_t(pitch) + size_t(x) * BytesPerPixel(fmt);
    return BytesPerPixel(fmt) == 2 ? uint32_t(p[0] | p[1] << 8)
                                   : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  }
  uint32_t Rgb(int x, int y) const { return UnpackRgb(fmt, Raw(x, y)); }
  GoldenImage Image() {
    // Without this, triangles still in the queue would be missing from the picture.
    dev.Finish();
    GoldenImage img{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.rgb[size_t(y) * size_t(w) + size_t(x)] = Rgb(x, y);
    return img;
  }
  // Queued like a draw, and it leaves the depth buffer as it is.
  void Fill(uint32_t rgb) { dev.ClearColour({0, 0, w, h}, PackRgb(fmt, rgb)); }
  // Axis-aligned quad, counter-clockwise on screen, one colour per corner
  // in the order top-left, bottom-left, bottom-right, top-right.
  void Quad(float x0, float y0, float x1, float y1, float z, const uint32_t c[4], float u0 = 0,
            float v0 = 0, float u1 = 1, float v1 = 1, const uint32_t* spec = nullptr) {
    static const uint32_t kNoSpec[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    // The null default stands for specular black with alpha 255, which neither adds light nor
    // fogs.
    if (!spec) spec = kNoSpec;
    // Fan order round the quad: the two triangles share the diagonal from the top-left to the
    // bottom-right corner.
    RenderVertex q[4] = {
        V(x0, y0, z, c[0], u0, v0, 1, spec[0]), V(x0, y1, z, c[1], u0, v1, 1, spec[1]),
        V(x1, y1, z, c[2], u1, v1, 1, spec[2]), V(x1, y0, z, c[3], u1, v0, 1, spec[3])};
    dev.DrawTriangleFan(q, 4);
  }
  void Quad(float x0, float y0, float x1, float y1, float z, uint32_t c, float u0 = 0, float v0 = 0,
            float u1 = 1, float v1 = 1) {
    const uint32_t cs[4] = {c, c, c, c};
    Quad(x0, y0, x1, y1, z, cs, u0, v0, u1, v1);
  }
};

// A size x size texture of `cells` x `cells` checks in a 565 or palettised
// slot; cells of colour b in palettised slots are index 2, a is index 1.
uint32_t Checker(RenderDevice& dev, int size, TextureFormat fmt, uint32_t a, uint32_t b, int cells,
                 bool keyed = false) {
  uint32_t h = dev.CreateTexture(size, size, fmt, keyed);
  EXPECT_NE(h, 0u);
  // Cells must divide size evenly; 32 texels in 4 cells give checks 8 texels wide.
  const int cell = size / cells;
  if (fmt == TextureFormat::Palette8) {
    std::vector<uint8_t> img(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        img[size_t(y * size + x)] = ((x / cell + y / cell) & 1) ? 2 : 1;
    // Index 0 is used by no texel here, so a keyed checker in a palettised slot still draws all
    // its cells.
    std::vector<uint32_t> pal(256, 0);
    pal[1] = a;
    pal[2] = b;
    EXPECT_EQ(dev.UploadTexture(h, img.data(), size), 1);
    EXPECT_EQ(dev.SetTexturePalette(h, pal.data()), 1);
  } else {
    const PixelFormat pf = fmt == TextureFormat::Rgb565   ? PixelFormat::Rgb565
                           : fmt == TextureFormat::Rgb555 ? PixelFormat::Rgb555
                                                          : PixelFormat::Xrgb8888;
    const int bpp = TextureFormatBytes(fmt);
    std::vector<uint8_t> img(size_t(size) * size_t(size) * size_t(bpp));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        uint32_t p = PackRgb(pf, ((x / cell + y / cell) & 1) ? b : a);
        // Stores the packed texel low byte first, the order in which the texture formats are laid
        // out in memory.
        for (int i = 0; i < bpp; ++i) img[size_t((y * size + x) * bpp + i)] = uint8_t(p >> (8 * i));
      }
    EXPECT_EQ(dev.UploadTexture(h, img.data(), size * bpp), 1);
  }
  return h;
}

// A 32 x 32 565 texture whose colour shows the texel position: red grows to
// the right, green downwards, and the border texels are blue.
uint32_t PositionTexture(RenderDevice& dev) {
  // Lets a test tell from a pixel's colour which texel was sampled, and so whether a coordinate
  // was wrapped or clamped.
  uint32_t h = dev.CreateTexture(32, 32, TextureFormat::Rgb565, false);
  std::vector<uint16_t> img(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Inside the border x and y run from 1 to 30, so the largest channel value is 240 and fits
      // its byte.
      uint32_t c = (x == 0 || y == 0 || x == 31 || y == 31)
                       ? 0x0000FF
                       : uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8;
      img[size_t(y * 32 + x)] = uint16_t(PackRgb(PixelFormat::Rgb565, c));
    }
  dev.UploadTexture(h, img.data(), 64);
  return h;
}

void Background(Canvas& c) {
  // Four vertical bars so that blending shows against several colours.
  const uint32_t bars[4] = {0xFFFFFF, 0xC04020, 0x2060C0, 0x000000};
  // The bars lie at depth 0.1, behind the quads under test, so a following quad at 0.5 passes the
  // depth test over them.
  for (int i = 0; i < 4; ++i)
    c.Quad(float(i * 16), 0, float(i * 16 + 16), 64, 0.1f, 0xFF000000 | bars[i]);
}

// ---------------------------------------------------------------- goldens

struct PassCase {
  const char* name;
  bool blend;
  BlendFactor src, dst;
  // Only the top byte is set; it is combined with the colour of each corner of the quad.
  uint32_t alpha;
};

class RasterizerPassGolden : public ::testing::TestWithParam<PassCase> {};

TEST_P(RasterizerPassGolden, BlendsAsThePassSays) {
  const PassCase& p = GetParam();
  Canvas c;
  Background(c);
  uint32_t tex = Checker(c.dev, 32, TextureFormat::Rgb565, 0xFFE080, 0x4080FF, 4);
  c.dev.SetTexture(tex);
  // The blended passes are set up to test depth without storing it, unlike the opaque one.
  if (p.blend) c.dev.SetDepthWrite(false);
  c.dev.SetBlend(p.blend, p.src, p.dst);
  // A different tint in each corner makes the golden image cover texture modulation and colour
  // interpolation as well as the blend.
  const uint32_t cols[4] = {p.alpha | 0xFFFFFF, p.alpha | 0xFF4040, p.alpha | 0x40FF40,
                            p.alpha | 0x4040FF};
  c.Quad(8, 8, 56, 56, 0.5f, cols);
  EXPECT_TRUE(MatchesGolden(p.name, c.Image()));
}

// The case name serves as both test suffix and golden image name, so it has to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Passes, RasterizerPassGolden,
    ::testing::Values(
        PassCase{"pass0_opaque", false, BlendFactor::One, BlendFactor::Zero, 0xFF000000},
        PassCase{"pass1_one_invsrccolour", true, BlendFactor::One, BlendFactor::InvSrcColour,
                 0xFF000000},
        PassCase{"pass2_zero_invsrccolour", true, BlendFactor::Zero, BlendFactor::InvSrcColour,
                 0xFF000000},
        PassCase{"pass3_one_one", true, BlendFactor::One, BlendFactor::One, 0xFF000000},
        PassCase{"pass4_srcalpha_invsrcalpha", true, BlendFactor::SrcAlpha,
                 BlendFactor::InvSrcAlpha, 0x80000000}),
    [](const auto& info) { return std::string(info.param.name); });

struct DepthCase {
  const char* name;
  DepthCompare test;
  bool write;
};

class RasterizerDepthGolden : public ::testing::TestWithParam<DepthCase> {};

// Red near, then green farther in the mode under test, then blue farther
// still with the default mode: blue shows only where green wrote no depth.
TEST_P(RasterizerDepthGolden, TestsAndWritesAsTheModeSays) {
  const DepthCase& d = GetParam();
  Canvas c;
  c.Fill(0x202020);
  // Green at 0.3 overlaps this red at 0.8, so the overlap turns green only when the mode under
  // test always passes.
  c.Quad(4, 4, 36, 36, 0.8f, 0xFFFF0000);
  c.dev.SetDepthTest(d.test);
  c.dev.SetDepthWrite(d.write);
  c.Quad(20, 20, 52, 52, 0.3f, 0xFF00FF00);
  // Back to the default mode, so that what blue shows depends on the depths green left and not on
  // blue's own state.
  c.dev.SetDepthTest(DepthCompare::GreaterEqual);
  c.dev.SetDepthWrite(true);
  c.Quad(12, 28, 60, 44, 0.2f, 0xFF0000FF);
  EXPECT_TRUE(MatchesGolden(d.name, c.Image()));
  // Inside green only: its depth when it wrote, else blue's.
  EXPECT_FLOAT_EQ(c.dev.DepthAt(48, 24), d.write ? 0.3f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RasterizerDepthGolden,
    ::testing::Values(DepthCase{"depth_ge_write", DepthCompare::GreaterEqual, true},
                      DepthCase{"depth_ge_nowrite", DepthCompare::GreaterEqual, false},
                      DepthCase{"depth_always_write", DepthCompare::Always, true},
                      DepthCase{"depth_always_nowrite", DepthCompare::Always, false}),
    [](const auto& info) { return std::string(info.param.name); });

class RasterizerKeyGolden : public ::testing::TestWithParam<TextureFormat> {};

// A ring of key texels (index 0 or pixel 0) in a 32 x 32 texture drawn at
// twice its size: the background shows through the ring, and the ring
// leaves the depth buffer alone.
TEST_P(RasterizerKeyGolden, KeyTexelsDiscardColourAndDepth) {
  const TextureFormat fmt = GetParam();
  Canvas c;
  c.Fill(0x30A030);
  // The last argument is the key value: index 0 for the palettised slot, pixel value 0 for the 565
  // one.
  uint32_t tex = c.dev.CreateTexture(32, 32, fmt, true, 0);
  ASSERT_NE(tex, 0u);
  std::vector<uint8_t> idx(32 * 32);
  std::vector<uint16_t> px(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Distance from the texture's centre, 15.5 in both directions. Drawn at twice the size,
      // screen pixel (50, 32) takes texel (25, 16), about 9.5 away and so inside the ring.
      float r = std::hypot(x - 15.5f, y - 15.5f);
      bool hole = r > 7 && r < 11;
      uint32_t rgb = (x / 4 + y / 4) & 1 ? 0xF0F0F0 : 0xC02040;
      // Index 1 and index 2 stand for the same two colours that the 565 picture uses, so both slot
      // types show the same scene.
      idx[size_t(y * 32 + x)] = hole ? 0 : ((x / 4 + y / 4) & 1 ? 1 : 2);
      px[size_t(y * 32 + x)] = hole ? 0 : uint16_t(PackRgb(PixelFormat::Rgb565, rgb));
    }
  if (fmt == TextureFormat::Palette8) {
    std::vector<uint32_t> pal(256, 0);
    pal[1] = 0xF0F0F0;
    pal[2] = 0xC02040;
    ASSERT_EQ(c.dev.UploadTexture(tex, idx.data(), 32), 1);
    ASSERT_EQ(c.dev.SetTexturePalette(tex, pal.data()), 1);
  } else {
    ASSERT_EQ(c.dev.UploadTexture(tex, px.data(), 64), 1);
  }
  c.dev.SetTexture(tex);
  c.Quad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
  GoldenImage img = c.Image();
  EXPECT_TRUE(MatchesGolden(
      fmt == TextureFormat::Palette8 ? "colourkey_palette8" : "colourkey_rgb565", img));
  // (32 + 18, 32) lies in the ring, the centre does not.
  EXPECT_EQ(c.Rgb(50, 32), UnpackRgb(c.fmt, PackRgb(c.fmt, 0x30A030)));
  // The hole keeps the cleared depth, so something drawn farther away later could still show
  // through it.
  EXPECT_FLOAT_EQ(c.dev.DepthAt(50, 32), 0.0f);
  EXPECT_FLOAT_EQ(c.dev.DepthAt(32, 32), 0.5f);
  // With the key state off the ring is drawn (black).
  c.dev.SetColourKeyEnable(false);
  // At 0.6 it lies in front of the first quad and passes the depth test; only the key state
  // decides whether the ring appears.
  c.Quad(0, 0, 64, 64, 0.6f, 0xFFFFFFFF);
  c.dev.Finish();
  EXPECT_EQ(c.Rgb(50, 32), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RasterizerKeyGolden,
                         ::testing::Values(TextureFormat::Palette8, TextureFormat::Rgb565),
                         [](const auto& info) {
                           return std::string(info.param == TextureFormat::Palette8 ? "Palette8"
                                                                                    : "Rgb565");
                         });

TEST(RasterizerGolden, FogBlendsTowardsTheFogColourBySpecularAlpha) {
  Canvas c;
  c.dev.SetTexture(Checker(c.dev, 32, TextureFormat::Rgb565, 0xFFFFFF, 0x802010, 4));
  c.dev.SetFogEnable(true);
  c.dev.SetFogColour(0x6080A0);
  // Fog factor 255 (none) on the left edge, 0 (all fog) on the right.
  const uint32_t cols[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // The fog factor travels in the specular alpha and is interpolated across the quad like a
  // colour.
  const uint32_t spec[4] = {0xFF000000, 0xFF000000, 0x00000000, 0x00000000};
  c.Quad(0, 0, 64, 64, 0.5f, cols, 0, 0, 2, 2, spec);
  GoldenImage img = c.Image();
  EXPECT_TRUE(MatchesGolden("fog", img));
  // The last column's centre is at 63.5 / 64, where under 1 % of the textured colour is left, so
  // it is nearly the fog colour.
  EXPECT_TRUE(Near(c.Rgb(63, 10), UnpackRgb(c.fmt, PackRgb(c.fmt, 0x6080A0)), 8));
  // At column 40 about 37 % of the textured colour remains, which must still be visible.
  EXPECT_FALSE(Near(c.Rgb(40, 10), UnpackRgb(c.fmt, PackRgb(c.fmt, 0x6080A0)), 8));
}

TEST(RasterizerGolden, SpecularIsAddedAfterModulation) {
  Canvas c;
  c.dev.SetTexture(Checker(c.dev, 32, TextureFormat::Rgb565, 0xFFFFFF, 0x404040, 4));
  const uint32_t cols[4] = {0xFF800000, 0xFF008000, 0xFF000080, 0xFF808080};
  const uint32_t spec[4] = {0xFF000000, 0xFF606060, 0xFFFF0000, 0xFF000000};
  c.Quad(0, 0, 64, 64, 0.5f, cols, 0, 0, 1, 1, spec);
  EXPECT_TRUE(MatchesGolden("specular_gouraud", c.Image()));
  // The vertices keep their specular colours for the second quad; with the state off those must
  // have no effect.
  c.dev.SetSpecularEnable(false);
  c.Quad(0, 0, 64, 64, 0.6f, cols, 0, 0, 1, 1, spec);
  c.dev.Finish();
  // Bottom-left corner: (nearly) only the green diffuse, which the grey
  // specular would have lifted.
  EXPECT_LE((c.Rgb(0, 63) >> 16) & 0xFF, 8u);
  EXPECT_LE(c.Rgb(0, 63) & 0xFF, 8u);
}

// A floor receding to a horizon, the projection of a rectangle 4 x 4 checks
// (u, v 0..4) from depth 1 (bottom) to depth 8 (top): the checks shrink with
// distance and stay straight. Away from check edges every pixel has the
// colour the perspective-correct v gives, which affine v would not.
TEST(RasterizerGolden, PerspectiveCorrectCheckerboard) {
  Canvas c;
  c.Fill(0x000040);
  c.dev.SetTexture(Checker(c.dev, 32, TextureFormat::Rgb565, 0xFFFFFF, 0x000000, 2));
  // The rhw is one over the depth, so the far edge gets 1/8. That matches the shape on screen,
  // where the far edge is 8 pixels wide and the near edge 64.
  const float nearQ = 1.0f, farQ = 1.0f / 8;
  RenderVertex q[4] = {
      V(28, 4, 0.2f, 0xFFFFFFFF, 0, 4, farQ), V(0, 63, 0.9f, 0xFFFFFFFF, 0, 0, nearQ),
      V(64, 63, 0.9f, 0xFFFFFFFF, 4, 0, nearQ), V(36, 4, 0.2f, 0xFFFFFFFF, 4, 4, farQ)};
  c.dev.DrawTriangleFan(q, 4);
  EXPECT_TRUE(MatchesGolden("perspective_checker", c.Image()));
  int checked = 0, affineWouldDiffer = 0;
  auto cellColour = [](float u, float v) {
    // A texture holds two checks each way, so one unit of u or v spans two cells.
    int cu = int(std::floor(u * 2)), cv = int(std::floor(v * 2));
    return ((cu + cv) & 1) ? 0x000000u : 0xFFFFFFu;
  };
  auto nearEdge = [](float w) {  // w in texels: check edges every 16
    float m = std::fmod(w * 32, 16.0f);
    return m < 1.0f || m > 15.0f;
  };
  for (int y = 5; y < 63; ++y) {
    // t runs from 0 at the top edge, y = 4, to 1 at the bottom, y = 63, and is taken at the pixel
    // centre; xl and xr are the sides of the floor on that row.
    float t = (y + 0.5f - 4) / 59, xl = 28 - 28 * t, xr = 36 + 28 * t;
    // v times rhw and rhw itself are linear on screen, 0.5 (1 - t) and (1 + 7 t) / 8, and their
    // quotient is the true v. Halfway down it is 2 / 4.5 = 0.44, where affine interpolation would
    // give 2.
    float v = 4 * (1 - t) / (1 + 7 * t), vAffine = 4 * (1 - t);
    for (int x = int(xl) + 1; x < int(xr) - 1; ++x) {
      float u = 4 * (x + 0.5f - xl) / (xr - xl);
      // Close to a check edge the smallest rounding picks the other colour, so those pixels are
      // left out.
      if (nearEdge(u) || nearEdge(v)) continue;
      ++checked;
      ASSERT_EQ(c.Rgb(x, y), cellColour(u, v)) << x << "," << y;
      if (!nearEdge(vAffine) && cellColour(u, vAffine) != cellColour(u, v)) ++affineWouldDiffer;
    }
  }
  // Guards the test itself: enough pixels must be compared, and enough of them must be ones that
  // affine mapping would get wrong.
  EXPECT_GT(checked, 800);
  EXPECT_GT(affineWouldDiffer, 200);
}

TEST(RasterizerGolden, WrapRepeatsAndClampStretchesTheBorder) {
  for (TextureAddress a : {TextureAddress::Wrap, TextureAddress::Clamp}) {
    Canvas c;
    c.dev.SetTexture(PositionTexture(c.dev));
    c.dev.SetTextureAddress(a);
    // Two texture repeats of 32 texels over 64 pixels make one texel per pixel, so no scaling
    // blurs the result.
    c.Quad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF, -0.5f, -0.5f, 1.5f, 1.5f);
    EXPECT_TRUE(
        MatchesGolden(a == TextureAddress::Wrap ? "address_wrap" : "address_clamp", c.Image()));
    // The top-left corner samples u = v = -0.5: the far corner of the texture
    // when wrapping, the blue border when clamping.
    uint32_t corner = c.Rgb(1, 1);
    // When wrapping, pixel 1 has u = -0.5 + 1.5 / 32 = -0.453, which becomes 0.547 or texel 17.
    // Its red is 17 x 8 = 136, above 0x80.
    if (a == TextureAddress::Clamp)
      EXPECT_EQ(corner, UnpackRgb(c.fmt, PackRgb(c.fmt, 0x0000FF)));
    else
      EXPECT_GT((corner >> 16) & 0xFF, 0x80u);
  }
}

TEST(RasterizerGolden, CullingDropsClockwiseTriangles) {
  Canvas c;
  c.dev.SetCullMode(CullMode::Clockwise);
  RenderVertex ccw[3] = {V(4, 4, 0.5f, 0xFFFF8000), V(4, 60, 0.5f, 0xFFFF8000),
                         V(30, 32, 0.5f, 0xFF8000FF)};
  RenderVertex cw[3] = {V(60, 4, 0.5f, 0xFF00FF00), V(60, 60, 0.5f, 0xFF00FFFF),
                        V(34, 32, 0.5f, 0xFF00FF00)};
  // Exchanging two vertices reverses the winding without changing the area covered.
  RenderVertex cwSwapped[3] = {cw[0], cw[2], cw[1]};
  c.dev.DrawTriangleFan(ccw, 3);
  c.dev.DrawTriangleFan(cw, 3);
  // Read before Finish: culling is counted when the fan is submitted, not when the queue is drawn.
  EXPECT_EQ(c.dev.Counters().culled, 1u);
  EXPECT_TRUE(MatchesGolden("cull_clockwise", c.Image()));
  EXPECT_EQ(c.Rgb(52, 32), 0u);
  c.dev.DrawTriangleFan(cwSwapped, 3);  // the same triangle turned round
  c.dev.SetCullMode(CullMode::None);
  c.dev.Finish();
  EXPECT_NE(c.Rgb(52, 32), 0u);
}

TEST(RasterizerGolden, DitherOnlyWhenSwitchedOn) {
  for (bool on : {false, true}) {
    Canvas c;
    c.dev.SetDither(on);
    // The colour changes from left to right only, so within a column any difference between rows
    // comes from the dither pattern.
    const uint32_t cols[4] = {0xFF000000, 0xFF000000, 0xFF203040, 0xFF203040};
    c.Quad(0, 0, 64, 64, 0.5f, cols);
    GoldenImage img = c.Image();
    EXPECT_TRUE(MatchesGolden(on ? "dither_on" : "dither_off", img, 0, 0));
    // Without dither every column is one colour.
    bool columnsFlat = true;
    // Compares each row with row 0 of the same column.
    for (int x = 0; x < 64; ++x)
      for (int y = 1; y < 64; ++y) columnsFlat &= img.rgb[size_t(y * 64 + x)] == img.rgb[size_t(x)];
    EXPECT_EQ(columnsFlat, !on);
  }
}

TEST(Rasterizer, DitherLeavesThirtyTwoBitTargetsAlone) {
  // With eight bits a channel the colour is stored exactly, so the dither state must not change a
  // single pixel.
  Canvas c(16, 4, PixelFormat::Xrgb8888);
  c.dev.SetDither(true);
  c.Quad(0, 0, 16, 4, 0.5f, 0xFF203040);
  c.dev.Finish();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(c.Rgb(x, y), 0x203040u);
}

// Flat shading colours each triangle (v0, vi, vi+1) of a fan with vi.
TEST(Rasterizer, FlatShadingTakesTheColourOfEachTrianglesSecondVertex) {
  Canvas c(32, 32, PixelFormat::Xrgb8888);
  c.dev.SetShadeMode(ShadeMode::Flat);
  // Four different corner colours: taking the first or third vertex instead, or interpolating,
  // would give other values at the two pixels read.
  RenderVertex fan[4] = {V(0, 0, 0.5f, 0xFFFF0000), V(0, 32, 0.5f, 0xFF00FF00),
                         V(32, 32, 0.5f, 0xFF0000FF), V(32, 0, 0.5f, 0xFFFFFF00)};
  c.dev.DrawTriangleFan(fan, 4);
  c.dev.Finish();
  EXPECT_EQ(c.Rgb(4, 28), 0x00FF00u);  // (v0, v1, v2)
  EXPECT_EQ(c.Rgb(28, 4), 0x0000FFu);  // (v0, v2, v3)
}

// The same scene into each display format looks the same, within the
// precision of the format.
TEST(RasterizerGolden, DisplayFormatsAgree) {
  // Filled by the first round of the loop, so Xrgb8888 must stay first in the list of formats.
  GoldenImage ref;
  for (PixelFormat f : {PixelFormat::Xrgb8888, PixelFormat::Rgb565, PixelFormat::Rgb555}) {
    Canvas c(64, 64, f);
    Background(c);
    c.dev.SetTexture(Checker(c.dev, 64, TextureFormat::Palette8, 0xFFE080, 0x4080FF, 8));
    const uint32_t cols[4] = {0xFFFFFFFF, 0xFFFF4040, 0xFF40FF40, 0xFF4040FF};
    c.Quad(8, 8, 56, 56, 0.5f, cols);
    GoldenImage img = c.Image();
    if (f == PixelFormat::Xrgb8888) {
      EXPECT_TRUE(MatchesGolden("format_xrgb8888", img));
      ref = img;
    } else {
      // The tolerance of 8 is about one step of a 5-bit channel, 255 / 31.
      for (size_t i = 0; i < img.rgb.size(); ++i)
        for (int s = 0; s < 24; s += 8)
          ASSERT_LE(std::abs(int((img.rgb[i] >> s) & 0xFF) - int((ref.rgb[i] >> s) & 0xFF)), 8)
              << i;
    }
  }
}

// ------------------------------------------------------- exact behaviour

// Random triangles under random states: the portable, SSE2 and AVX2 spans
// and 1, 3 or 8 band threads must give the same bits.
TEST(Rasterizer, SpanPathsAndBandThreadsGiveTheSameBits) {
  for (PixelFormat f : {PixelFormat::Rgb565, PixelFormat::Rgb555, PixelFormat::Xrgb8888}) {
    std::vector<std::vector<uint8_t>> results;
    std::vector<std::vector<float>> depths;
    // Each pair is the SIMD limit and the number of band threads. The first, portable spans on one
    // thread, is the reference for the others.
    const std::pair<int, int> runs[] = {{0, 1}, {1, 1}, {2, 1}, {2, 3}, {2, 8}};
    for (auto [simd, threads] : runs) {
      // Set before the device is created, so the whole run uses the chosen span path.
      gRasterSimdLimit = simd;
      RenderDeviceOptions opt;
      opt.bandThreads = threads;
      // An odd width and height leave tails at the end of SIMD spans and bands of uneven height.
      // The 8 extra bytes a row are compared too, so a write past the row shows.
      Canvas c(97, 61, f, opt, 8);
      // The same seed in every run gives the same scene. Random numbers must therefore never be
      // drawn depending on the path or thread count.
      std::mt19937 rng(1234);
      auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
      // Used as a mask, so n has to be one less than a power of two.
      auto bits = [&](uint32_t n) { return uint32_t(rng()) & n; };
      uint32_t tex[3] = {Checker(c.dev, 32, TextureFormat::Palette8, 0xFF8040, 0x2040FF, 4, true),
                         Checker(c.dev, 64, TextureFormat::Rgb555, 0x10E010, 0xE0E0E0, 8, true),
                         Checker(c.dev, 128, TextureFormat::Xrgb8888, 0x808080, 0x102030, 16)};
      for (int i = 0; i < 150; ++i) {
        // About a quarter of the fans are untextured; the slot for the others comes from a second
        // random draw.
        c.dev.SetTexture(bits(3) == 3 ? 0 : tex[bits(3) % 3]);
        c.dev.SetDepthTest(bits(1) ? DepthCompare::Always : DepthCompare::GreaterEqual);
        c.dev.SetDepthWrite(bits(1));
        const BlendFactor fs[] = {BlendFactor::One, BlendFactor::Zero, BlendFactor::SrcAlpha};
        const BlendFactor fd[] = {BlendFactor::Zero, BlendFactor::InvSrcColour, BlendFactor::One,
                                  BlendFactor::InvSrcAlpha};
        c.dev.SetBlend(bits(1), fs[bits(3) % 3], fd[bits(3)]);
        c.dev.SetColourKeyEnable(bits(1));
        c.dev.SetFogEnable(bits(1));
        c.dev.SetFogColour(uint32_t(rng()));
        c.dev.SetSpecularEnable(bits(1));
        c.dev.SetShadeMode(bits(3) == 0 ? ShadeMode::Flat : ShadeMode::Gouraud);
        c.dev.SetTextureAddress(bits(1) ? TextureAddress::Clamp : TextureAddress::Wrap);
        c.dev.SetDither(bits(1));
        c.dev.SetDepthFromRhw(bits(1), 0.16625f, 0.05f, 1e-5f);
        RenderVertex v[5];
        int n = 3 + int(bits(1)) * 2;
        // Centres reach 20 pixels beyond each side of the 97 x 61 target, so many fans are cut by
        // its edges.
        float cx = uni(-20, 117), cy = uni(-20, 81);
        for (int k = 0; k < n; ++k) {
          // The corners go round in steps of a full turn over n with some jitter; y is subtracted
          // because it grows downwards, which makes the fan counter-clockwise on screen.
          float a = float(k) * 6.2831853f / float(n) + uni(0, 0.5f), r = uni(3, 45);
          v[k] = V(cx + r * std::cos(a), cy - r * std::sin(a), uni(0, 1), uint32_t(rng()),
                   uni(-2, 3), uni(-2, 3), uni(0.05f, 1.0f), uint32_t(rng()));
        }
        c.dev.DrawTriangleFan(v, n);
        if (bits(15) == 0) {  // clears queued between the triangles
          const int x0 = int(bits(127)) - 15, y0 = int(bits(63)) - 10;
          // The rectangle may begin left of or above the target and end outside it, so clipping of
          // clears is covered as well.
          const RenderRect r{x0, y0, x0 + 1 + int(bits(63)), y0 + 1 + int(bits(31))};
          if (bits(1))
            c.dev.ClearColour(r, uint32_t(rng()));
          else
            c.dev.ClearDepth(r, uni(0, 1));
        }
      }
      c.dev.Finish();
      results.push_back(c.mem);
      std::vector<float> d;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) d.push_back(c.dev.DepthAt(x, y));
      depths.push_back(d);
    }
    // The limit is global; left lower, it would keep later tests from using the AVX2 spans.
    gRasterSimdLimit = 2;
    for (size_t i = 1; i < results.size(); ++i) {
      EXPECT_EQ(results[i], results[0]) << "format " << int(f) << " run " << i;
      // Compares the bits of the floats, so that even a 0 against a -0 counts as a difference.
      EXPECT_EQ(std::memcmp(depths[i].data(), depths[0].data(), depths[0].size() * 4), 0)
          << "format " << int(f) << " run " << i;
    }
  }
}

// Triangles sharing edges (a fan round a centre, a quad's diagonal) cover
// each pixel exactly once: additive blending shows doubles and gaps.
TEST(Rasterizer, SharedEdgesCoverEveryPixelOnce) {
  Canvas c(64, 64, PixelFormat::Xrgb8888);
  // Each coat adds 0x101010, so a pixel covered twice would read 0x202020 and a gap would stay 0.
  c.dev.SetBlend(true, BlendFactor::One, BlendFactor::One);
  c.dev.SetDepthTest(DepthCompare::Always);
  RenderVertex fan[10];
  fan[0] = V(31.3f, 30.7f, 0.5f, 0xFF101010);
  // Eight steps of 45 degrees at radius 60. The sides of the octagon are still about 55 pixels
  // from the centre, while the farthest corner of the target is about 47 away, so the whole target
  // is covered.
  for (int k = 0; k <= 8; ++k) {
    float a = -float(k) * 6.2831853f / 8.0f;
    fan[k + 1] = V(31.3f + 60 * std::cos(a), 30.7f + 60 * std::sin(a), 0.5f, 0xFF101010);
  }
  // An exact copy of the first rim vertex: the sine and cosine of a full turn round slightly
  // differently and would leave a sliver open or covered twice.
  fan[9] = fan[1];
  c.dev.DrawTriangleFan(fan, 10);
  c.dev.Finish();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(c.Rgb(x, y), 0x101010u) << x << "," << y;
  // Two quads meeting at x = 20.5 and a diagonal: one coat each.
  Canvas d(64, 64, PixelFormat::Xrgb8888);
  d.dev.SetBlend(true, BlendFactor::One, BlendFactor::One);
  d.dev.SetDepthTest(DepthCompare::Always);
  d.Quad(0.25f, 0.25f, 20.5f, 40.75f, 0.5f, 0xFF202020);
  // The shared edge at 20.5 runs exactly through the centres of column 20, which must belong to
  // this quad and not to the one on its left.
  d.Quad(20.5f, 0.25f, 50.5f, 40.75f, 0.5f, 0xFF202020);
  d.dev.Finish();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Pixel centres x + 0.5 in [0.25, 50.5) and y + 0.5 in [0.25, 40.75).
      bool inside = x <= 49 && y <= 40;
      ASSERT_EQ(d.Rgb(x, y), inside ? 0x202020u : 0u) << x << "," << y;
    }
}

TEST(Rasterizer, IdenticalPositionsGiveIdenticalDepthsInAnyVertexOrder) {
  Canvas c(64, 64, PixelFormat::Rgb565);
  RenderVertex a = V(3.3f, 5.1f, 0.713f), b = V(9.7f, 60.2f, 0.291f), d = V(61.9f, 33.4f, 0.5573f);
  c.dev.DrawTriangleFan(std::vector<RenderVertex>{a, b, d}.data(), 3);
  // Keeps the depths of the first triangle as the reference for all later orders.
  c.dev.SetDepthWrite(false);
  // An equal depth passes, but one smaller by a single rounding step fails and leaves the previous
  // colour, which is what the pixel check finds.
  c.dev.SetDepthTest(DepthCompare::GreaterEqual);
  // The first two are rotations of the original order and the last two have the opposite winding,
  // which draws because culling is off.
  const RenderVertex orders[][3] = {{b, d, a}, {d, a, b}, {a, d, b}, {d, b, a}};
  uint32_t colour = 0xFF000000;
  for (const auto& o : orders) {
    // A new colour for each order, so a pixel that failed the depth test cannot pass for a drawn
    // one.
    colour += 0x00102030;
    RenderVertex t[3] = {o[0], o[1], o[2]};
    for (auto& v : t) v.diffuse = colour;
    c.dev.DrawTriangleFan(t, 3);
    c.dev.Finish();
    int covered = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (c.dev.DepthAt(x, y) != 0.0f) {
          ++covered;
          ASSERT_EQ(c.Raw(x, y), PackRgb(c.fmt, colour & 0xFFFFFF)) << x << "," << y;
        }
    // The triangle's area is about 1500 pixels; the bound makes sure that the comparison was not
    // skipped for lack of coverage.
    EXPECT_GT(covered, 1000);
  }
}

TEST(Rasterizer, FansBelowThreeVerticesNonFiniteAndOffTargetDrawNothing) {
  Canvas c(32, 32, PixelFormat::Rgb565);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RenderVertex tri[3] = {V(0, 0, 0.5f), V(0, 32, 0.5f), V(32, 32, 0.5f)};
  c.dev.DrawTriangleFan(tri, 2);
  c.dev.DrawTriangleFan(nullptr, 3);
  // Too few vertices or a null pointer is turned away before anything is counted, unlike the fans
  // below, which count as dropped.
  EXPECT_EQ(c.dev.Counters().fans, 0u);
  for (int field = 0; field < 6; ++field)
    for (float bad : {inf, nan}) {
      RenderVertex t[3] = {tri[0], tri[1], tri[2]};
      // One field of the middle vertex is spoilt at a time; the other two vertices stay finite.
      float* f[6] = {&t[1].sx, &t[1].sy, &t[1].sz, &t[1].rhw, &t[1].tu, &t[1].tv};
      *f[field] = bad;
      c.dev.DrawTriangleFan(t, 3);
    }
  RenderVertex off[3] = {V(40, 0, 0.5f), V(40, 32, 0.5f), V(70, 32, 0.5f)};
  // Three points on one line enclose no area.
  RenderVertex flat[3] = {V(0, 0, 0.5f), V(10, 10, 0.5f), V(20, 20, 0.5f)};
  c.dev.DrawTriangleFan(off, 3);
  c.dev.DrawTriangleFan(flat, 3);
  c.dev.Finish();
  // Six fields with two bad values each make 12; the off-target triangle and the flat one bring it
  // to 14.
  EXPECT_EQ(c.dev.Counters().dropped, 14u);
  EXPECT_EQ(c.dev.Counters().triangles, 0u);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(c.Raw(x, y), 0u);
  // Huge but finite coordinates are scissored to the target.
  RenderVertex huge[3] = {V(-3e9f, -3e9f, 0.5f, 0xFFFFFFFF, 0, 0, 1e-9f), V(-3e9f, 5e9f, 0.5f),
                          V(5e9f, -3e9f, 0.5f, 0xFFFFFFFF, 1e9f, 1e9f)};
  c.dev.SetTexture(Checker(c.dev, 32, TextureFormat::Rgb565, 0xFFFFFF, 0x808080, 2));
  c.dev.DrawTriangleFan(huge, 3);
  c.dev.Finish();
  // Nothing before this drew a pixel, so the count shows the huge triangle covering the whole
  // target exactly once.
  EXPECT_EQ(c.dev.Counters().pixels, 32u * 32u);
}

TEST(Rasterizer, PixelsOutsideTheRowAndTheTargetStayUntouched) {
  // A row is 20 x 2 = 40 bytes and the pitch 48, so bytes 40 to 47 of each row are padding.
  Canvas c(20, 10, PixelFormat::Rgb565, {}, 8);
  // Marks all the memory after the constructor's setup, so any stray write into the padding
  // changes a known value.
  std::fill(c.mem.begin(), c.mem.end(), uint8_t(0xAB));
  c.Quad(-50, -50, 100, 100, 0.5f, 0xFFFFFFFF);
  c.dev.ClearColour({-5, -5, 500, 500}, 0x1234);
  c.dev.Finish();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(c.Raw(x, y), 0x1234u);
    for (int b = 40; b < 48; ++b) ASSERT_EQ(c.mem[size_t(y * c.pitch + b)], 0xAB);
  }
}

TEST(Rasterizer, ClearsTouchOnlyTheirRectangle) {
  Canvas c(16, 16, PixelFormat::Rgb565);
  // The rectangle is left, top, right, bottom with the last two excluded: columns 4 to 9 and rows
  // 2 to 11.
  c.dev.ClearColour({4, 2, 10, 12}, 0xFFFF);
  c.dev.ClearDepth({4, 2, 10, 12}, 0.75f);
  c.dev.Finish();  // clears are queued like drawing
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool in = x >= 4 && x < 10 && y >= 2 && y < 12;
      ASSERT_EQ(c.Raw(x, y), in ? 0xFFFFu : 0u);
      ASSERT_EQ(c.dev.DepthAt(x, y), in ? 0.75f : 0.0f);
    }
}

// Clears wait in the queue with the triangles: whatever the band threads,
// each pixel sees them in the order they were given.
TEST(Rasterizer, ClearsAndTrianglesKeepTheirOrder) {
  for (int threads : {1, 3, 8}) {
    RenderDeviceOptions opt;
    opt.bandThreads = threads;
    Canvas c(40, 70, PixelFormat::Rgb565, opt);
    c.Quad(0, 0, 40, 70, 0.5f, 0xFFFF0000);
    c.dev.ClearColour({0, 0, 40, 35}, 0x001F);  // over the red quad's top half
    c.dev.ClearDepth({0, 0, 20, 70}, 0.0f);     // left half: the next quad passes
    c.Quad(0, 20, 40, 50, 0.25f, 0xFF00FF00);
    EXPECT_EQ(c.dev.Counters().flushes, 0u) << threads;  // nothing drawn yet
    c.dev.Finish();
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool green = x < 20 && y >= 20 && y < 50;
        // At (10, 25) the clears remove red's colour and depth, so green passes. At (30, 40) red's
        // depth 0.5 is still there, so green at 0.25 fails and red stays.
        const uint32_t want = green ? 0x07E0u : y < 35 ? 0x001Fu : 0xF800u;
        ASSERT_EQ(c.Raw(x, y), want) << threads << " at " << x << "," << y;
      }
    // Finish draws the whole queue, clears and quads together, in a single flush.
    EXPECT_EQ(c.dev.Counters().flushes, 1u);
  }
}

TEST(Rasterizer, HalfAlphaBlackHalvesTheBrightness) {
  Canvas c(8, 8, PixelFormat::Xrgb8888);
  c.Fill(0xFFFFFF);
  c.dev.SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  c.dev.SetDepthWrite(false);
  c.Quad(0, 0, 8, 8, 1.0f, 0x7F000000);  // alpha trunc(255 x 0.5)
  c.dev.Finish();
  // Alpha 0x7F is 127, so 255 x (255 - 127) / 255 = 128 of the white remains, which is 0x80.
  EXPECT_EQ(c.Rgb(3, 3), 0x808080u);
}

TEST(Rasterizer, QuantisedDepthMakesNearlyEqualDepthsEqual) {
  for (DepthBufferMode mode : {DepthBufferMode::Float, DepthBufferMode::Quantised16}) {
    RenderDeviceOptions opt;
    opt.depthMode = mode;
    Canvas c(8, 8, PixelFormat::Rgb565, opt);
    // Times 65535 the two depths are 32767.76 and 32767.57. Stored in 16 bits they become equal
    // and the second quad passes; as floats the second is farther and fails.
    c.Quad(0, 0, 8, 8, 0.500004f, 0xFFFF0000);
    c.Quad(0, 0, 8, 8, 0.500001f, 0xFF00FF00);  // farther by less than 1/65535
    c.dev.Finish();
    EXPECT_EQ(c.Rgb(4, 4), mode == DepthBufferMode::Float ? 0xFF0000u : 0x00FF00u);
    EXPECT_EQ(c.dev.DepthMode(), mode);
  }
}

// With the depth from rhw every pixel's depth is the mapping of its own
// interpolated rhw, on every span path, whatever the corners' sz say; off,
// the corners' sz are interpolated.
TEST(Rasterizer, DepthFromRhwIsTheMappingOfEachPixelsRhw) {
  const float a = 0.16625f, b = 0.05f, k = 1e-5f;
  // Worked out in double as the reference. At q = 1 it gives 0.21624 and at q = 0.002 it gives
  // 0.0453325, both far from the corners' sz of 0.5.
  auto mapped = [&](double q) { return a * q + b - k / q; };
  for (int simd = 0; simd <= 2; ++simd) {
    SCOPED_TRACE(testing::Message() << "simd " << simd);
    gRasterSimdLimit = simd;
    Canvas c(64, 4, PixelFormat::Xrgb8888);
    // rhw from 1 at the left edge to 0.002 at the right (0.175 m to 500 m
    // ahead with near 0.175), sz a constant the mapping must override.
    const float q0 = 1.0f, q1 = 0.002f;
    RenderVertex v[4] = {V(0, 0, 0.5f, 0xFFFFFFFF, 0, 0, q0), V(0, 4, 0.5f, 0xFFFFFFFF, 0, 0, q0),
                         V(64, 4, 0.5f, 0xFFFFFFFF, 0, 0, q1),
                         V(64, 0, 0.5f, 0xFFFFFFFF, 0, 0, q1)};
    c.dev.SetDepthFromRhw(true, a, b, k);
    c.dev.DrawTriangleFan(v, 4);
    c.dev.Finish();
    for (int x = 0; x < 64; ++x) {
      // The rhw at the pixel's centre, interpolated straight across the screen.
      const double q = q0 + (q1 - q0) * (x + 0.5) / 64.0;
      EXPECT_NEAR(c.dev.DepthAt(x, 2), mapped(q), 2e-6) << x;
    }
    c.dev.SetDepthFromRhw(false, a, b, k);
    // Removes the mapped depths, so the values read next come from the second draw alone.
    c.dev.ClearDepth({0, 0, 64, 4}, 0.0f);
    c.dev.DrawTriangleFan(v, 4);
    c.dev.Finish();
    for (int x = 0; x < 64; ++x) EXPECT_EQ(c.dev.DepthAt(x, 2), 0.5f) << x;
  }
  gRasterSimdLimit = 2;
}

// Depths outside 0..1 (beyond the far plane the renderer's depth goes below
// 0) are limited to 0..1 in both depth modes and on every span path, so the
// modes test and store the same values.
TEST(Rasterizer, DepthsBeyondTheRangeAreClampedAlikeInBothModes) {
  struct Run {
    DepthBufferMode mode;
    int simd;
  };
  // The first run is the reference that the pixels of the other five are compared with.
  const Run runs[] = {{DepthBufferMode::Float, 0},       {DepthBufferMode::Float, 1},
                      {DepthBufferMode::Float, 2},       {DepthBufferMode::Quantised16, 0},
                      {DepthBufferMode::Quantised16, 1}, {DepthBufferMode::Quantised16, 2}};
  std::vector<std::vector<uint8_t>> pixels;
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "mode " << int(run.mode) << " simd " << run.simd);
    gRasterSimdLimit = run.simd;
    RenderDeviceOptions opt;
    opt.depthMode = run.mode;
    Canvas c(48, 16, PixelFormat::Xrgb8888, opt);
    // Beyond the far plane over the cleared buffer: passes 0 >= 0, stores 0.
    c.Quad(0, 0, 16, 16, -0.3f, 0xFFFF0000);
    // Nearer than 1 first, then exactly 1 on top: 1 >= 1 passes.
    c.Quad(16, 0, 32, 16, 1.4f, 0xFF00FF00);
    c.Quad(16, 0, 32, 16, 1.0f, 0xFF0000FF);
    // A slope from -1 to 2 across the quad, then a flat 0.5 under test:
    // the clamped ends store 0 and 1.
    const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    RenderVertex slope[4] = {V(32, 0, -1.0f, white[0]), V(32, 16, -1.0f, white[1]),
                             V(48, 16, 2.0f, white[2]), V(48, 0, 2.0f, white[3])};
    // At column 33 the slope gives -1 + 3 x 1.5 / 16 = -0.72, stored as 0, and at column 47 it
    // gives 1.91, stored as 1.
    c.dev.DrawTriangleFan(slope, 4);
    c.dev.Finish();
    EXPECT_EQ(c.Rgb(8, 8), 0xFF0000u);
    EXPECT_EQ(c.dev.DepthAt(8, 8), 0.0f);
    EXPECT_EQ(c.Rgb(24, 8), 0x0000FFu);
    EXPECT_EQ(c.dev.DepthAt(24, 8), 1.0f);
    EXPECT_EQ(c.dev.DepthAt(33, 8), 0.0f);
    EXPECT_EQ(c.dev.DepthAt(47, 8), 1.0f);
    for (int x = 32; x < 48; ++x) {
      float d = c.dev.DepthAt(x, 8);
      EXPECT_GE(d, 0.0f);
      EXPECT_LE(d, 1.0f);
    }
    c.dev.SetDepthWrite(false);
    // Black passes where the stored depth is at most 0.5, in columns 32 to 39. Column 39 holds
    // about 0.41 and column 40 about 0.59, so the picture shows where each mode puts the boundary.
    c.Quad(32, 0, 48, 16, 0.5f, 0xFF000000);
    c.dev.Finish();
    pixels.push_back(c.mem);
  }
  gRasterSimdLimit = 2;
  for (size_t i = 1; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], pixels[0]) << "run " << i;
}

TEST(Rasterizer, TextureChangesWaitForTheTrianglesQueuedBefore) {
  Canvas c(16, 8, PixelFormat::Xrgb8888);
  uint32_t pal = c.dev.CreateTexture(32, 32, TextureFormat::Palette8, false);
  uint32_t rgb = c.dev.CreateTexture(32, 32, TextureFormat::Rgb565, false);
  // Every texel is index 1, so the colour of the palettised quads comes from the palette alone.
  std::vector<uint8_t> ones(32 * 32, 1);
  std::vector<uint16_t> red(32 * 32, 0xF800), blue(32 * 32, 0x001F);
  std::vector<uint32_t> p1(256, 0x00FF00), p2(256, 0xFFFF00);
  c.dev.UploadTexture(pal, ones.data(), 32);
  c.dev.SetTexturePalette(pal, p1.data());
  c.dev.UploadTexture(rgb, red.data(), 64);
  c.dev.SetTexture(rgb);
  c.Quad(0, 0, 4, 8, 0.5f, 0xFFFFFFFF);
  // The red quad is still queued with this texture; the new image must not reach it.
  c.dev.UploadTexture(rgb, blue.data(), 64);
  c.Quad(4, 0, 8, 8, 0.5f, 0xFFFFFFFF);
  c.dev.SetTexture(pal);
  c.Quad(8, 0, 12, 8, 0.5f, 0xFFFFFFFF);
  // The same rule for a palette: the quad before stays green and the one after is yellow.
  c.dev.SetTexturePalette(pal, p2.data());
  c.Quad(12, 0, 16, 8, 0.5f, 0xFFFFFFFF);
  c.dev.Finish();
  EXPECT_EQ(c.Rgb(1, 4), 0xFF0000u);
  EXPECT_EQ(c.Rgb(5, 4), 0x0000FFu);
  EXPECT_EQ(c.Rgb(9, 4), 0x00FF00u);
  EXPECT_EQ(c.Rgb(13, 4), 0xFFFF00u);
  EXPECT_EQ(c.dev.Counters().uploads, 3u);
  EXPECT_EQ(c.dev.Counters().paletteUploads, 2u);
  // One for each SetTexture call; uploading to the texture already in use does not count as a
  // bind.
  EXPECT_EQ(c.dev.Counters().binds, 2u);
}

TEST(Rasterizer, ReleasingTheCurrentTextureDrawsUntextured) {
  Canvas c(8, 8, PixelFormat::Xrgb8888);
  // A black texture turns any diffuse colour black, so a grey pixel proves that no texture was
  // applied.
  uint32_t t = Checker(c.dev, 32, TextureFormat::Rgb565, 0x000000, 0x000000, 2);
  c.dev.SetTexture(t);
  c.Quad(0, 0, 4, 8, 0.5f, 0xFF808080);
  // The quad before still needs the texture when the queue is drawn, so releasing it must not take
  // it away from that quad.
  c.dev.ReleaseTexture(t);
  c.Quad(4, 0, 8, 8, 0.5f, 0xFF808080);
  c.dev.SetTexture(t);  // unknown now: untextured
  c.dev.Finish();
  EXPECT_EQ(c.Rgb(1, 1), 0u);
  EXPECT_EQ(c.Rgb(5, 1), 0x808080u);
  EXPECT_EQ(c.dev.TextureInfo(t, nullptr, nullptr, nullptr), 0);
}

TEST(Rasterizer, CountsFansScenesFlushesAndRestarts) {
  Canvas c(8, 8, PixelFormat::Rgb565);
  // Creating the canvas already queued a clear, so counting starts afresh here.
  c.dev.ResetCounters();
  c.dev.BeginScene();
  c.Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
  RenderVertex hexagon[6];
  for (int k = 0; k < 6; ++k)
    hexagon[k] = V(4 + 3 * std::cos(-k * 1.047f), 4 + 3 * std::sin(-k * 1.047f), 0.6f);
  c.dev.DrawTriangleFan(hexagon, 6);
  c.dev.RestartScene();
  c.dev.RestartScene();  // nothing queued: no flush
  c.dev.EndScene();
  const RenderCounters& n = c.dev.Counters();
  EXPECT_EQ(n.fans, 2u);
  // Two from the quad and four from the hexagon: a fan of n vertices has n - 2 triangles.
  EXPECT_EQ(n.triangles, 6u);
  EXPECT_GT(n.pixels, 64u + 12u);
  // The first restart draws the queue; the second restart and EndScene find it empty.
  EXPECT_EQ(n.flushes, 1u);
  // A restart ends the scene and begins a new one, so two restarts add two to both counts.
  EXPECT_EQ(n.sceneBegins, 3u);
  EXPECT_EQ(n.sceneEnds, 3u);
  EXPECT_EQ(n.sceneRestarts, 2u);
}

// ------------------------------------------------------- texture slots

TEST(Rasterizer, OffersTheTextureFormatsInOrder) {
  for (bool palettised : {true, false}) {
    RenderDeviceOptions opt;
    opt.offerPalettised = palettised;
    RenderDevice dev(opt);
    std::vector<TextureFormat> got;
    for (int i = 0; i < dev.TextureFormatCount(); ++i) got.push_back(dev.TextureFormatAt(i).format);
    std::vector<TextureFormat> want = {TextureFormat::Argb4444, TextureFormat::Rgb565,
                                       TextureFormat::Rgb555, TextureFormat::Xrgb8888};
    // The palettised format comes first when offered and moves the others down by one place, so
    // indexes are not fixed across options.
    if (palettised) want.insert(want.begin(), TextureFormat::Palette8);
    EXPECT_EQ(got, want);
    // A format that is not offered cannot be created either.
    EXPECT_EQ(dev.CreateTexture(32, 32, TextureFormat::Palette8, false) != 0, palettised);
  }
  // The default options offer the palettised format, so index 0 is Palette8, 1 is Argb4444 and 4
  // is Xrgb8888.
  RenderDevice dev;
  const TextureFormatDesc& p8 = dev.TextureFormatAt(0);
  EXPECT_EQ(p8.flags, uint32_t(kTexFmtPalette8));
  EXPECT_EQ(p8.bitsPerPixel, 8u);
  const TextureFormatDesc& a = dev.TextureFormatAt(1);
  EXPECT_TRUE(a.flags & kTexFmtAlphaPixels);
  EXPECT_EQ(a.aMask, 0xF000u);
  const TextureFormatDesc& x = dev.TextureFormatAt(4);
  EXPECT_EQ(x.bitsPerPixel, 32u);
  EXPECT_EQ(x.rMask | x.gMask | x.bMask, 0xFFFFFFu);
}

TEST(Rasterizer, TextureSlotsTakeTheirSizeFromTheBudget) {
  struct Case {
    int w, h;
    TextureFormat f;
    size_t bytes;  // 0: refused
  };
  // A palettised slot also pays for its palette, 256 entries of 4 bytes or 1024. Squares of 32, 64
  // and 128 are taken; 16, 256, 100 and the 64 x 32 shape are refused and must use no memory.
  const Case cases[] = {{32, 32, TextureFormat::Palette8, 32 * 32 + 1024},
                        {64, 64, TextureFormat::Rgb565, 64 * 64 * 2},
                        {128, 128, TextureFormat::Xrgb8888, 128 * 128 * 4},
                        {128, 128, TextureFormat::Argb4444, 128 * 128 * 2},
                        {64, 32, TextureFormat::Rgb565, 0},
                        {16, 16, TextureFormat::Rgb565, 0},
                        {256, 256, TextureFormat::Rgb565, 0},
                        {100, 100, TextureFormat::Rgb565, 0}};
  for (const Case& k : cases) {
    RenderDevice dev;
    uint32_t h = dev.CreateTexture(k.w, k.h, k.f, true);
    EXPECT_EQ(h != 0, k.bytes != 0) << k.w << "x" << k.h;
    EXPECT_EQ(dev.VideoMemoryUsed(), k.bytes);
  }
  RenderDeviceOptions opt;
  // Room for three slots of 8192 bytes with 100 left over, too little even for the 32 x 32 slot of
  // 4096 bytes tried below.
  opt.videoMemoryBytes = 3 * 64 * 64 * 2 + 100;
  RenderDevice dev(opt);
  uint32_t a = dev.CreateTexture(64, 64, TextureFormat::Rgb565, true);
  uint32_t b = dev.CreateTexture(64, 64, TextureFormat::Rgb555, true);
  uint32_t c = dev.CreateTexture(64, 64, TextureFormat::Rgb565, true);
  EXPECT_TRUE(a && b && c && a != b && b != c);
  EXPECT_EQ(dev.CreateTexture(64, 64, TextureFormat::Rgb565, true), 0u);
  EXPECT_EQ(dev.CreateTexture(32, 32, TextureFormat::Xrgb8888, true), 0u);
  dev.ReleaseTexture(b);
  uint32_t d = dev.CreateTexture(64, 64, TextureFormat::Rgb565, true);
  EXPECT_NE(d, 0u);
  // The new slot gets a different handle, so the released one does not start to mean another
  // texture.
  EXPECT_NE(d, b);
  int w = 0, h = 0;
  TextureFormat f{};
  EXPECT_EQ(dev.TextureInfo(b, &w, &h, &f), 0);
  EXPECT_EQ(dev.TextureInfo(d, &w, &h, &f), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(f, TextureFormat::Rgb565);
}

TEST(Rasterizer, UploadsCheckTheirArguments) {
  RenderDevice dev;
  uint32_t t = dev.CreateTexture(32, 32, TextureFormat::Rgb565, false);
  std::vector<uint16_t> img(32 * 32);
  std::vector<uint32_t> pal(256);
  // A row is 32 x 2 = 64 bytes, so 63 is the largest pitch that is too small.
  EXPECT_EQ(dev.UploadTexture(t, img.data(), 63), 0);  // pitch below a row
  EXPECT_EQ(dev.UploadTexture(t, nullptr, 64), 0);
  EXPECT_EQ(dev.UploadTexture(t + 1, img.data(), 64), 0);
  EXPECT_EQ(dev.SetTexturePalette(t, pal.data()), 0);  // not palettised
  EXPECT_EQ(dev.UploadTexture(t, img.data(), 64), 1);
  // A lost texture keeps its handle but refuses uploads until it is restored, after which the same
  // handle works again.
  dev.LoseTextures();
  EXPECT_EQ(dev.TextureLost(t), 1);
  EXPECT_EQ(dev.UploadTexture(t, img.data(), 64), 0);
  EXPECT_EQ(dev.RestoreTexture(t), 1);
  EXPECT_EQ(dev.TextureLost(t), 0);
  EXPECT_EQ(dev.UploadTexture(t, img.data(), 64), 1);
}

// Each 16-bit texture format and the alpha format decode to the same
// colours; the alpha format's alpha reaches the blend.
TEST(Rasterizer, TextureFormatsDecodeTheirTexels) {
  struct Case {
    TextureFormat f;
    uint32_t texel;
    uint32_t rgb;
  };
  const Case cases[] = {{TextureFormat::Rgb565, 0xF81F, 0xFF00FF},
                        {TextureFormat::Rgb555, 0x7C1F, 0xFF00FF},
                        {TextureFormat::Rgb555, 0xFC1F, 0xFF00FF},  // the unused top bit
                        {TextureFormat::Xrgb8888, 0xAB102030, 0x102030},
                        {TextureFormat::Argb4444, 0xF1F2, 0x11FF22}};
  for (const Case& k : cases) {
    Canvas c(4, 4, PixelFormat::Xrgb8888);
    uint32_t t = c.dev.CreateTexture(32, 32, k.f, false);
    int bpp = TextureFormatBytes(k.f);
    std::vector<uint8_t> img(size_t(32 * 32 * bpp));
    // Repeats the texel's bytes over the whole image, low byte first, so filtering cannot change
    // the colour.
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(k.texel >> (8 * (i % size_t(bpp))));
    c.dev.UploadTexture(t, img.data(), 32 * bpp);
    c.dev.SetTexture(t);
    c.Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
    c.dev.Finish();
    // A 4-bit channel is widened by repeating its digit: 0xF1F2 has red 1, green F and blue 2,
    // giving 0x11FF22.
    EXPECT_EQ(c.Rgb(1, 1), k.rgb) << int(k.f);
  }
  Canvas c(4, 4, PixelFormat::Xrgb8888);
  c.Fill(0x0000FF);
  uint32_t t = c.dev.CreateTexture(32, 32, TextureFormat::Argb4444, false);
  std::vector<uint16_t> img(32 * 32, 0x8F00);  // red at alpha 0x88
  c.dev.UploadTexture(t, img.data(), 64);
  c.dev.SetTexture(t);
  c.dev.SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  c.Quad(0, 0, 4, 4, 0.5f, 0xFFFFFFFF);
  c.dev.Finish();
  // Alpha 8 widens to 0x88 or 136, so red is 136 and the blue behind keeps 255 - 136 = 119, which
  // is 0x77.
  EXPECT_TRUE(Near(c.Rgb(1, 1), 0x880077, 1)) << std::hex << c.Rgb(1, 1);
}

TEST(Rasterizer, TargetsAreChecked) {
  EXPECT_EQ(RenderDevice::SupportsDisplayBits(8), 0);
  EXPECT_EQ(RenderDevice::SupportsDisplayBits(16), 1);
  EXPECT_EQ(RenderDevice::SupportsDisplayBits(32), 1);
  RenderDevice dev;
  std::vector<uint8_t> mem(64 * 64 * 4);
  EXPECT_EQ(dev.SetTarget({nullptr, 128, 64, 64, PixelFormat::Rgb565}), 0);
  // One byte short of 64 pixels of 2 bytes; the next line does the same for 4-byte pixels.
  EXPECT_EQ(dev.SetTarget({mem.data(), 127, 64, 64, PixelFormat::Rgb565}), 0);
  EXPECT_EQ(dev.SetTarget({mem.data(), 255, 64, 64, PixelFormat::Xrgb8888}), 0);
  EXPECT_EQ(dev.SetTarget({mem.data(), 128, 0, 64, PixelFormat::Rgb565}), 0);
  // The pitch is large enough for the row, 2^17 x 4 = 2^19 bytes, so it is the width itself that
  // is refused.
  EXPECT_EQ(dev.SetTarget({mem.data(), 1 << 20, 1 << 17, 2, PixelFormat::Xrgb8888}), 0);
  RenderVertex t[3] = {V(0, 0, 0.5f), V(0, 9, 0.5f), V(9, 9, 0.5f)};
  dev.DrawTriangleFan(t, 3);  // no target: dropped
  dev.Finish();
  EXPECT_EQ(dev.Counters().dropped, 1u);
  EXPECT_EQ(dev.SetTarget({mem.data(), 256, 64, 64, PixelFormat::Xrgb8888}), 1);
  dev.DrawTriangleFan(t, 3);
  dev.Finish();
  // The triangle drawn without a target is not made up for later; only this second one is counted.
  EXPECT_EQ(dev.Counters().triangles, 1u);
}

}  // namespace
