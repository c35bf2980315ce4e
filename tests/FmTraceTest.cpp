// kvl2-fmtrace and its scenarios under tests/data/fmtrace: every scenario
// runs with finite values, repeats bit for bit, meets its physics anchors
// and matches its recorded trace (tests/data/fmtrace/NAME.golden.csv, every
// 90th step and the last; KVL2_UPDATE_GOLDEN=1 records them anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "heli/flight/FlightModel.h"
#include "tests/FlightModelTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/FlightStateFields.h"
#include "tools/FlightTrace.h"

namespace {

// Runs scripted flight scenarios and judges the CSV text they produce. Trace loads a scenario,
// runs it in process and returns the CSV. ParseCsv turns that text into numbers that the tests
// address by row and column name. RunTool gets the same kind of text from the command line
// program, so the two outputs can be compared directly. The physics tests check a few rows or
// limits per scenario, while the golden test compares sampled rows across the full width. The
// simulation works on globals such as gFlightWorld, so Trace restores the default world after a
// run.
const std::string kDataDir = std::string(KVL2_TEST_DATA_DIR) + "/fmtrace/";
const char* const kScenarios[] = {"hover",         "coldstart",    "freefall",   "slopewind",
                                  "sealanding",    "direct",       "rhover",     "rground",
                                  "rautorotation", "rforwardauto", "rgovernor",  "roverspeed",
                                  "rhoverhold"};

struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
  int Column(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return int(i);
    // ADD_FAILURE does not stop the test: the failure is recorded, then the caller reads column 0
    // and carries on.
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  // Looks the column up by name on each call. The row is not range checked, so it must be below
  // rows.size().
  double At(size_t row, const std::string& name) const { return rows[row][Column(name)]; }
};

// getline yields no cell after a trailing comma, so "a,b," gives two cells and an empty line gives
// none. Quotes have no special meaning.
std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

Csv ParseCsv(const std::string& text) {
  Csv csv;
  std::stringstream in(text);
  std::string line;
  if (std::getline(in, line)) csv.header = SplitCommas(line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    // A cell that does not start with a number reads as 0.0; the count check below catches rows
    // with missing or extra cells.
    for (const std::string& cell : SplitCommas(line)) row.push_back(std::strtod(cell.c_str(), nullptr));
    EXPECT_EQ(row.size(), csv.header.size()) << line;
    csv.rows.push_back(row);
  }
  return csv;
}

std::string Trace(const std::string& name) {
  TraceScenario scenario;
  std::string error;
  EXPECT_TRUE(LoadTraceScenario(kDataDir + name + ".txt", &scenario, &error)) << error;
  std::ostringstream csv;
  EXPECT_TRUE(RunTrace(scenario, csv, &error)) << name << ": " << error;
  // The world is a global that outlives the run; without this reset one scenario's settings would
  // carry over into the next trace.
  gFlightWorld = DefaultFlightWorld();
  return csv.str();
}

// The recorded rows: every 90th step and the last.
std::string Sampled(const std::string& trace) {
  std::stringstream in(trace);
  std::string line, out;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  for (size_t i = 0; i < lines.size(); ++i)
    if (i == 0 || i % 90 == 0 || i + 1 == lines.size()) out += lines[i] + "\n";
  return out;
}

// Standard error is merged into the returned text so tests can look for messages in it. If popen
// fails, *status keeps the caller's value; -1 means the process did not exit normally.
std::string RunTool(const std::string& scenarioPath, int* status) {
  const std::string command = std::string(KVL2_FMTRACE_BIN) + " '" + scenarioPath + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the process and returns a wait status, not the exit code, hence the macros
  // below. It comes after the read loop has reached the end of the output.
  const int rc = ::pclose(pipe);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST(FmTrace, HeaderHoldsEveryOutputFieldThenTheMainState) {
  const std::string text = TraceCsvHeader();
  ASSERT_EQ(text.back(), '\n');
  // The newline is cut off first, or it would stick to the last column name.
  const std::vector<std::string> header = SplitCommas(text.substr(0, text.size() - 1));
  ASSERT_GE(header.size(), 2u);
  EXPECT_EQ(header[0], "step");
  EXPECT_EQ(header[1], "time");
  std::vector<std::string> output;
  VisitFlightOutput(FlightModelOutput{}, [&](const char* c, double) { output.push_back(c); });
  // A fixed count, so adding or removing an output field means changing this number too.
  EXPECT_EQ(output.size(), 71u) << "53 fields, vectors and arrays expanded";
  for (size_t i = 0; i < output.size(); ++i) EXPECT_EQ(header[2 + i], output[i]);
  for (const char* state : {"fm_x", "fm_vz", "yaw", "roll", "r", "engine1_torque_nm",
                            "collective_input", "pedal", "tank1_content"})
    EXPECT_NE(std::find(header.begin(), header.end(), state), header.end()) << state;
}

TEST(FmTrace, ScenariosRepeatBitForBitAndMatchTheirRecordedTraces) {
  // The variable's presence is what counts; even the value 0 turns recording on.
  const bool update = std::getenv("KVL2_UPDATE_GOLDEN") != nullptr;
  for (const char* name : kScenarios) {
    const std::string first = Trace(name);
    // The second run happens in the same process, so state left behind by the first one shows up
    // here as well.
    EXPECT_EQ(first, Trace(name)) << name << " does not repeat";
    const std::string golden = kDataDir + name + ".golden.csv";
    const std::string sampled = Sampled(first);
    if (update) {
      WriteTestFile(golden, sampled);
      continue;
    }
    const Csv want = ParseCsv(ReadTestFile(golden));
    const Csv got = ParseCsv(sampled);
    // These two must be fatal, because the loops below index the recorded rows by the sizes of the
    // new ones.
    ASSERT_EQ(got.header, want.header) << name;
    ASSERT_EQ(got.rows.size(), want.rows.size()) << name;
    for (size_t r = 0; r < got.rows.size(); ++r) {
      for (size_t c = 0; c < got.header.size(); ++c) {
        const double a = got.rows[r][c], b = want.rows[r][c];
        // The absolute part covers values near zero, the relative part large ones: a recorded 500
        // allows a difference of about 5.01e-7, a recorded 0 allows 1e-9.
        EXPECT_NEAR(a, b, 1e-9 + 1e-9 * std::fabs(b))
            << name << " step " << got.rows[r][0] << " " << got.header[c];
      }
    }
  }
}

TEST(FmTrace, ToolWritesTheSameTraceAsTheLibrary) {
  int status = -1;
  const std::string out = RunTool(kDataDir + "hover.txt", &status);
  EXPECT_EQ(status, 0) << out.substr(0, 400);
  // Since standard error is merged in, equality also means the tool printed nothing besides the
  // trace.
  EXPECT_EQ(out, Trace("hover"));
  const Csv csv = ParseCsv(out);
  EXPECT_EQ(csv.rows.size(), 300u);
  // 300 rows ending at 10 s fit 30 steps a second, with row 0 written after the first step. The
  // fixed row numbers in the tests below rest on this: row i is at (i + 1) / 30 s.
  EXPECT_NEAR(csv.At(299, "time"), 10.0, 1e-9);
}

TEST(FmTrace, ToolRefusesABadScenario) {
  ScopedTempDir dir;
  WriteTestFile("bad.txt", "mode 1\nstart 2 fifty\n");
  int status = -1;
  const std::string out = RunTool(dir.Path() + "/bad.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("line 2: bad start height"), std::string::npos) << out;
  RunTool(dir.Path() + "/missing.txt", &status);
  EXPECT_EQ(status, 1);
}

TEST(FmTrace, PhysicsAnchors) {
  {
    const Csv c = ParseCsv(Trace("hover"));
    const double z0 = c.At(0, "fm_z");
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_NEAR(c.At(i, "fm_z"), z0, 0.6) << i;
    EXPECT_NEAR(c.At(c.rows.size() - 1, "rotor_rpm"), 350.0, 1.0);
  }
  {
    const Csv c = ParseCsv(Trace("freefall"));
    const size_t last = c.rows.size() - 1;  // 3 s
    // Free fall for 3 s gives a speed of 29.46 downwards and a drop of 44.19, each allowed to be
    // off by 6 percent.
    EXPECT_NEAR(c.At(last, "fm_vz"), -9.82 * 3.0, 9.82 * 3.0 * 0.06);
    EXPECT_NEAR(c.At(0, "fm_z") - c.At(last, "fm_z"), 0.5 * 9.82 * 9.0, 0.5 * 9.82 * 9.0 * 0.06);
  }
  {
    const Csv c = ParseCsv(Trace("coldstart"));
    // 0 stands for "not reached yet". If a threshold is never met, the index stays at row 0, whose
    // early time fails the lower limits below.
    size_t idle = 0, spun = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      if (!idle && c.At(i, "engine1_ng") >= 75.0) idle = i;
      if (!spun && c.At(i, "rotor_rpm") >= 345.0) spun = i;
    }
    EXPECT_GT(c.At(idle, "time"), 15.0) << "a cold engine starts slowly";
    EXPECT_LT(c.At(idle, "time"), 20.0);
    EXPECT_GT(c.At(spun, "time"), 21.0);
    EXPECT_GT(c.At(c.rows.size() - 1, "fm_z"), c.At(0, "fm_z") + 10.0) << "climbed away";
  }
  {
    const Csv c = ParseCsv(Trace("sealanding"));
    int contacts = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) contacts += c.At(i, "contact_count") > 0;
    EXPECT_GT(contacts, 0);
    EXPECT_NEAR(c.At(c.rows.size() - 1, "fm_z"), 1.0, 0.2) << "resting on the water";
  }
  {
    const Csv c = ParseCsv(Trace("direct"));
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.At(i, "fm_vz"), 0.0);
  }
}

TEST(FmTrace, RealisticPhysicsAnchors) {
  const double pi = 3.14159265;
  // Hover induced velocity of momentum theory, sqrt(W / (2 rho A)).
  auto inducedVelocity = [&](const Csv& c, size_t row) {
    // 36 is the rotor radius squared, so pi * 36 is the disc area. A mass of 2400 at density 1.225
    // gives about 9.2 m/s.
    return std::sqrt(c.At(row, "mass") * 9.82 / (2.0 * c.At(row, "density") * pi * 36.0));
  };
  // Turns rpm into radians per second with pi / 30: 350 rpm is about 36.65 rad/s, so 10000 Nm from
  // both engines together gives about 312 kW.
  auto rotorPower = [](const Csv& c, size_t row) {
    return (c.At(row, "engine1_torque_nm") + c.At(row, "engine2_torque_nm")) * 0.85 *
           c.At(row, "rotor_rpm") * 3.14159265 / 30.0;
  };
  // Kept outside the blocks because the ground effect check compares its power with this run's.
  const Csv hover = ParseCsv(Trace("rhover"));
  const size_t last = hover.rows.size() - 1;
  {
    // Skips the first ten seconds, so the limits apply to the later part of the hover.
    for (size_t i = 300; i < hover.rows.size(); ++i) {
      EXPECT_NEAR(hover.At(i, "fm_z"), 500.0, 0.5) << i;
      EXPECT_NEAR(hover.At(i, "rotor_rpm"), 350.0, 1.0) << i;
    }
    // Figure of merit: the ideal power W vh over the power spent.
    const double merit = hover.At(last, "mass") * 9.82 * inducedVelocity(hover, last) /
                         rotorPower(hover, last);
    EXPECT_GT(merit, 0.5);
    EXPECT_LT(merit, 0.9);
  }
  {
    const Csv ground = ParseCsv(Trace("rground"));
    const size_t end = ground.rows.size() - 1;
    EXPECT_NEAR(ground.At(end, "fm_z"), 5.0, 0.5);
    EXPECT_LT(rotorPower(ground, end), 0.9 * rotorPower(hover, last)) << "ground effect";
  }
  // Set by the vertical autorotation block and read by the forward one, so their order matters.
  double verticalSink = 0.0;
  {
    const Csv c = ParseCsv(Trace("rautorotation"));
    const size_t end = c.rows.size() - 1;
    EXPECT_LT(c.At(115, "rotor_rpm"), 0.85 * 350.0) << "no power: the rotor slows";
    EXPECT_NEAR(c.At(end, "rotor_rpm"), 350.0, 35.0) << "the low collective holds it";
    // Compares with the speed ten seconds earlier; the scenario must have more than 300 rows, or
    // the unsigned index wraps.
    EXPECT_NEAR(c.At(end, "rotor_rpm"), c.At(end - 300, "rotor_rpm"), 10.0) << "steady";
    verticalSink = -c.At(end, "fm_vz");
    const double ratio = verticalSink / inducedVelocity(c, end);
    EXPECT_GT(ratio, 1.3) << "vertical autorotation sinks at 1.5 to 2 vh";
    EXPECT_LT(ratio, 2.2);
  }
  {
    const Csv c = ParseCsv(Trace("rforwardauto"));
    EXPECT_LT(-c.At(c.rows.size() - 1, "fm_vz"), 0.9 * verticalSink);
  }
  {
    const Csv c = ParseCsv(Trace("rgovernor"));
    // Row 310 is about 10.4 s in. The index is tied to the scenario's timing, so moving the step
    // there means moving it here.
    EXPECT_LT(c.At(310, "rotor_rpm"), 348.0) << "the step draws the rotor down";
    EXPECT_NEAR(c.At(c.rows.size() - 1, "rotor_rpm"), 350.0, 1.0) << "the governor recovers";
  }
  {
    const Csv c = ParseCsv(Trace("roverspeed"));
    // Gathers the largest roll rate while the rotor is above 472.5 rpm. If that speed is never
    // reached it stays 0 and the check fails.
    double shake = 0.0;
    for (size_t i = 0; i < c.rows.size(); ++i)
      if (c.At(i, "rotor_rpm") > 1.35 * 350.0) shake = std::max(shake, std::fabs(c.At(i, "p")));
    EXPECT_GT(shake, 0.1) << "overspeed vibration";
  }
  {
    const Csv c = ParseCsv(Trace("rhoverhold"));
    const size_t end = c.rows.size() - 1;
    // Row 899 is at 30 s, before the beeps have raised the height. Two of them at 0.9144 m each
    // move the target from 10 to about 11.83.
    EXPECT_NEAR(c.At(899, "fm_z"), 10.0, 0.2) << "held";
    EXPECT_NEAR(std::hypot(c.At(899, "fm_x"), c.At(899, "fm_y")), 0.0, 3.0) << "held in place";
    EXPECT_NEAR(c.At(end, "fm_z"), 10.0 + 2.0 * 0.9144, 0.2) << "two beeps up";
    EXPECT_EQ(c.At(end, "hover_hold"), 1.0);
  }
}

TEST(FmTrace, ScenarioErrorsNameTheirLine) {
  // Comment and blank lines count towards the reported line number, as the "fuel" case shows. The
  // two ramp cases share one message: one ends before it starts, the other runs past 3600 s.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"mode 4\n", "line 1: bad mode (0 to 3)"},
      {"# comment\n\nfuel\n", "line 3: 'fuel' takes 1 values"},
      {"ground hills 3\n", "line 1: bad ground (flat, slope or sea)"},
      {"at 1 press \"No Such Button\"\n", "line 1: bad action"},
      {"at 1 press \"Fuel Engine 1\n", "line 1: unclosed quote"},
      {"ramp 3 2 collective 0 1\n", "line 1: bad ramp times (up to 3600 s)"},
      {"ramp 3 4000 collective 0 1\n", "line 1: bad ramp times (up to 3600 s)"},
      {"at 66666666666661.5 tap \"Rotor Brake\"\n", "line 1: bad time (up to 3600 s)"},
      {"payload 10 80 0 0 0\n", "line 1: bad payload slot"},
      {"duration 0\n", "line 1: bad duration (up to 3600 s)"},
      {"weather 0 nan 0 15 1013\n", "line 1: bad weather"},
      {"wobble 1\n", "line 1: unknown word 'wobble'"},
      {"velocity 0 2000 0\n", "line 1: bad velocity"},
      {"start 2 1e300\n", "line 1: bad start height"},
      {"payload 2 1e9 0 0 0\n", "line 1: bad payload mass"},
  };
  for (const auto& c : cases) {
    TraceScenario s;
    std::string error;
    EXPECT_FALSE(ParseTraceScenario(c.text, &s, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  TraceScenario s;
  std::string error;
  // Action names match without regard to case, and a plain number is accepted in place of a name.
  ASSERT_TRUE(ParseTraceScenario("at 2 tap \"fuel engine 2\"\nat 3 press 17\n", &s, &error)) << error;
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].action, kActionFuelEngine2);
  EXPECT_EQ(s.events[1].action, kActionRotorBrake);
}

TEST(FmTrace, TheFinitenessCheckNamesTheField) {
  FlightHarness h;
  EXPECT_EQ(FirstNonFiniteFlightValue(gFlightModel), "");
  gFlightModel.turbulence[17] = NAN;
  EXPECT_EQ(FirstNonFiniteFlightValue(gFlightModel), "turbulence[17]");
  // Each bad value is put back before the next is set, because the check reports just the first
  // one it finds and a leftover could hide the next.
  gFlightModel.turbulence[17] = 0.0;
  gFlightModel.model.engines[1].torque = INFINITY;
  EXPECT_EQ(FirstNonFiniteFlightValue(gFlightModel), "engines[1].torque");
  gFlightModel.model.engines[1].torque = 0.0;
  gFlightModel.velocity.z = NAN;
  EXPECT_EQ(FirstNonFiniteFlightValue(gFlightModel), "velocity[2]");
}

}  // namespace
