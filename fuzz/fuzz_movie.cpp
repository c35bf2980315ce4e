// Movie files of arbitrary bytes: opening must refuse them or play them to
// their end into a small target without a fault of ours.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Movie.h"

namespace {
bool gReady = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gReady) {
    fuzz::EnterTempFolder("fuzz_movie");
    gReady = true;
  }
  FILE* f = std::fopen("m.avi", "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string why;
  std::unique_ptr<Movie> movie = Movie::Open("m.avi", why);
  if (!movie) {
    fuzz::Check(!why.empty());
    return 0;
  }
  std::vector<uint32_t> pixels(64 * 48);
  MovieTarget t{pixels.data(), 64 * 4, 64, 48, PixelFormat::Xrgb8888};
  // At most a minute of movie time, in 40 ms passes.
  for (uint32_t ms = 0; ms < 60000 && movie->Render(ms, t); ms += 40) {
  }
  return 0;
}
