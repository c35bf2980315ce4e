// One intro-movie frame decoded, converted and stretched from 320 x 240
// MPEG-4 to the menu area (640 x 480) and to a 1024 x 768 target, in the
// display's 16- and 32-bit formats. The movie loops: at its end it is opened
// again outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Movie.h"
#include "tools/DemoIntroMovie.h"

namespace {
const std::string& MoviePath() {
  static std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "kvl2_bench_movie" / "intro.avi").string();
    std::string error;
    if (!GenerateDemoIntroMovie(std::filesystem::path(p).parent_path().string(), error)) p.clear();
    return p;
  }();
  return path;
}

void BM_MovieFrame(benchmark::State& state) {
  const int w = int(state.range(0)), h = w * 3 / 4;
  const PixelFormat format = state.range(1) ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565;
  std::string why;
  std::unique_ptr<Movie> movie = Movie::Open(MoviePath(), why);
  if (!movie) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  MovieTarget t{pixels.data(), w * (state.range(1) ? 4 : 2), w, h, format};
  uint32_t ms = 0;
  for (auto _ : state) {
    // 40 ms a pass: each pass decodes one new 25 fps frame.
    if (!movie->Render(ms, t)) {
      state.PauseTiming();
      movie = Movie::Open(MoviePath(), why);
      ms = 0;
      state.ResumeTiming();
      continue;
    }
    ms += 40;
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_MovieFrame)->Args({640, 0})->Args({640, 1})->Args({1024, 0})->Args({1024, 1});
}  // namespace
