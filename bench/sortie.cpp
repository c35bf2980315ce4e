// A 60 s scripted flight through the real simulation on the demo
// installation: every step is one whole SimCallback (input decoding, the
// mission, the helicopter's flight model, the world's objects and weather,
// the recording into the frame packet), and every published packet is drawn
// at 1024 x 768 on one core as the render thread draws it. Median and 99th
// percentile of both, in milliseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/frame/FrameMailbox.h"
#include "engine/frame/HandOverData.h"
#include "engine/input/RawInput.h"
#include "engine/language/Language.h"
#include "heli/flight/FlightAxes.h"
#include "mission/Mission.h"
#include "mission/Simulation.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "tests/RendererTestSupport.h"
#include "tools/DemoInstall.h"
#include "world/terrain/Landscape.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// The script: from the in-flight start, a climb to 60 m, 25 s of forward
// flight at 40 m/s, a slow-down and a hover; the attitude follows the speed
// error, the arcade collective asks for a climb rate.
void Pilot(double t) {
  SimHelicopterPose p = SimHelicopter();
  double h = p.angles.yaw;
  double forward = p.velocity.x * std::sin(h) + p.velocity.z * std::cos(h);
  double right = p.velocity.x * std::cos(h) - p.velocity.z * std::sin(h);
  double wantForward = t > 5 && t < 30 ? 40.0 : 0.0;
  double height = TerrainHeight(p.position.x, p.position.z) - p.position.y;
  auto clamp = [](double v, double limit) { return std::fmax(-limit, std::fmin(limit, v)); };
  double pitch = clamp(0.03 * (forward - wantForward), 0.25);
  double roll = clamp(-0.03 * right, 0.25);
  gCrewKeyStates[kCrewCollective].value = clamp(0.1 * (60.0 - height) + 0.15 * p.velocity.y, 0.8);
  gCrewKeyStates[kCrewPedal].value = 0.0;
  gCrewKeyStates[kCrewCyclicPitch].value = clamp(3.0 * (pitch - p.angles.pitch), 1.0);
  gCrewKeyStates[kCrewCyclicBank].value = clamp(3.0 * (roll - p.angles.roll), 1.0);
}

void BM_SortieStepAndFrame(benchmark::State& state) {
  char dir[] = "/tmp/kvl2sortie.XXXXXX";
  std::string error;
  if (!::mkdtemp(dir) || ::chdir(dir) != 0 || !GenerateDemoInstallation(".", error)) {
    state.SkipWithError("no demo installation");
    return;
  }
  RenderDeviceOptions options;
  options.bandThreads = 1;
  options.videoMemoryBytes = size_t(16) << 20;
  ScopedRenderer render(1024, 768, PixelFormat::Rgb565, options);
  OpenLog("dat\\kvl2.log", "Log created....");
  gLanguage.Load("dat\\language.ini");
  if (!render.ok || !InitSimulation(nullptr, "", 0)) {
    state.SkipWithError("the simulation did not start");
    return;
  }
  SimCreateCamera(1024, 768, 0);
  MissionRequest request;
  request.physicsMode = 0;
  request.timeOfDay = 1;
  request.weather = 0;
  request.startPosition = 1;
  MissionDefinition* mission = PrepareMission(&request);
  if (!mission || !StartMission(request, mission)) {
    state.SkipWithError("no mission start");
    return;
  }
  for (int id = kCrewCollective; id <= kCrewCyclicBank; ++id)
    gCrewKeys->bindings[id].kind = InputBindingKind::Empty;
  gPilotControls.collectiveFromKeys = gPilotControls.pedalFromKeys = 0;
  gPilotControls.pitchFromKeys = gPilotControls.bankFromKeys = 0;

  std::vector<double> steps, frames;
  for (auto _ : state) {
    for (int i = 0; i < 60 * 30; ++i) {
      PollInput();
      Pilot(i / 30.0);
      Clock::time_point a = Clock::now();
      SimCallback(1.0 / 30.0);
      Clock::time_point b = Clock::now();
      steps.push_back(Ms(b - a));
      if (FrameSlot* slot = TakeFrameSlotForDrawing()) {
        Clock::time_point c = Clock::now();
        BeginRenderFrame();
        RenderCallback(0, 0, slot->buffer);
        EndRenderFrame();
        frames.push_back(Ms(Clock::now() - c));
        FinishDrawnSlot(slot);
      }
    }
  }
  state.counters["step_median_ms"] = Percentile(steps, 0.5);
  state.counters["step_p99_ms"] = Percentile(steps, 0.99);
  state.counters["frame_median_ms"] = Percentile(frames, 0.5);
  state.counters["frame_p99_ms"] = Percentile(frames, 0.99);
  state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_SortieStepAndFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
