// The present: a flipped frame handed to the window and shown, as the game's
// flip does (PresentFrame, then the platform thread's upload and draw). Each
// iteration presents one frame and waits until it has been shown. "cpu ms" is the whole process's CPU time per frame,
// every thread included (the renderer's own threads too); the X server's
// share is not counted.
//
// Runs on whatever display there is: DISPLAY (for example a virtual screen
// from Xvfb at 1024 x 768 x 24, as a player's desktop), or SDL's dummy
// driver without one.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <vector>

#include "platform/Window.h"

namespace {

intptr_t Proc(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return DefWindowProc(w, m, wp, lp);
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Hands the frame over and, when it is to be shown, waits until the
// platform thread has shown it.
void PresentOnce(const std::vector<uint16_t>& frame, int w, int h) {
  const uint64_t shown = ShownFrameCount();
  if (!PresentFrame(frame.data(), w * 2, w, h, PixelFormat::Rgb565)) return;
  while (ShownFrameCount() == shown) SyncPlatformThread(1000);
}

// range(2): 1 changes the frame every time (a flight), 0 presents the same
// frame again and again (a menu page that does not change).
void BM_Present(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const bool changing = state.range(2) != 0;
  WindowClassDesc cls;
  cls.name = "bench";
  cls.proc = Proc;
  WindowHandle window = CreatePlatformWindow(cls, "present", kStylePopup | kStyleVisible, 0, 0,
                                             kScreenExtent, kScreenExtent);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  SetPresentationMode(w, h, PixelFormat::Rgb565);
  std::vector<uint16_t> frame(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) frame[size_t(y) * size_t(w) + size_t(x)] = uint16_t(x * 7 ^ y * 13);
  PresentOnce(frame, w, h);
  uint16_t n = 0;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    if (changing)
      for (int y = 0; y < h; y += 8, ++n) frame[size_t(y) * size_t(w) + size_t(n % w)] = n;
    PresentOnce(frame, w, h);
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  state.counters["cpu ms"] = cpu * 1e3 / double(state.iterations());
  ClearPresentationMode();
  DestroyPlatformWindow(window);
}

}  // namespace

BENCHMARK(BM_Present)
    ->Args({640, 480, 1})
    ->Args({1024, 768, 1})
    ->Args({640, 480, 0})
    ->Args({1024, 768, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
