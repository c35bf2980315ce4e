// Fill rate of the software device: bilinear, perspective-correct,
// depth-tested, Gouraud-modulated triangles into a 640 x 480 target.
#include "platform/Rasterizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/RenderDevice.h"

namespace {

constexpr int kW = 640, kH = 480;

// Holds a buffer for each pixel format; RunFill points the device at one of them, and the vertices
// serve both.
struct Scene {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kW) * kH);
  std::vector<uint32_t> pixels32 = std::vector<uint32_t>(size_t(kW) * kH);
  std::vector<RenderVertex> quads;  // four vertices per quad
};

// A receding floor of 64-pixel tiles over the whole screen: rhw and the
// texture coordinates vary as on a plane seen in perspective, the colours
// are Gouraud-shaded.
void BuildFloor(Scene& s) {
  const int tile = 64;
  // Ten columns by eight rows make 80 quads. 480 is not a multiple of 64, so the last row starts
  // at 448 and reaches down to 512, past the target's edge.
  for (int ty = 0; ty < kH; ty += tile)
    for (int tx = 0; tx < kW; tx += tile) {
      // The corners run top-left, bottom-left, bottom-right, top-right, so that four in a row form
      // a triangle fan.
      float xs[4] = {float(tx), float(tx), float(tx + tile), float(tx + tile)};
      float ys[4] = {float(ty), float(ty + tile), float(ty + tile), float(ty)};
      for (int i = 0; i < 4; ++i) {
        RenderVertex v{};
        v.sx = xs[i];
        v.sy = ys[i];
        // Depth falls from 22 at y = 0 to 2 at y = 480. At y = 512, the overhanging edge, it is
        // still about 0.67, so the division below never meets zero.
        float depth = 2.0f + 20.0f * (1.0f - ys[i] / kH);  // far at the top
        v.rhw = 1.0f / depth;
        // Nearer points get a larger sz, about 0.27 at y = 0 and 0.5 at y = 480, to match the
        // GreaterEqual test and the depth clear to 0.
        v.sz = 0.5f * v.rhw + 0.25f;
        v.tu = xs[i] / 64.0f * (depth / 8.0f);
        v.tv = depth;
        // c runs from 128 at x = 0 to 255 at x = 640, so it stays within a byte. Across the screen
        // red rises with it, green falls from 191 to 128 and blue rises from 128 to 191.
        uint32_t c = 0x80 + uint32_t(xs[i] * 127 / kW);
        v.diffuse = 0xFF000000u | c << 16 | (0xFF - c / 2) << 8 | (0x40 + c / 2);
        v.specular = 0xFF000000u;
        s.quads.push_back(v);
      }
    }
}

// Returns the handle of a 128 x 128 texture with its image uploaded. The last upload argument is
// the row pitch in bytes: 128 for one-byte texels, 256 for two-byte ones.
uint32_t MakeTexture(RenderDevice& dev, TextureFormat fmt) {
  uint32_t h = dev.CreateTexture(128, 128, fmt, true);
  if (fmt == TextureFormat::Palette8) {
    std::vector<uint8_t> img(128 * 128);
    // Indices run from 1 to 128, so palette entry 0 is not used by the image.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) img[size_t(y) * 128 + x] = uint8_t(1 + ((x ^ y) & 0x7F));
    std::vector<uint32_t> pal(256);
    // The product can outgrow 24 bits and the mask drops the excess: entry 255 gives 0x010100FD,
    // stored as 0x0100FD.
    for (int i = 0; i < 256; ++i) pal[size_t(i)] = uint32_t(i) * 0x010203u & 0xFFFFFF;
    dev.UploadTexture(h, img.data(), 128);
    dev.SetTexturePalette(h, pal.data());
  } else {
    std::vector<uint16_t> img(128 * 128);
    // Bits pushed past the sixteenth are cut off by the cast, so the pattern wraps. For x = 1, y =
    // 0 the sum is 0x0821 + 0x3801 = 0x4022.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        img[size_t(y) * 128 + x] = uint16_t(0x0821 + ((x * 7) << 11 | (y * 3) << 5 | (x ^ y)));
    dev.UploadTexture(h, img.data(), 256);
  }
  return h;
}

void RunFill(benchmark::State& state, PixelFormat fmt, bool playStates, int layers = 1,
             int threads = -1) {
  RenderDeviceOptions opt;
  // Without an explicit thread count the benchmark's first argument is used. A caller whose first
  // argument means something else must pass threads itself.
  opt.bandThreads = threads > 0 ? threads : int(state.range(0));
  RenderDevice dev(opt);
  Scene s;
  BuildFloor(s);
  RenderTargetView view;
  if (fmt == PixelFormat::Xrgb8888) {
    view.pixels = s.pixels32.data();
    view.pitch = kW * 4;
  } else {
    view.pixels = s.pixels.data();
    view.pitch = kW * 2;
  }
  view.width = kW;
  view.height = kH;
  view.format = fmt;
  dev.SetTarget(view);
  uint32_t tex = MakeTexture(dev, TextureFormat::Rgb565);
  dev.SetTexture(tex);
  dev.SetCullMode(CullMode::None);
  dev.SetDepthTest(DepthCompare::GreaterEqual);
  dev.SetDepthWrite(true);
  // playStates switches colour key, fog and specular together; the geometry and texture stay the
  // same, so the difference in rate is the cost of these states.
  dev.SetColourKeyEnable(playStates);
  dev.SetFogEnable(playStates);
  dev.SetFogColour(0x8090A0);
  dev.SetSpecularEnable(playStates);
  dev.SetDither(true);
  const int quads = int(s.quads.size() / 4);
  const RenderRect all{0, 0, kW, kH};
  // The counters add up over the whole loop, so they are reset just before it and the totals read
  // afterwards cover the timed frames.
  dev.ResetCounters();
  for (auto _ : state) {
    // With several layers the last one leaves the largest depths behind. Without this clear the
    // next frame's first layers would fail the test and fewer pixels would be drawn.
    dev.ClearDepth(all, 0.0f);
    dev.BeginScene();
    for (int l = 0; l < layers; ++l) {
      // Each layer a little nearer, so that every one passes the depth test.
      for (int q = 0; q < quads; ++q) {
        // The fan is copied because the layer offset is added to sz; writing it into the scene's
        // own vertices would pile up from frame to frame.
        RenderVertex v[4];
        for (int i = 0; i < 4; ++i) {
          v[i] = s.quads[size_t(q) * 4 + size_t(i)];
          v[i].sz += 0.01f * float(l);
        }
        dev.DrawTriangleFan(v, 4);
      }
    }
    dev.EndScene();
  }
  // The total pixel count is passed without scaling by iterations; kIsRate divides it by the
  // elapsed time.
  state.SetItemsProcessed(int64_t(dev.Counters().pixels));
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(dev.Counters().pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Fill565(benchmark::State& state) { RunFill(state, PixelFormat::Rgb565, false); }
// The same on one core with the span code limited to the portable (0),
// SSE2 (1) or AVX2 (2) path, for machines without the wider one.
void BM_Fill565SpanPath(benchmark::State& state) {
  // The limit is a global, so the old value is put back for the benchmarks that run afterwards.
  const int keep = gRasterSimdLimit;
  gRasterSimdLimit = int(state.range(0));
  // The thread count is fixed at 1 here because range(0) already holds the span path.
  RunFill(state, PixelFormat::Rgb565, false, 1, 1);
  gRasterSimdLimit = keep;
}
void BM_Fill565KeyFogSpecular(benchmark::State& state) {
  RunFill(state, PixelFormat::Rgb565, true);
}
void BM_Fill565Overdraw4(benchmark::State& state) { RunFill(state, PixelFormat::Rgb565, false, 4); }
void BM_Fill8888(benchmark::State& state) { RunFill(state, PixelFormat::Xrgb8888, false); }

// Many small triangles: setup and span overhead rather than fill.
void BM_SmallTriangles565(benchmark::State& state) {
  RenderDeviceOptions opt;
  opt.bandThreads = int(state.range(0));
  RenderDevice dev(opt);
  std::vector<uint16_t> px(size_t(kW) * kH);
  dev.SetTarget({px.data(), kW * 2, kW, kH, PixelFormat::Rgb565});
  dev.SetTexture(MakeTexture(dev, TextureFormat::Palette8));
  dev.SetCullMode(CullMode::None);
  std::vector<RenderVertex> tris;
  // 80 x 60 cells of 8 pixels give 4800 triangles, each covering half its cell, or about 32
  // pixels.
  for (int y = 0; y + 8 <= kH; y += 8)
    for (int x = 0; x + 8 <= kW; x += 8) {
      float fx = float(x), fy = float(y);
      // rhw is the same at the three corners, so the texture coordinates vary linearly, without
      // perspective.
      RenderVertex a{fx, fy, 0.5f, 0.1f, 0xFFFFFFFF, 0xFF000000, 0, 0};
      RenderVertex b{fx, fy + 8, 0.5f, 0.1f, 0xFF808080, 0xFF000000, 0, 1};
      RenderVertex c{fx + 8, fy, 0.5f, 0.1f, 0xFF404040, 0xFF000000, 1, 0};
      tris.push_back(a);
      tris.push_back(b);
      tris.push_back(c);
    }
  const RenderRect all{0, 0, kW, kH};
  dev.ResetCounters();
  for (auto _ : state) {
    dev.ClearDepth(all, 0.0f);
    // Each triangle is its own draw call, so the cost per call is part of the figure.
    for (size_t i = 0; i < tris.size(); i += 3) dev.DrawTriangleFan(&tris[i], 3);
    dev.EndScene();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(dev.Counters().pixels) / 1e6, benchmark::Counter::kIsRate);
  state.counters["Mtri/s"] =
      benchmark::Counter(double(dev.Counters().triangles) / 1e6, benchmark::Counter::kIsRate);
}

// The fade of a frame: a full-screen, untextured, half-transparent quad
// blended source alpha / inverse source alpha without depth writes.
void BM_Fade565(benchmark::State& state) {
  RenderDeviceOptions opt;
  opt.bandThreads = int(state.range(0));
  RenderDevice dev(opt);
  // The start value is a mid grey: 15 of 31 in red and blue, 31 of 63 in green. The target is not
  // refilled in the loop, so each fade works on the result of the one before.
  std::vector<uint16_t> px(size_t(kW) * kH, 0x7BEF);
  dev.SetTarget({px.data(), kW * 2, kW, kH, PixelFormat::Rgb565});
  dev.SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  dev.SetDepthWrite(false);
  // Black at alpha 0x7F, that is 127 / 255, leaves about half of the target's colour at each pass.
  RenderVertex q[4] = {{0, 0, 1, 1, 0x7F000000, 0, 0, 0},
                       {0, float(kH), 1, 1, 0x7F000000, 0, 0, 0},
                       {float(kW), float(kH), 1, 1, 0x7F000000, 0, 0, 0},
                       {float(kW), 0, 1, 1, 0x7F000000, 0, 0, 0}};
  dev.ResetCounters();
  for (auto _ : state) {
    dev.DrawTriangleFan(q, 4);
    dev.EndScene();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(dev.Counters().pixels) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

// The argument is the number of band threads. Real time is used because work done on other threads
// does not show in the calling thread's CPU time.
BENCHMARK(BM_Fade565)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_Fill565)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
// Here the argument is the span path limit, not a thread count.
BENCHMARK(BM_Fill565SpanPath)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_Fill565KeyFogSpecular)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_Fill565Overdraw4)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(BM_Fill8888)->Arg(1)->Arg(8)->UseRealTime();
BENCHMARK(BM_SmallTriangles565)->Arg(1)->Arg(8)->UseRealTime();
