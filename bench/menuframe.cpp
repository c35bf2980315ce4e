// One menu frame of the start screen, headless: the page tree's update, the
// panel's update and drawing (backdrop, notice, headline, five buttons with
// one highlighted, the pointer) and the flip, at 640 x 480 and 1024 x 768
// in 16 and 32 bits. Target: under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/window/Display.h"
#include "frontend/FrontEndState.h"
#include "frontend/MousePointer.h"
#include "frontend/screens/FrontEndObjects.h"
#include "frontend/screens/StartScreen.h"
#include "platform/MessageBox.h"
#include "tools/DemoMenus.h"

namespace {

// The generated menu pictures in a folder of their own, made once.
bool EnterMenuFolder() {
  static bool ok = [] {
    SetHeadlessForTests(true);
    char tmpl[] = "/tmp/bench_menuframe.XXXXXX";
    if (!::mkdtemp(tmpl) || ::chdir(tmpl) != 0) return false;
    std::string error;
    return GenerateDemoMenus(".", error);
  }();
  return ok;
}

void MenuFrame(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  const PixelFormat format = state.range(2) == 32 ? PixelFormat::Xrgb8888 : PixelFormat::Rgb565;
  if (!EnterMenuFolder()) {
    state.SkipWithError("no menu pictures");
    return;
  }
  auto primary = DisplaySurface::CreateFlippingPrimary(width, height, format, false);
  DisplaySurface* back = primary->GetAttachedBackBuffer();
  gMenuOriginX = (width - 640) / 2;
  gMenuOriginY = (height - 480) / 2;
  auto fe = std::make_unique<FrontEndState>();
  MousePointer pointer;
  pointer.SetX(120);
  pointer.SetY(178);  // over Single mission: the highlighted image
  FrontEndObjects objects;
  objects.Create(*fe, nullptr, back, nullptr, &pointer);
  StartScreen start;
  start.SetContext(fe.get());
  start.Build();
  for (auto _ : state) {
    RunMenuFrame(start, *fe->rootPanel, *fe, nullptr, false, true);
    // RunMenuFrame flips only through a display; the headless chain here.
    primary->Flip();
    back = primary->GetAttachedBackBuffer();
    benchmark::DoNotOptimize(back->PixelAt(200, 180));
  }
}

BENCHMARK(MenuFrame)
    ->Args({640, 480, 16})
    ->Args({640, 480, 32})
    ->Args({1024, 768, 16})
    ->Args({1024, 768, 32})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
