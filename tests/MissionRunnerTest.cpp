#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

// The demo missions flown headless by kvl2-mission: each row's script, the
// result columns the debriefing would show, and what the log must not say.
// A failing row prints the runner's transcript.
namespace {

struct RunnerOutput {
  std::string out;
  int status = -1;
  std::string log;
};

RunnerOutput RunMission(int index, const std::string& script, const std::string& dir) {
  RunnerOutput r;
  const std::string command = std::string(KVL2_MISSION_BIN) + " --dir '" + dir + "' " +
                              std::to_string(index) + " '" + KVL2_TEST_DATA_DIR + "/missions/" +
                              script + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int rc = ::pclose(pipe);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.log = ReadTestFile(dir + "/dat/kvl2.log");
  return r;
}

// The lines that are the flight's own: the step-numbered transcript, the
// placement and the result (the log's echo holds load times).
std::string Flight(const std::string& out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line)) {
    bool step = line.size() > 7 && line[6] == ' ' && line.find_first_not_of(' ') < 6 &&
                std::isdigit(static_cast<unsigned char>(line[5]));
    if (step || line.rfind("result ", 0) == 0 || line.rfind("site ", 0) == 0 ||
        line.rfind("subject ", 0) == 0)
      kept += line + "\n";
  }
  return kept;
}

std::string Field(const std::string& out, const std::string& key) {
  std::istringstream in(out);
  std::string line;
  const std::string head = "result " + key + " ";
  while (std::getline(in, line))
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  return "(missing)";
}

std::vector<std::string> Errors(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  std::vector<std::string> errors;
  while (std::getline(in, line))
    if (line.rfind("result error ", 0) == 0) errors.push_back(line.substr(13));
  return errors;
}

struct Row {
  const char* name;
  int index;
  const char* script;
  int outcome;
  const char* objectives;  // achieved/total
  const char* points;      // the "points" result line
  std::vector<std::string> errors;
  int missionDone;
  const char* pending;  // why the row cannot fly yet; null when it flies
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

class MissionRows : public ::testing::TestWithParam<Row> {};

TEST_P(MissionRows, FliesToItsResult) {
  const Row& row = GetParam();
  if (row.pending) GTEST_SKIP() << row.pending;
  ScopedTempDir dir;
  RunnerOutput r = RunMission(row.index, row.script, dir.Path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Field(r.out, "outcome"), std::to_string(row.outcome)) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "objectives"), row.objectives) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "points").substr(0, std::string(row.points).size()), row.points)
      << Flight(r.out);
  EXPECT_EQ(Errors(r.out), row.errors) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "mission-done"), std::to_string(row.missionDone));
  EXPECT_EQ(r.log.find("couldn\xB4t"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("unable"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, MissionRows,
    ::testing::Values(
        // Free flight has no objectives: its own texts and no outcome or
        // goal points.
        Row{"FreeFlight", 11, "freeflight.txt", 2, "0/0", "outcome -1000 goals -1000 time -1000",
            {"\"No mistakes made\""}, 0, nullptr},
        Row{"Inspect", 6, "inspect.txt", 1, "1/1", "outcome ", {"\"No mistakes made\""}, 1,
            "the cabin code does not write the mission's door point yet"},
        // Home before the site is done: not completed, no points.
        Row{"LeaveEarly", 0, "leave-early.txt", 2, "0/1", "outcome 0 goals 0 time -1000",
            {"\"No mistakes made\""}, 0, nullptr},
        // From the engine start: off the ground while the ready call-out
        // still plays records kind 12; after it, nothing.
        Row{"LiftOffBeforeReady", 0, "early-liftoff.txt", 2, "0/1", "outcome 0 goals 0",
            {"\"Lifted off before the crew reported ready\""}, 0, nullptr},
        Row{"LiftOffAfterReady", 0, "ready-liftoff.txt", 2, "0/1", "outcome 0 goals 0",
            {"\"No mistakes made\""}, 0, nullptr},
        Row{"TotalCrash", 0, "crash.txt", 0, "0/1", "outcome 0 goals 0 time -1000 damage -10",
            {"\"The helicopter crashed\""}, 0, nullptr}),
    RowName);

// Same tick count, separate processes: the same flight to the last line.
TEST(MissionRunner, SameSeedSameTranscriptAndResult) {
  ScopedTempDir a, b;
  RunnerOutput first = RunMission(11, "freeflight.txt", a.Path());
  RunnerOutput second = RunMission(11, "freeflight.txt", b.Path());
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_FALSE(Flight(first.out).empty());
  EXPECT_EQ(Flight(first.out), Flight(second.out));
}

// Another tick count places the mission's objects elsewhere.
TEST(MissionRunner, AnotherSeedPlacesTheObjectsElsewhere) {
  ScopedTempDir a, b;
  RunnerOutput first = RunMission(6, "seed-a.txt", a.Path());
  RunnerOutput second = RunMission(6, "seed-b.txt", b.Path());
  auto subject = [](const std::string& out) {
    size_t at = out.find("\nsubject ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at + 1) - at);
  };
  ASSERT_FALSE(subject(first.out).empty()) << first.out;
  ASSERT_FALSE(subject(second.out).empty()) << second.out;
  EXPECT_NE(subject(first.out), subject(second.out));
}

// A script that cannot be read is refused with its line, before any flight.
TEST(MissionRunner, MalformedScriptIsRefusedWithItsLine) {
  ScopedTempDir dir;
  WriteTestFile(dir.Path() + "/bad.txt", "seed 5\nstart 7\n");
  const std::string command = std::string(KVL2_MISSION_BIN) + " 11 '" + dir.Path() + "/bad.txt' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = ::pclose(pipe);
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
  EXPECT_NE(out.find("script line 2"), std::string::npos) << out;
}

}  // namespace
