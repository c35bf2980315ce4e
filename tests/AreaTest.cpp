/*
 * Tests the loading of areas from their text files, the choice of the current area and the flight
 * from one area to the next. Helpers write small area folders to disk; an Area parses its area
 * file first and then loads the files named there, and an AreaServer does this for each usable
 * line of a list. Selecting an area redirects the global grid, road net and terrain, so the
 * fixture deletes the server and clears the global lists after each test. The transition test
 * replaces the server's callbacks with recording ones and steps the update by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/TestSupport.h"
#include "tools/TileSetWriter.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"
#include "world/scenery/Primitives.h"
#include "world/terrain/Landscape.h"

namespace {

// The shortest area file that parses: a version and the four file paths. Tests append object and
// detail lines to it.
const char kGoodHead[] =
    "KVL2AreaFormatVersion 3\n"
    "qfile \"land.dat\"\n"
    "treefile \"trees.txt\"\n"
    "roadfile \"roads.txt\"\n"
    "polefile \"poles.dat\"\n";

// One flat tile "tile11" 100 m high; the others start flat at sea level.
void WriteTileSet(const std::string& path) {
  TileSetFile f;
  TileSetFileTile t;
  t.name = "tile11";
  // Every post has the same height, so a look-up anywhere inside the tile gives one known value,
  // whatever the interpolation does.
  t.post.assign(kTilePostCount, 100.0f);
  f.tiles.push_back(t);
  f.images.push_back({std::vector<uint8_t>(16384, 1), std::vector<uint8_t>(768, 0)});
  WriteTestFile(path, EncodeTileSet(f));
}

// A complete area folder a/ with every file its area file names.
void WriteArea(const std::string& folder, const std::string& areaText) {
  WriteTestFile(folder + "/area.txt", areaText);
  WriteTileSet(folder + "/land.dat");
  // An empty tree file is valid, whereas a missing one makes LoadContents fail.
  WriteTestFile(folder + "/trees.txt", "");
  WriteTestFile(folder + "/poles.dat", std::string(4, '\0'));  // no lines
  WriteTestFile(folder + "/roads.txt", "road\n1 2 3\n4 5 6\nroadend\n");
  // The area file does not name Sites.txt; it is looked for in the area's folder under this fixed
  // name, and loading fails without it. Its one site lets the server test count sites per area.
  WriteTestFile(folder + "/Sites.txt", "dropoffsite 5000 -100 6000\n");
}

class AreaTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenLog("test.log", "start"); }
  // A server set up by a test is deleted here even when an ASSERT ended the test early. Tests that
  // use a local AreaServer leave the global null, and deleting null does nothing.
  void TearDown() override {
    delete gAreaServer;
    gAreaServer = nullptr;
    gSiteLists.Clear();
    gAreaServerServices = saved;
    FreeTileLists();
  }
  static std::string LogText() { return ReadTestFile("test.log"); }
  ScopedTempDir dir;
  // Copied when the fixture is built, before a test can install its own callbacks, and written
  // back in TearDown.
  AreaServerServices saved = gAreaServerServices;
};

TEST_F(AreaTest, AreaFilesGoodAndDamaged) {
  const std::string longValue(58, 'p');  // with "a\\" one byte too many
  // A null log means that no message is looked for. Damage to the version or to a path fails the
  // whole file, while an object or detail name that is too long is only logged and the result
  // stays 1. Keywords are matched with their case, so "Qfile" leaves the qfile unassigned.
  struct Case {
    const char* what;
    std::string text;
    int result;
    const char* log;
  };
  const Case cases[] = {
      {"good", kGoodHead, 1, nullptr},
      {"empty", "", 0, "Couldn\xB4t find versionnumber in areafile"},
      {"no version", "qfile \"land.dat\"\n", 0, "Couldn\xB4t find versionnumber in areafile"},
      {"no polefile",
       "KVL2AreaFormatVersion 1\nqfile \"a\"\ntreefile \"b\"\nroadfile \"c\"\n", 0,
       "No polefile assigned"},
      {"capital keyword", std::string(kGoodHead) + "", 1, nullptr},
      {"Qfile is skipped",
       "KVL2AreaFormatVersion 1\nQfile \"land dat\"\ntreefile \"b\"\nroadfile \"c\"\npolefile \"d\"\n",
       0, "No qfile assigned"},
      {"unterminated quote", "KVL2AreaFormatVersion 1\nqfile \"land.dat\n", 0,
       "areafile ends inside a quoted path"},
      {"no quote at all", "KVL2AreaFormatVersion 1\nqfile", 0, "areafile ends inside a quoted path"},
      {"path too long for 60 bytes",
       "KVL2AreaFormatVersion 1\nqfile \"" + longValue + "\"\n", 0, "qfile path too long"},
      {"value too long for any buffer",
       "KVL2AreaFormatVersion 1\nqfile \"" + std::string(5000, 'q') + "\"\n", 0,
       "areafile path too long"},
      {"long object name", std::string(kGoodHead) + "object " + std::string(3000, 'o') + " 1 2 3 4 5 6\n",
       1, "object name too long in areafile"},
      {"long detail name",
       std::string(kGoodHead) + "detailtexture " + std::string(21, 'd') + " 1 2 3\n", 1,
       "detailtexture name too long in areafile"},
      {"truncated object", std::string(kGoodHead) + "object cube 1 2", 1, nullptr},
  };
  for (const Case& c : cases) {
    WriteTestFile("a/area.txt", c.text);
    // The folder is given with a backslash although the test writes to "a/", so both spellings
    // have to reach the same file. Parsing puts the folder in front of each path, which makes
    // "land.dat" into "a\\land.dat".
    Area area("a\\");
    EXPECT_EQ(area.ParseAreaFile("area.txt"), c.result) << c.what;
    if (c.log) EXPECT_NE(LogText().find(c.log), std::string::npos) << c.what;
    if (c.result) {
      EXPECT_STREQ(area.qfile, "a\\land.dat") << c.what;
      EXPECT_STREQ(area.polefile, "a\\poles.dat") << c.what;
    }
  }
  Area missing("a\\");
  EXPECT_EQ(missing.ParseAreaFile("none.txt"), 0);
  EXPECT_NE(LogText().find("Areafile not found\na\\none.txt"), std::string::npos);
}

TEST_F(AreaTest, ObjectsAndPlacementsAreKeptUpToTheirTables) {
  std::string text = kGoodHead;
  text += "object house 1.5 -2 3 0.25 0 0\n";
  // Together with the house this makes kMaxAreaObjects lines, but the table takes one fewer. The
  // last cube is refused with a log line, and the parse still succeeds.
  for (int i = 1; i < kMaxAreaObjects; ++i) text += "object cube 1 2 3 0 0 0\n";
  text += "detailtexture grass 10 10 1\ndetailtexture rock 60 5 2\n";  // one cell
  text += "detailtexture grass -10 -64 3\n";
  text += "detailtexture_onlyblend sand 100 100 4\n";
  WriteTestFile("a/area.txt", text);
  Area area("a\\");
  ASSERT_EQ(area.ParseAreaFile("area.txt"), 1);
  EXPECT_EQ(area.objectCount, kMaxAreaObjects - 1);
  EXPECT_NE(LogText().find("can\xB4t room more objects.. contact Coder"), std::string::npos);
  EXPECT_STREQ(area.objects[0].name, "house");
  EXPECT_EQ(area.objects[0].position.y, -2.0);
  EXPECT_EQ(area.objects[0].angles.yaw, 0.25);
  // Four placements leave two entries. Grass at (10, 10) and rock at (60, 5) share the cell (0,
  // 0), so rock takes over the name and flags of the first entry. The grass at (-10, -64) gets its
  // own cell, and the blend-only one is counted separately.
  ASSERT_EQ(area.detailCount, 2);
  EXPECT_STREQ(area.detail[0].name, "rock");
  EXPECT_EQ(area.detail[0].flags, 2);
  EXPECT_EQ(area.detail[0].x, 10.0);  // the first coordinates stay
  EXPECT_EQ(area.detail[1].kx, -64);
  EXPECT_EQ(area.detail[1].kz, -64);
  EXPECT_EQ(area.blendDetailCount, 1);
}

// The key is the lower edge of a 64 m cell, rounded down and not toward zero: -0.5 belongs to -64
// and -64.5 to -128. Rounding toward zero would merge the cells on both sides of the origin.
// Values that do not fit an int32_t, and NaN, give 0.
TEST_F(AreaTest, DetailCellKeyIsTheFloorCell) {
  struct Case {
    double v;
    int32_t key;
  };
  for (Case c : {Case{0, 0}, Case{63.9, 0}, Case{64, 64}, Case{-0.5, -64}, Case{-64, -64},
                 Case{-64.5, -128}, Case{1e300, 0}, Case{NAN, 0}})
    EXPECT_EQ(DetailCellKey(c.v), c.key) << c.v;
}

TEST_F(AreaTest, LoadContentsChecksEveryFile) {
  struct Case {
    const char* removed;
    const char* log;
  };
  for (Case c : {Case{"land.dat", "unable to open qfile: a\\land.dat"},
                 Case{"trees.txt", "couldn\xB4t load trees"},
                 Case{"poles.dat", "couldn\xB4t load poles\na\\poles.dat"},
                 Case{"roads.txt", "couldn\xB4t load roads"},
                 Case{"Sites.txt", "error loading sites"}}) {
    // The folder is written anew for each case, so exactly one file is missing when the contents
    // are loaded.
    WriteArea("a", kGoodHead);
    std::filesystem::remove(std::string("a/") + c.removed);
    Area area("a\\");
    // Parsing reads just the area file, so it succeeds even though a file named there is gone. The
    // loss shows up in LoadContents.
    ASSERT_EQ(area.ParseAreaFile("area.txt"), 1);
    EXPECT_EQ(area.LoadContents(), 0) << c.removed;
    EXPECT_NE(LogText().find(c.log), std::string::npos) << c.removed;
  }
  // A file that exists but cannot be decoded has to fail in the same way as a missing one.
  WriteTestFile("a/land.dat", "damaged");
  Area damaged("a\\");
  ASSERT_EQ(damaged.ParseAreaFile("area.txt"), 1);
  EXPECT_EQ(damaged.LoadContents(), 0);
}

TEST_F(AreaTest, ServerLoadsAreasAndSelectsThem) {
  WriteArea("a", kGoodHead);
  WriteArea("b", kGoodHead);
  WriteTestFile("areas.txt",
                "; comment a\\ area.txt 5 5\n"
                "a\\ area.txt 0 0\n"
                "too few values\n"
                "a\\ area.txt 99999999999999999999 0\n"  // off any map: skipped
                "a\\ area.txt x 0\n"
                "// b\\ area.txt 9 9\n"
                "b\\ area.txt 1 0\n");
  gAreaServer = new AreaServer();
  ASSERT_EQ(gAreaServer->Load("areas.txt"), 1) << LogText();
  // Only the first and the last line count. The others are comments, have too few values, or have
  // a coordinate that is no number or lies off the map; such lines are skipped without failing the
  // load.
  EXPECT_EQ(gAreaServer->count, 2);
  Area* b = gAreaServer->FindArea(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gAreaServer->first, b);  // reverse file order
  EXPECT_EQ(b->gx, 1);
  // Sites are counted by area number, so the one in folder b appears at index 1.
  EXPECT_EQ(gSiteLists.Find("dropoffsite")->count[1], 1);
  EXPECT_EQ(gAreaServer->FindArea(2), nullptr);

  // A return of 1 means the current area changed. The grid, the roads and the terrain must then
  // all belong to the new area, as other code reads them through these globals.
  EXPECT_EQ(gAreaServer->SelectArea(1), 1);
  EXPECT_EQ(gCurrentAreaNumber, 1);
  EXPECT_EQ(gObjectGrid, b->grid.get());
  EXPECT_EQ(gCurrentRoadNet, &b->roads);
  // The point lies 100 m inside the tile on both axes. Its posts of 100 read back as a terrain
  // height of -100.
  EXPECT_NEAR(TerrainHeight(4096 + 100, 4096 + 100), -100.0, 1e-6);  // tile11 is placed
  EXPECT_EQ(gAreaServer->SelectArea(1), 0);  // already current
  EXPECT_EQ(gAreaServer->SelectArea(5), 0);
  // A number with no area behind it is logged and leaves the current area as it was, which the
  // check on gCurrentAreaNumber confirms.
  EXPECT_EQ(gAreaServer->SelectArea(2), 0);
  EXPECT_NE(LogText().find("Areanumber fail"), std::string::npos);
  EXPECT_EQ(gCurrentAreaNumber, 1);

  // A tile set gone after loading: the area still becomes current as a
  // whole, with no tiles, and the failure is logged.
  std::filesystem::remove("a/land.dat");
  // Selecting reads the tile set from disk again, so a file removed after Load matters here. The
  // same point that gave -100 before now gives 0.
  EXPECT_EQ(gAreaServer->SelectArea(0), 1);
  EXPECT_EQ(gCurrentAreaNumber, 0);
  EXPECT_EQ(gObjectGrid, gAreaServer->FindArea(0)->grid.get());
  EXPECT_EQ(TerrainHeight(4196, 4196), 0.0);
  EXPECT_NE(LogText().find("unable to open qfile: a\\land.dat"), std::string::npos);
  gAreaServer->ResetCurrent();
  EXPECT_EQ(gCurrentAreaNumber, -1);
}

TEST_F(AreaTest, ServerLoadFailures) {
  // Area a is complete and area c has a version but no paths. In both lists the first line loads
  // and the second fails.
  WriteArea("a", kGoodHead);
  WriteArea("c", "KVL2AreaFormatVersion 1\n");
  struct Case {
    const char* areas;
    int count;
    const char* log;
  };
  const std::string longDir(40, 'd');
  for (Case c : {Case{"a\\ area.txt 0 0\nc\\ area.txt 1 0\n", 1, "No qfile assigned"},
                 Case{"a\\ area.txt 0 0\nx\\ area.txt 1 0\n", 1, "Areafile not found"}}) {
    WriteTestFile("areas.txt", c.areas);
    AreaServer server;
    EXPECT_EQ(server.Load("areas.txt"), 0) << c.areas;
    // The failed load leaves the area that came before it in the count, so a result of 0 does not
    // mean an empty server.
    EXPECT_EQ(server.count, c.count) << c.areas;
    EXPECT_NE(LogText().find(c.log), std::string::npos) << c.areas;
    // The sites of area a are kept in a global list that does not go away with the local server,
    // so they are removed before the next case.
    gSiteLists.Clear();
  }
  WriteTestFile("areas.txt", longDir + "\\ area.txt 0 0\n");
  AreaServer server;
  EXPECT_EQ(server.Load("areas.txt"), 0);
  EXPECT_NE(LogText().find("area directory too long"), std::string::npos);
  EXPECT_EQ(server.Load("none.txt"), 0);
}

TEST_F(AreaTest, EntryPoints) {
  // d is the flight direction, t the target and e the expected entry. From t the path is followed
  // backwards along d to the edge of a square reaching m to each side of the centre. For d = (1,
  // 0, 1) and t = (c + 100, 0, c), the z side is reached after m and the x side only after m +
  // 100, so the entry is (c + 100 - m, 0, c - m). With no direction the entry is the centre,
  // whatever the target.
  struct Case {
    Vec3 d, t, e;
  };
  const double c = kAreaCentre, m = kAreaEntryMargin;
  const Case cases[] = {
      // From the east: the side x = c + m, z where the line through t meets it.
      {{-1, 0, 0}, {15000, 0, 16000}, {c + m, 0, 16000}},
      {{1, 0, 0}, {15000, 0, 16000}, {c - m, 0, 16000}},
      {{0, 0, -1}, {15000, 0, 16000}, {15000, 0, c + m}},
      // Straight north-east through the corner region: the z side wins.
      {{1, 0, 1}, {c, 0, c}, {c - m, 0, c - m}},
      {{1, 0, 1}, {c + 100, 0, c}, {c - m + 100, 0, c - m}},
      {{0, 0, 0}, {1000, 0, 2000}, {c, 0, c}},
  };
  for (const Case& k : cases) {
    Vec3 e = ComputeAreaEntryPoint(k.d, k.t, m);
    EXPECT_NEAR(e.x, k.e.x, 1e-6);
    EXPECT_NEAR(e.z, k.e.z, 1e-6);
    EXPECT_EQ(e.y, 0.0);
  }
}

TEST_F(AreaTest, ObjectDensityThinsOnlyUnimportantObjectsEvenly) {
  // The two templates are linked into the global primitive list by hand, and only the house is
  // marked important. CreateObjects finds them there by name.
  for (const char* name : {"house", "bush"}) {
    WorldObject* t = new WorldObject();
    std::snprintf(t->name, sizeof t->name, "%s", name);
    t->important = name[0] == 'h';
    t->nextInCell = gPrimitives.head;
    gPrimitives.head = t;
    ++gPrimitives.count;
  }
  std::string text = kGoodHead;
  text += "object house 100 0 100 0 0 0\n";
  for (int i = 0; i < 4; ++i) text += "object bush 200 0 200 0 0 0\n";
  text += "object nothing 300 0 300 0 0 0\n";  // no primitive: left out
  WriteTestFile("a/area.txt", text);
  // The density is global, so it is saved here and put back once the area is gone.
  const double saved = gObjectDensity;
  {
    // The inner block ends the life of the area, and with it the use of the objects made from the
    // templates, before the primitive list is cleared.
    Area area("a\\");
    ASSERT_EQ(area.ParseAreaFile("area.txt"), 1);
    gObjectDensity = 0.5;
    // An object whose name matches no primitive is left out without failing the call. With four
    // bushes at a density of 0.5 two remain, and the house stays because it is important.
    EXPECT_EQ(area.CreateObjects(), 1);
    // Every second bush, starting with the second.
    const bool created[] = {true, false, true, false, true, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(area.objects[i].created != nullptr, created[i]) << i;
    EXPECT_EQ(area.objects[0].created->position.x, 100.0);
  }
  gObjectDensity = saved;
  gPrimitives.Clear();
}

// What the replaced server callbacks were told. The 3 in mode is the view mode reported as
// current, so it must be the last mode set once the transition is over.
struct Recorded {
  int mode = 3;
  std::vector<int> modes;
  int inits = 0, enters = 0;
  double jump = 0, added = 0, heading = 0;
  Vec3 eye{};
};
Recorded gRecorded;

TEST_F(AreaTest, TransitionFadesSwitchesAndRestores) {
  WriteArea("a", kGoodHead);
  WriteArea("b", kGoodHead);
  WriteTestFile("areas.txt", "a\\ area.txt 0 0\nb\\ area.txt 1 0\n");
  gAreaServer = new AreaServer();
  ASSERT_EQ(gAreaServer->Load("areas.txt"), 1);
  Vec3 p{5000, 0, 14336}, t{14336, 0, 14336};
  // No current area: nothing to fly from.
  EXPECT_EQ(gAreaServer->BeginTransition(p, t, 0), 0);
  EXPECT_EQ(gAreaServer->switching, 0);
  ASSERT_EQ(gAreaServer->SelectArea(1), 1);
  EXPECT_EQ(gAreaServer->BeginTransition(p, t, 7), 0);
  EXPECT_EQ(gAreaServer->switching, 0);

  // Starts from a fresh record, then replaces all the callbacks at once. The lambdas capture
  // nothing and write to the global. The entry callback returns 12.5, which has to arrive in the
  // last callback.
  gRecorded = Recorded{};
  gAreaServerServices = {
      [] { return gRecorded.mode; },
      [](int m) { gRecorded.modes.push_back(m); },
      [](int) { ++gRecorded.inits; },
      [](const Vec3& e) { gRecorded.eye = e; },
      [](double s) { gRecorded.jump = s; },
      [](double, double, double, double, double h) {
        ++gRecorded.enters;
        gRecorded.heading = h;
        return 12.5;
      },
      [](double s) { gRecorded.added += s; },
  };
  // Area 0 lies west: the helicopter comes from its east side.
  ASSERT_EQ(gAreaServer->BeginTransition(p, t, 0), 0);
  EXPECT_EQ(gAreaServer->BeginTransition(p, t, 0), 1);  // already running
  EXPECT_NEAR(gAreaServer->entry.x, kAreaCentre + kAreaEntryMargin, 1e-9);
  // Neighbouring areas are 20480 apart, so the entry point of area 0 lies at its own x less 20480
  // when seen from area 1. Start and target share the same z, which leaves a plain difference in
  // x.
  EXPECT_NEAR(gAreaServer->transitDistance, 5000 - (kAreaCentre + kAreaEntryMargin - 20480), 1e-9);
  int steps = 0;
  // The area changes when the screen has faded out. The limit of 200 steps ends the loop if that
  // never happens, instead of hanging the test.
  while (gCurrentAreaNumber == 1 && steps < 200) {
    gAreaServer->Update(1.0 / 30.0);
    ++steps;
    EXPECT_LE(gAreaServer->fadeLevel, 1.0);
  }
  // 60 steps of 1/30 s are 2 s of fading. One step either way is allowed because the sum of the
  // steps is rounded.
  EXPECT_NEAR(steps, 60, 1);
  EXPECT_EQ(gAreaServer->fadeLevel > 0.95, true);
  EXPECT_EQ(gRecorded.enters, 1);
  EXPECT_EQ(gRecorded.inits, 1);
  // The jump handed to the callback is the distance between the areas divided by 61.728, and it
  // must use the distance stored when the transition began.
  EXPECT_NEAR(gRecorded.jump, gAreaServer->transitDistance / 61.728, 1e-9);
  EXPECT_EQ(gRecorded.added, 12.5);
  EXPECT_NEAR(gRecorded.heading, -M_PI / 2, 1e-9);  // toward -x
  EXPECT_EQ(gRecorded.eye.x, gAreaServer->entry.x);
  EXPECT_GT(gAreaServer->entry.y, 0.0);  // upward, above the ground
  int fadeIn = 0;
  // Reaching the new area is only the middle of the transition: switching stays set through
  // another 2 s of fading in and is cleared at the end.
  while (gAreaServer->switching && fadeIn < 200) {
    gAreaServer->Update(1.0 / 30.0);
    ++fadeIn;
  }
  EXPECT_NEAR(fadeIn, 60, 1);
  ASSERT_FALSE(gRecorded.modes.empty());
  EXPECT_EQ(gRecorded.modes.front(), kOrbitViewMode);
  EXPECT_EQ(gRecorded.modes.back(), 3);  // the saved mode comes back
  // Checked again after the fade in, because the later updates must not enter the area a second
  // time.
  EXPECT_EQ(gRecorded.enters, 1);
}

}  // namespace
