// One flight-model step on the stub world: the arcade hover with wind and
// gusts over a slope (every module of modes 1 and 2 at work), the
// realistic mode with the blade-element rotor (a gusty climb high up, and a
// steady hover on the altitude hold), and the direct mode.
#include <benchmark/benchmark.h>

#include <string>

#include "heli/flight/FlightModel.h"
#include "tools/FlightTrace.h"

namespace {

void StepScenario(benchmark::State& state, const char* text) {
  TraceScenario scenario;
  std::string error;
  if (!ParseTraceScenario(text, &scenario, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  FlightTraceRun run(scenario);
  PilotControls controls{};
  controls.cyclicPitch = -0.05;
  controls.pedal = 0.02;
  for (auto _ : state) {
    FlightModelOutput out = FlightModel::Step(kTraceStep, controls);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FlightStepArcade(benchmark::State& state) {
  StepScenario(state, "mode 1\nstart 2 40\nground slope 50 0.05 0.02\n"
                      "weather 30 10 5 20 1000\nfuel 80\n");
}
BENCHMARK(BM_FlightStepArcade);

void BM_FlightStepRealistic(benchmark::State& state) {
  StepScenario(state, "mode 3\nstart 2 1e4\nground sea\nweather 30 10 5 20 1000\n");
}
BENCHMARK(BM_FlightStepRealistic);

void BM_FlightStepBladeElementHover(benchmark::State& state) {
  StepScenario(state, "mode 3\nstart 2 500\nground flat 0\naltitude-hold 1\n"
                      "weather 30 5 2 15 1013.25\n");
}
BENCHMARK(BM_FlightStepBladeElementHover);

void BM_FlightStepDirect(benchmark::State& state) {
  StepScenario(state, "mode 0\nstart 1 100\nground flat 0\n");
}
BENCHMARK(BM_FlightStepDirect);

}  // namespace
