/*
 * Exercises how a pilot's career is stored and played through: the byte layout of the save block,
 * creating and loading numbered slots, picking missions, booking results and the text log beside
 * each save. The fixture swaps the language texts for their keys and blanks the high scores before
 * a test, then puts both globals back, because the code under test reads and writes them directly.
 * Most tests follow the order the pilot code expects: BeginNew picks the slot, the fields are
 * filled in, Create writes the files, and LogMission, Save or LoadSlot work on them afterwards.
 * Results are checked in memory and also in the files themselves, as raw bytes or exact text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "frontend/FrontEndState.h"
#include "frontend/campaign/Pilot.h"
#include "mission/data/MissionList.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"

namespace {

// Counts log lines written since it was made.
class LogCapture {
 public:
  LogCapture() { OpenLog("capture.log", "start"); }
  std::string Text() const {
    std::string bytes;
    ReadWholeFile("capture.log", bytes);
    return bytes;
  }
  // Searching resumes one character past the last hit, so overlapping matches count too. The file
  // is read afresh on each call, so the count covers what has been logged up to that moment.
  int Count(const std::string& part) const {
    std::string t = Text();
    int n = 0;
    for (size_t at = t.find(part); at != std::string::npos; at = t.find(part, at + 1)) ++n;
    return n;
  }
};

std::string ReadAll(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// Builds the value from single bytes, lowest first, so the check doesn't depend on the byte order
// or alignment rules of the host. Bytes 04 03 02 01 give 0x01020304.
uint32_t At32(const uint8_t* b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
// Copies the raw bits so floats can be compared exactly in the same integer table as the other
// fields; 0.75f gives 0x3F400000.
uint32_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

class PilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals must be copied before they are changed below, since TearDown restores them from
    // these copies. Otherwise later tests in the same process would see key names as texts and
    // blank scores.
    std::memcpy(savedRows_, gLanguageTextRows, sizeof savedRows_);
    // Each text reads as its key, so logs show which label stands where.
    for (LanguageTextRow& row : gLanguageTextRows)
      std::snprintf(row.text, sizeof row.text, "%s", row.key);
    savedConfig_ = gFrontEndState.config;
    for (HighScoreEntry& e : gFrontEndState.config.highScores) e = HighScoreEntry{};
  }
  void TearDown() override {
    std::memcpy(gLanguageTextRows, savedRows_, sizeof savedRows_);
    gFrontEndState.config = savedConfig_;
    gMissionList.Clear();
  }

  // Fills in only the name. Tests that care about it write the name again after BeginNew, so they
  // don't rely on it surviving that call.
  static Pilot Named(const char* name) {
    Pilot p;
    std::snprintf(p.save.name, sizeof p.save.name, "%s", name);
    return p;
  }

  // Status is 2 for an active pilot, 1 for a retired one and 0 for a dead one, the same codes as
  // in the save block.
  int CountScores(const char* name, int status) {
    int n = 0;
    for (const HighScoreEntry& e : gFrontEndState.config.highScores)
      if (std::strcmp(e.name, name) == 0 && e.status == status) ++n;
    return n;
  }

  // Puts the entry at the head, so the list runs in reverse order of the calls. Head and count are
  // changed together to keep the list consistent, and TearDown empties it through Clear.
  void AddMission(int id, int difficulty) {
    auto* e = new MissionListEntry;
    e->id = id;
    e->difficulty = difficulty;
    e->next = gMissionList.head;
    gMissionList.head = e;
    ++gMissionList.count;
  }

  // As a fixture member it is made anew for each test, before SetUp, and goes away after TearDown.
  ScopedTempDir dir_;
  LanguageTextRow savedRows_[kLanguageTextRowCount];
  ConfigBlock savedConfig_;
};

TEST_F(PilotTest, SaveBytesAtEveryOffset) {
  PilotSaveBlock b;
  std::snprintf(b.name, sizeof b.name, "Ann");
  b.immortal = 1;
  b.timeLimit = 0;
  b.physicsModel = 1;
  b.crashes = 0;
  b.replayOption = 1;
  b.realism = 0.75f;
  b.resultSum[0] = 7;
  b.resultSum[1] = 9;
  b.missionTime = 125.5f;
  b.flightTime = 99.25f;
  b.missionsFlown = 4;
  b.successfulMissions = 3;
  b.trainingMissions = 2;
  b.totalScore = -40;
  b.status = 1;
  b.pilotId = 0x01020304;
  b.missionSlots[0] = {11, 0};
  b.missionSlots[199] = {-5, 1};
  uint8_t out[PilotSaveBlock::kBytes];
  // The filler is non-zero so that a byte Encode fails to write shows up in the zero checks below
  // instead of passing by luck.
  std::memset(out, 0xAB, sizeof out);
  b.Encode(out);

  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {
      {0x0034, 1},     {0x003c, FloatBits(0.75f)}, {0x0040, 7},  {0x0044, 9},
      {0x0048, FloatBits(125.5f)}, {0x004c, FloatBits(99.25f)}, {0x0050, 0},
      {0x1334, 4},     {0x1338, 3},  {0x133c, 2},  {0x1340, uint32_t(-40)},
      {0x1344, 1},     {0x1348, 0x01020304},      {0x134c, 11}, {0x1350, 0},
      {0x134c + 8 * 199, uint32_t(-5)},           {0x1350 + 8 * 199, 1},
  };
  for (const Field& f : fields) EXPECT_EQ(At32(out, f.at), f.value) << "offset " << f.at;
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "Ann");
  const uint8_t bytes[][2] = {{0x32, 1}, {0x33, 0}, {0x38, 0}, {0x39, 1}, {0x3a, 0}, {0x3b, 0}};
  // The cast makes a failure print the offset as a number; a uint8_t would be streamed as a
  // character.
  for (const auto& f : bytes) EXPECT_EQ(out[f[0]], f[1]) << "offset " << int(f[0]);
  // Everything of the totals record past its five used fields stays zero.
  for (size_t i = 0x0054; i < 0x1334; ++i) ASSERT_EQ(out[i], 0) << "offset " << i;
  // The 200 mission slots take 8 bytes each, 1600 in all, and end the block: 4940 + 1600 = 6540
  // bytes.
  EXPECT_EQ(0x134c + 1600u, PilotSaveBlock::kBytes);

  PilotSaveBlock back;
  ASSERT_TRUE(PilotSaveBlock::Decode(out, sizeof out, back, nullptr));
  uint8_t again[PilotSaveBlock::kBytes];
  // Comparing encoded bytes covers the whole block, including slots and gaps the table above
  // doesn't list, and avoids comparing struct padding.
  back.Encode(again);
  EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);
}

TEST_F(PilotTest, CreateThenLoadSlotRoundTrip) {
  Pilot p = Named("Bo");
  ASSERT_EQ(p.BeginNew(3), 1);
  std::snprintf(p.save.name, sizeof p.save.name, "Bo");
  p.save.immortal = 1;
  p.save.realism = 0.5f;
  p.save.missionsFlown = 5;  // a leftover Create must clear
  ASSERT_EQ(p.Create(42), 1);
  // The slot number is padded to two digits. The stored path uses a backslash while the next line
  // reads with a forward slash, so both spellings must reach the same file.
  EXPECT_STREQ(p.savePath, "saves\\save03.sav");
  EXPECT_EQ(ReadAll("saves/save03.sav").size(), PilotSaveBlock::kBytes);
  EXPECT_EQ(CountScores("Bo", 2), 1);

  Pilot q;
  ASSERT_EQ(q.LoadSlot(3), 1);
  EXPECT_STREQ(q.save.name, "Bo");
  EXPECT_EQ(q.save.pilotId, 42);
  EXPECT_EQ(q.save.immortal, 1);
  EXPECT_EQ(q.save.realism, 0.5f);
  EXPECT_EQ(q.save.missionsFlown, 0);
  EXPECT_EQ(q.save.status, 2);
  EXPECT_STREQ(q.savePath, "saves\\save03.sav");
  EXPECT_EQ(q.LoadSlot(4), 0);  // missing
  // A load that fails must leave the path of the pilot already loaded, or a later save would go to
  // the wrong slot.
  EXPECT_STREQ(q.savePath, "saves\\save03.sav");
}

TEST_F(PilotTest, DamagedSavesAreRefusedAndTheCurrentPilotKept) {
  uint8_t good[PilotSaveBlock::kBytes];
  PilotSaveBlock{}.Encode(good);
  std::string valid(reinterpret_cast<char*>(good), sizeof good);
  // Takes the string by value, so each call returns a damaged copy and the valid bytes stay intact
  // for the next case. The value is written lowest byte first, as At32 reads it.
  auto put32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
    return s;
  };
  std::string unterminated = valid;
  // The name field is the 50 bytes before the flag at 0x32, so this leaves no terminator inside
  // it.
  for (int i = 0; i < 50; ++i) unterminated[i] = 'x';
  std::string badFlag = valid;
  badFlag[0x32] = 2;
  // Each case breaks one thing in an otherwise valid block, so a refusal can be put down to that
  // one thing. Length must match exactly: one byte too many is refused just like a short file.
  // 0x7fc00000 is a NaN and 0x7f800000 is positive infinity.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short", valid.substr(0, 100)},
      {"long", valid + "x"},
      {"unterminated name", unterminated},
      {"status 7", put32(valid, 0x1344, 7)},
      {"NaN mission time", put32(valid, 0x0048, 0x7fc00000)},
      {"infinite flight time", put32(valid, 0x004c, 0x7f800000)},
      {"realism 0.2", put32(valid, 0x003c, FloatBits(0.2f))},
      {"negative count", put32(valid, 0x1334, uint32_t(-1))},
      {"option 2", badFlag},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories("saves");
    ASSERT_EQ(WriteFileAtomic("saves\\save05.sav", c.bytes.data(), c.bytes.size()), 1);
    Pilot p = Named("Current");
    // The current pilot sits in slot 1 and the damaged file in slot 5, so a path taken over from
    // the refused load would be noticed.
    ASSERT_EQ(p.BeginNew(1), 1);
    std::snprintf(p.save.name, sizeof p.save.name, "Current");
    p.save.missionsFlown = 3;
    LogCapture log;
    EXPECT_EQ(p.LoadSlot(5), 0);
    EXPECT_EQ(log.Count("Pilot save saves\\save05.sav refused"), 1) << log.Text();
    EXPECT_STREQ(p.save.name, "Current");
    EXPECT_EQ(p.save.missionsFlown, 3);
    EXPECT_STREQ(p.savePath, "saves\\save01.sav");
    // Scanning comes after the log has been counted, so nothing it logs can disturb that count. A
    // refused file must leave its slot shown as unused.
    gFrontEndState.ScanSaveSlots();
    EXPECT_EQ(gFrontEndState.slotUsed[5], 0);
  }
  // A set physics model reads as realistic.
  std::filesystem::create_directories("saves");
  std::string physics = put32(valid, 0x0034, 7);
  ASSERT_EQ(WriteFileAtomic("saves\\save05.sav", physics.data(), physics.size()), 1);
  Pilot p;
  ASSERT_EQ(p.LoadSlot(5), 1);
  EXPECT_EQ(p.save.physicsModel, 1);
}

TEST_F(PilotTest, PickCycleWithCoolDown) {
  AddMission(4, 1);
  AddMission(9, 1);
  AddMission(17, 1);
  AddMission(250, 1);  // beyond the save's mission slots: never a candidate
  AddMission(30, 5);   // outside the rank's range
  Pilot p;
  p.rank.MinMissionDifficulty = 1;
  p.rank.MaxMissionDifficulty = 2;
  // A fixed seed makes the picks repeatable from run to run.
  SRand(7);
  std::set<int> cycle;
  // Three picks must give three different missions, since a flown one isn't offered again while
  // others in the cycle are left. The test raises missionsFlown itself because picking doesn't
  // book a flight, and cool-downs are measured in that count.
  for (int i = 0; i < 3; ++i) {
    int id = p.PickNextMission();
    cycle.insert(id);
    p.save.missionsFlown += 1;
  }
  EXPECT_EQ(cycle, (std::set<int>{4, 9, 17}));
  // A new cycle: all three are cooling down, so the one due soonest is released.
  int first = p.PickNextMission();
  EXPECT_EQ(cycle.count(first), 1u);
  // The cool-down is ten flights from the moment of the pick. Picks made at counts n, n+1 and n+2
  // are thus due at n+10, n+11 and n+12, and none is due at n+3, which is why one has to be
  // released early.
  EXPECT_EQ(p.save.missionSlots[first].nextAllowedAt, p.save.missionsFlown + 10);
  EXPECT_EQ(p.save.missionSlots[first].unflown, 0);
  // Starting a new cycle marks the candidates unflown again, and only the one just picked is
  // cleared.
  for (int id : {4, 9, 17})
    if (id != first) EXPECT_EQ(p.save.missionSlots[id].unflown, 1);

  // A mission whose cool-down has run out comes before one still cooling.
  Pilot q;
  q.rank = p.rank;
  q.save.missionsFlown = 20;
  for (int id : {4, 9, 17}) q.save.missionSlots[id].nextAllowedAt = 25;
  // Due at 20 with 20 missions flown counts as run out, so the limit itself is allowed. The other
  // two still have five flights to wait.
  q.save.missionSlots[9].nextAllowedAt = 20;
  EXPECT_EQ(q.PickNextMission(), 9);

  Pilot none;
  none.rank.MinMissionDifficulty = 7;
  none.rank.MaxMissionDifficulty = 9;
  // The listed missions have difficulty 1 or 5, so none falls within 7 to 9, and -1 reports that
  // there is no candidate.
  EXPECT_EQ(none.PickNextMission(), -1);
}

TEST_F(PilotTest, BeginNewOverActiveAndDeadPilots) {
  struct Case {
    int status;
    int listedActive, listedRetired, listedDead;
  } cases[] = {{2, 0, 1, 0}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    for (HighScoreEntry& e : gFrontEndState.config.highScores) e = HighScoreEntry{};
    Pilot old = Named("Old");
    old.BeginNew(2);
    std::snprintf(old.save.name, sizeof old.save.name, "Old");
    ASSERT_EQ(old.Create(c.status + 10), 1);
    // Create makes the pilot active, so the status under test is set afterwards and written with
    // Save. BeginNew learns of the old pilot from the slot's file.
    old.save.status = c.status;
    old.save.totalScore = 50;
    ASSERT_EQ(old.Save(), 1);
    // Create has already listed the pilot as active. Clearing the table again leaves only what
    // BeginNew adds: an active pilot being replaced is listed as retired, a dead one as dead.
    for (HighScoreEntry& e : gFrontEndState.config.highScores) e = HighScoreEntry{};
    std::string before = ReadAll("saves/save02.sav");

    Pilot fresh;
    fresh.save.pilotId = 99;
    ASSERT_EQ(fresh.BeginNew(2), 1);
    EXPECT_EQ(CountScores("Old", 2), c.listedActive);
    EXPECT_EQ(CountScores("Old", 1), c.listedRetired);
    EXPECT_EQ(CountScores("Old", 0), c.listedDead);
    EXPECT_STREQ(fresh.save.name, "");
    EXPECT_EQ(fresh.save.status, 2);
    EXPECT_EQ(fresh.save.pilotId, 99);
    // BeginNew only prepares the new pilot in memory. The old save stays as it was until Create
    // replaces it, so backing out at this point loses nothing.
    EXPECT_EQ(ReadAll("saves/save02.sav"), before);
  }
}

// Flight time is half the mission time so the two can't be mixed up unnoticed in the log. Each
// result achieves 2 of 3 objectives and carries one error text.
MissionResult Result(float missionTime, int score, int outcome, int killed) {
  MissionResult r;
  r.objectivesAchieved = 2;
  r.objectivesTotal = 3;
  r.missionTime = missionTime;
  r.flightTime = missionTime / 2;
  r.score = score;
  r.outcome = outcome;
  r.pilotKilled = killed;
  std::snprintf(r.title, sizeof r.title, "Harbour fire");
  std::snprintf(r.missionTypeText, sizeof r.missionTypeText, "Fire");
  std::snprintf(r.timeOfDayText, sizeof r.timeOfDayText, "Morning");
  std::snprintf(r.weatherText, sizeof r.weatherText, "Clear");
  std::snprintf(r.windText, sizeof r.windText, "Calm");
  std::snprintf(r.outcomeText, sizeof r.outcomeText, "Completed");
  std::snprintf(r.goalsText, sizeof r.goalsText, "2 of 3");
  std::snprintf(r.damageText, sizeof r.damageText, "None");
  r.errorCount = 1;
  std::snprintf(r.errorTexts[0], sizeof r.errorTexts[0], "Late");
  return r;
}

TEST_F(PilotTest, TrainingChangesOnlyItsCount) {
  Pilot p = Named("T");
  p.BeginNew(0);
  ASSERT_EQ(p.Create(1), 1);
  std::string log = ReadAll("saves/save00.log");
  PilotSaveBlock before = p.save;
  // The result has the pilot killed and a score of 50, yet as a training flight it must touch
  // neither status, totals nor log.
  p.LogMission(Result(100, 50, 1, 1), 1);
  EXPECT_EQ(p.save.trainingMissions, 1);
  // Undoing the one permitted change lets the whole block be compared with the copy taken before
  // the flight.
  p.save.trainingMissions = 0;
  uint8_t a[PilotSaveBlock::kBytes], b[PilotSaveBlock::kBytes];
  before.Encode(a);
  p.save.Encode(b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(ReadAll("saves/save00.log"), log);
}

TEST_F(PilotTest, MinutesAndSeconds) {
  struct Case {
    float t;
    int m, s;
  } cases[] = {{125.9f, 2, 5}, {59.99f, 0, 59}, {3600.0f, 60, 0}, {0.0f, 0, 0}, {-3.0f, 0, 0}};
  for (const Case& c : cases) {
    int m, s;
    SplitMinutes(c.t, m, s);
    EXPECT_EQ(m, c.m) << c.t;
    EXPECT_EQ(s, c.s) << c.t;
  }
}

TEST_F(PilotTest, GoldenLogWithDeathOnlyForMortalPilots) {
  Pilot p = Named("Ann");
  p.BeginNew(6);
  std::snprintf(p.save.name, sizeof p.save.name, "Ann");
  p.save.realism = 0.5f;
  ASSERT_EQ(p.Create(3), 1);
  p.LogMission(Result(125.9f, 120, 1, 0), 0);
  // The second flight fails, costs 10 points and kills a pilot who isn't immortal. The totals
  // become 120 - 10 = 110 points, 2 + 2 = 4 objectives and 125.9 + 61.0 = 186.9 seconds, with one
  // success out of two.
  p.LogMission(Result(61.0f, -10, 0, 1), 0);
  EXPECT_EQ(p.save.status, 0);
  EXPECT_EQ(p.save.missionsFlown, 2);
  EXPECT_EQ(p.save.successfulMissions, 1);
  EXPECT_EQ(p.save.totalScore, 110);
  EXPECT_EQ(p.save.resultSum[0], 4);
  EXPECT_FLOAT_EQ(p.save.missionTime, 186.9f);

  // Labels appear as language keys because SetUp replaced the texts. Flight time is 62.95 seconds,
  // shown as 1 minute 2 seconds, and the running total equals the score after the first flight.
  std::string entry1 =
      "-----------------------------------------\r\n"
      "Mission 1, \"Harbour fire\"\r\n"
      "MissionType: Fire.\r\n\r\n"
      "TimeADay: Morning\r\nWeather: Clear\r\nWind: Calm\r\n\r\n"
      "MissionTime: 2 MinutesAnd 5 Seconds\r\n"
      "FlightTime: 1 MinutesAnd 2 Seconds\r\n\r\n"
      "MissionOutCome: Completed\r\nMissionGoals: 2 of 3\r\nHelicopterDamage: None\r\n"
      "ErrorsReported:\r\nLate\r\n\r\n"
      "MissionScore: 120\r\nPilotScoreTotal: 120\r\n\r\n";
  std::string header =
      "PilotName: Ann\r\n\r\n"
      "PhysicsModel: Arcade\r\nImmortal: No\r\nCrashesOff: No\r\nTimelimitOff: No\r\n"
      "ReplayOption: No\r\nRealismLevel: 50 %\r\n\r\n";
  std::string log = ReadAll("saves/save06.log");
  // This has to stop the test on failure, since substr below throws if the log is shorter than the
  // expected start.
  ASSERT_EQ(log.substr(0, header.size() + entry1.size()), header + entry1);
  std::string tail = log.substr(header.size() + entry1.size());
  // The last match must end exactly where the file ends, so nothing may follow the death line.
  EXPECT_EQ(tail.rfind("PilotScoreTotal: 110\r\n\r\nPilotIsDead\r\n"),
            tail.size() - std::strlen("PilotScoreTotal: 110\r\n\r\nPilotIsDead\r\n"));

  Pilot im = Named("Imm");
  im.BeginNew(7);
  std::snprintf(im.save.name, sizeof im.save.name, "Imm");
  im.save.immortal = 1;
  ASSERT_EQ(im.Create(4), 1);
  // The same killed flag as before, but immortality keeps the pilot active and the death line out
  // of the log.
  im.LogMission(Result(10, 0, 0, 1), 0);
  EXPECT_EQ(im.save.status, 2);
  EXPECT_EQ(ReadAll("saves/save07.log").find("PilotIsDead"), std::string::npos);
}

TEST_F(PilotTest, FailedWriteKeepsTheOldSaveAndLog) {
  Pilot p = Named("Keep");
  p.BeginNew(1);
  std::snprintf(p.save.name, sizeof p.save.name, "Keep");
  ASSERT_EQ(p.Create(5), 1);
  std::string save = ReadAll("saves/save01.sav"), log = ReadAll("saves/save01.log");
  // A folder where the temporary files go makes both writes fail before the rename.
  std::filesystem::create_directory("saves/save01.sav.tmp");
  std::filesystem::create_directory("saves/save01.log.tmp");
  LogCapture capture;
  p.LogMission(Result(100, 30, 1, 0), 0);
  EXPECT_EQ(p.Save(), 0);
  // Each failure is reported once over the two calls above.
  EXPECT_EQ(capture.Count("Couldn't write pilot log"), 1) << capture.Text();
  EXPECT_EQ(capture.Count("Couldn't write pilot save"), 1) << capture.Text();
  EXPECT_EQ(ReadAll("saves/save01.sav"), save);
  EXPECT_EQ(ReadAll("saves/save01.log"), log);
  EXPECT_EQ(p.save.missionsFlown, 1);  // booked anyway

  // Create over an existing save that cannot be replaced keeps it too.
  Pilot again = Named("New");
  // The folder blocking the temporary save file is still in place, so Create fails here for the
  // same reason as Save did.
  again.BeginNew(1);
  EXPECT_EQ(again.Create(6), 0);
  EXPECT_EQ(ReadAll("saves/save01.sav"), save);
}

TEST_F(PilotTest, ScanFillsSlotTextsCutToTheirWidth) {
  Pilot a = Named("");
  a.BeginNew(0);
  // 49 characters plus the terminator fill the name field completely, while the slot text keeps
  // only the first 29.
  std::snprintf(a.save.name, sizeof a.save.name, "%s", std::string(49, 'N').c_str());
  ASSERT_EQ(a.Create(1), 1);
  Pilot d;
  d.BeginNew(4);
  std::snprintf(d.save.name, sizeof d.save.name, "Dead");
  ASSERT_EQ(d.Create(2), 1);
  d.save.status = 0;
  // The status has to reach the file, because the scan works from the saves and not from this
  // object.
  ASSERT_EQ(d.Save(), 1);
  gFrontEndState.ScanSaveSlots();
  EXPECT_EQ(std::string(gFrontEndState.slotNames[0]), std::string(29, 'N'));
  EXPECT_STREQ(gFrontEndState.slotNames[4], "Dead");
  EXPECT_STREQ(gFrontEndState.slotNames[1], "EmptySlot");
  // A dead pilot's slot counts as used as well as dead, since its save still exists.
  const uint8_t used[8] = {1, 0, 0, 0, 1, 0, 0, 0}, dead[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(gFrontEndState.slotUsed[n], used[n]) << n;
    EXPECT_EQ(gFrontEndState.slotDead[n], dead[n]) << n;
  }
}

}  // namespace
