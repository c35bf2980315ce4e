// One FLIC frame of a helicopter-page-sized animation (320 x 300): a word
// delta where a turning shape changes about a third of the picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "frontend/media/FlicPlayer.h"
#include "tools/FlicWriter.h"

namespace {
std::vector<uint8_t> Animation(int w, int h, int frames) {
  std::vector<uint32_t> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = uint32_t(i) * 0x010101u;
  std::vector<std::vector<uint8_t>> pics;
  for (int k = 0; k < frames; ++k) {
    std::vector<uint8_t> p(size_t(w) * h, 1);
    for (int y = h / 3; y < 2 * h / 3; ++y)
      for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(2 + ((x + 7 * k) / 5) % 200);
    pics.push_back(std::move(p));
  }
  std::string s = EncodeFlc(w, h, pics, pal);
  return {s.begin(), s.end()};
}

void BM_FlicFrame(benchmark::State& state) {
  FlicSurface f(state.range(0) ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565, Animation(320, 300, 60),
                "bench.flc");
  for (auto _ : state) {
    f.DecodeNextFrame();
    benchmark::DoNotOptimize(f.GetFrame());
  }
}
BENCHMARK(BM_FlicFrame)->Arg(0)->Arg(1);
}  // namespace
