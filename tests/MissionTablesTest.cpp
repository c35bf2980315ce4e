/*
 * Checks the loaders of the mission's text tables and the lookups made on what they load. The
 * parser tests write small files into a temporary directory, load them and compare the resulting
 * records; the failure tests often read back a log opened just before the load, so the wording of
 * the messages is under test too. Files are named relatively, which is why the ScopedTempDir has
 * to exist before the first write. The human model tests build their sets by hand or let a load
 * fail at the first mesh.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/mesh/Mesh.h"
#include "mission/RankRecord.h"
#include "mission/data/HumanModels.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionList.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"

namespace {

// Returns the log of this one load and passes the loader's own result through the pointer. The log
// must be opened before Load, because the messages are written while parsing.
std::string LoadInjuries(Injuries& injuries, const std::string& text, int* result) {
  WriteTestFile("inj.txt", text);
  OpenLog("t.log", "start");
  *result = injuries.Load("inj.txt");
  return ReadTestFile("t.log");
}

// Covers a full record, a record with an empty body that keeps its defaults, and a group that
// names one injury twice. The repeated name counts again, so two types give a group of three, and
// names match whatever their case.
TEST(Injuries, RecordsAndGroups) {
  ScopedTempDir dir;
  Injuries inj;
  int ok = 0;
  LoadInjuries(inj,
               "// the injuries\ninjury critical\n{\n ; note\nTimeToDeath 300\nLitter\nToHospital\n"
               "text \"Critical condition, far too long to fit the field\"\n}\n"
               "injury plain\n{\n}\ninjurygroup Severe\n{\ncritical\nplain\nCRITICAL\n}\n",
               &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(inj.typeCount, 2);
  InjuryGroup* group = inj.FindGroup("severe");
  ASSERT_TRUE(group);
  ASSERT_EQ(group->count, 3);
  const HealthRecord& critical = group->entries[0]->record;
  // Naming Litter turns the default sling off, and giving a TimeToDeath makes the person a dying
  // one. The empty record below shows the defaults: sling on, not dying.
  EXPECT_TRUE(critical.dying && critical.litter && !critical.sling && critical.toHospital);
  EXPECT_EQ(critical.timeToDeath, 300.0);
  // The text that is left has 29 characters; the terminator takes the 30th byte.
  EXPECT_STREQ(critical.text, "Critical condition, far too l");  // cut to its 30 bytes
  const HealthRecord& plain = group->entries[1]->record;
  EXPECT_TRUE(plain.sling && !plain.dying && !plain.litter);
  EXPECT_STREQ(plain.text, "Healty");
  EXPECT_EQ(plain.health, 100.0);
  EXPECT_EQ(plain.timeToDeath, 100.0);
  // Seeding twice with 3 replays the same sequence, so the index can be worked out beforehand.
  // This holds only while RandomInjury takes its index from the first number drawn, modulo the
  // group's count.
  SRand(3);
  int expected = Rand() % 3;
  SRand(3);
  EXPECT_EQ(group->RandomInjury(), group->entries[expected]);
  EXPECT_EQ(inj.FindGroup("none"), nullptr);
  // Tick runs on a copy, so the group's record keeps its 300 s while the copy goes down by the
  // step: 300 - 0.5 = 299.5.
  HealthRecord r = critical;
  r.Tick(0.5);
  EXPECT_EQ(r.timeToDeath, 299.5);
}

// Each text holds one defect, and the load has to return 0 and log the matching message. The
// expected string is searched for within the log, since the log also holds the line it was opened
// with.
TEST(Injuries, ErrorsStopTheLoad) {
  ScopedTempDir dir;
  struct Case {
    std::string text;
    const char* log;
  };
  // Fifty-one members overflow one group. Repeating a name is allowed, so the count is the only
  // thing wrong with this text.
  std::string many = "injury a\n{\n}\ninjurygroup g\n{\n";
  for (int i = 0; i < 51; ++i) many += "a\n";
  many += "}\n";
  // A group can only name injuries defined above it: "later" exists in its file but comes after
  // the group, and the load fails. In the last row the expected text ends inside the long name, so
  // the row doesn't depend on how much of the name is logged.
  const Case cases[] = {
      {"injury a\n{\ntext \"one quote\n}\n", "Error in text\nError parsing injury\nUnable  to parse injury a\n"},
      {"injury a\n{\nhealth x\n}\n", "Error in health\nError parsing injury\nUnable  to parse injury a\n"},
      {"injury a\n{\nTimeToDeath\n}\n", "Error in health\n"},
      {"injury a\n{\n", "Injury never ends???\nUnable  to parse injury a\n"},
      {"injurygroup g\n{\nlater\n}\ninjury later\n{\n}\n",
       "Injury: later not found\nError parsing injurygroup\nUnable  to parse InjuryGroup g\n"},
      {"injurygroup g\n{\n", "Injurygroup never ends???\n"},
      {many, "nr of injuries in injury groups exceed maxiumum.. contact coder\n"},
      {"injury\n", "Unable  to parse injury \n"},
      {"injury a123456789b123456789c123456789\n{\n}\n", "Unable  to parse injury a123456789"},
  };
  for (const Case& c : cases) {
    Injuries inj;
    // Starts at 1 so that the 0 expected below has to come from the loader.
    int ok = 1;
    std::string log = LoadInjuries(inj, c.text, &ok);
    EXPECT_EQ(ok, 0) << c.text;
    EXPECT_NE(log.find(c.log), std::string::npos) << c.text << "\n" << log;
  }
  Injuries inj;
  OpenLog("t.log", "start");
  EXPECT_EQ(inj.Load("missing.txt"), 0);
  EXPECT_EQ(ReadTestFile("t.log"), "start\nmissing.txt not found.. Injuries not loaded\n");
}

// The thresholds rise from rank to rank. Captain spells two keys in lower case, so the table also
// shows that keys match without regard to case. Only Ensign carries weights for the time of day.
const char kRanks[] =
    "rank \"Ensign\"\n{\nFlightHours 0\nSuccesfullMissions 0\nMinMissionDifficulty 1\n"
    "MaxMissionDifficulty 1\nMorningMissions 0\nDayMissions 3\nNightMissions 1\n"
    "WeatherClear 0\n}\n"
    "rank \"Lieutenant\"\n{\nFlightHours 10\nSuccesfullMissions 5\nMinMissionDifficulty 1\n"
    "MaxMissionDifficulty 2\n}\n"
    "rank \"Captain\"\n{\nflighthours 20\nsuccesfullmissions 20\nMinMissionDifficulty 2\n"
    "MaxMissionDifficulty 3\n}\n";

TEST(Ranks, FindRankAndWeights) {
  ScopedTempDir dir;
  WriteTestFile("r.txt", kRanks);
  RankTable table;
  ASSERT_EQ(table.Load("r.txt"), 1);
  ASSERT_EQ(table.count, 3);
  struct Case {
    int missions;
    double hours;
    const char* title;
  };
  // Both thresholds have to be met. With 30 missions but 15 hours the Captain's 20 hours are
  // missing, and with 25 hours but 10 missions his 20 missions are, so both rows fall back to
  // Lieutenant.
  const Case cases[] = {{30, 15, "Lieutenant"}, {10, 25, "Lieutenant"}, {0, 1, "Ensign"},
                        {99, 99, "Captain"},    {0, 0, "Ensign"}};
  // FindRank takes seconds while the table holds hours: 15 hours go in as 54000.
  for (const Case& c : cases)
    EXPECT_STREQ(table.FindRank(c.missions, c.hours * 3600.0)->title, c.title) << c.hours;
  const RankRecord& ensign = table.ranks[0];
  int counts[4] = {};
  // Day and night weigh 3 to 1, so 4000 draws give about 3000 and 1000. The fixed seed makes the
  // run repeatable, and 0.4 leaves room for the scatter of the ratio. Slots 0 and 2 have no weight
  // and must not come up.
  SRand(11);
  for (int i = 0; i < 4000; ++i) ++counts[ensign.PickTimeOfDay()];
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[2], 0);
  EXPECT_NEAR(double(counts[1]) / counts[3], 3.0, 0.4);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ensign.PickWeather(), 0);  // all weather weights 0
  // A table without ranks answers with its first slot instead of null, so a caller can read the
  // result without a check.
  RankTable empty;
  EXPECT_EQ(empty.FindRank(5, 1e6), &empty.ranks[0]);
}

TEST(Ranks, DamagedFilesFail) {
  ScopedTempDir dir;
  const char* cases[] = {
      "rank \"A\"\n{\nMaxMissionDifficulty 1\n}\n",                            // no minimum
      "rank \"A\"\n{\nMinMissionDifficulty 2\nMaxMissionDifficulty 1\n}\n",    // inverted
      "rank \"A\n{\nMinMissionDifficulty 1\nMaxMissionDifficulty 1\n}\n",      // one quote
      "rank \"A\"\n{\nMinMissionDifficulty 1\nMaxMissionDifficulty 1\n",       // never ends
      "no ranks here\n",
  };
  for (const char* text : cases) {
    WriteTestFile("r.txt", text);
    OpenLog("t.log", "start");
    RankTable table;
    EXPECT_EQ(table.Load("r.txt"), 0) << text;
  }
  // The 51st rank fails the load, but the 50 read before it stay in the table.
  std::string many;
  for (int i = 0; i < 51; ++i) many += "rank \"R\"\n{\nMinMissionDifficulty 1\nMaxMissionDifficulty 1\n}\n";
  WriteTestFile("r.txt", many);
  RankTable table;
  EXPECT_EQ(table.Load("r.txt"), 0);
  EXPECT_EQ(table.count, 50);
  // A title that is too long is no error: 80 letters are cut to 51 and the load succeeds.
  std::string longTitle = "rank \"" + std::string(80, 'x') + "\"\n{\nMinMissionDifficulty 1\nMaxMissionDifficulty 1\n}\n";
  WriteTestFile("r.txt", longTitle);
  RankTable cut;
  ASSERT_EQ(cut.Load("r.txt"), 1);
  EXPECT_EQ(std::string(cut.ranks[0].title), std::string(51, 'x'));
}

// Writes a mission with its title ahead of the difficulty and type. That order matters, because
// the header reader stops once it has those two values.
void WriteMission(const std::string& name, int difficulty, const char* type) {
  WriteTestFile("lists/missions/" + name, "MISSION \"Title " + name + "\"\n{\nDifficultyLevel " +
                                              std::to_string(difficulty) + "\nMissionType " + type +
                                              "\n}\n");
}

// Ids follow the order of the names in the list file, from 0, while each new entry becomes the
// head, so the last name read, id 3, comes first. Words starting with a semicolon or slash are
// skipped singly: a.txt still counts although it follows one on the same line.
TEST(MissionList, IdsHeadOrderAndDifficulty) {
  ScopedTempDir dir;
  WriteMission("a.txt", 1, "Fire");
  WriteMission("b.txt", 2, "Inspect");
  WriteMission("c.txt", 2, "FreeFlight");
  WriteMission("d.txt", 3, "HoistPickup");
  WriteTestFile("lists/Missions_english.txt", ";one-word-comments a.txt\nb.txt /x c.txt d.txt\n");
  MissionList list;
  ASSERT_EQ(list.Load("lists\\Missions_english.txt"), 1);
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(list.head->id, 3);
  MissionListEntry* b = list.FindById(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title, "Title b.txt");
  EXPECT_EQ(b->type, 7);
  EXPECT_EQ(b->path, "lists\\missions\\b.txt");
  EXPECT_EQ(list.FindById(9), nullptr);
  MissionListEntry** found = nullptr;
  // The collection keeps the list's order from the head, so c.txt with id 2 comes before b.txt
  // with id 1.
  ASSERT_EQ(list.CollectByDifficulty(2, 2, &found), 2);
  EXPECT_EQ(found[0]->id, 2);
  EXPECT_EQ(found[1]->id, 1);
}

TEST(MissionList, UnreadableMissionFailsTheLoad) {
  ScopedTempDir dir;
  WriteTestFile("lists/missions/x.txt", "MISSION \"X\"\n{\nMissionType Fire\n}\n");
  // The three words fail for different reasons: a mission without a difficulty, a file that isn't
  // there, and a name of 1500 letters. All end in the same message.
  for (std::string word : {std::string("x.txt"), std::string("gone.txt"), std::string(1500, 'y')}) {
    WriteTestFile("lists/l.txt", word + "\n");
    OpenLog("t.log", "start");
    MissionList list;
    EXPECT_EQ(list.Load("lists\\l.txt"), 0);
    // B4 is the acute accent in Latin-1. The escape ends there because the following t is no
    // hexadecimal digit.
    EXPECT_NE(ReadTestFile("t.log").find(". Either because the file doesn\xB4t exist, that no "
                                         "diffivultylevel i specified or the file did not contain a mission"),
              std::string::npos);
  }
  std::string title;
  int difficulty = 0, type = 0;
  WriteTestFile("h.txt", "DifficultyLevel 2\nMissionType Fire\nMISSION \"late\"\n");
  EXPECT_EQ(MissionList::ReadHeader("h.txt", &title, &difficulty, &type), 1);
  EXPECT_EQ(title, "");  // the header reader stops before the title
  EXPECT_EQ(type, 10);
  OpenLog("t.log", "start");
  MissionList list;
  EXPECT_EQ(list.Load("nothing.txt"), 0);
  EXPECT_EQ(ReadTestFile("t.log"), "start\ncouldn\xB4t find missiongroup file\n");
}

TEST(HumanModels, PoseSlotsAndUnknownSets) {
  HumanModelSet set;
  // Each slot gets a mesh of its own, so comparing pointers tells which slot was chosen. Numbers
  // outside 0 to 17 go to the nearest end: 25 gives 17 and -3 gives 0.
  for (Mesh*& m : set.poses) m = new Mesh();
  EXPECT_EQ(set.Pose(25), set.poses[17]);
  EXPECT_EQ(set.Pose(-3), set.poses[0]);
  EXPECT_EQ(set.Pose(13), set.poses[13]);
  HumanModels models;
  models.civilian = new HumanModelSet;
  auto* sailors = new TextureSetGroup;
  sailors->name = "Sailors";
  sailors->variants = new HumanModelSet;
  sailors->count = 1;
  auto* empty = new TextureSetGroup;
  empty->name = "nobody";
  empty->next = sailors;
  // The group without variants heads the list, so finding the sailors means following next. With a
  // count of 1 the random choice has one outcome. An unknown name and a group with no variants
  // both fall back to the civilian set.
  models.groups = empty;
  EXPECT_EQ(models.RandomTextureSet("SAILORS"), sailors->variants);
  EXPECT_EQ(models.RandomTextureSet("pirates"), models.civilian);
  EXPECT_EQ(models.RandomTextureSet("nobody"), models.civilian);
}

TEST(HumanModels, FirstMissingPoseIsNamed) {
  ScopedTempDir dir;
  // The mesh path is global, so it is reset before the test sets its own and again at the end, to
  // keep it from reaching other tests.
  ResetMeshPath();
  SetMeshPath("models\\", 0);
  OpenLog("t.log", "start");
  HumanModelSet set;
  EXPECT_EQ(set.Load("cm_"), 0);
  EXPECT_NE(ReadTestFile("t.log").find("Unable to load human model cm_ nr 0\n"), std::string::npos);
  ResetMeshPath();
}

}  // namespace
