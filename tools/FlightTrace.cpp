/*
 * Turns a text scenario into a repeatable flight and a CSV table. ParseTraceScenario fills a
 * TraceScenario line by line, the constructor of FlightTraceRun puts the flight model into its
 * start state on the stub world, and each Step applies the controls, advances the model by
 * kTraceStep and checks the results. The flight itself lives in globals such as gFlightModel and
 * gAfcs, so two runs cannot be interleaved, and TraceCsvRow has to be called before the next Step.
 */
#include "tools/FlightTrace.h"

#include <cstdlib>

#include "heli/flight/Airfoil.h"
#include "tools/AirfoilTableWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "heli/afcs/Afcs.h"
#include "heli/flight/FlightMath.h"
#include "platform/AsciiCase.h"
#include "tools/FlightStateFields.h"

namespace {

// Splits a line into words; a double-quoted word may hold blanks.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // A # starts a comment only where a word would begin, so a#b stays one word.
    if (i >= line.size() || line[i] == '#') break;
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      words->push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      words->push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

// strtod has to stop exactly at the end of the word, so "12kg" fails, and "inf" and "nan" are
// refused as well. On failure out keeps its value.
bool Number(const std::string& word, double* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// No scenario runs, or times an event, beyond an hour.
constexpr double kMaxTraceTime = 3600.0;

// A number within [lo, hi]: scenarios stay within what a flight can be.
bool Within(const std::string& word, double lo, double hi, double* out) {
  double v;
  if (!Number(word, &v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Goes by value and not by spelling: 3.0 and 3e0 both give 3. The range is tested before the cast,
// so the double always fits an int.
bool Integer(const std::string& word, int lo, int hi, int* out) {
  double v;
  if (!Number(word, &v) || v != std::floor(v) || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

// Accepts 0 and 1 only, since its callers read flags.
bool Byte(const std::string& word, uint8_t* out) {
  int v;
  if (!Integer(word, 0, 1, &v)) return false;
  *out = uint8_t(v);
  return true;
}

bool Axis(const std::string& word, TraceAxis* out) {
  static const struct {
    const char* name;
    TraceAxis axis;
  } kAxes[] = {{"collective", TraceAxis::Collective},
               {"pedal", TraceAxis::Pedal},
               {"cyclic-pitch", TraceAxis::CyclicPitch},
               {"cyclic-bank", TraceAxis::CyclicBank}};
  for (const auto& a : kAxes) {
    if (EqualNoCase(word, a.name)) {
      *out = a.axis;
      return true;
    }
  }
  return false;
}

// A button action by id or by its name (the first id of that name).
bool Action(const std::string& word, int* out) {
  if (Integer(word, kActionAutoStabilize, kFlightActionCount - 1, out)) return true;
  for (int id = kActionAutoStabilize; id < kFlightActionCount; ++id) {
    if (EqualNoCase(word, FlightActionName(id))) {
      *out = id;
      return true;
    }
  }
  return false;
}

// Handles one line, already split into at least one word. It writes straight into s and may have
// changed it before a later word fails, so the caller passes a scratch scenario. Each false return
// has set why.
bool ParseLine(const std::vector<std::string>& w, TraceScenario* s, std::string* why) {
  const std::string& key = w[0];
  const size_t n = w.size();
  // The count includes the key itself: need(4) for velocity reports that it takes 3 values.
  auto need = [&](size_t count) {
    if (n == count) return true;
    *why = "'" + key + "' takes " + std::to_string(count - 1) + " values";
    return false;
  };
  auto bad = [&](const char* what) {
    *why = std::string("bad ") + what;
    return false;
  };
  if (key == "mode") {
    if (!need(2)) return false;
    int m;
    if (!Integer(w[1], 0, 3, &m)) return bad("mode (0 to 3)");
    s->mode = m;
  } else if (key == "crashes") {
    if (!need(2)) return false;
    if (!Byte(w[1], &s->crashes)) return bad("crashes flag");
  } else if (key == "start") {
    if (!need(3)) return false;
    int kind;
    if (!Integer(w[1], 0, 2, &kind)) return bad("start kind (0 to 2)");
    if (!Within(w[2], -1000.0, 50000.0, &s->height)) return bad("start height");
    s->startKind = kind;
  } else if (key == "fuel") {
    if (!need(2)) return false;
    if (!Number(w[1], &s->fuelPercent)) return bad("fuel percent");
  } else if (key == "heading") {
    if (!need(2)) return false;
    if (!Number(w[1], &s->heading)) return bad("heading");
  } else if (key == "velocity") {
    if (!need(4)) return false;
    if (!Within(w[1], -1000.0, 1000.0, &s->velocity.x) ||
        !Within(w[2], -1000.0, 1000.0, &s->velocity.y) ||
        !Within(w[3], -1000.0, 1000.0, &s->velocity.z))
      return bad("velocity");
  } else if (key == "gear") {
    if (!need(2)) return false;
    if (w[1] == "up")
      s->gearDown = 0;
    else if (w[1] == "down")
      s->gearDown = 1;
    else
      return bad("gear (up or down)");
  } else if (key == "brakes" || key == "decklock" || key == "altitude-hold" ||
             key == "hover-hold") {
    if (!need(2)) return false;
    uint8_t* flag = key == "brakes"          ? &s->brakes
                    : key == "decklock"      ? &s->deckLock
                    : key == "altitude-hold" ? &s->altitudeHold
                                             : &s->hoverHold;
    if (!Byte(w[1], flag)) return bad("flag (0 or 1)");
  } else if (key == "weather") {
    if (!need(6)) return false;
    if (!Number(w[1], &s->windDirection) || !Number(w[2], &s->windSpeed) ||
        !Number(w[3], &s->gust) || !Number(w[4], &s->temperature) || !Number(w[5], &s->pressure))
      return bad("weather");
    s->weatherSet = true;
  } else if (key == "ground") {
    if (n < 2) return bad("ground");
    if (w[1] == "flat") {
      if (!need(3)) return false;
      s->world.ground = StubGround::Flat;
      if (!Within(w[2], -1000.0, 10000.0, &s->world.altitude)) return bad("ground altitude");
    } else if (w[1] == "slope") {
      if (!need(5)) return false;
      s->world.ground = StubGround::Slope;
      // The altitude is that at the world origin: "ground slope 100 0.1 0" puts the ground at x =
      // 50 at 100 + 0.1 * 50 = 105.
      if (!Within(w[2], -1000.0, 10000.0, &s->world.altitude) ||
          !Within(w[3], -10.0, 10.0, &s->world.slopeX) ||
          !Within(w[4], -10.0, 10.0, &s->world.slopeZ))
        return bad("slope");
    } else if (w[1] == "sea") {
      if (!need(2)) return false;
      s->world.ground = StubGround::Sea;
      s->world.altitude = 0.0;
    } else {
      return bad("ground (flat, slope or sea)");
    }
  } else if (key == "seed") {
    if (!need(2)) return false;
    double v;
    // A double holds each 32-bit integer exactly, so after the range and whole-number tests the
    // cast loses nothing.
    if (!Number(w[1], &v) || v < 0 || v > 4294967295.0 || v != std::floor(v)) return bad("seed");
    s->world.seed = uint32_t(v);
  } else if (key == "duration") {
    if (!need(2)) return false;
    if (!Number(w[1], &s->duration) || s->duration <= 0.0 || s->duration > kMaxTraceTime)
      return bad("duration (up to 3600 s)");
  } else if (key == "keys") {
    if (n < 2) return bad("keys");
    // Flags are only ever set here, so several keys lines add up.
    for (size_t i = 1; i < n; ++i) {
      TraceAxis a;
      if (!Axis(w[i], &a)) return bad("axis");
      s->fromKeys[int(a)] = 1;
    }
  } else if (key == "payload") {
    if (!need(6)) return false;
    TracePayload p;
    if (!Integer(w[1], 0, kPayloadSlotCount - 1, &p.slot)) return bad("payload slot");
    if (!Within(w[2], 0.0, 20000.0, &p.kg)) return bad("payload mass");
    if (!Within(w[3], -100.0, 100.0, &p.x) || !Within(w[4], -100.0, 100.0, &p.y) ||
        !Within(w[5], -100.0, 100.0, &p.z))
      return bad("payload position");
    s->payloads.push_back(p);
  } else if (key == "at") {
    TraceEvent e;
    if (n < 3 || !Number(w[1], &e.start) || e.start < 0.0 || e.start > kMaxTraceTime)
      return bad("time (up to 3600 s)");
    if (w[2] == "press" || w[2] == "release" || w[2] == "tap") {
      if (!need(4)) return false;
      e.kind = w[2] == "press" ? TraceEvent::Press
               : w[2] == "release" ? TraceEvent::Release
                                   : TraceEvent::Tap;
      if (!Action(w[3], &e.action)) return bad("action");
    } else {
      if (!need(4)) return false;
      // A hold has no end time: the axis keeps the value until an event further down the list
      // takes over.
      e.kind = TraceEvent::Hold;
      if (!Axis(w[2], &e.axis)) return bad("axis");
      if (!Number(w[3], &e.to)) return bad("value");
    }
    s->events.push_back(e);
  } else if (key == "ramp") {
    if (!need(6)) return false;
    TraceEvent e;
    e.kind = TraceEvent::Ramp;
    // The end must lie after the start because Controls divides by their difference.
    if (!Number(w[1], &e.start) || !Number(w[2], &e.end) || e.start < 0.0 || e.end <= e.start ||
        e.end > kMaxTraceTime)
      return bad("ramp times (up to 3600 s)");
    if (!Axis(w[3], &e.axis)) return bad("axis");
    if (!Number(w[4], &e.from) || !Number(w[5], &e.to)) return bad("ramp values");
    s->events.push_back(e);
  } else {
    *why = "unknown word '" + key + "'";
    return false;
  }
  return true;
}

// The step at which an event at time t takes effect.
int StepAt(double t) { return int(std::ceil(t / kTraceStep - 1e-9)); }

// Seventeen significant digits let a reader recover the exact double. The longest text, with comma
// and terminator, takes 26 bytes and fits the buffer.
void AppendNumber(std::string& row, double v) {
  char text[32];
  std::snprintf(text, sizeof text, ",%.17g", v);
  row += text;
}

// The main state after the output fields.
struct StateColumn {
  const char* name;
  double (*get)(const FlightModelState&);
};
// The header and the rows both walk this table, so a new entry brings its name and its value
// together, and its place here is its place in the CSV. The lambdas must not capture anything, or
// they would not convert to the plain function pointers.
const StateColumn kStateColumns[] = {
    {"fm_x", [](const FlightModelState& s) { return s.position.x; }},
    {"fm_y", [](const FlightModelState& s) { return s.position.y; }},
    {"fm_z", [](const FlightModelState& s) { return s.position.z; }},
    {"fm_vx", [](const FlightModelState& s) { return s.velocity.x; }},
    {"fm_vy", [](const FlightModelState& s) { return s.velocity.y; }},
    {"fm_vz", [](const FlightModelState& s) { return s.velocity.z; }},
    {"yaw", [](const FlightModelState& s) { return s.yaw; }},
    {"pitch", [](const FlightModelState& s) { return s.pitch; }},
    {"roll", [](const FlightModelState& s) { return s.roll; }},
    {"p", [](const FlightModelState& s) { return s.p; }},
    {"q", [](const FlightModelState& s) { return s.q; }},
    {"r", [](const FlightModelState& s) { return s.r; }},
    {"engine1_torque_nm", [](const FlightModelState& s) { return s.model.engines[0].torque; }},
    {"engine2_torque_nm", [](const FlightModelState& s) { return s.model.engines[1].torque; }},
    {"engine1_valve", [](const FlightModelState& s) { return double(s.model.engines[0].fuelValve); }},
    {"engine2_valve", [](const FlightModelState& s) { return double(s.model.engines[1].fuelValve); }},
    {"governor_demand", [](const FlightModelState& s) { return s.governorDemand; }},
    {"collective_input", [](const FlightModelState& s) { return s.collectiveInput; }},
    {"collective_stick", [](const FlightModelState& s) { return s.collectiveStick; }},
    {"theta0", [](const FlightModelState& s) { return s.theta0; }},
    {"pedal", [](const FlightModelState& s) { return s.pedal; }},
    {"longitudinal_stick", [](const FlightModelState& s) { return s.longitudinalStick; }},
    {"lateral_stick", [](const FlightModelState& s) { return s.lateralStick; }},
    {"tank1_content", [](const FlightModelState& s) { return s.model.tanks[0].content; }},
    {"tank2_content", [](const FlightModelState& s) { return s.model.tanks[1].content; }},
    {"mass", [](const FlightModelState& s) { return s.mass; }},
    {"density", [](const FlightModelState& s) { return s.density; }},
    {"wind_x", [](const FlightModelState& s) { return s.wind.x; }},
    {"wind_y", [](const FlightModelState& s) { return s.wind.y; }},
    {"wind_z", [](const FlightModelState& s) { return s.wind.z; }},
    {"turbulence_amplitude", [](const FlightModelState& s) { return s.turbulenceAmplitude; }},
    {"contact_count", [](const FlightModelState& s) { return double(s.contactCount); }},
};

}  // namespace

// Parses into a local scenario and copies it out only at the end, so a failure leaves out
// untouched. It stops at the first bad line; blank and comment lines count towards the number
// reported.
bool ParseTraceScenario(const std::string& text, TraceScenario* out, std::string* error) {
  TraceScenario s;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> words;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string why;
    if (!SplitWords(line, &words)) {
      why = "unclosed quote";
    } else if (words.empty()) {
      continue;
    } else if (ParseLine(words, &s, &why)) {
      continue;
    }
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  *out = s;
  return true;
}

bool LoadTraceScenario(const std::string& hostPath, TraceScenario* out, std::string* error) {
  // Binary mode can leave carriage returns in the text; SplitWords treats them as blanks.
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + hostPath;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseTraceScenario(text.str(), out, error)) {
    if (error) *error = hostPath + ": " + *error;
    return false;
  }
  return true;
}

namespace {

// The demo installation's blade-section table, read as the game reads the
// file, so the realistic rotor flies on the same numbers.
void LoadGeneratedAirfoilTable() {
  // The string must stay alive while p points into it. One pointer runs through all three blocks,
  // so their order has to match that of the text. strtof skips the white space between numbers and
  // gives 0 for entries after the text has run out.
  const std::string text = BuildAirfoilTableText();
  const char* p = text.c_str();
  float* blocks[] = {gAirfoilTable.lift, gAirfoilTable.drag, gAirfoilTable.third};
  for (float* block : blocks)
    for (int i = 0; i < kAirfoilEntries; ++i) {
      char* end = nullptr;
      block[i] = std::strtof(p, &end);
      p = end;
    }
}

}  // namespace

// The order matters: the stub world is bound first because the start height is measured from its
// ground, and the global states are replaced before SetState and SetWeather put in the scenario's
// values.
FlightTraceRun::FlightTraceRun(const TraceScenario& scenario) : scenario_(scenario) {
  BindStubWorld(scenario.world);
  LoadGeneratedAirfoilTable();
  // Assigning the initial state replaces the input map pointer too, so it is kept aside and put
  // back.
  InputMap* map = gFlightModel.inputMap;
  gFlightModel = InitialFlightModelState();
  gFlightModel.inputMap = map;
  // The AFCS state is a global of its own; without this line the previous run's values would carry
  // over.
  gAfcs = AfcsState{};
  FlightModel::Reset();
  const double ground = StubGroundAltitude(0.0, 0.0);
  // World y points down: ground at 100 and a height of 10 give y = -110.
  const Vec3 position = {0.0, -(ground + scenario.height), 0.0};
  const Angles angles = {scenario.heading * kRadiansPerDegree, 0.0, 0.0};
  FlightModel::SetState(position, scenario.velocity, angles, scenario.mode, scenario.crashes,
                        scenario.startKind, scenario.fuelPercent, scenario.gearDown,
                        scenario.brakes, scenario.deckLock, scenario.altitudeHold,
                        scenario.hoverHold);
  FlightModel::SetWeather(scenario.windDirection, scenario.windSpeed, scenario.gust,
                          scenario.temperature, scenario.pressure);
  for (const TracePayload& p : scenario.payloads)
    FlightModel::SetPayloadPosition(p.slot, p.x, p.y, p.z);
  // Rounds to the nearest step, so a quotient of 99.9999 from inexact division gives 100 steps and
  // not 99.
  steps_ = int(std::lround(scenario.duration / kTraceStep));
}

// Works out the stick positions for the step about to run, from the scenario alone. Events are
// taken in list order and not by time: of those on one axis that have started, the last in the
// list wins, even if another began later. An axis without a started event reads 0.
PilotControls FlightTraceRun::Controls() const {
  double value[4] = {0, 0, 0, 0};
  const double t = index_ * kTraceStep;
  for (const TraceEvent& e : scenario_.events) {
    if (e.kind != TraceEvent::Hold && e.kind != TraceEvent::Ramp) continue;
    // StepAt rounds up to the first step not before the event. Its small allowance absorbs
    // division error, so 3.0000000004 steps count as 3 while 3.2 become 4.
    if (StepAt(e.start) > index_) continue;
    double v = e.to;
    // A ramp from 0 to 1 between 2 s and 4 s gives 0.5 at 3 s. From its end on, the axis stays at
    // the final value.
    if (e.kind == TraceEvent::Ramp && t < e.end)
      v = e.from + (e.to - e.from) * (t - e.start) / (e.end - e.start);
    value[int(e.axis)] = v;
  }
  PilotControls c{};
  c.collective = value[int(TraceAxis::Collective)];
  c.pedal = value[int(TraceAxis::Pedal)];
  c.cyclicPitch = value[int(TraceAxis::CyclicPitch)];
  c.cyclicBank = value[int(TraceAxis::CyclicBank)];
  c.collectiveFromKeys = scenario_.fromKeys[int(TraceAxis::Collective)];
  c.pedalFromKeys = scenario_.fromKeys[int(TraceAxis::Pedal)];
  c.pitchFromKeys = scenario_.fromKeys[int(TraceAxis::CyclicPitch)];
  c.bankFromKeys = scenario_.fromKeys[int(TraceAxis::CyclicBank)];
  return c;
}

// A button goes down with counter 1 (pressed this step) and up with 0
// (released this step), as the input layer's decoding leaves them.
void FlightTraceRun::ApplyButtons() {
  for (const TraceEvent& e : scenario_.events) {
    const int at = StepAt(e.start);
    // Stick events need no action, so a negative id is mapped to slot 0 just to form a valid
    // reference; the tests on kind below keep such events from writing to it.
    ActionState& a = gFlightModel.actions[e.action < 0 ? 0 : e.action];
    if (e.kind == TraceEvent::Press || e.kind == TraceEvent::Tap) {
      if (at == index_) a.counter = 1;
      // A tap due at step 5 sets the counter to 1 there and back to 0 at step 6.
      if (e.kind == TraceEvent::Tap && at + 1 == index_) a.counter = 0;
    } else if (e.kind == TraceEvent::Release && at == index_) {
      a.counter = 0;
    }
  }
}

bool FlightTraceRun::Step(std::string* error) {
  // Masses are set before each step, while the positions were set once in the constructor. Buttons
  // and controls must both be worked out before index_ goes up, as both compare their events with
  // it.
  for (const TracePayload& p : scenario_.payloads) FlightModel::SetPayloadMass(p.slot, p.kg);
  ApplyButtons();
  output_ = FlightModel::Step(kTraceStep, Controls());
  ++index_;
  // The state is checked before the output, so when both are bad the message names the state
  // value. index_ has already gone up, so the number in the message matches the CSV row of the
  // same step.
  std::string bad = FirstNonFiniteFlightValue(gFlightModel);
  if (bad.empty()) {
    VisitFlightOutput(output_, [&](const char* column, double v) {
      if (bad.empty() && !std::isfinite(v)) bad = std::string("output ") + column;
    });
  }
  if (bad.empty()) return true;
  if (error) *error = "step " + std::to_string(index_) + ": " + bad + " is not finite";
  return false;
}

std::string TraceCsvHeader() {
  std::string header = "step,time";
  VisitFlightOutput(FlightModelOutput{}, [&](const char* column, double) {
    header += ",";
    header += column;
  });
  for (const StateColumn& c : kStateColumns) {
    header += ",";
    header += c.name;
  }
  return header + "\n";
}

// Writes the output from its argument but the state columns from gFlightModel, so the two agree
// only right after the step that made the output. The time is a product and not a running sum,
// which keeps rounding errors from building up.
std::string TraceCsvRow(int step, const FlightModelOutput& output) {
  std::string row = std::to_string(step);
  AppendNumber(row, step * kTraceStep);
  VisitFlightOutput(output, [&](const char*, double v) { AppendNumber(row, v); });
  for (const StateColumn& c : kStateColumns) AppendNumber(row, c.get(gFlightModel));
  return row + "\n";
}

// The first row is step 1; the start state gets none. A result of false means either a value that
// is not finite, described in error, or a failed stream, for which error is not set.
bool RunTrace(const TraceScenario& scenario, std::ostream& csv, std::string* error) {
  FlightTraceRun run(scenario);
  csv << TraceCsvHeader();
  while (!run.Done()) {
    const bool ok = run.Step(error);
    // Written before the result is tested, so the table ends with the row of the step that failed.
    csv << TraceCsvRow(run.StepIndex(), run.Output());
    if (!ok) return false;
  }
  return bool(csv);
}
