// The airfoil table: its file, its look-ups and the generated demo table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "heli/flight/Airfoil.h"
#include "tests/TestSupport.h"
#include "tools/AirfoilTableWriter.h"

namespace {

// Each number is followed by a space or, after every seventh, a line break, so further text can be
// appended without running into the last one. The values used here, 0.5 and 0.25, survive the six
// decimals of std::to_string exactly.
std::string Numbers(int count, double value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(value) + (i % 7 == 6 ? "\n" : " ");
  return text;
}

// Gives each test an empty global table and puts the former one back afterwards. dir_ is a member,
// so it exists before SetUp opens the log by its relative name.
class AirfoilTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gAirfoilTable;
    std::memset(&gAirfoilTable, 0, sizeof gAirfoilTable);
    OpenLog("test.log", "start");
  }
  void TearDown() override { gAirfoilTable = saved_; }
  ScopedTempDir dir_;
  AirfoilTable saved_;
};

// The reader returns how many numbers it got before the end, a bad word or the 1080th number.
// Loading needs 720 of them, 360 for lift and 360 for drag: 800 before a NaN is enough, 700 is
// not.
TEST_F(AirfoilTableTest, CountsTheNumbersAndFailsBelowTheLiftAndDragBlocks) {
  const struct {
    const char* name;
    std::string text;
    int count;
    int loads;
  } cases[] = {
      {"complete", Numbers(1080, 0.5), 1080, 1},
      {"lift and drag only", Numbers(720, 0.5), 720, 1},
      {"short of the drag block", Numbers(700, 0.5), 700, 0},
      {"empty", "", 0, 0},
      {"a word that is no number", Numbers(100, 0.5) + " x1.0 " + Numbers(979, 0.5), 100, 0},
      {"a NaN stops the read", Numbers(800, 0.5) + " nan " + Numbers(279, 0.5), 800, 1},
      {"more than 1080 numbers", Numbers(1100, 0.5), 1080, 1},
  };
  for (const auto& c : cases) {
    // The global table is emptied for each case, so that no case starts with the numbers of the
    // one before.
    std::memset(&gAirfoilTable, 0, sizeof gAirfoilTable);
    WriteTestFile("dat/naca0012.dat", c.text);
    AirfoilTable t{};
    EXPECT_EQ(ReadAirfoilFile(kAirfoilFile, &t), c.count) << c.name;
    EXPECT_EQ(LoadAirfoilTable(), c.loads) << c.name;
  }
  const std::string log = ReadTestFile("test.log");
  EXPECT_NE(log.find("dat\\naca0012.dat holds 700 of 1080 numbers"), std::string::npos) << log;
}

TEST_F(AirfoilTableTest, AShortFileFillsWhatItHolds) {
  WriteTestFile("dat/naca0012.dat", Numbers(700, 0.25));
  AirfoilTable t;
  std::memset(&t, 0, sizeof t);
  // 700 numbers are 360 of lift and 340 of drag, so drag[339] is the last entry read. The 9 placed
  // beyond it shows that the reader leaves the rest alone instead of clearing it.
  t.drag[345] = 9.0f;
  ASSERT_EQ(ReadAirfoilFile(kAirfoilFile, &t), 700);
  EXPECT_EQ(t.lift[359], 0.25f);
  EXPECT_EQ(t.drag[339], 0.25f);
  EXPECT_EQ(t.drag[340], 0.0f);
  EXPECT_EQ(t.drag[345], 9.0f) << "entries not read keep their values";
}

TEST_F(AirfoilTableTest, AMissingFileIsLoggedAndFails) {
  // A missing file gives -1, which keeps it apart from an empty file, whose count is 0.
  EXPECT_EQ(ReadAirfoilFile(kAirfoilFile, &gAirfoilTable), -1);
  EXPECT_EQ(LoadAirfoilTable(), 0);
  EXPECT_NE(ReadTestFile("test.log").find("Unable to open dat\\naca0012.dat"),
            std::string::npos);
}

TEST_F(AirfoilTableTest, LookUpsInterpolateWrapAndSign) {
  for (int i = 0; i < kAirfoilEntries; ++i) {
    gAirfoilTable.lift[i] = float(i) * 0.01f;
    gAirfoilTable.drag[i] = float(i) * 0.001f;
  }
  // Entries 10 and 11 break the ramp of 0.01 per degree. A result of 1.0 for -350 or 730 can
  // therefore come only from entry 10, where the ramp would have given 0.1, and 10.5 lies halfway
  // at 1.05.
  gAirfoilTable.lift[10] = 1.0f;
  gAirfoilTable.lift[11] = 1.1f;
  const float lift359 = gAirfoilTable.lift[359];
  const struct {
    float angle;
    double lift;
  } lifts[] = {
      {10.5f, 1.05},
      {359.5f, 0.5 * lift359},  // toward entry 0, which is 0
      {180.0f, -double(gAirfoilTable.lift[180])},
      {270.0f, double(gAirfoilTable.lift[270])},
      {90.0f, double(gAirfoilTable.lift[90])},
      {-350.0f, 1.0},             // 10 degrees
      {730.0f, 1.0},              // beyond one wrap
      {-1e-20f, 0.0},             // a tiny negative angle is 0, not 360
      {-0.0f, 0.0},
      {NAN, 0.0},
      {INFINITY, 0.0},
  };
  // The stored lift comes back negated at 180 degrees but unchanged at 90 and 270. Angles that are
  // not finite give 0 and must not become an index.
  for (const auto& c : lifts) EXPECT_NEAR(AirfoilLift(c.angle), c.lift, 1e-6) << c.angle;
  EXPECT_NEAR(AirfoilDrag(-10.0f), gAirfoilTable.drag[350], 1e-7);
  EXPECT_NEAR(AirfoilDrag(370.0f), gAirfoilTable.drag[10], 1e-7);
  EXPECT_NEAR(AirfoilDrag(-1e-20f), 0.0, 1e-7);
  // The nearest float below 360 is about 3e-5 short of it. Between 0.359 at entry 359 and 0 at
  // entry 0 that leaves about 1.1e-5, inside the tolerance.
  EXPECT_NEAR(AirfoilDrag(std::nextafter(360.0f, 0.0f)), gAirfoilTable.drag[0], 1e-4)
      << "just below 360 reads toward entry 0";
}

// The demo table, read back through the game's reader.
class DemoAirfoilTest : public AirfoilTableTest {
 protected:
  // The base SetUp has to run first, because it saves the global table and then clears it;
  // afterwards it would wipe the demo table. A failed ASSERT here keeps the test body from running
  // on a partly filled table.
  void SetUp() override {
    AirfoilTableTest::SetUp();
    WriteTestFile("dat/naca0012.dat", BuildAirfoilTableText());
    ASSERT_EQ(ReadAirfoilFile(kAirfoilFile, &gAirfoilTable), kAirfoilNumbers);
  }
};

// The signs are those of the stored numbers, not of the lift a caller gets: entry 176 is positive,
// yet AirfoilLift(176) is negative.
TEST_F(DemoAirfoilTest, StoredLiftSignsAndZeros) {
  for (int a : {0, 90, 180, 270}) EXPECT_EQ(gAirfoilTable.lift[a], 0.0f) << a;
  for (int a = 1; a < 360; ++a) {
    if (a == 90 || a == 180 || a == 270) continue;
    if (a < 180)
      EXPECT_GT(gAirfoilTable.lift[a], 0.0f) << a;
    else
      EXPECT_LT(gAirfoilTable.lift[a], 0.0f) << a;
  }
}

// Entry 0 has no partner, as 360 - 0 is outside the table, so the mirror loop starts at 1. Entry
// 180 is its own mirror, which only a lift of 0 can satisfy.
TEST_F(DemoAirfoilTest, SymmetricSection) {
  for (int a = 1; a < 360; ++a) {
    EXPECT_FLOAT_EQ(gAirfoilTable.lift[a], -gAirfoilTable.lift[360 - a]) << a;
    EXPECT_FLOAT_EQ(gAirfoilTable.drag[a], gAirfoilTable.drag[360 - a]) << a;
  }
  for (int a = 0; a < 360; ++a) EXPECT_GT(gAirfoilTable.drag[a], 0.0f) << a;
}

TEST_F(DemoAirfoilTest, LookUpGivesTheOrdinarySignedCoefficient) {
  // Steps of 0.5 are exact in a float, so the loop hits whole degrees and the midpoints between
  // entries. The midpoints test the interpolation, which is why the tolerance against the section
  // formulas is as wide as 2e-3.
  for (float a = -179.5f; a < 180.0f; a += 0.5f) {
    const double cl = AirfoilLift(a);
    EXPECT_NEAR(cl, -AirfoilLift(-a), 1e-6) << a;
    EXPECT_NEAR(cl, SectionLiftCoefficient(a), 2e-3) << a;
    EXPECT_NEAR(AirfoilDrag(a), SectionDragCoefficient(a), 2e-3) << a;
  }
  // Attached flow: positive angle, positive lift, at least 0.075 per degree
  // (the rotor's damping needs it); past the stall the lift drops.
  for (int a = 1; a <= 13; ++a) {
    // The table has one entry per degree, so the difference of two neighbours is the slope per
    // degree. Thirteen steps of at least 0.075 put the lift at 13 degrees at 0.975 or more.
    const double slope = AirfoilLift(float(a)) - AirfoilLift(float(a - 1));
    EXPECT_GE(slope, 0.075) << a;
    EXPECT_LE(slope, 0.12) << a;
  }
  EXPECT_LT(AirfoilLift(17.0f), AirfoilLift(14.0f));
  // Flat plate: the drag peaks near 2 across the flow.
  EXPECT_NEAR(AirfoilDrag(90.0f), 2.0, 0.05);
  EXPECT_NEAR(AirfoilDrag(270.0f), 2.0, 0.05);
  EXPECT_LT(AirfoilDrag(0.0f), 0.01);
  // Reverse flow: a lift slope near 180 degrees that stalls early.
  EXPECT_LT(AirfoilLift(176.0f), 0.0);
  EXPECT_GT(AirfoilLift(184.0f), 0.0);
  // 172 is 8 degrees from reversed flow and 168 is 12. The smaller lift at 12 places the reverse
  // stall before that angle, while forward flow still gains lift at 13.
  EXPECT_LT(std::fabs(AirfoilLift(168.0f)), std::fabs(AirfoilLift(172.0f)));
  EXPECT_LT(AirfoilDrag(180.0f), 0.05);
}

}  // namespace
