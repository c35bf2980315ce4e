// Trace scenarios over arbitrary text: the parser must finish and refuse
// what it cannot take, and a scenario it takes must fly its first two
// seconds with every state value finite.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tools/FlightTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TraceScenario scenario;
  std::string error;
  if (!ParseTraceScenario(text, &scenario, &error)) {
    fuzz::Check(error.rfind("line ", 0) == 0);
    return 0;
  }
  FlightTraceRun run(scenario);
  for (int i = 0; i < 60 && !run.Done(); ++i) fuzz::Check(run.Step(&error));
  return 0;
}
