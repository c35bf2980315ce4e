// kvl2-fmtrace SCENARIO.txt: runs the flight model alone on a stub world and
// writes one CSV row per step to standard output. Exit status 1 for a bad
// scenario, 2 when a state value stops being finite (the rows up to that
// step are written).
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/FlightTrace.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvl2-fmtrace SCENARIO.txt\n");
    return 1;
  }
  TraceScenario scenario;
  std::string error;
  if (!LoadTraceScenario(argv[1], &scenario, &error)) {
    std::fprintf(stderr, "kvl2-fmtrace: %s\n", error.c_str());
    return 1;
  }
  std::ios::sync_with_stdio(false);
  if (!RunTrace(scenario, std::cout, &error)) {
    std::cout.flush();
    std::fprintf(stderr, "kvl2-fmtrace: %s\n", error.empty() ? "write failed" : error.c_str());
    return 2;
  }
  std::cout.flush();
  return 0;
}
