#pragma once
// Internals of the software device: texture storage, the state a queued
// triangle carries, triangle setup and the row walker. Only the device and
// its tests include this.
#include <cstdint>
#include <vector>

#include "platform/RenderDevice.h"

struct RasterTexture {
  int width = 0, height = 0;
  int log2Width = 0;
  TextureFormat format = TextureFormat::Rgb565;
  bool keyed = false;
  uint32_t keyValue = 0;
  bool lost = false;
  size_t bytes = 0;           // what it takes of the budget
  uint64_t queuedSerial = 0;  // queue serial of the last triangle using it
  std::vector<uint8_t> raw;   // the slot's pixels as uploaded
  // 0xAARRGGBB, ready to sample: (width + 1) x (height + 1), the last
  // column and row repeating the first, so the bilinear neighbours of any
  // texel are at +1 and +stride.
  std::vector<uint32_t> texels;
  std::vector<uint8_t> key;  // 1 where the raw texel is the key; laid out as texels
  uint32_t palette[256] = {};
};

// Rebuilds texels and key from raw (and the palette).
void ExpandTexture(RasterTexture& t);

struct RasterState {
  const RasterTexture* texture = nullptr;  // null: white, no key
  DepthCompare depthTest = DepthCompare::GreaterEqual;
  bool depthWrite = true;
  bool blend = false;
  BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
  bool colourKey = true;
  bool fog = false;
  uint32_t fogColour = 0;
  bool specular = true;
  ShadeMode shade = ShadeMode::Gouraud;
  TextureAddress address = TextureAddress::Wrap;
  CullMode cull = CullMode::Clockwise;
  bool dither = true;
  bool rhwDepth = false;  // depth = depthA q + depthB - depthC / q
  float depthA = 0, depthB = 0, depthC = 0;
};

// Interpolated values, as planes a0 + dadx (x - x0) + dady (y - y0).
enum RasterAttr {
  kAttrZ,
  kAttrQ,   // rhw
  kAttrUq,  // u * rhw
  kAttrVq,  // v * rhw
  // Colours in the byte order of 0xAARRGGBB in memory, so that the span
  // code can take all eight at once.
  kAttrB,
  kAttrG,
  kAttrR,
  kAttrA,  // diffuse 0..255
  kAttrSb,
  kAttrSg,
  kAttrSr,
  kAttrF,  // specular 0..255, fog factor
  kAttrCount
};

struct TriSetup {
  uint32_t state = 0;
  int y0 = 0, y1 = 0;  // rows [y0, y1), already clipped to the target
  float yMid = 0;      // rows whose centre lies below use the lower edge
  // Edges as x(yc) = ex + (yc - ey) * slope: the long one (top to bottom),
  // the upper and the lower short ones.
  float longX, longY, longSlope;
  float upX, upY, upSlope;
  float lowX, lowY, lowSlope;
  bool longIsLeft = false;
  float x0 = 0, y0f = 0;  // plane origin: the top vertex
  alignas(16) float a0[kAttrCount];
  alignas(16) float dadx[kAttrCount];
  alignas(16) float dady[kAttrCount];
};

enum class SetupResult { Drawn, Culled, Dropped };

// Builds the setup of (a, b, c) in that winding. The vertex order is made
// canonical first, so the same three positions give the same planes.
SetupResult SetupTriangle(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c,
                          const RasterState& st, int targetW, int targetH, TriSetup* out);

struct RasterTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Rgb565;
  float* depth = nullptr;  // width x height
  bool quantiseDepth = false;
};

// Rows are cut into blocks of this many; band threads take blocks one at a
// time from a shared counter, so a thread that is held up holds up only the
// block it is on.
constexpr int kBlockRows = 8;

// Draws the rows [rowBegin, rowEnd) of the triangle; returns the pixels
// covered.
uint64_t DrawTriangleRows(const TriSetup& t, const RasterState& st, const RasterTarget& tg,
                          int rowBegin, int rowEnd);

void FillColourRows(const RasterTarget& tg, const RenderRect& r, uint32_t pixel, int rowBegin,
                    int rowEnd);
void FillDepthRows(const RasterTarget& tg, const RenderRect& r, float depth, int rowBegin,
                   int rowEnd);

// A pixel's depth limited to 0..1 in both depth modes, so depths beyond the
// far plane test the same whatever the buffer holds. The SIMD paths do the
// same operations (max with 0 first, which also turns NaN into 0).
inline float ClampDepth(float z) {
  if (!(z > 0.0f)) z = 0.0f;
  if (z > 1.0f) z = 1.0f;
  return z;
}

// The depth a 16-bit buffer would hold, as a float.
inline float QuantiseDepth16(float z) {
  return float(int(ClampDepth(z) * 65535.0f + 0.5f)) * (1.0f / 65535.0f);
}

// Test hook: the widest span code to use, 0 portable, 1 SSE2, 2 AVX2 (as
// far as the CPU has them). All of them give the same bits.
extern int gRasterSimdLimit;
