// The whole simulation step of each demo mission as the mission runner flies
// it (kvl2-mission --time: its own process, game time, one drawn frame per
// step), median and 99th percentile over the whole flight, whose tail holds
// the busiest moments (the crew at work, the loaded cable, the area switch);
// and one drawn frame at 1024 x 768 over the RescueSwimmer flight with its
// hoist. The wall time of the run itself is what the benchmark reports.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Times {
  double stepMedian = -1, stepP99 = -1, frameMedian = -1, frameP99 = -1;
};

Times Fly(int index, const char* script, const char* size) {
  Times t;
  char dir[] = "/tmp/kvl2-benchmission.XXXXXX";
  if (!::mkdtemp(dir)) return t;
  const std::string command = std::string(KVL2_MISSION_BIN) + " --time --size " + size +
                              " --dir " + dir + " " + std::to_string(index) + " " +
                              KVL2_TEST_DATA_DIR + "/missions/" + script + " 2>/dev/null";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
      double median, p99;
      if (std::sscanf(line, "time step median %lf us p99 %lf", &median, &p99) == 2)
        t.stepMedian = median, t.stepP99 = p99;
      if (std::sscanf(line, "time frame median %lf us p99 %lf", &median, &p99) == 2)
        t.frameMedian = median, t.frameP99 = p99;
    }
    ::pclose(pipe);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return t;
}

void BM_MissionStep(benchmark::State& state, int index, const char* script) {
  Times t;
  for (auto _ : state) t = Fly(index, script, "320x240");
  if (t.stepMedian < 0) state.SkipWithError("the runner gave no step times");
  state.counters["step_median_us"] = t.stepMedian;
  state.counters["step_p99_us"] = t.stepP99;
}

void BM_SwimmerHoistFrame1024x768(benchmark::State& state) {
  Times t;
  for (auto _ : state) t = Fly(10, "swimmer.txt", "1024x768");
  if (t.frameMedian < 0) state.SkipWithError("the runner gave no frame times");
  state.counters["frame_median_us"] = t.frameMedian;
  state.counters["frame_p99_us"] = t.frameP99;
}

}  // namespace

#define MISSION(name, index, script)                                      \
  BENCHMARK_CAPTURE(BM_MissionStep, name, index, script)                  \
      ->Iterations(1)                                                     \
      ->Unit(benchmark::kMillisecond)
MISSION(LandAndPickup, 0, "landpickup.txt");
MISSION(LandAndDeliver, 1, "landdeliver.txt");
MISSION(LandOnObjectAndPickup, 2, "pontonpickup.txt");
MISSION(LandOnObjectAndDeliver, 3, "pontondeliver.txt");
MISSION(DirectHoisting, 4, "directhoist.txt");
MISSION(SearchForSurvivors, 5, "searchsea.txt");
MISSION(Inspect, 6, "inspect.txt");
MISSION(HoistPickup, 7, "hoistpickup.txt");
MISSION(HoistDeliver, 8, "hoistdeliver.txt");
MISSION(Fire, 9, "fire.txt");
MISSION(RescueSwimmer, 10, "swimmer.txt");
MISSION(FreeFlight, 11, "freeflight.txt");
BENCHMARK(BM_SwimmerHoistFrame1024x768)->Iterations(1)->Unit(benchmark::kMillisecond);
