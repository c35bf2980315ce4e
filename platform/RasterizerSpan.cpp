/*
 * Draws the rows of a prepared triangle into a colour and a depth buffer, and fills rectangles of
 * either. DrawTriangleRows gathers the state into a SpanCtx, picks a DrawSpan specialised for
 * format, texturing and blending, and calls it for each non-empty row. DrawSpan evaluates the
 * attributes at the span start, cuts the span into segments and hands them in chunks to RunScalar,
 * RunSse2 or RunAvx2, which test depth, shade and write. A change to the maths of one path has to
 * be made in the other two as well, or their pixels will differ.
 */
#include <cmath>
#include <cstring>

#include "platform/Rasterizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define KVL2_RASTER_SSE2 1
#endif
#if KVL2_RASTER_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The AVX2 functions carry their own target attribute, so the file builds with baseline flags;
// DetectSimd decides at run time whether they may be called.
#define KVL2_RASTER_AVX2 1
#endif

// The row walker and the pixel pipeline: sample (nearest-texel colour key),
// modulate, specular, fog, depth test, blend, dither, pack. Colour maths is
// integer; depth is affine in float; u and v are perspective-correct at the
// ends of segments of kSegment pixels and affine in between.
//
// The SIMD paths shade four (SSE2) or eight (AVX2, chosen at run time)
// pixels at a time; the scalar path is the reference and all use the same
// operations, so they agree to the bit.
// Per pixel k of a span (k = x - span start):
//   z = z0 + float(k) * dz, or from q = q0 + float(k) * dq when the depth
//     comes from rhw: a * q + b - c / q (q at least 1e-30)
//   colour channel = clamp((c0 + k * step) >> 16, 0, 255)   (16.16; c0
//     clamped at the span start, step the triangle's x gradient)
//   u, v = uf + j * duf within a segment      (16.16 texels)
//   lerp(a, b, f) = (a * (256 - f) + b * f) >> 8, f = 8 fraction bits
//   modulate (t * d + 255) >> 8 (exact for t or d of 0 and 255)
//   W(x) = x + (x >> 7) turns an 8-bit weight into 0..256
//   specular min(c + s, 255); fog (c * W(f) + fog * (256 - W(f))) >> 8

int gRasterSimdLimit = 2;

namespace {

// A multiple of both group widths, 4 and 8, so only the last segment of a span can end in a partly
// filled group.
constexpr int kSegment = 16;

// Indexed by segment length, which is at least 1, so entry 0 is just a placeholder. Raising
// kSegment needs more entries here: missing ones would be zero and would freeze the texture
// coordinates of those segments.
constexpr float kInvLen[kSegment + 1] = {
    0.0f,     1.0f,      1.0f / 2,  1.0f / 3,  1.0f / 4,  1.0f / 5,  1.0f / 6,  1.0f / 7, 1.0f / 8,
    1.0f / 9, 1.0f / 10, 1.0f / 11, 1.0f / 12, 1.0f / 13, 1.0f / 14, 1.0f / 15, 1.0f / 16};

// Makes 255 a full weight: 255 becomes 256, so (c * 256) >> 8 returns c unchanged, while 0 stays 0
// and 127 stays 127; from 128 on, one is added.
inline uint32_t Weight(uint32_t x) { return x + (x >> 7); }

// a + j * b without signed overflow; lanes past a span's end may wrap.
inline int32_t Mad(int32_t a, int j, int32_t b) {
  // Unsigned arithmetic wraps modulo 2^32 just as the 32-bit SIMD adds do, which keeps the lanes
  // of the three paths equal.
  return int32_t(uint32_t(a) + uint32_t(j) * uint32_t(b));
}

// Thresholds 0 to 15. Halved they span 0 to 7, the part of a channel lost when it is cut to five
// bits; quartered they span 0 to 3, the loss for six bits.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// float to int, limited to a range that keeps fixed-point maths in bounds.
inline int32_t FixClamp(float v, float lo, float hi, float scale) {
#if KVL2_RASTER_SSE2
  // maxss gives its second operand for a NaN, like the portable form.
  __m128 x = _mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_set_ss(lo)), _mm_set_ss(hi));
  // Truncates towards zero like the cast in the portable branch. The largest product in use is
  // 8192 * 65536 = 2^29, well inside an int32.
  return _mm_cvttss_si32(_mm_mul_ss(x, _mm_set_ss(scale)));
#else
  if (!(v > lo)) v = lo;
  if (!(v < hi)) v = hi;
  return int32_t(v * scale);
#endif
}

// A texel coordinate as 16.16, kept in range.
inline int32_t TexelFix(float v) { return FixClamp(v, -8192.0f, 8192.0f, 65536.0f); }

inline int CeilClampF(float v, int hi) {
  // A NaN fails the comparison and gives 0, and the cast below is reached only for values between
  // 0 and hi.
  if (!(v > 0.0f)) return 0;
  if (!(v < float(hi))) return hi;
  return int(std::ceil(v));
}

// Weights run from 0 to 256. srcW is the weight of the channel being blended, so InvSrcColour
// differs per channel, while alphaW is shared by the whole pixel.
inline uint32_t Factor(BlendFactor f, uint32_t srcW, uint32_t alphaW) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 256;
    case BlendFactor::SrcAlpha:
      return alphaW;
    case BlendFactor::InvSrcAlpha:
      return 256 - alphaW;
    case BlendFactor::InvSrcColour:
      return 256 - srcW;
  }
  return 0;
}

inline uint32_t BlendChannel(uint32_t s, uint32_t d, BlendFactor fs, BlendFactor fd,
                             uint32_t alphaW) {
  // With s = 200, d = 100 and source alpha 128 (weight 129), SrcAlpha and InvSrcAlpha give (200 *
  // 129 + 100 * 127) >> 8 = 150. One and One give 300, which the limit below turns into 255.
  uint32_t sw = Weight(s);
  uint32_t v = (s * Factor(fs, sw, alphaW) + d * Factor(fd, sw, alphaW)) >> 8;
  return v > 255 ? 255 : v;
}

// Channel order of the colour arrays: B, G, R, A (the bytes of 0xAARRGGBB in
// memory), then specular B, G, R and the fog factor.
enum { kB, kG, kR, kA, kSb, kSg, kSr, kF, kCol };

// State that stays the same for a whole DrawTriangleRows call. It is filled there once and only
// read by the span code. The texture fields stay null or zero for an untextured draw, where the
// kTex = false code doesn't touch them.
struct SpanCtx {
  const uint32_t* texels;
  const uint8_t* key;
  // Lets the SIMD paths compute row * stride as (row << log2W) + row, so it must agree with the
  // width behind stride.
  int log2W;
  // The spare column, and a spare row below the image, let the bilinear fetch read a right and
  // lower neighbour without a wrap test. For width 4 the stride is 5: texel (3, 1) is at index 8
  // and its right neighbour, index 9, is padding.
  int stride;          // width + 1
  int wMask, hMask;    // size - 1
  int32_t uMax, vMax;  // clamp bounds in 16.16 texels
  float texW, texH;
  bool useKey, wrap, fog, specular, dither, depthAlways, depthWrite, quantise;
  bool rhwDepth;
  float depthA, depthB, depthC;
  BlendFactor src, dst;
  uint32_t fogR, fogG, fogB;
  int32_t colStep[8];  // per-pixel steps of the colour channels, 16.16
  int targetW;         // pixels of a row: groups never store past it
};

// The dither thresholds of one pixel, added to B, G, R before packing.
template <PixelFormat F>
inline void DitherAdd(uint32_t d, uint32_t& r, uint32_t& g, uint32_t& b) {
  // Raises a channel by part of a quantisation step so that truncation in Pack rounds up on some
  // pixels: 100 >> 3 is 12, but with threshold 15 it is (100 + 7) >> 3 = 13.
  r += d >> 1;
  b += d >> 1;
  g += (F == PixelFormat::Rgb565) ? (d >> 2) : (d >> 1);
  // Without the limit 255 + 7 = 262 would shift to 32, which no longer fits a five-bit field.
  if (r > 255) r = 255;
  if (g > 255) g = 255;
  if (b > 255) b = 255;
}

// Keeps the top bits of each channel and leaves the unused high bits zero. Pack4 and Pack8 do the
// same on whole groups and have to match it.
template <PixelFormat F>
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) {
  if constexpr (F == PixelFormat::Xrgb8888)
    return (r << 16) | (g << 8) | b;
  else if constexpr (F == PixelFormat::Rgb565)
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  else
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

// Depth write, blend, dither and pack of one shaded pixel (0xAARRGGBB).
template <PixelFormat F, bool kBlend>
inline void WritePixel(const SpanCtx& c, uint8_t* prow, float* zrow, int x, int y, uint32_t argb,
                       float z) {
  // Callers have done the depth and key tests already, so a discarded pixel leaves its stored
  // depth alone.
  if (c.depthWrite) zrow[x] = z;
  uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  constexpr int kBpp = F == PixelFormat::Xrgb8888 ? 4 : 2;
  uint8_t* p = prow + size_t(x) * kBpp;
  if constexpr (kBlend) {
    uint32_t old;
    if constexpr (kBpp == 4) {
      // memcpy reads and writes the pixel without alignment or aliasing demands on the row
      // pointer.
      std::memcpy(&old, p, 4);
    } else {
      uint16_t o;
      std::memcpy(&o, p, 2);
      old = o;
    }
    uint32_t d = UnpackRgb(F, old);
    uint32_t aw = Weight(argb >> 24);
    r = BlendChannel(r, (d >> 16) & 0xFF, c.src, c.dst, aw);
    g = BlendChannel(g, (d >> 8) & 0xFF, c.src, c.dst, aw);
    b = BlendChannel(b, d & 0xFF, c.src, c.dst, aw);
  }
  if constexpr (kBpp == 4) {
    uint32_t v = Pack<F>(r, g, b);
    std::memcpy(p, &v, 4);
  } else {
    // Dithering follows blending, since it must act on the final colour just before bits are lost.
    // Indexing by screen position keeps the pattern continuous across neighbouring triangles.
    if (c.dither) DitherAdd<F>(kBayer[y & 3][x & 3], r, g, b);
    uint16_t v = uint16_t(Pack<F>(r, g, b));
    std::memcpy(p, &v, 2);
  }
}

// Everything a segment of a span needs.
struct SpanState {
  // Depth and colour are indexed by k, the distance from xs, and not from the segment start;
  // segment borders therefore cause no seams in them. Only u and v restart with each segment.
  int xs;        // first pixel of the span
  float z0, dz;  // depth at xs and per pixel
  float q0, dq;  // rhw at xs and per pixel
  int32_t c0[kCol], step[kCol];
};

// Samples and shades pixel k of the span; false when the key discards it.
template <bool kTex>
inline bool ShadeScalar(const SpanCtx& c, const SpanState& s, int k, int32_t u, int32_t v,
                        uint32_t* argb) {
  uint32_t ch[kCol];
  for (int i = 0; i < kCol; ++i) {
    // The arithmetic shift keeps the sign, so a channel that has run below zero is seen as
    // negative and clamped to 0 instead of wrapping to a large value.
    int32_t v = Mad(s.c0[i], k, s.step[i]) >> 16;
    ch[i] = uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  // A white texel stands in when there is no texture: (255 * c + 255) >> 8 gives back c for each c
  // from 0 to 255, for example 25755 >> 8 = 100 for c = 100.
  uint32_t t[4] = {255, 255, 255, 255};  // B, G, R, A
  if constexpr (kTex) {
    // Clamping the coordinate is the same as clamping both neighbours: at
    // the last texel the fraction is 0.
    if (!c.wrap) {
      u = u < 0 ? 0 : (u > c.uMax ? c.uMax : u);
      v = v < 0 ? 0 : (v > c.vMax ? c.vMax : v);
    }
    // Shifting rounds down for negative values too. At width 8, u = -0.5 is -32768: the integer
    // part is -1, which the mask turns into 7, and the fraction is 128, half way to the column
    // after it.
    int ui = u >> 16, vi = v >> 16;
    uint32_t fu = (uint32_t(u) >> 8) & 0xFF, fv = (uint32_t(v) >> 8) & 0xFF;
    // Masking equals wrapping only for power-of-two sizes. After a clamp the coordinates are
    // already in range and the masks change nothing.
    const int at = (vi & c.hMask) * c.stride + (ui & c.wMask);
    // The nearest texel is one of the four; the padding repeats the key too.
    if (c.useKey && c.key[at + int(fu >> 7) + int(fv >> 7) * c.stride]) return false;
    const uint32_t* p = c.texels + at;
    // Upper left, upper right, lower left and lower right neighbours, one after the other.
    const uint32_t q[4] = {p[0], p[1], p[c.stride], p[c.stride + 1]};
    for (int i = 0; i < 4; ++i) {
      uint32_t a = (q[0] >> (8 * i)) & 0xFF, b = (q[1] >> (8 * i)) & 0xFF;
      uint32_t cc = (q[2] >> (8 * i)) & 0xFF, d = (q[3] >> (8 * i)) & 0xFF;
      // The two weights add up to 256, so the sum is at most 255 * 256 = 65280. That bound is what
      // allows the SIMD paths to use unsigned 16-bit lanes.
      uint32_t top = (a * (256 - fu) + b * fu) >> 8;
      uint32_t bot = (cc * (256 - fu) + d * fu) >> 8;
      t[i] = (top * (256 - fv) + bot * fv) >> 8;
    }
  }
  uint32_t o[4];
  for (int i = 0; i < 4; ++i) o[i] = (t[i] * ch[kB + i] + 255) >> 8;
  if (c.specular)
    for (int i = 0; i < 3; ++i) {
      // Specular goes on the three colour channels and not on alpha, and before fog, so that fog
      // also dims the highlight.
      o[i] += ch[kSb + i];
      if (o[i] > 255) o[i] = 255;
    }
  if (c.fog) {
    // A fog factor of 255 keeps the shaded colour and 0 replaces it by the fog colour. With factor
    // 64, a channel of 200 and fog of 100: (200 * 64 + 100 * 192) >> 8 = 125.
    uint32_t w = Weight(ch[kF]);
    uint32_t fogc[3] = {c.fogB, c.fogG, c.fogR};
    for (int i = 0; i < 3; ++i) o[i] = (o[i] * w + fogc[i] * (256 - w)) >> 8;
  }
  *argb = o[3] << 24 | o[2] << 16 | o[1] << 8 | o[0];
  return true;
}

// A run of up to kSegment pixels with affine u, v (16.16 texels).
struct Segment {
  // x is a target column, and the coordinates belong to the centre of that first pixel; pixel j of
  // the segment adds j times the steps.
  int x, len;
  int32_t uf, vf, duf, dvf;
};
constexpr int kChunk = 8;  // segments whose end points are worked out together

template <PixelFormat F, bool kTex, bool kBlend>
void RunScalar(const SpanCtx& c, const SpanState& s, uint8_t* prow, float* zrow, int y,
               const Segment* seg, int count) {
  for (const Segment* g = seg; g < seg + count; ++g)
    for (int j = 0, x = g->x; j < g->len; ++j, ++x) {
      int k = x - s.xs;
      float z;
      if (c.rhwDepth) {
        // Worked out from k each time and not by repeated addition: accumulated rounding would
        // depend on the group width, and the paths would no longer agree.
        float q = s.q0 + float(k) * s.dq;
        // The floor keeps the division below away from zero; the negated test catches a NaN as
        // well, as the SIMD maximum does with its operands in this order.
        if (!(q > 1e-30f)) q = 1e-30f;
        z = c.depthA * q + c.depthB - c.depthC / q;
      } else {
        z = s.z0 + float(k) * s.dz;
      }
      // Limiting comes before the comparison, so the tested value is the very one that gets
      // stored.
      z = c.quantise ? QuantiseDepth16(z) : ClampDepth(z);
      // A larger or equal depth passes, so of two surfaces at equal depth the later one wins.
      // Testing before shading spares hidden pixels the texture work.
      if (!c.depthAlways && !(z >= zrow[x])) continue;
      uint32_t argb;
      if (!ShadeScalar<kTex>(c, s, k, Mad(g->uf, j, g->duf), Mad(g->vf, j, g->dvf), &argb))
        continue;
      WritePixel<F, kBlend>(c, prow, zrow, x, y, argb, z);
    }
}

#if KVL2_RASTER_SSE2

// Dither thresholds for eight pixels in B, G, R, A byte order, by row and by
// the column phase of the first pixel (the pattern repeats every four).
struct DitherTables {
  // Each 32-byte row covers eight pixels. DitherRow returns the row for phase 0 and the caller
  // adds 32 * (x & 3) to reach its own phase; Group4 uses just the first 16 bytes.
  alignas(32) uint8_t b565[4][4][32], b555[4][4][32];
  DitherTables() {
    for (int y = 0; y < 4; ++y)
      for (int phase = 0; phase < 4; ++phase)
        for (int i = 0; i < 8; ++i) {
          uint8_t d = kBayer[y][(phase + i) & 3];
          uint8_t* a = &b565[y][phase][4 * i];
          uint8_t* b = &b555[y][phase][4 * i];
          a[0] = b[0] = uint8_t(d >> 1);
          a[1] = uint8_t(d >> 2);
          b[1] = uint8_t(d >> 1);
          a[2] = b[2] = uint8_t(d >> 1);
          // Nothing is added to the alpha byte, which the 16-bit formats drop anyway.
          a[3] = b[3] = 0;
        }
  }
};
// Filled during static initialisation, so drawing shouldn't start from another file's static
// constructor, which may run earlier.
const DitherTables gDitherTables;

template <PixelFormat F>
inline const uint8_t* DitherRow(int y) {
  return F == PixelFormat::Rgb565 ? &gDitherTables.b565[y & 3][0][0]
                                  : &gDitherTables.b555[y & 3][0][0];
}

// Computes (a * inv + b * f) >> 8 per lane. Callers pass inv = 256 - f, which holds the sum to
// 65280; the low half of each product is then exact, and the logical shift reads it as unsigned.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f, __m128i inv) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inv), _mm_mullo_epi16(b, f)), 8);
}

// 32-bit lanes [f0 f1 f2 f3] to 16-bit [f0 x4, f1 x4] and [f2 x4, f3 x4].
inline void Broadcast4(__m128i f, __m128i* lo, __m128i* hi) {
  // Packing gives f0 f1 f2 f3 twice, the first unpack f0 f0 f1 f1 f2 f2 f3 f3, and the second
  // spreads each value over the four channels of its pixel. The values are below 256, so packing
  // doesn't saturate them.
  __m128i w = _mm_packs_epi32(f, f);
  __m128i l = _mm_unpacklo_epi16(w, w);
  *lo = _mm_unpacklo_epi32(l, l);
  *hi = _mm_unpackhi_epi32(l, l);
}

inline __m128i Clamp32(__m128i i, __m128i max) {
  // SSE2 has no 32-bit minimum or maximum, so masks do the work: the sign spread over the lane
  // clears negative values, then lanes above max are replaced by it.
  i = _mm_andnot_si128(_mm_srai_epi32(i, 31), i);
  __m128i over = _mm_cmpgt_epi32(i, max);
  return _mm_or_si128(_mm_and_si128(over, max), _mm_andnot_si128(over, i));
}

// Integer parts of two pixels' 16.16 channels as 16-bit lanes.
inline __m128i Channels4(__m128i a, __m128i b) {
  // Signed saturation in the pack can't spoil the result, because a value beyond 16 bits would be
  // clamped to 0 or 255 by the next line anyway.
  __m128i v = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
  return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// 16.16 values of channels i0 .. i0 + 3 (B, G, R, A order) for pixels k .. k + 3.
inline void Steps4(const SpanState& s, int i0, int k, __m128i out[4]) {
  const int32_t* c0 = s.c0 + i0;
  const int32_t* st = s.step + i0;
  __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(st));
  // The first pixel is computed from k directly and the next three by adding the step. As this is
  // integer arithmetic modulo 2^32, the sums equal the scalar path's c0 + k * step exactly.
  out[0] = _mm_set_epi32(Mad(c0[3], k, st[3]), Mad(c0[2], k, st[2]), Mad(c0[1], k, st[1]),
                         Mad(c0[0], k, st[0]));
  for (int i = 1; i < 4; ++i) out[i] = _mm_add_epi32(out[i - 1], step);
}

// The largest sum, 255 * 255 + 255 = 65280, still fits an unsigned 16-bit lane.
inline __m128i Modulate4(__m128i t, __m128i d) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, d), _mm_set1_epi16(255)), 8);
}

inline __m128i FogWeights(__m128i sp, __m128i rgb, __m128i alpha256) {
  // Copies the fog factor, the fourth lane of each pixel, over all four lanes. It then becomes a
  // weight for the colours, while alpha gets the fixed weight 256 and so passes through the fog
  // blend unchanged.
  __m128i f = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xFF), 0xFF);
  f = _mm_add_epi16(f, _mm_srli_epi16(f, 7));
  return _mm_or_si128(_mm_and_si128(f, rgb), alpha256);
}

// Low halves of the four 32-bit lanes into the low 64 bits.
inline __m128i Narrow(__m128i a) {
  // Plain shuffles, because the SSE2 pack saturates as signed and would turn a 565 value such as
  // 0xF800 into 0x7FFF.
  a = _mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 2, 0));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 2, 0));
  return _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 0));
}

template <PixelFormat F>
inline __m128i Pack4(__m128i col) {
  // One shift and one mask per field put a channel's top bits in place. For 0x00FF8040 the parts
  // are 0xF800, 0x0400 and 0x0008, together 0xFC08.
  if constexpr (F == PixelFormat::Rgb565)
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(col, 8), _mm_set1_epi32(0xF800)),
                                     _mm_and_si128(_mm_srli_epi32(col, 5), _mm_set1_epi32(0x07E0))),
                        _mm_and_si128(_mm_srli_epi32(col, 3), _mm_set1_epi32(0x001F)));
  else
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(col, 9), _mm_set1_epi32(0x7C00)),
                                     _mm_and_si128(_mm_srli_epi32(col, 6), _mm_set1_epi32(0x03E0))),
                        _mm_and_si128(_mm_srli_epi32(col, 3), _mm_set1_epi32(0x001F)));
}

// Four pixels x .. x + 3 (lanes from `valid` on are not drawn); k is the
// span index of x.
template <PixelFormat F, bool kTex, bool kBlend>
inline void Group4(const SpanCtx& c, const SpanState& s, uint8_t* prow, float* zrow, int y, int x,
                   int k, int valid, __m128i u, __m128i v) {
  const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
  const __m128 kf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(k), lane));
  __m128 z;
  if (c.rhwDepth) {
    __m128 q = _mm_add_ps(_mm_set1_ps(s.q0), _mm_mul_ps(kf, _mm_set1_ps(s.dq)));
    // With the constant as second operand a NaN yields the constant, as in the scalar path.
    q = _mm_max_ps(q, _mm_set1_ps(1e-30f));
    z = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(c.depthA), q), _mm_set1_ps(c.depthB)),
                   _mm_div_ps(_mm_set1_ps(c.depthC), q));
  } else {
    z = _mm_add_ps(_mm_set1_ps(s.z0), _mm_mul_ps(kf, _mm_set1_ps(s.dz)));
  }
  z = _mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  if (c.quantise) {
    // Rounds to the nearest of 65536 levels: 0.5 becomes 32767.5 + 0.5 = 32768, then 32768 /
    // 65535.
    __m128 q = _mm_add_ps(_mm_mul_ps(z, _mm_set1_ps(65535.0f)), _mm_set1_ps(0.5f));
    z = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(q)), _mm_set1_ps(1.0f / 65535.0f));
  }
  __m128 zb;
  if (x + 4 <= c.targetW) {
    zb = _mm_loadu_ps(zrow + x);  // lanes past `valid` are only read
  } else {
    // Near the right border a full load would run past the row, and past the buffer on the last
    // one, so just the valid depths are copied.
    alignas(16) float tmp[4] = {0, 0, 0, 0};
    for (int i = 0; i < valid; ++i) tmp[i] = zrow[x + i];
    zb = _mm_load_ps(tmp);
  }
  // Full-width masks per pixel: lanes at or beyond valid start out as failed, and the depth and
  // key tests can only clear more.
  __m128i pass = _mm_cmplt_epi32(lane, _mm_set1_epi32(valid));
  if (!c.depthAlways) pass = _mm_and_si128(pass, _mm_castps_si128(_mm_cmpge_ps(z, zb)));
  // Leaves before any texture work when no pixel of the group is visible.
  if (!_mm_movemask_ps(_mm_castsi128_ps(pass))) return;

  const __m128i zero = _mm_setzero_si128();
  const __m128i c256 = _mm_set1_epi16(256);
  __m128i slo, shi;  // shaded B, G, R, A as 16-bit lanes, pixels 0-1 and 2-3
  if constexpr (kTex) {
    if (!c.wrap) {
      u = Clamp32(u, _mm_set1_epi32(c.uMax));
      v = Clamp32(v, _mm_set1_epi32(c.vMax));
    }
    __m128i ui = _mm_srai_epi32(u, 16), vi = _mm_srai_epi32(v, 16);
    __m128i ff = _mm_set1_epi32(0xFF);
    __m128i fu = _mm_and_si128(_mm_srli_epi32(u, 8), ff);
    __m128i fv = _mm_and_si128(_mm_srli_epi32(v, 8), ff);
    __m128i wm = _mm_set1_epi32(c.wMask), hm = _mm_set1_epi32(c.hMask);
    __m128i sh = _mm_cvtsi32_si128(c.log2W);
    ui = _mm_and_si128(ui, wm);
    vi = _mm_and_si128(vi, hm);
    alignas(16) int idx[4];
    // The indices go to memory because the texels are fetched with ordinary scalar loads.
    _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                    _mm_add_epi32(_mm_add_epi32(_mm_sll_epi32(vi, sh), vi), ui));
    const int st = c.stride;
    if (c.useKey) {
      alignas(16) int near[4];
      // + (fu >> 7) + (fv >> 7) * stride, the stride being width + 1.
      __m128i hv = _mm_srli_epi32(fv, 7);
      __m128i off = _mm_add_epi32(_mm_srli_epi32(fu, 7), _mm_add_epi32(_mm_sll_epi32(hv, sh), hv));
      _mm_store_si128(reinterpret_cast<__m128i*>(near),
                      _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(idx)), off));
      // Negating a key byte of 1 gives an all-ones lane that removes the pixel. This relies on the
      // key array holding just 0 or 1; other values would give a partial mask.
      __m128i keyed = _mm_set_epi32(-int(c.key[near[3]]), -int(c.key[near[2]]),
                                    -int(c.key[near[1]]), -int(c.key[near[0]]));
      pass = _mm_andnot_si128(keyed, pass);
      if (!_mm_movemask_ps(_mm_castsi128_ps(pass))) return;
    }
    const uint32_t* T = c.texels;
    const uint32_t* p0 = T + idx[0];
    const uint32_t* p1 = T + idx[1];
    const uint32_t* p2 = T + idx[2];
    const uint32_t* p3 = T + idx[3];
    // The first digit of each name is the column offset and the second the row offset; lane i
    // belongs to pixel i.
    __m128i t00 = _mm_set_epi32(int(p3[0]), int(p2[0]), int(p1[0]), int(p0[0]));
    __m128i t10 = _mm_set_epi32(int(p3[1]), int(p2[1]), int(p1[1]), int(p0[1]));
    __m128i t01 = _mm_set_epi32(int(p3[st]), int(p2[st]), int(p1[st]), int(p0[st]));
    __m128i t11 = _mm_set_epi32(int(p3[st + 1]), int(p2[st + 1]), int(p1[st + 1]), int(p0[st + 1]));
    __m128i fuA, fuB, fvA, fvB;
    Broadcast4(fu, &fuA, &fuB);
    Broadcast4(fv, &fvA, &fvB);
    __m128i iuA = _mm_sub_epi16(c256, fuA), iuB = _mm_sub_epi16(c256, fuB);
    __m128i ivA = _mm_sub_epi16(c256, fvA), ivB = _mm_sub_epi16(c256, fvB);
    // Pixels 0 and 1 go through the A registers and 2 and 3 through the B ones, widened to 16
    // bits. Horizontal blends come first, then the vertical one, since each step truncates and the
    // scalar path uses this order.
    __m128i topA = Lerp16(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), fuA, iuA);
    __m128i botA = Lerp16(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), fuA, iuA);
    __m128i topB = Lerp16(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), fuB, iuB);
    __m128i botB = Lerp16(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), fuB, iuB);
    slo = Lerp16(topA, botA, fvA, ivA);
    shi = Lerp16(topB, botB, fvB, ivB);
  } else {
    slo = shi = _mm_set1_epi16(255);
  }

  // Diffuse (and specular) of the four pixels.
  __m128i d[4];
  Steps4(s, kB, k, d);
  slo = Modulate4(slo, Channels4(d[0], d[1]));
  shi = Modulate4(shi, Channels4(d[2], d[3]));

  if (c.specular || c.fog) {
    __m128i sp[4];
    // Specular and fog factor share this group of four channels, so one evaluation serves both.
    Steps4(s, kSb, k, sp);
    __m128i spA = Channels4(sp[0], sp[1]);
    __m128i spB = Channels4(sp[2], sp[3]);
    // Clears each pixel's fourth lane, which holds the fog factor here and would otherwise be
    // added to alpha.
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    if (c.specular) {
      __m128i max = _mm_set1_epi16(255);
      slo = _mm_min_epi16(_mm_add_epi16(slo, _mm_and_si128(spA, rgb)), max);
      shi = _mm_min_epi16(_mm_add_epi16(shi, _mm_and_si128(spB, rgb)), max);
    }
    if (c.fog) {
      const __m128i alpha256 = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
      const __m128i fogc = _mm_set_epi16(0, short(c.fogR), short(c.fogG), short(c.fogB), 0,
                                         short(c.fogR), short(c.fogG), short(c.fogB));
      __m128i wA = FogWeights(spA, rgb, alpha256), wB = FogWeights(spB, rgb, alpha256);
      // The fog colour comes first and so gets the inverse weight; the shaded colour gets the fog
      // weight itself.
      slo = Lerp16(fogc, slo, wA, _mm_sub_epi16(c256, wA));
      shi = Lerp16(fogc, shi, wB, _mm_sub_epi16(c256, wB));
    }
  }
  // Lanes are already 0 to 255, so the pack just narrows them, and in memory each pixel reads B,
  // G, R, A.
  __m128i col = _mm_packus_epi16(slo, shi);  // four 0xAARRGGBB

  const bool rowEnd = x + 4 > c.targetW;
  // Blending is done one pixel at a time by WritePixel on this path. Groups that would reach past
  // the row take the same way, since it touches just the pixels that passed.
  if (kBlend || rowEnd) {
    alignas(16) uint32_t argb[4];
    alignas(16) float zz[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(argb), col);
    _mm_store_ps(zz, z);
    int m = _mm_movemask_ps(_mm_castsi128_ps(pass));
    for (int i = 0; i < valid; ++i)
      if (m & (1 << i)) WritePixel<F, kBlend>(c, prow, zrow, x + i, y, argb[i], zz[i]);
    return;
  }
  if (c.depthWrite) {
    __m128 pm = _mm_castsi128_ps(pass);
    // Failed lanes get their old depth written back, including lanes beyond valid that lie outside
    // the span. Two threads must therefore not draw into the same row at once.
    _mm_storeu_ps(zrow + x, _mm_or_ps(_mm_and_ps(pm, z), _mm_andnot_ps(pm, zb)));
  }
  if constexpr (F == PixelFormat::Xrgb8888) {
    __m128i* p = reinterpret_cast<__m128i*>(prow + size_t(x) * 4);
    // Clears the alpha byte of drawn pixels, as Pack does; pixels that failed keep their old four
    // bytes.
    col = _mm_and_si128(col, _mm_set1_epi32(0x00FFFFFF));
    __m128i old = _mm_loadu_si128(p);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(pass, col), _mm_andnot_si128(pass, old)));
  } else {
    // The saturating byte add does what the limits in DitherAdd do.
    if (c.dither)
      col = _mm_adds_epu8(
          col, _mm_loadu_si128(reinterpret_cast<const __m128i*>(DitherRow<F>(y) + 32 * (x & 3))));
    __m128i px = Narrow(Pack4<F>(col));
    __m128i pm = Narrow(pass);
    __m128i* p = reinterpret_cast<__m128i*>(prow + size_t(x) * 2);
    // Four 16-bit pixels are exactly these 64 bits, so neither the load nor the store goes beyond
    // the group.
    __m128i old = _mm_loadl_epi64(p);
    _mm_storel_epi64(p, _mm_or_si128(_mm_and_si128(pm, px), _mm_andnot_si128(pm, old)));
  }
}

template <PixelFormat F, bool kTex, bool kBlend>
void RunSse2(const SpanCtx& c, const SpanState& s, uint8_t* prow, float* zrow, int y,
             const Segment* seg, int count) {
  for (const Segment* g = seg; g < seg + count; ++g) {
    const int32_t uf = g->uf, vf = g->vf, duf = g->duf, dvf = g->dvf;
    // Lane i starts at uf + i * duf, and each group then adds four steps. Wrapped integer sums
    // equal the scalar path's j * duf, so nothing drifts along the segment.
    __m128i u = _mm_set_epi32(Mad(uf, 3, duf), Mad(uf, 2, duf), Mad(uf, 1, duf), uf);
    __m128i v = _mm_set_epi32(Mad(vf, 3, dvf), Mad(vf, 2, dvf), Mad(vf, 1, dvf), vf);
    __m128i du4 = _mm_set1_epi32(Mad(0, 4, duf)), dv4 = _mm_set1_epi32(Mad(0, 4, dvf));
    for (int j = 0; j < g->len; j += 4) {
      // A segment of 6 pixels gives one group with 4 valid lanes and one with 2.
      int valid = g->len - j < 4 ? g->len - j : 4;
      Group4<F, kTex, kBlend>(c, s, prow, zrow, y, g->x + j, g->x + j - s.xs, valid, u, v);
      u = _mm_add_epi32(u, du4);
      v = _mm_add_epi32(v, dv4);
    }
  }
}

#endif  // KVL2_RASTER_SSE2

#if KVL2_RASTER_AVX2
// The same pipeline eight pixels at a time. Texels are fetched with plain
// loads: hardware gathers are slow on many machines. The
// 256-bit unpack and pack instructions work per 128-bit half, so the
// 16-bit colour registers hold pixels {0, 1 | 4, 5} and {2, 3 | 6, 7}.

#define KVL2_AVX2 __attribute__((target("avx2")))

KVL2_AVX2 inline __m256i Lerp16x(__m256i a, __m256i b, __m256i f, __m256i inv) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, inv), _mm256_mullo_epi16(b, f)),
                           8);
}

KVL2_AVX2 inline void Broadcast8(__m256i f, __m256i* lo, __m256i* hi) {
  // Works per half, so lo receives pixels 0, 1 | 4, 5 and hi 2, 3 | 6, 7, which is the layout of
  // the colour registers.
  __m256i w = _mm256_packs_epi32(f, f);
  __m256i l = _mm256_unpacklo_epi16(w, w);
  *lo = _mm256_unpacklo_epi32(l, l);
  *hi = _mm256_unpackhi_epi32(l, l);
}

KVL2_AVX2 inline __m256i Channels8x(__m256i a, __m256i b) {
  __m256i v = _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16));
  return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

KVL2_AVX2 inline __m256i Modulate8(__m256i t, __m256i d) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, d), _mm256_set1_epi16(255)), 8);
}

KVL2_AVX2 inline __m256i FogWeights8(__m256i sp, __m256i rgb, __m256i alpha256) {
  __m256i f = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sp, 0xFF), 0xFF);
  f = _mm256_add_epi16(f, _mm256_srli_epi16(f, 7));
  return _mm256_or_si256(_mm256_and_si256(f, rgb), alpha256);
}

// Per-pixel 16.16 values of four channels for pixels k + {0 | 4}, + {1 | 5},
// + {2 | 6}, + {3 | 7}.
KVL2_AVX2 inline void Channels8(const int32_t* c0, const int32_t* step, int i0, int k,
                                __m256i out[4]) {
  __m128i st = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + i0));
  // The lower half starts at pixel k and the upper at k + 4, reached by adding the step shifted
  // left by two. Adding one step to both halves then yields the next pair, and packing out[0] with
  // out[1] gives pixels 0, 1 | 4, 5.
  __m128i a = _mm_set_epi32(Mad(c0[i0 + 3], k, step[i0 + 3]), Mad(c0[i0 + 2], k, step[i0 + 2]),
                            Mad(c0[i0 + 1], k, step[i0 + 1]), Mad(c0[i0], k, step[i0]));
  __m128i st4 = _mm_slli_epi32(st, 2);
  __m256i base = _mm256_inserti128_si256(_mm256_castsi128_si256(a), _mm_add_epi32(a, st4), 1);
  __m256i s8 = _mm256_broadcastsi128_si256(st);
  out[0] = base;
  out[1] = _mm256_add_epi32(out[0], s8);
  out[2] = _mm256_add_epi32(out[1], s8);
  out[3] = _mm256_add_epi32(out[2], s8);
}

// Loads a texel and its right neighbour together; on this little-endian target the left one lands
// in the low 32 bits.
inline long long Pair(const uint32_t* p) {
  long long v;
  std::memcpy(&v, p, 8);
  return v;
}

// From pairs [p0 p1 | p4 p5] and [p2 p3 | p6 p7] of (left, right) texels,
// the left (Evens) or right (Odds) texels of pixels 0..7 in order.
KVL2_AVX2 inline __m256i Evens(__m256i a, __m256i b) {
  // The float shuffle only moves bits and does no arithmetic, so integer texels pass through it
  // unchanged.
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
KVL2_AVX2 inline __m256i Odds(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

template <PixelFormat F>
KVL2_AVX2 inline __m256i Pack8(__m256i col) {
  if constexpr (F == PixelFormat::Rgb565)
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(col, 8), _mm256_set1_epi32(0xF800)),
                        _mm256_and_si256(_mm256_srli_epi32(col, 5), _mm256_set1_epi32(0x07E0))),
        _mm256_and_si256(_mm256_srli_epi32(col, 3), _mm256_set1_epi32(0x001F)));
  else
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(col, 9), _mm256_set1_epi32(0x7C00)),
                        _mm256_and_si256(_mm256_srli_epi32(col, 6), _mm256_set1_epi32(0x03E0))),
        _mm256_and_si256(_mm256_srli_epi32(col, 3), _mm256_set1_epi32(0x001F)));
}

// Eight 32-bit lanes to eight 16-bit values (each below 0x10000).
KVL2_AVX2 inline __m128i Narrow8(__m256i a) {
  // The pack repeats each half's four values, and the permute brings quarters 0 and 2 together at
  // the bottom. Its unsigned saturation leaves values below 0x10000 intact.
  __m256i p = _mm256_packus_epi32(a, a);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(p, _MM_SHUFFLE(3, 1, 2, 0)));
}

KVL2_AVX2 inline __m256i Bits8(__m256i v, int right, int mask) {
  return _mm256_and_si256(_mm256_srli_epi32(v, right), _mm256_set1_epi32(mask));
}

// Eight target pixels as 0x00RRGGBB, channels widened as UnpackRgb does.
template <PixelFormat F>
KVL2_AVX2 inline __m256i LoadDest8(const uint8_t* p) {
  if constexpr (F == PixelFormat::Xrgb8888) {
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                            _mm256_set1_epi32(0x00FFFFFF));
  } else {
    __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // A narrow channel is widened by repeating its top bits at the bottom, so that full intensity
    // reaches 255: 31 becomes 255 and 16 becomes 128 + 4 = 132.
    __m256i b = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(v, 3), _mm256_set1_epi32(0xF8)),
                                Bits8(v, 2, 0x07));
    __m256i r, g;
    if constexpr (F == PixelFormat::Rgb565) {
      r = _mm256_or_si256(Bits8(v, 8, 0xF8), Bits8(v, 13, 0x07));
      g = _mm256_or_si256(Bits8(v, 3, 0xFC), Bits8(v, 9, 0x03));
    } else {
      r = _mm256_or_si256(Bits8(v, 7, 0xF8), Bits8(v, 12, 0x07));
      g = _mm256_or_si256(Bits8(v, 2, 0xF8), Bits8(v, 7, 0x07));
    }
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
  }
}

// Blend factors as 16-bit weights 0..256 for colour lanes `s` (B, G, R, A
// per pixel) and the alpha weights `aw`.
KVL2_AVX2 inline __m256i Factor16(BlendFactor f, __m256i s, __m256i aw) {
  const __m256i c256 = _mm256_set1_epi16(256);
  switch (f) {
    case BlendFactor::Zero:
      return _mm256_setzero_si256();
    case BlendFactor::One:
      return c256;
    case BlendFactor::SrcAlpha:
      return aw;
    case BlendFactor::InvSrcAlpha:
      return _mm256_sub_epi16(c256, aw);
    case BlendFactor::InvSrcColour:
      return _mm256_sub_epi16(c256, _mm256_add_epi16(s, _mm256_srli_epi16(s, 7)));
  }
  return c256;
}

// min(255, (s Fs + d Fd) >> 8): the saturating add stops at 65535, which
// shifts to 255.
KVL2_AVX2 inline __m256i Blend16(const SpanCtx& c, __m256i s, __m256i d) {
  // Copies each pixel's alpha over its four lanes before turning it into a weight.
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  __m256i aw = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
  __m256i fs = Factor16(c.src, s, aw), fd = Factor16(c.dst, s, aw);
  // For s = 200 and d = 100 with both factors One, 51200 + 25600 passes 65535, saturates and
  // shifts to 255, as BlendChannel's limit gives.
  return _mm256_srli_epi16(_mm256_adds_epu16(_mm256_mullo_epi16(s, fs), _mm256_mullo_epi16(d, fd)),
                           8);
}

// kPlain: the common state (wrap, no key, no specular or fog, depth test
// >= with write, float depth) fixed at compile time, so the group loop
// tests nothing of it per group.
template <PixelFormat F, bool kTex, bool kBlend, bool kPlain>
KVL2_AVX2 inline __attribute__((always_inline)) void Group8(const SpanCtx& c, const SpanState& s,
                                                            uint8_t* prow, float* zrow, int y,
                                                            int x, int k, int valid, __m256i u,
                                                            __m256i v) {
  const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256 kf = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k), lane));
  __m256 z;
  // Not part of the plain state, so this test remains in both versions of the function.
  if (c.rhwDepth) {
    __m256 q = _mm256_add_ps(_mm256_set1_ps(s.q0), _mm256_mul_ps(kf, _mm256_set1_ps(s.dq)));
    q = _mm256_max_ps(q, _mm256_set1_ps(1e-30f));
    z = _mm256_sub_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(c.depthA), q), _mm256_set1_ps(c.depthB)),
        _mm256_div_ps(_mm256_set1_ps(c.depthC), q));
  } else {
    z = _mm256_add_ps(_mm256_set1_ps(s.z0), _mm256_mul_ps(kf, _mm256_set1_ps(s.dz)));
  }
  z = _mm256_min_ps(_mm256_max_ps(z, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  if (!kPlain && c.quantise) {
    __m256 q = _mm256_add_ps(_mm256_mul_ps(z, _mm256_set1_ps(65535.0f)), _mm256_set1_ps(0.5f));
    z = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(q)), _mm256_set1_ps(1.0f / 65535.0f));
  }
  __m256i validMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(valid), lane);
  // A masked load leaves the other lanes unread, so a partial group at the end of a row stays
  // inside the depth buffer without a check against targetW.
  __m256 zb = valid == 8 ? _mm256_loadu_ps(zrow + x) : _mm256_maskload_ps(zrow + x, validMask);
  __m256i pass = validMask;
  if (kPlain || !c.depthAlways)
    pass = _mm256_and_si256(pass, _mm256_castps_si256(_mm256_cmp_ps(z, zb, _CMP_GE_OQ)));
  if (!_mm256_movemask_ps(_mm256_castsi256_ps(pass))) return;

  const __m256i zero = _mm256_setzero_si256();
  const __m256i c256 = _mm256_set1_epi16(256);
  __m256i slo, shi;
  if constexpr (kTex) {
    if (!kPlain && !c.wrap) {
      u = _mm256_min_epi32(_mm256_max_epi32(u, zero), _mm256_set1_epi32(c.uMax));
      v = _mm256_min_epi32(_mm256_max_epi32(v, zero), _mm256_set1_epi32(c.vMax));
    }
    __m256i ui = _mm256_srai_epi32(u, 16), vi = _mm256_srai_epi32(v, 16);
    __m256i ff = _mm256_set1_epi32(0xFF);
    __m256i fu = _mm256_and_si256(_mm256_srli_epi32(u, 8), ff);
    __m256i fv = _mm256_and_si256(_mm256_srli_epi32(v, 8), ff);
    __m256i wm = _mm256_set1_epi32(c.wMask), hm = _mm256_set1_epi32(c.hMask);
    __m128i sh = _mm_cvtsi32_si128(c.log2W);
    ui = _mm256_and_si256(ui, wm);
    vi = _mm256_and_si256(vi, hm);
    __m256i idx = _mm256_add_epi32(_mm256_add_epi32(_mm256_sll_epi32(vi, sh), vi), ui);
    // Stored so that the indices can address the pair loads below.
    alignas(32) int id[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(id), idx);
    if (!kPlain && c.useKey) {
      // The nearest texel: + (fu >> 7) + (fv >> 7) * stride.
      __m256i hv = _mm256_srli_epi32(fv, 7);
      __m256i off = _mm256_add_epi32(_mm256_srli_epi32(fu, 7),
                                     _mm256_add_epi32(_mm256_sll_epi32(hv, sh), hv));
      alignas(32) int near[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(near), _mm256_add_epi32(idx, off));
      const uint8_t* K = c.key;
      __m256i keyed =
          _mm256_set_epi32(-int(K[near[7]]), -int(K[near[6]]), -int(K[near[5]]), -int(K[near[4]]),
                           -int(K[near[3]]), -int(K[near[2]]), -int(K[near[1]]), -int(K[near[0]]));
      pass = _mm256_andnot_si256(keyed, pass);
      if (!_mm256_movemask_ps(_mm256_castsi256_ps(pass))) return;
    }
    // A pixel's two neighbours in a row are adjacent: one 64-bit load.
    const uint32_t* T = c.texels;
    const int st = c.stride;
    // The arguments run from the highest lane down: pixels 0 and 1 fill the lower half and 4 and 5
    // the upper. With b0 holding 2, 3 | 6, 7, Evens and Odds return the eight texels in pixel
    // order.
    __m256i a0 =
        _mm256_set_epi64x(Pair(T + id[5]), Pair(T + id[4]), Pair(T + id[1]), Pair(T + id[0]));
    __m256i b0 =
        _mm256_set_epi64x(Pair(T + id[7]), Pair(T + id[6]), Pair(T + id[3]), Pair(T + id[2]));
    // The same pairs one texture row further down.
    __m256i a1 = _mm256_set_epi64x(Pair(T + id[5] + st), Pair(T + id[4] + st), Pair(T + id[1] + st),
                                   Pair(T + id[0] + st));
    __m256i b1 = _mm256_set_epi64x(Pair(T + id[7] + st), Pair(T + id[6] + st), Pair(T + id[3] + st),
                                   Pair(T + id[2] + st));
    __m256i t00 = Evens(a0, b0), t10 = Odds(a0, b0);
    __m256i t01 = Evens(a1, b1), t11 = Odds(a1, b1);
    __m256i fuA, fuB, fvA, fvB;
    Broadcast8(fu, &fuA, &fuB);
    Broadcast8(fv, &fvA, &fvB);
    __m256i iuA = _mm256_sub_epi16(c256, fuA), iuB = _mm256_sub_epi16(c256, fuB);
    __m256i ivA = _mm256_sub_epi16(c256, fvA), ivB = _mm256_sub_epi16(c256, fvB);
    __m256i topA =
        Lerp16x(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), fuA, iuA);
    __m256i botA =
        Lerp16x(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), fuA, iuA);
    __m256i topB =
        Lerp16x(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), fuB, iuB);
    __m256i botB =
        Lerp16x(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), fuB, iuB);
    slo = Lerp16x(topA, botA, fvA, ivA);
    shi = Lerp16x(topB, botB, fvB, ivB);
  } else {
    slo = shi = _mm256_set1_epi16(255);
  }

  __m256i d[4];
  // Evaluated at the group's first pixel k, which counts from the span start and not from the
  // segment.
  Channels8(s.c0, s.step, kB, k, d);
  slo = Modulate8(slo, Channels8x(d[0], d[1]));
  shi = Modulate8(shi, Channels8x(d[2], d[3]));

  if (!kPlain && (c.specular || c.fog)) {
    __m256i sp[4];
    Channels8(s.c0, s.step, kSb, k, sp);
    __m256i spA = Channels8x(sp[0], sp[1]);
    __m256i spB = Channels8x(sp[2], sp[3]);
    const __m256i rgb = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    if (c.specular) {
      __m256i max = _mm256_set1_epi16(255);
      slo = _mm256_min_epi16(_mm256_add_epi16(slo, _mm256_and_si256(spA, rgb)), max);
      shi = _mm256_min_epi16(_mm256_add_epi16(shi, _mm256_and_si256(spB, rgb)), max);
    }
    if (c.fog) {
      // Puts 256 in each pixel's top 16-bit lane, the full weight that carries alpha through the
      // fog blend.
      const __m256i alpha256 = _mm256_set1_epi64x(0x0100000000000000ll);
      const __m256i fogc =
          _mm256_set1_epi64x(int64_t(c.fogR) << 32 | int64_t(c.fogG) << 16 | int64_t(c.fogB));
      __m256i wA = FogWeights8(spA, rgb, alpha256), wB = FogWeights8(spB, rgb, alpha256);
      slo = Lerp16x(fogc, slo, wA, _mm256_sub_epi16(c256, wA));
      shi = Lerp16x(fogc, shi, wB, _mm256_sub_epi16(c256, wB));
    }
  }
  // Pixels are read (to blend) or read and written back (16-bit stores)
  // eight at a time, which must stay inside the row: other bands own the
  // other rows.
  const bool rowEnd = (kBlend || F != PixelFormat::Xrgb8888) && x + 8 > c.targetW;
  if constexpr (kBlend) {
    // At the end of a row the colours stay unblended here, since WritePixel will blend them; doing
    // both would apply the blend twice.
    if (!rowEnd) {
      __m256i d = LoadDest8<F>(prow + size_t(x) * (F == PixelFormat::Xrgb8888 ? 4 : 2));
      slo = Blend16(c, slo, _mm256_unpacklo_epi8(d, zero));
      shi = Blend16(c, shi, _mm256_unpackhi_epi8(d, zero));
    }
  }
  __m256i col = _mm256_packus_epi16(slo, shi);  // eight 0xAARRGGBB in order

  if (rowEnd) {
    alignas(32) uint32_t argb[8];
    alignas(32) float zz[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(argb), col);
    _mm256_store_ps(zz, z);
    int m = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
    for (int i = 0; i < valid; ++i)
      if (m & (1 << i)) WritePixel<F, kBlend>(c, prow, zrow, x + i, y, argb[i], zz[i]);
    return;
  }
  // Stores just the lanes that passed, where Group4 has to write old values back.
  if (kPlain || c.depthWrite) _mm256_maskstore_ps(zrow + x, pass, z);
  if constexpr (F == PixelFormat::Xrgb8888) {
    col = _mm256_and_si256(col, _mm256_set1_epi32(0x00FFFFFF));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(prow + size_t(x) * 4), pass, col);
  } else {
    // Dithers after blending, as WritePixel does, with the same thresholds.
    if (c.dither)
      col = _mm256_adds_epu8(
          col,
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(DitherRow<F>(y) + 32 * (x & 3))));
    __m128i px = Narrow8(Pack8<F>(col));
    // The shift leaves 0x0000FFFF in lanes that passed. An unshifted mask of -1 would count as
    // negative in the unsigned pack and come out as 0.
    __m128i pm = Narrow8(_mm256_srli_epi32(pass, 16));
    __m128i* p = reinterpret_cast<__m128i*>(prow + size_t(x) * 2);
    _mm_storeu_si128(p, _mm_blendv_epi8(_mm_loadu_si128(p), px, pm));
  }
}

template <PixelFormat F, bool kTex, bool kBlend, bool kPlain>
KVL2_AVX2 void RunAvx2(const SpanCtx& c, const SpanState& s, uint8_t* prow, float* zrow, int y,
                       const Segment* seg, int count) {
  const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (const Segment* g = seg; g < seg + count; ++g) {
    // uf + lane * duf with wrapping arithmetic.
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(g->uf),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(g->duf)));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(g->vf),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(g->dvf)));
    // Mad with a zero start is a wrapping multiply, here eight steps for the move to the next
    // group.
    __m256i du8 = _mm256_set1_epi32(Mad(0, 8, g->duf)), dv8 = _mm256_set1_epi32(Mad(0, 8, g->dvf));
    for (int j = 0; j < g->len; j += 8) {
      int valid = g->len - j < 8 ? g->len - j : 8;
      Group8<F, kTex, kBlend, kPlain>(c, s, prow, zrow, y, g->x + j, g->x + j - s.xs, valid, u, v);
      u = _mm256_add_epi32(u, du8);
      v = _mm256_add_epi32(v, dv8);
    }
  }
}

#endif  // KVL2_RASTER_AVX2

// The order matters: levels are compared as integers with each other and with gRasterSimdLimit, so
// they must rise from the simplest path to the widest.
enum class SimdLevel { Scalar, Sse2, Avx2 };

SimdLevel DetectSimd() {
#if KVL2_RASTER_AVX2
  // This runs from a static initialiser, where the compiler's processor data may not be set up
  // yet, hence the explicit call.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
#endif
#if KVL2_RASTER_SSE2
  return SimdLevel::Sse2;
#else
  return SimdLevel::Scalar;
#endif
}

// Zero-initialised first, so a read before its initialiser has run sees Scalar.
const SimdLevel gSimdBest = DetectSimd();

template <PixelFormat F, bool kTex, bool kBlend>
void DrawSpan(const SpanCtx& c, const TriSetup& t, const RasterTarget& tg, int y, int xs, int xe) {
  // Offsets from the setup's origin vertex to the centre of the span's first pixel; the attribute
  // planes are anchored at that vertex.
  const float px = float(xs) + 0.5f - t.x0;
  const float py = float(y) + 0.5f - t.y0f;
  auto eval = [&](int i, float x) { return t.a0[i] + t.dadx[i] * x + t.dady[i] * py; };

  SpanState s;
  s.xs = xs;
  // Colours from their clamped values at the span start, stepping by the
  // triangle's gradient; every pixel clamps again.
#if KVL2_RASTER_SSE2
  for (int k = 0; k < kCol; k += 4) {
    // Reads the colour attributes four at a time from kAttrB on, so they must follow in the order
    // of the channel enum above. The aligned loads also need the arrays of TriSetup to be 16-byte
    // aligned at that element.
    const __m128 base = _mm_add_ps(_mm_load_ps(t.a0 + kAttrB + k),
                                   _mm_mul_ps(_mm_load_ps(t.dady + kAttrB + k), _mm_set1_ps(py)));
    __m128 va = _mm_add_ps(base, _mm_mul_ps(_mm_load_ps(t.dadx + kAttrB + k), _mm_set1_ps(px)));
    va = _mm_min_ps(_mm_max_ps(va, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.c0 + k),
                     _mm_cvttps_epi32(_mm_mul_ps(va, _mm_set1_ps(65536.0f))));
  }
#else
  for (int k = 0; k < kCol; ++k) {
    const float base = t.a0[kAttrB + k] + t.dady[kAttrB + k] * py;
    s.c0[k] = FixClamp(base + t.dadx[kAttrB + k] * px, 0.0f, 255.0f, 65536.0f);
  }
#endif
  std::memcpy(s.step, c.colStep, sizeof s.step);
  s.z0 = eval(kAttrZ, px);
  s.dz = t.dadx[kAttrZ];
  s.q0 = eval(kAttrQ, px);
  s.dq = t.dadx[kAttrQ];

  // Depth rows are width floats apart, whereas pixel rows are pitch bytes apart.
  float* zrow = tg.depth + size_t(y) * size_t(tg.width);
  uint8_t* prow = tg.pixels + size_t(y) * size_t(tg.pitch);

  // The limit can lower the detected level but not raise it: 0 forces the scalar path, 1 allows
  // SSE2 and 2 AVX2.
  const int level = int(gSimdBest) < gRasterSimdLimit ? int(gSimdBest) : gRasterSimdLimit;
  // Has to list exactly what kPlain assumes in Group8, since the state tested there under !kPlain
  // is ignored when this is true.
  [[maybe_unused]] const bool plain = c.wrap && !c.useKey && !c.specular && !c.fog &&
                                      !c.depthAlways && !c.quantise && c.depthWrite;

  // Segments in chunks: first every end point's perspective divide (no
  // iteration waits on another), then the pixels.
  Segment seg[kChunk];
  int x = xs;
  // Each pass handles up to kChunk * kSegment = 128 pixels and begins at a segment border, so the
  // end points of neighbouring chunks meet.
  while (x < xe) {
    int count = 0;
    if constexpr (kTex) {
      // End points: offsets from the span start of each segment's first
      // pixel, and of the pixel after the last segment.
      // End point i lies at min(x + 16 i, xe).
      float il[kChunk];
      for (int at = x; at < xe && count < kChunk; ++count) {
        int len = xe - at < kSegment ? xe - at : kSegment;
        seg[count].x = at;
        seg[count].len = len;
        il[count] = kInvLen[len];
        at += len;
      }
      // For a span of 150 pixels the second chunk has first = 128 and last = 150, with segments of
      // 16 and 6 pixels and end points at 128, 144 and 150.
      const float first = float(x - xs), last = float(seg[count - 1].x + seg[count - 1].len - xs);
      // Eight segments have nine end points, and the loop below writes them in fours, up to
      // twelve; hence the extra room.
      alignas(16) float eu[kChunk + 4], ev[kChunk + 4];
      alignas(16) int32_t fu[kChunk + 4], fv[kChunk + 4];
      const float bq = t.a0[kAttrQ] + t.dady[kAttrQ] * py;
      const float bu = t.a0[kAttrUq] + t.dady[kAttrUq] * py;
      const float bv = t.a0[kAttrVq] + t.dady[kAttrVq] * py;
#if KVL2_RASTER_SSE2
      // Runs up to and including count, because the last segment needs its right end. Lanes past
      // that repeat the last point through the minimum and aren't used.
      for (int i = 0; i <= count; i += 4) {
        const __m128 at =
            _mm_add_ps(_mm_set1_ps(first),
                       _mm_mul_ps(_mm_set_ps(float(i + 3), float(i + 2), float(i + 1), float(i)),
                                  _mm_set1_ps(float(kSegment))));
        const __m128 o = _mm_add_ps(_mm_set1_ps(px), _mm_min_ps(at, _mm_set1_ps(last)));
        __m128 q = _mm_add_ps(_mm_set1_ps(bq), _mm_mul_ps(_mm_set1_ps(t.dadx[kAttrQ]), o));
        const __m128 uq = _mm_add_ps(_mm_set1_ps(bu), _mm_mul_ps(_mm_set1_ps(t.dadx[kAttrUq]), o));
        const __m128 vq = _mm_add_ps(_mm_set1_ps(bv), _mm_mul_ps(_mm_set1_ps(t.dadx[kAttrVq]), o));
        // The last end point is the centre of pixel xe, just outside the triangle, where the
        // extrapolated rhw may reach zero or less.
        q = _mm_max_ps(q, _mm_set1_ps(1e-30f));
        const __m128 iq = _mm_div_ps(_mm_set1_ps(1.0f), q);
        const __m128 half = _mm_set1_ps(0.5f);
        // Texel centres lie at half positions, so half a texel is taken off before filtering: u =
        // 0.5 at width 8 gives 3.5, midway between texels 3 and 4.
        const __m128 u = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(uq, iq), _mm_set1_ps(c.texW)), half);
        const __m128 v = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(vq, iq), _mm_set1_ps(c.texH)), half);
        _mm_store_ps(eu + i, u);
        _mm_store_ps(ev + i, v);
        const __m128 lo = _mm_set1_ps(-8192.0f), hi = _mm_set1_ps(8192.0f),
                     one = _mm_set1_ps(65536.0f);
        _mm_store_si128(reinterpret_cast<__m128i*>(fu + i),
                        _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(u, lo), hi), one)));
        _mm_store_si128(reinterpret_cast<__m128i*>(fv + i),
                        _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), one)));
      }
#else
      for (int i = 0; i <= count; ++i) {
        const float at = first + float(i) * float(kSegment);
        const float o = px + (at < last ? at : last);
        float q = bq + t.dadx[kAttrQ] * o;
        const float uq = bu + t.dadx[kAttrUq] * o, vq = bv + t.dadx[kAttrVq] * o;
        // The same floor, with the comparison negated so that a NaN takes it too.
        if (!(q > 1e-30f)) q = 1e-30f;
        const float iq = 1.0f / q;
        eu[i] = uq * iq * c.texW - 0.5f;
        ev[i] = vq * iq * c.texH - 0.5f;
        fu[i] = TexelFix(eu[i]);
        fv[i] = TexelFix(ev[i]);
      }
#endif
      for (int i = 0; i < count; ++i) {
        Segment& g = seg[i];
        // TexelFix stops at 8192 texels, where a repeating texture would freeze. A start beyond
        // 2048 is therefore brought back first; the negated test lets a NaN in as well.
        if (c.wrap && !(std::fabs(eu[i]) < 2048.0f && std::fabs(ev[i]) < 2048.0f)) {
          // Move both ends by whole turns so the fixed-point values stay small.
          float su = eu[i], sv = ev[i], tu = eu[i + 1], tv = ev[i + 1];
          if (!(std::fabs(su) < 2048.0f)) {
            // With width 64 and ends at 3000 and 3010, floor(46.875) * 64 = 2944 is subtracted,
            // leaving 56 and 66. Both ends move by the same whole turns, so the texels and the
            // step stay the same.
            float turns = std::floor(su / c.texW) * c.texW;
            // An infinite or NaN coordinate has no usable number of turns; it stays as it is and
            // TexelFix limits it.
            if (std::isfinite(turns)) su -= turns, tu -= turns;
          }
          if (!(std::fabs(sv) < 2048.0f)) {
            float turns = std::floor(sv / c.texH) * c.texH;
            if (std::isfinite(turns)) sv -= turns, tv -= turns;
          }
          g.uf = TexelFix(su);
          g.vf = TexelFix(sv);
          g.duf = int32_t(float(TexelFix(tu) - g.uf) * il[i]);
          g.dvf = int32_t(float(TexelFix(tv) - g.vf) * il[i]);
        } else {
          g.uf = fu[i];
          g.vf = fv[i];
          // Going from 0 to 32 texels over 16 pixels gives 2097152 / 16 = 131072, two texels per
          // pixel. Limited ends differ by at most 2^30, so the subtraction can't overflow.
          g.duf = int32_t(float(fu[i + 1] - fu[i]) * il[i]);
          g.dvf = int32_t(float(fv[i + 1] - fv[i]) * il[i]);
        }
      }
    } else {
      for (int at = x; at < xe && count < kChunk; ++count) {
        // Without a texture the segments merely carry positions and lengths, and no divide is
        // needed.
        seg[count] = {at, xe - at < kSegment ? xe - at : kSegment, 0, 0, 0, 0};
        at += seg[count].len;
      }
    }
#if KVL2_RASTER_AVX2
    // This if/else chain continues through the preprocessor branches down to RunScalar. Each
    // branch has to end in its else, so that exactly one runner is called whichever paths are
    // compiled in.
    if (level >= int(SimdLevel::Avx2)) {
      if (plain)
        RunAvx2<F, kTex, kBlend, true>(c, s, prow, zrow, y, seg, count);
      else
        RunAvx2<F, kTex, kBlend, false>(c, s, prow, zrow, y, seg, count);
    } else
#endif
#if KVL2_RASTER_SSE2
        if (level >= int(SimdLevel::Sse2))
      RunSse2<F, kTex, kBlend>(c, s, prow, zrow, y, seg, count);
    else
#endif
      RunScalar<F, kTex, kBlend>(c, s, prow, zrow, y, seg, count);
    // At least one segment was made, since x < xe on entry, so the loop moves on each time.
    x = seg[count - 1].x + seg[count - 1].len;
  }
}

using SpanFn = void (*)(const SpanCtx&, const TriSetup&, const RasterTarget&, int, int, int);

template <PixelFormat F>
SpanFn PickSpan(bool tex, bool blend) {
  // Turns the run-time flags into template arguments once per call, so the pixel loops don't test
  // them.
  if (tex) return blend ? DrawSpan<F, true, true> : DrawSpan<F, true, false>;
  return blend ? DrawSpan<F, false, true> : DrawSpan<F, false, false>;
}

}  // namespace

uint64_t DrawTriangleRows(const TriSetup& t, const RasterState& st, const RasterTarget& tg,
                          int rowBegin, int rowEnd) {
  SpanCtx c{};
  const RasterTexture* tex = st.texture;
  // A texture without texels is drawn as if there were none.
  bool textured = tex && !tex->texels.empty();
  if (textured) {
    c.texels = tex->texels.data();
    c.key = tex->key.data();
    c.log2W = tex->log2Width;
    c.stride = tex->width + 1;
    // The last texel in 16.16 with a zero fraction, so that a clamped coordinate gives the
    // neighbour beyond it no weight.
    c.uMax = (tex->width - 1) << 16;
    c.vMax = (tex->height - 1) << 16;
    // A mask just for power-of-two sizes: width 8 gives 7.
    c.wMask = tex->width - 1;
    c.hMask = tex->height - 1;
    c.texW = float(tex->width);
    c.texH = float(tex->height);
    c.useKey = st.colourKey && tex->keyed;
  }
  c.wrap = st.address == TextureAddress::Wrap;
  c.fog = st.fog;
  c.specular = st.specular;
  c.dither = st.dither;
  c.depthAlways = st.depthTest == DepthCompare::Always;
  c.depthWrite = st.depthWrite;
  c.quantise = tg.quantiseDepth;
  c.rhwDepth = st.rhwDepth;
  c.depthA = st.depthA;
  c.depthB = st.depthB;
  c.depthC = st.depthC;
  c.src = st.src;
  c.dst = st.dst;
  c.fogR = (st.fogColour >> 16) & 0xFF;
  c.fogG = (st.fogColour >> 8) & 0xFF;
  c.fogB = st.fogColour & 0xFF;
  c.targetW = tg.width;
  // Both limits become 2^26 in 16.16, so the conversion itself can't overflow however steep the
  // gradient.
  for (int k = 0; k < kCol; ++k)
    c.colStep[k] = FixClamp(t.dadx[kAttrB + k], -1024.0f, 1024.0f, 65536.0f);
  // Blending one/zero is the same as no blending.
  bool blend = st.blend && !(st.src == BlendFactor::One && st.dst == BlendFactor::Zero);

  SpanFn span = nullptr;
  switch (tg.format) {
    case PixelFormat::Rgb565:
      span = PickSpan<PixelFormat::Rgb565>(textured, blend);
      break;
    case PixelFormat::Rgb555:
      span = PickSpan<PixelFormat::Rgb555>(textured, blend);
      break;
    case PixelFormat::Xrgb8888:
      span = PickSpan<PixelFormat::Xrgb8888>(textured, blend);
      break;
  }

  uint64_t covered = 0;
  // Draws the overlap of the triangle's rows with the caller's band. Nothing carries over from one
  // row to the next, so the pixels are the same however the rows are split.
  const int yEnd = t.y1 < rowEnd ? t.y1 : rowEnd;
  for (int y = t.y0 > rowBegin ? t.y0 : rowBegin; y < yEnd; ++y) {
    float yc = float(y) + 0.5f;
    // Evaluated afresh from the edge's start vertex, which avoids the rounding that stepping row
    // by row would pile up.
    float xLong = t.longX + (yc - t.longY) * t.longSlope;
    float xShort =
        yc < t.yMid ? t.upX + (yc - t.upY) * t.upSlope : t.lowX + (yc - t.lowY) * t.lowSlope;
    float xl = t.longIsLeft ? xLong : xShort;
    float xr = t.longIsLeft ? xShort : xLong;
    // Covers the pixels whose centres lie in [xl, xr): edges at 2.5 and 5.5 give xs = 2 and xe =
    // 5, so pixels 2, 3 and 4. A centre exactly on an edge goes to the triangle on its right.
    int xs = CeilClampF(xl - 0.5f, tg.width);
    int xe = CeilClampF(xr - 0.5f, tg.width);
    if (xs >= xe) continue;
    span(c, t, tg, y, xs, xe);
    // Counts the covered pixels, including those that the depth or key test then rejects.
    covered += uint64_t(xe - xs);
  }
  return covered;
}

void FillColourRows(const RasterTarget& tg, const RenderRect& r, uint32_t pixel, int rowBegin,
                    int rowEnd) {
  int bpp = BytesPerPixel(tg.format);
  // Only the rows are cut to the band; left and right are used as given, so the caller must keep
  // the rectangle inside the target.
  const int y1 = r.bottom < rowEnd ? r.bottom : rowEnd;
  for (int y = r.top > rowBegin ? r.top : rowBegin; y < y1; ++y) {
    uint8_t* row = tg.pixels + size_t(y) * size_t(tg.pitch);
    if (bpp == 2) {
      uint16_t* p = reinterpret_cast<uint16_t*>(row);
      // The value must already be in the target's format; 16-bit targets take its low half.
      for (int x = r.left; x < r.right; ++x) p[x] = uint16_t(pixel);
    } else {
      uint32_t* p = reinterpret_cast<uint32_t*>(row);
      for (int x = r.left; x < r.right; ++x) p[x] = pixel;
    }
  }
}

void FillDepthRows(const RasterTarget& tg, const RenderRect& r, float depth, int rowBegin,
                   int rowEnd) {
  const int y1 = r.bottom < rowEnd ? r.bottom : rowEnd;
  for (int y = r.top > rowBegin ? r.top : rowBegin; y < y1; ++y) {
    float* row = tg.depth + size_t(y) * size_t(tg.width);
    // Stores the depth exactly as passed, without limiting or quantising it.
    for (int x = r.left; x < r.right; ++x) row[x] = depth;
  }
}
