#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "heli/flight/FlightModel.h"
#include "tools/FlightStubWorld.h"

// A flight-model scenario for kvl2-fmtrace and the tests: the helicopter's
// set-up, the weather, the stub world and timed control inputs. The text
// format is described in docs/fmtrace.md.

enum class TraceAxis { Collective, Pedal, CyclicPitch, CyclicBank };

struct TraceEvent {
  enum Kind { Hold, Ramp, Press, Release, Tap } kind = Hold;
  double start = 0.0;  // seconds
  double end = 0.0;    // a ramp's end
  TraceAxis axis = TraceAxis::Collective;
  double from = 0.0, to = 0.0;  // a hold's value is `to`
  int action = -1;              // FlightControlAction of a button event
};

struct TracePayload {
  int slot;
  double kg;
  double x, y, z;  // helicopter axes: x right, y down, z forward
};

struct TraceScenario {
  int32_t mode = kModeArcade;
  uint8_t crashes = 0;
  int32_t startKind = kStartInFlight;
  double height = 50.0;  // metres over the ground under the start point
  double fuelPercent = 100.0;
  double heading = 0.0;  // degrees
  Vec3 velocity = kZeroVector;  // world axes
  uint8_t gearDown = 1, brakes = 0, deckLock = 0, altitudeHold = 0, hoverHold = 0;
  bool weatherSet = false;
  double windDirection = 0.0, windSpeed = 0.0, gust = 0.0;
  double temperature = 15.0, pressure = 1013.25;
  StubWorldConfig world;
  double duration = 10.0;  // seconds
  uint8_t fromKeys[4] = {0, 0, 0, 0};  // by TraceAxis
  std::vector<TracePayload> payloads;
  std::vector<TraceEvent> events;
};

// False with the line number and reason in error for a malformed scenario.
bool ParseTraceScenario(const std::string& text, TraceScenario* out, std::string* error);
bool LoadTraceScenario(const std::string& hostPath, TraceScenario* out, std::string* error);

constexpr double kTraceStep = 1.0 / 30.0;

// One run of a scenario: binds the stub world, resets and places the flight
// model, then steps it with the scenario's inputs.
class FlightTraceRun {
 public:
  explicit FlightTraceRun(const TraceScenario& scenario);
  int StepCount() const { return steps_; }
  int StepIndex() const { return index_; }
  bool Done() const { return index_ >= steps_; }
  // One step; false (with the reason) when a state value stopped being
  // finite.
  bool Step(std::string* error);
  const FlightModelOutput& Output() const { return output_; }
  // The controls the next step will get.
  PilotControls Controls() const;

 private:
  void ApplyButtons();
  TraceScenario scenario_;
  int steps_ = 0;
  int index_ = 0;
  FlightModelOutput output_{};
};

// The CSV: a header, then one row per step (step, time, every output field,
// the main state).
std::string TraceCsvHeader();
std::string TraceCsvRow(int step, const FlightModelOutput& output);
// Runs the whole scenario into csv; false with the reason on a non-finite
// state value.
bool RunTrace(const TraceScenario& scenario, std::ostream& csv, std::string* error);
