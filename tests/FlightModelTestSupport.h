#pragma once
// The flight model on the stub world of tools/FlightStubWorld: placed from a
// trace scenario, stepped at 1/30 s, and after every step every state value
// is checked for NaN and infinity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "heli/flight/FlightModel.h"
#include "heli/flight/FlightWorld.h"
#include "tools/FlightStateFields.h"
#include "tools/FlightTrace.h"

class FlightHarness {
 public:
  explicit FlightHarness(const TraceScenario& scenario = TraceScenario{}) : run_(scenario) {}
  ~FlightHarness() { gFlightWorld = DefaultFlightWorld(); }
  FlightHarness(const FlightHarness&) = delete;
  FlightHarness& operator=(const FlightHarness&) = delete;

  // One step with these controls.
  FlightModelOutput Step(const PilotControls& controls = PilotControls{}) {
    const FlightModelOutput out = FlightModel::Step(kTraceStep, controls);
    ++steps_;
    CheckFinite(out);
    return out;
  }
  FlightModelOutput Run(int steps, const PilotControls& controls = PilotControls{}) {
    FlightModelOutput out{};
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) out = Step(controls);
    return out;
  }
  // One step with the scenario's own timed inputs.
  FlightModelOutput StepScenario() {
    std::string error;
    EXPECT_TRUE(run_.Step(&error)) << error;
    ++steps_;
    return run_.Output();
  }
  // A button's first step down, and its first step up.
  static void Press(int action) { gFlightModel.actions[action].counter = 1; }
  static void Release(int action) { gFlightModel.actions[action].counter = 0; }
  // Pressed for one step.
  FlightModelOutput Tap(int action, const PilotControls& controls = PilotControls{}) {
    Press(action);
    const FlightModelOutput out = Step(controls);
    Release(action);
    return out;
  }
  // Pressed for one step with Shift held.
  FlightModelOutput TapWithShift(int action) {
    Press(kActionShift);
    const FlightModelOutput out = Tap(action);
    Release(kActionShift);
    return out;
  }
  int Steps() const { return steps_; }

 private:
  void CheckFinite(const FlightModelOutput& out) {
    const std::string bad = FirstNonFiniteFlightValue(gFlightModel);
    ASSERT_TRUE(bad.empty()) << "step " << steps_ << ": " << bad << " is not finite";
    VisitFlightOutput(out, [&](const char* column, double v) {
      ASSERT_TRUE(std::isfinite(v)) << "step " << steps_ << ": output " << column;
    });
  }
  FlightTraceRun run_;
  int steps_ = 0;
};

// A scenario from its text; fails the test when it does not parse.
inline TraceScenario Scenario(const std::string& text) {
  TraceScenario s;
  std::string error;
  EXPECT_TRUE(ParseTraceScenario(text, &s, &error)) << error;
  return s;
}
