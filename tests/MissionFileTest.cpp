/*
 * Gives short mission scripts to the loader and checks the definition and the log that come out.
 * Most tests hand a body to LoadBody, which wraps it in a MISSION block, starts a new log, loads
 * the file and returns both results; a null mission means that the load was refused. File names
 * are relative, so a test that loads keeps a ScopedTempDir alive from its first line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"

namespace {

// The mission is null after a refused load, and the log then tells why.
struct Loaded {
  std::unique_ptr<MissionDefinition> mission;
  std::string log;
};

// Loads a mission body wrapped in its MISSION block, with a fresh log.
Loaded LoadBody(const std::string& body, const std::string& header = "MISSION \"t\"\n{\n") {
  // The closing brace is added here, so a body has to balance its own braces only.
  WriteTestFile("m.txt", header + body + "}\n");
  OpenLog("t.log", "start");
  Loaded out;
  out.mission.reset(MissionDefinition::Load("m.txt"));
  out.log = ReadTestFile("t.log");
  return out;
}

TEST(MissionFile, RepeatAndMaybeBlocks) {
  ScopedTempDir dir;
  struct Case {
    const char* body;
    int objects;
  };
  // Equal REPEAT bounds fix the count, MAYBE 1 1 is certain and MAYBE 0 5 never happens, so the
  // results don't hang on the random numbers. In the fourth case the skipped block has blocks
  // inside it, and all of them must be passed over up to the matching brace, leaving just b. In
  // the fifth, 3 rounds of 1 object give 3.
  const Case cases[] = {
      {"REPEAT 2 2\n{\nCREATE a\n{\n}\n}\n", 2},
      {"REPEAT 0 0\n{\nCREATE a\n{\n}\n}\nCREATE b\n{\n}\n", 1},
      {"MAYBE 1 1\n{\nCREATE a\n{\n}\n}\n", 1},
      {"MAYBE 0 5\n{\nCREATE a\n{\nMAYBE 1 1\n{\nCREATE c\n{\n}\n}\n}\n}\nCREATE b\n{\n}\n", 1},
      {"REPEAT 3 3\n{\nMAYBE 1 1\n{\nCREATE a\n{\n}\n}\n}\n", 3},
  };
  for (const Case& c : cases) {
    SRand(7);
    Loaded l = LoadBody(c.body);
    ASSERT_TRUE(l.mission) << c.body << l.log;
    EXPECT_EQ(l.mission->objectCount, c.objects) << c.body;
  }
  // The count alone would not show which object was kept.
  Loaded skipped = LoadBody("REPEAT 0 0\n{\nCREATE a\n{\n}\n}\nCREATE b\n{\n}\n");
  EXPECT_STREQ(skipped.mission->objects[0].objectName, "b");
}

TEST(MissionFile, KeywordValues) {
  ScopedTempDir dir;
  Loaded l = LoadBody(
      "DifficultyLevel 2\nMissionType HoistDeliver\nMissionSite landsite\n"
      "MissionText \"Go %TIME \"now\" please\"\nMissionPointerRadius 400 200\nFreeFlightArea 3\n"
      "CREATE box\n{\nDeliver 25\nREGISTER cargo heli\nID 4\n}\n"
      "CREATE box\n{\nDeliver 1 15\n}\n"
      "CREATE box\n{\nDeliver 25.5\n}\n"
      "CREATE helper\n{\nREGISTER helper heli\nAI victim\nHelperType Rope\nMovementState Laying\n}\n"
      "CREATE victim\n{\nREGISTER victim field\nAI SinkingShip 30 0.5\nPOSITION 1 2 3 4)\n"
      "ROTATE (0.5,0.25,0.125)\nTextureSet sailors\nOnFire\nNoCollision\n}\n"
      "CREATE wreck\n{\nINSPECT 30 10\nDeliverTo 1 4 3\nPickupFrom 2 5 6\nPickup 7 8\nAttachTo 9\n}\n");
  ASSERT_TRUE(l.mission) << l.log;
  const MissionDefinition& m = *l.mission;
  EXPECT_EQ(m.type, kMissionHoistDeliver);
  EXPECT_STREQ(m.siteList, "landsite");
  // The text runs from the first quote to the last one on the line, so quotes inside it are kept.
  EXPECT_STREQ(m.missionText, "Go %TIME \"now\" please");
  EXPECT_EQ(m.pointerOuter, 400.0);
  EXPECT_EQ(m.pointerInner, 200.0);
  EXPECT_EQ(m.freeFlightArea, 3);
  ASSERT_EQ(m.objectCount, 6);
  EXPECT_EQ(m.objectiveCount, 3);  // cargo, victim and the inspection
  // A single number after Deliver is the radius, and the id becomes -2 for "none given". With two
  // numbers, as in "Deliver 1 15", the first is the id.
  EXPECT_EQ(m.objects[0].deliverId, -2);
  EXPECT_EQ(m.objects[0].deliverRadius, 25.0);
  // Kinds are numbered victim 0, cargo 1; places are heli 0, field 1.
  EXPECT_EQ(m.objects[0].registerKind, 1);
  EXPECT_EQ(m.objects[0].registerPlace, 0);
  EXPECT_EQ(m.objects[0].id, 4);
  EXPECT_EQ(m.objects[1].deliverId, 1);
  EXPECT_EQ(m.objects[1].deliverRadius, 15.0);
  EXPECT_EQ(m.objects[2].deliverId, -2);
  EXPECT_EQ(m.objects[2].deliverRadius, 25.5);
  const ObjectDescription& helper = m.objects[3];
  EXPECT_STREQ(helper.aiType, "victim");
  // -999 marks an AI parameter that the line did not give, so a real 0 can be told from a missing
  // value.
  for (double p : helper.aiParams) EXPECT_EQ(p, -999.0);
  EXPECT_EQ(helper.helperType, 4);
  EXPECT_EQ(helper.movementState, 1);
  const ObjectDescription& v = m.objects[4];
  EXPECT_EQ(v.aiParams[0], 30.0);
  EXPECT_EQ(v.aiParams[1], 0.5);
  EXPECT_EQ(v.aiParams[2], -999.0);
  // The stray bracket after the 4 does no harm, and ROTATE is read with brackets and commas.
  EXPECT_EQ(v.position[3], 4.0);
  EXPECT_EQ(v.rotation.pitch, 0.25);
  EXPECT_STREQ(v.textureSet, "sailors");
  EXPECT_TRUE(v.onFire && v.noCollision && v.registerPlace == 1 && v.registerKind == 0);
  const ObjectDescription& w = m.objects[5];
  EXPECT_EQ(w.inspectRadius, 30.0);
  EXPECT_EQ(w.inspectTime, 10.0);
  EXPECT_TRUE(w.deliverTo && w.deliverId == 1 && w.deliverRadius == 4.0 && w.deliverTime == 3.0);
  // Pickup writes the same radius and time as PickupFrom.
  EXPECT_TRUE(w.pickupFrom && w.pickupId == 2 && w.pickup);
  // PickupFrom set 5 and 6 first; the later Pickup replaced them with 7 and 8 and left the id at
  // 2.
  EXPECT_TRUE(w.pickupRadius == 7.0 && w.pickupTime == 8.0);
  EXPECT_TRUE(w.attachTo && w.attachId == 9);
  // This object has no POSITION line, so the fourth value keeps its default of a full turn, 2 pi.
  EXPECT_EQ(w.position[3], 6.283185307179586);
}

// Each error line gives its message, then the whole load fails unless the
// error sits in an object block, which the mission then goes on after.
TEST(MissionFile, ErrorLines) {
  ScopedTempDir dir;
  struct Case {
    const char* line;
    const char* message;
  };
  // The last two names are 50 and 30 characters long. A word that is too long is refused with the
  // same message as a missing one, and not cut short.
  const Case cases[] = {
      {"REPEAT 2", "failed parsing repeat command"},
      {"MAYBE 1 0", "failed parsing maybe command"},
      {"MAYBE 1", "failed parsing maybe command"},
      {"MissionSite", "could not parse MissionSite"},
      {"MissionPointerRadius 4", "could not parse MissionPointerRadius"},
      {"MissionType", "could not parse MissionType"},
      {"MissionType Bake", "Unknown missiontype"},
      {"FreeFlightArea x", "could not parse FreeFlightArea"},
      {"CREATE", "could not prase CREATE"},
      {"MissionText no quote", "could not parse MissionText"},
      {"MissionSite a123456789b123456789c123456789d123456789e123456789", "could not parse MissionSite"},
      {"CREATE a123456789b123456789c123456789", "could not prase CREATE"},
  };
  for (const Case& c : cases) {
    Loaded l = LoadBody(std::string(c.line) + "\n");
    EXPECT_FALSE(l.mission) << c.line;
    // The leading line break ties the message to the start of a log line, and the search also
    // fixes the order of the lines after it.
    EXPECT_NE(l.log.find(std::string("\n") + c.message + "\nfailed parsing object\nerror parsing mission"),
              std::string::npos)
        << c.line << "\n" << l.log;
    EXPECT_NE(l.log.find("failed parsing mission m.txt"), std::string::npos);
  }
  const Case objectCases[] = {
      {"MovementState", "could not parse MovementState"},
      {"MovementState Dancing", "Unknown movementstate"},
      {"HelperType", "could not parse HelperType"},
      {"HelperType Crane", "Unknown HelperType"},
      {"DeliverTo 1 2", "could not parse DeliverTo"},
      {"Deliver", "could not parse Deliver (To few parameters)"},
      {"Deliver x", "could not parse Deliver (To few parameters)"},
      {"PickupFrom 1", "could not parse PickupFrom"},
      {"Pickup 5", "could not parse Pickup"},
      {"AttachTo", "could not parse AttachTo"},
      {"REGISTER victim", "could not parse REGISTER"},
      {"INSPECT 30", "could not parse INSPECT command"},
      {"ID one", "could not parse ID"},
      {"AI", "could not parse AI"},
      {"AI a123456789b123456789c123456789", "could not parse AI"},
      {"Injury", "could not parse Injury"},
      {"Injury a123456789b123456789c123456789", "could not parse Injury"},
      {"ROTATE 1 2 3", "could not parse ROTATE"},
      {"TextureSet", "Could not parse TextureSet"},
      {"TextureSet a123456789b123456789c123456789d123456789", "Could not parse TextureSet"},
      {"POSITION 3", "could not parse position"},
  };
  for (const Case& c : objectCases) {
    // After the bad line come a valid ID and an inner pair of braces. Skipping has to count
    // braces, or the inner one would be taken for the end of the object and b would be misread.
    Loaded l = LoadBody(std::string("CREATE a\n{\n") + c.line + "\nID 5\n{\n}\n}\nCREATE b\n{\n}\n");
    ASSERT_TRUE(l.mission) << c.line << l.log;
    EXPECT_NE(l.log.find(std::string("\n") + c.message + "\nfailed parsing object\n"), std::string::npos)
        << c.line << "\n" << l.log;
    // The rest of the broken block is passed over; the next object is read.
    ASSERT_EQ(l.mission->objectCount, 2) << c.line;
    // The broken object still counts as one, but its ID 5 was skipped, so the id keeps its default
    // of -1.
    EXPECT_EQ(l.mission->objects[0].id, -1);
    EXPECT_STREQ(l.mission->objects[1].objectName, "b");
  }
}

TEST(MissionFile, ThirtyFirstCreateFailsTheLoad) {
  ScopedTempDir dir;
  // Exactly 30 objects are still accepted. The refused bodies go over the limit once within a
  // REPEAT and once with a separate CREATE after it.
  EXPECT_TRUE(LoadBody("REPEAT 30 30\n{\nCREATE a\n{\n}\n}\n").mission);
  for (const char* body : {"REPEAT 31 31\n{\nCREATE a\n{\n}\n}\n",
                           "REPEAT 30 30\n{\nCREATE a\n{\n}\n}\nCREATE b\n{\nCREATE c\n{\n}\n}\n"}) {
    Loaded l = LoadBody(body);
    EXPECT_FALSE(l.mission) << body;
    EXPECT_NE(l.log.find("too many CREATE blocks in mission (at most 30)\n"), std::string::npos);
  }
}

TEST(MissionFile, DamagedFilesAreRefused) {
  ScopedTempDir dir;
  std::string deep;
  // 200 blocks opened and never closed.
  for (int i = 0; i < 200; ++i) deep += "MAYBE 1 1\n{\n";
  // Repetitions multiply: five nested ones would read lines for ever.
  std::string huge;
  // Five levels of 2000000000 would multiply to about 3.2e46 rounds, so the load has to give up
  // instead of running them.
  for (int i = 0; i < 5; ++i) huge += "REPEAT 2000000000 2000000000\n{\n";
  for (int i = 0; i < 5; ++i) huge += "}\n";
  // The length of 12 in the last case takes in the zero byte that ends the literal, so the file
  // holds a NUL as well.
  const std::string cases[] = {
      "MISSION \"t\"\n{\nMissionType Fire\nCREATE a\n{\n",  // truncated
      "MISSION\n{\n}\n",
      "MISSION \"t\"\n{\n" + deep,
      "MISSION \"t\"\n{\n" + huge + "}\n",
      "MISSION \"t\"\n{\nMAYBE 0 3\n{\n{\n}\n",
      std::string("\x01\xff garbage\n", 12),
  };
  for (const std::string& text : cases) {
    // Written without LoadBody, because in several cases the MISSION wrapper itself is what is
    // damaged.
    WriteTestFile("m.txt", text);
    OpenLog("t.log", "start");
    std::unique_ptr<MissionDefinition> m(MissionDefinition::Load("m.txt"));
    EXPECT_FALSE(m) << text.substr(0, 60);
    EXPECT_NE(ReadTestFile("t.log").find("failed parsing mission m.txt"), std::string::npos);
  }
  OpenLog("t.log", "start");
  EXPECT_FALSE(MissionDefinition::Load("none.txt"));
  // The whole log is compared, so a missing file must give this one line and no parse errors.
  EXPECT_EQ(ReadTestFile("t.log"), "start\ncouldn\xB4t find mission file none.txt\n");
}

TEST(MissionFile, HugeRepeatOfAnEmptyBlockLoads) {
  ScopedTempDir dir;
  // The block creates nothing, yet running it in full would take 18000000000 inner rounds. Unlike
  // the nest refused above, it has to load, and the object after it must still be read.
  Loaded l = LoadBody("REPEAT 2000000000 2000000000\n{\nREPEAT 9 9\n{\n}\n}\nCREATE a\n{\n}\n");
  ASSERT_TRUE(l.mission) << l.log;
  EXPECT_EQ(l.mission->objectCount, 1);
}

TEST(MissionFile, WordTables) {
  // Names are matched without regard to case, and a word that is not in the table gives -1.
  EXPECT_EQ(MissionTypeFromName("landandpickup"), 1);
  EXPECT_EQ(MissionTypeFromName("FreeFlight"), 12);
  EXPECT_EQ(MissionTypeFromName("SearchForSurvivors"), -1);
  EXPECT_EQ(MovementStateFromName("standing"), 0);
  EXPECT_EQ(MovementStateFromName("InHeli"), 10);
  EXPECT_EQ(MovementStateFromName("SittingOnEdge"), -1);
}

}  // namespace
