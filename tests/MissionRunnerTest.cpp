#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

FILE* StartMission(int index, const std::string& script, const std::string& dir,
                   const std::string& options = "") {
  const std::string command = std::string(KVL2_MISSION_BIN) + " --dir '" + dir + "' " + options +
                              std::to_string(index) + " '" + KVL2_TEST_DATA_DIR + "/missions/" +
                              script + "' 2>&1";
  return ::popen(command.c_str(), "r");
}

// Where the rows keep their screenshots for review: next to the runner, in
// the build folder.
std::string ShotFolder() {
  return (std::filesystem::path(KVL2_MISSION_BIN).parent_path() / "mission-shots").string();
}

// A mission screenshot as the player sees it, checked as the session test
// checks its own: the 640 x 480 frame with the sky above, ground or sea
// below, something of the helicopter's red and the console's dark
// background in the lower right corner. Empty when it passes.
std::string CheckMissionShot(const std::string& shot) {
  const ShotPixels pixels(shot, 640, 480);
  if (!pixels.Valid()) return "not a 640 x 480 screenshot";
  auto where = [&](int x0, int y0, int x1, int y1, auto test) {
    return pixels.Count(x0, y0, x1, y1, test);
  };
  auto sky = [](auto c) { return c[2] > c[0] + 10 && c[2] > 130; };
  std::string failed;
  if (where(0, 0, 640, 60, sky) < 10000) failed += " sky";
  // Below the horizon, above the instruments: the ground's grey, brown or
  // green, or the sea's darker blue, not the sky's.
  if (where(0, 300, 640, 340, [&](auto c) { return !sky(c) || c[2] < 170; }) < 12000)
    failed += " ground or sea";
  if (where(0, 0, 640, 350, [](auto c) { return c[0] > 2 * c[1] + 20 && c[0] > 50; }) < 20)
    failed += " helicopter's red";
  if (where(560, 420, 640, 480, [](auto c) { return c[0] < 60 && c[2] < 80; }) < 1500)
    failed += " console";
  return failed;
}

RunnerOutput Finish(FILE* pipe, const std::string& dir) {
  RunnerOutput r;
  if (!pipe) return r;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int rc = ::pclose(pipe);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.log = ReadTestFile(dir + "/dat/kvl2.log");
  return r;
}

RunnerOutput RunMission(int index, const std::string& script, const std::string& dir) {
  return Finish(StartMission(index, script, dir), dir);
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
  const char* shot = nullptr;  // the screenshot its script takes, kept for review
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

class MissionRows : public ::testing::TestWithParam<Row> {};

TEST_P(MissionRows, FliesToItsResult) {
  const Row& row = GetParam();
  if (row.pending) GTEST_SKIP() << row.pending;
  // Twice at once in separate processes with the same tick count: the same
  // flight to the last line.
  // The first saves the row's screenshot, at the game's flight size; the
  // twin, drawing small and saving nothing, still flies the same flight.
  ScopedTempDir dir, again;
  const std::string shot = row.shot ? ShotFolder() + "/" + row.shot : std::string();
  if (row.shot) std::filesystem::remove(shot);
  FILE* first = StartMission(row.index, row.script, dir.Path(),
                             row.shot ? "--size 640x480 --shots '" + ShotFolder() + "' " : "");
  FILE* second = StartMission(row.index, row.script, again.Path());
  RunnerOutput r = Finish(first, dir.Path());
  RunnerOutput twin = Finish(second, again.Path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Flight(r.out), Flight(twin.out));
  if (row.shot) EXPECT_EQ(CheckMissionShot(ReadTestFile(shot)), "") << shot;
  EXPECT_EQ(Field(r.out, "outcome"), std::to_string(row.outcome)) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "objectives"), row.objectives) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "points").substr(0, std::string(row.points).size()), row.points)
      << Flight(r.out);
  EXPECT_EQ(Errors(r.out), row.errors) << Flight(r.out);
  EXPECT_EQ(Field(r.out, "mission-done"), std::to_string(row.missionDone));
  EXPECT_EQ(r.log.find("couldn\xB4t"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("unable"), std::string::npos) << r.log;
}

// A clean script's result: every goal, 5 outcome points and 2 a goal, no
// time limit, no damage, no mistakes.
const std::vector<std::string> kNoMistakes = {"\"No mistakes made\""};
constexpr const char* kClean = "outcome 5 goals 2 time -1000 damage 0 errors 0";

INSTANTIATE_TEST_SUITE_P(
    Demo, MissionRows,
    ::testing::Values(
        // The twelve demo missions, each flown clean by the teleport pilot.
        Row{"LandAndPickup", 0, "landpickup.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "landpickup.BMP"},
        Row{"LandAndDeliver", 1, "landdeliver.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "landdeliver.BMP"},
        Row{"LandOnObjectAndPickup", 2, "pontonpickup.txt", 1, "1/1", kClean, kNoMistakes, 1,
            nullptr, "pontonpickup.BMP"},
        Row{"LandOnObjectAndDeliver", 3, "pontondeliver.txt", 1, "1/1", kClean, kNoMistakes, 1,
            nullptr, "pontondeliver.BMP"},
        Row{"DirectHoisting", 4, "directhoist.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "directhoist.BMP"},
        // A search counts no goals left whatever it holds: 2 of 2 from the
        // start, and both survivors brought in for 4 goal points.
        Row{"SearchForSurvivors", 5, "searchsea.txt", 1, "2/2",
            "outcome 5 goals 4 time -1000 damage 0 errors 0", kNoMistakes, 1, nullptr,
            "searchsea.BMP"},
        Row{"Inspect", 6, "inspect.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "inspect.BMP"},
        Row{"HoistPickup", 7, "hoistpickup.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "hoistpickup.BMP"},
        Row{"HoistDeliver", 8, "hoistdeliver.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "hoistdeliver.BMP"},
        Row{"Fire", 9, "fire.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "fire.BMP"},
        Row{"RescueSwimmer", 10, "swimmer.txt", 1, "1/1", kClean, kNoMistakes, 1, nullptr, "swimmer.BMP"},
        // Free flight has no objectives: its own texts and no outcome or
        // goal points.
        Row{"FreeFlight", 11, "freeflight.txt", 2, "0/0", "outcome -1000 goals -1000 time -1000",
            kNoMistakes, 0, nullptr, "freeflight.BMP"},
        // The closed-loop pilot, on the stick axes with only the instruments,
        // the pointer and the console, to the same result columns.
        Row{"ClosedLoopLandAndPickup", 0, "closed-landpickup.txt", 1, "1/1", kClean, kNoMistakes, 1,
            nullptr},
        Row{"ClosedLoopRescueSwimmer", 10, "closed-swimmer.txt", 1, "1/1", kClean, kNoMistakes, 1,
            nullptr},
        // Mistakes on purpose, each with its error line and penalty.
        Row{"CableOutOver40Knots", 7, "cable-over-40.txt", 2, "0/1",
            "outcome 0 goals 0 time -1000 damage 0 errors -1",
            {"\"Flew faster than 40 KIAS with the cable out\""}, 0, nullptr},
        Row{"LiftOffWithTheStretcherTeamOut", 0, "stretcher-liftoff.txt", 2, "0/1",
            "outcome 0 goals 0 time -1000 damage 0 errors -1",
            {"\"Lifted off while the stretcher team was out\""}, 0, nullptr},
        Row{"SwimmerDroppedFromAbove5Metres", 10, "swimmer-high.txt", 2, "0/1",
            "outcome 0 goals 0 time -1000 damage 0 errors -2",
            {"\"Swimmer dropped from above 15 ft radar altitude\""}, 0, nullptr},
        // Home before the site is done: not completed, no points.
        Row{"LeaveEarly", 0, "leave-early.txt", 2, "0/1", "outcome 0 goals 0 time -1000",
            kNoMistakes, 0, nullptr},
        // From the engine start: off the ground while the ready call-out
        // still plays records kind 12; after it, nothing.
        Row{"LiftOffBeforeReady", 0, "early-liftoff.txt", 2, "0/1", "outcome 0 goals 0",
            {"\"Lifted off before the crew reported ready\""}, 0, nullptr},
        Row{"LiftOffAfterReady", 0, "ready-liftoff.txt", 2, "0/1", "outcome 0 goals 0", kNoMistakes,
            0, nullptr},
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

// The game's own window (headless here) with its render thread drawing
// every step's frame: the same flight as drawn in memory, and the shot the
// render thread took on its dump file's way.
TEST(MissionRunner, WindowModeFliesTheSameFlightAndTakesTheGamesScreenshot) {
  ScopedTempDir a, b, shots;
  FILE* windowed = StartMission(11, "freeflight.txt", a.Path(), "--window --shots '" + shots.Path() + "' ");
  FILE* plain = StartMission(11, "freeflight.txt", b.Path());
  RunnerOutput w = Finish(windowed, a.Path());
  RunnerOutput p = Finish(plain, b.Path());
  ASSERT_EQ(w.status, 0) << w.out;
  ASSERT_EQ(p.status, 0) << p.out;
  EXPECT_NE(Flight(w.out).find(" shot freeflight.BMP\n"), std::string::npos) << w.out;
  EXPECT_EQ(Flight(w.out), Flight(p.out));
  const std::string shot = ReadTestFile(shots.Path() + "/freeflight.BMP");
  EXPECT_EQ(CheckMissionShot(shot), "");
  WriteTestFile(ShotFolder() + "/freeflight-window.BMP", shot);
  // The dump file was moved, not left in the installation.
  EXPECT_FALSE(std::filesystem::exists(a.Path() + "/Kvl2Dump_000.BMP"));
}

// Drawn in memory at 320 x 240, the frame is laid out for that size: the
// sky at its top and the console's dark background in its own lower right
// corner, not the upper left quarter of a 640 x 480 frame.
TEST(MissionRunner, MemoryFrameIsLaidOutForItsOwnSize) {
  ScopedTempDir dir, shots;
  RunnerOutput r = Finish(
      StartMission(11, "freeflight.txt", dir.Path(), "--shots '" + shots.Path() + "' "), dir.Path());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string shot = ReadTestFile(shots.Path() + "/freeflight.BMP");
  const ShotPixels pixels(shot, 320, 240);
  ASSERT_TRUE(pixels.Valid()) << shot.size();
  const int sky = pixels.Count(0, 0, 320, 30, [](auto c) { return c[2] > c[0] + 10; });
  const int console =
      pixels.Count(285, 215, 320, 240, [](auto c) { return c[0] < 60 && c[2] < 80; });
  EXPECT_GE(sky, 5000);
  EXPECT_GE(console, 600);
}

// A shot names a file in the shot folder, nothing outside it.
TEST(MissionRunner, ShotNameOutsideTheShotFolderIsRefused) {
  ScopedTempDir dir, shots;
  WriteTestFile(dir.Path() + "/up.txt", "limit 100\nshot ../escaped.BMP\n");
  const std::string command = std::string(KVL2_MISSION_BIN) + " --dir '" + dir.Path() +
                              "' --shots '" + shots.Path() + "/in' 11 '" + dir.Path() +
                              "/up.txt' 2>&1";
  RunnerOutput r = Finish(::popen(command.c_str(), "r"), dir.Path());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("script line 2"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(shots.Path() + "/escaped.BMP"));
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
  RunnerOutput r = Finish(::popen(command.c_str(), "r"), dir.Path());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("script line 2"), std::string::npos) << r.out;
}

}  // namespace
