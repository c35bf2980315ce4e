/*
 * Stretches a frame of 16- or 32-bit pixels bilinearly into a rectangle of a 32-bit destination
 * and blackens the rest. Prepare works out source positions and weights and keeps them until a
 * size changes. Draw walks the destination rows, asks ScaledRow for the one or two source rows it
 * needs, widened and scaled across, and blends them with LerpRows. The last two scaled rows are
 * cached for the length of one frame. The AVX2, SSE2 and plain loops use the same arithmetic, each
 * carrying on where the wider one stopped.
 */
#include "platform/PresentScale.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KVL2_PRESENT_AVX2 1
#endif

namespace {

// Every 16-bit pixel value widened once, as UnpackRgb does.
struct WideTables {
  // Indexed by the raw pixel value; two tables of 65536 four-byte entries take 512 KB.
  std::vector<uint32_t> rgb565, rgb555;
  WideTables() : rgb565(65536), rgb555(65536) {
    for (uint32_t v = 0; v < 65536; ++v) {
      rgb565[v] = UnpackRgb(PixelFormat::Rgb565, v);
      rgb555[v] = UnpackRgb(PixelFormat::Rgb555, v);
    }
  }
};

// Built on the first call; the language makes the initialisation of a local static safe when
// threads race for it.
const WideTables& Tables() {
  static const WideTables t;
  return t;
}

void WidenRow(const uint8_t* src, int w, PixelFormat format, uint32_t* out) {
  if (format == PixelFormat::Xrgb8888) {
    std::memcpy(out, src, size_t(w) * 4);
    // The top byte of a source pixel is unused and may hold anything, so it is cleared to give
    // plain 0x00RRGGBB.
    for (int x = 0; x < w; ++x) out[x] &= 0xFFFFFF;
    return;
  }
  int x = 0;
#if defined(__SSE2__)
  // Eight pixels at a time, the high bits of each channel repeated below
  // as UnpackRgb does.
  const bool is565 = format == PixelFormat::Rgb565;
  const __m128i m3 = _mm_set1_epi16(3), m7 = _mm_set1_epi16(7), mF8 = _mm_set1_epi16(0xF8),
                mFC = _mm_set1_epi16(0xFC);
  for (; x + 8 <= w; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * 2));
    __m128i r, g;
    if (is565) {
      // Red sits in bits 11 to 15: the shift by 8 brings it to bits 3 to 7, the shift by 13 puts
      // its top three bits below. The value 0x8000 gives 0x80 | 0x04 = 0x84.
      r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 8), mF8), _mm_srli_epi16(v, 13));
      g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 3), mFC),
                       _mm_and_si128(_mm_srli_epi16(v, 9), m3));
    } else {
      // Red ends at bit 14 here, and the mask after the shift by 12 removes the unused bit 15.
      r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 7), mF8),
                       _mm_and_si128(_mm_srli_epi16(v, 12), m7));
      g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 2), mF8),
                       _mm_and_si128(_mm_srli_epi16(v, 7), m7));
    }
    const __m128i b = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 3), mF8),
                                   _mm_and_si128(_mm_srli_epi16(v, 2), m7));
    // Green goes above blue in each 16-bit lane; interleaving these lanes with red yields
    // 0x00RRGGBB words, four from the low half and four from the high half.
    const __m128i gb = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(gb, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(gb, r));
  }
#endif
  const uint32_t* t =
      format == PixelFormat::Rgb565 ? Tables().rgb565.data() : Tables().rgb555.data();
  for (; x < w; ++x) {
    uint16_t v;
    // memcpy reads the pixel whatever the alignment of the source row.
    std::memcpy(&v, src + size_t(x) * 2, 2);
    out[x] = t[v];
  }
}

// f is the weight of b in 256ths, 0 to 255, so f = 0 returns a exactly. Red and blue share one
// multiplication: they lie 16 bits apart and each weighted sum is at most 255 * 256 = 65280, so
// neither spills into the other. Halfway from 0 to 255, f = 128 gives 32640 >> 8 = 127.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const uint32_t gg = (((a & 0x00FF00) * g + (b & 0x00FF00) * f) >> 8) & 0x00FF00;
  return rb | gg;
}

#if KVL2_PRESENT_AVX2
#define KVL2_AVX2 __attribute__((target("avx2")))

// Asked once during static initialisation. The functions marked KVL2_AVX2 are compiled for AVX2
// whatever the build flags, so they may be called only when this is true.
const bool gHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Blends eight pixels. The unpacks work within each 128-bit half, so flo must weight pixels 0, 1,
// 4 and 5, and fhi pixels 2, 3, 6 and 7; the pack works by halves as well and restores the order.
// Sums reach at most 65280, which fits an unsigned 16-bit lane, hence the logical shift.
KVL2_AVX2 __m256i Lerp8(__m256i a, __m256i b, __m256i flo, __m256i fhi) {
  const __m256i zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256);
  const __m256i lo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_sub_epi16(c256, flo)),
                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), flo)),
      8);
  const __m256i hi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_sub_epi16(c256, fhi)),
                       _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), fhi)),
      8);
  return _mm256_packus_epi16(lo, hi);
}

// Rows blended down, eight pixels at a time; returns how many were done.
KVL2_AVX2 int LerpRowsAvx2(const uint32_t* a, const uint32_t* b, uint32_t f, int n, uint32_t* out) {
  const __m256i wf = _mm256_set1_epi16(short(f));
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + i),
        Lerp8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), wf, wf));
  return i;
}

// Loads l[x0], l[x0 + 1], l[x1] and l[x1 + 1]. It reads one pixel past each index, so the row
// needs an extra entry after its last pixel.
inline __m128i PairsAt(const uint32_t* l, int x0, int x1) {
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + x0))),
                   reinterpret_cast<const double*>(l + x1)));
}

// A row scaled across, eight output pixels at a time (the weights four to
// a pixel, as the unpacks take them per 128-bit half); returns how many
// were done.
KVL2_AVX2 int ScaleAcrossAvx2(const uint32_t* l, const int* xs, const int16_t* wf, int n,
                              uint32_t* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // p0 receives the pairs of outputs 0, 1, 4 and 5, and p1 those of 2, 3, 6 and 7. The shuffles,
    // which also work by halves, then gather the left pixels in a and the right ones in b, both in
    // output order.
    const __m256i p0 = _mm256_inserti128_si256(
        _mm256_castsi128_si256(PairsAt(l, xs[i], xs[i + 1])), PairsAt(l, xs[i + 4], xs[i + 5]), 1);
    const __m256i p1 = _mm256_inserti128_si256(
        _mm256_castsi128_si256(PairsAt(l, xs[i + 2], xs[i + 3])), PairsAt(l, xs[i + 6], xs[i + 7]),
        1);
    const __m256i a = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(p0), _mm256_castsi256_ps(p1), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i b = _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(p0), _mm256_castsi256_ps(p1), _MM_SHUFFLE(3, 1, 3, 1)));
    // Eight output pixels use 32 weights: w to w + 7 belong to pixels 0 and 1, w + 8 to pixels 2
    // and 3, w + 16 to 4 and 5, w + 24 to 6 and 7. They are paired up as Lerp8 expects.
    const int16_t* w = wf + 4 * i;
    const __m256i flo = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16)), 1);
    const __m256i fhi = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 24)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Lerp8(a, b, flo, fhi));
  }
  return i;
}
#endif

// With AVX2 in use, a row of 15 pixels is done as 8, then 4, then 3 single ones; i carries the
// position from loop to loop.
void LerpRows(const uint32_t* a, const uint32_t* b, uint32_t f, int n, uint32_t* out) {
  int i = 0;
#if KVL2_PRESENT_AVX2
  if (gHasAvx2) i = LerpRowsAvx2(a, b, f, n, out);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wf = _mm_set1_epi16(short(f)), wg = _mm_set1_epi16(short(256 - f));
  for (; i + 4 <= n; i += 4) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wg),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wf)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wg),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wf)),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], f);
}

// Source positions of n output samples over a source of m: sample i sits
// at (i + 0.5) m / n - 0.5, in 8 fraction bits, held inside the source.
void Positions(int m, int n, std::vector<int>& s, std::vector<int>* s1, std::vector<uint8_t>& f) {
  s.resize(size_t(n));
  f.resize(size_t(n));
  if (s1) s1->resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    // The 128 is the half pixel in 256ths. From 2 samples to 4 the results are -64, 64, 192 and
    // 320: the first is held at 0, the next two blend pixels 0 and 1 by 64 and 192, and the last
    // lands on pixel 1.
    int64_t p = (int64_t(2 * i + 1) * m * 256) / (2 * int64_t(n)) - 128;
    if (p < 0) p = 0;
    int a = int(p >> 8), frac = int(p & 255);
    // The last source sample has no right neighbour, so its weight becomes 0. The row loads and
    // Draw depend on this.
    if (a >= m - 1) a = m - 1, frac = 0;
    s[size_t(i)] = a;
    f[size_t(i)] = uint8_t(frac);
    if (s1) (*s1)[size_t(i)] = a + 1 < m ? a + 1 : a;
  }
}

}  // namespace

void FrameScaler::Prepare(int w, int h, int rw, int rh) {
  // The tables depend on the sizes alone, so a change of pixel format needs no new ones.
  if (w == w_ && h == h_ && rw == rw_ && rh == rh_) return;
  w_ = w, h_ = h, rw_ = rw, rh_ = rh;
  Positions(w, rw, xs_, &xs1_, xf_);
  // Each column's weight four times over, for the channels of one pixel.
  xw_.resize(size_t(rw) * 4 + 8);
  for (int i = 0; i < rw; ++i)
    for (int c = 0; c < 4; ++c) xw_[size_t(i) * 4 + size_t(c)] = xf_[size_t(i)];
  Positions(h, rh, ys_, nullptr, yf_);
  line_.resize(size_t(w) + 1);  // the last pixel twice: every left pixel has a right one
  rows_[0].resize(size_t(rw));
  rows_[1].resize(size_t(rw));
  // No row has the number -1, so the resized buffers are filled before they are used.
  rowOf_[0] = rowOf_[1] = -1;
}

const uint32_t* FrameScaler::ScaledRow(const uint8_t* frame, int pitch, int w, PixelFormat format,
                                       int row) {
  // When enlarging, neighbouring output rows often need the same two source rows, and only the
  // vertical blend is left to do. The pointer returned stays good until its buffer is replaced:
  // Draw still holds row s while it asks for s + 1, so the buffer with the lower number has to
  // give way.
  for (int k = 0; k < 2; ++k)
    if (rowOf_[k] == row) return rows_[k].data();
  // Replace the row that is not the one just used (rows come in order).
  const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
  rowOf_[k] = row;
  uint32_t* out = rows_[k].data();
  const uint8_t* src = frame + size_t(row) * size_t(pitch);
  // With equal widths only the height is stretched, so the widened row is already the result.
  if (rw_ == w) {
    WidenRow(src, w, format, out);
    return out;
  }
  WidenRow(src, w, format, line_.data());
  line_[size_t(w)] = line_[size_t(w) - 1];
  const uint32_t* l = line_.data();
  const int* xs = xs_.data();
  const int* xs1 = xs1_.data();
  int i = 0;
#if KVL2_PRESENT_AVX2
  if (gHasAvx2) i = ScaleAcrossAvx2(l, xs, xw_.data(), rw_, out);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c256 = _mm_set1_epi16(256);
  const int16_t* wf = xw_.data();
  for (; i + 4 <= rw_; i += 4) {
    // Each output pixel's two source pixels are adjacent: one 64-bit load
    // (where the right one is the left one again, its weight is 0).
    const __m128i p01 = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + xs[i]))),
        reinterpret_cast<const double*>(l + xs[i + 1])));
    const __m128i p23 = _mm_castpd_si128(_mm_loadh_pd(
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + xs[i + 2]))),
        reinterpret_cast<const double*>(l + xs[i + 3])));
    const __m128i a = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(p01), _mm_castsi128_ps(p23), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i b = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(p01), _mm_castsi128_ps(p23), _MM_SHUFFLE(3, 1, 3, 1)));
    // Eight weights cover two pixels: f0 goes with outputs i and i + 1, f1 with i + 2 and i + 3.
    const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wf + 4 * i));
    const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wf + 4 * i + 8));
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(c256, f0)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), f0)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(c256, f1)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), f1)),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < rw_; ++i) out[i] = Lerp(l[xs[i]], l[xs1[i]], xf_[size_t(i)]);
  return out;
}

void FrameScaler::Draw(const uint8_t* frame, int pitch, int w, int h, PixelFormat format,
                       uint8_t* dst, int dstPitch, int dstW, int dstH, int rx, int ry, int rw,
                       int rh) {
  // A rectangle that does not fit inside the destination draws nothing at all, not even the black
  // border.
  if (!frame || !dst || w <= 0 || h <= 0 || rw <= 0 || rh <= 0 || rx < 0 || ry < 0 ||
      rx + rw > dstW || ry + rh > dstH)
    return;
  Prepare(w, h, rw, rh);
  // Cached rows are known by number only; without this, rows of the previous frame would be taken
  // for this one's.
  rowOf_[0] = rowOf_[1] = -1;  // a new frame
  const bool oneToOne = rw == w && rh == h;
  for (int y = 0; y < dstH; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstPitch));
    if (y < ry || y >= ry + rh) {
      std::memset(out, 0, size_t(dstW) * 4);
      continue;
    }
    // With dstW = 800, rx = 80 and rw = 640, columns 0 to 79 and 720 to 799 are blackened.
    if (rx > 0) std::memset(out, 0, size_t(rx) * 4);
    if (rx + rw < dstW) std::memset(out + rx + rw, 0, size_t(dstW - rx - rw) * 4);
    const int i = y - ry;
    // At equal size the row is widened straight into the destination, past the row cache and the
    // blending.
    if (oneToOne) {
      WidenRow(frame + size_t(i) * size_t(pitch), w, format, out + rx);
      continue;
    }
    const int s = ys_[size_t(i)];
    const uint32_t f = yf_[size_t(i)];
    const uint32_t* a = ScaledRow(frame, pitch, w, format, s);
    // The output row falls exactly on a source row, so the next one need not be widened or scaled.
    if (f == 0) {
      std::memcpy(out + rx, a, size_t(rw) * 4);
      continue;
    }
    // A nonzero weight implies that s is below h - 1, because Positions gives the last row weight
    // 0.
    const uint32_t* b = ScaledRow(frame, pitch, w, format, s + 1 < h ? s + 1 : s);
    LerpRows(a, b, f, rw, out + rx);
  }
}
