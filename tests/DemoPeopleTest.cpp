#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/TestSupport.h"
#include "tools/DemoPeople.h"

namespace {

struct Bounds {
  double top = 1e9, bottom = -1e9;  // y grows downward
};
Bounds Of(const MeshDesc& d) {
  Bounds b;
  for (const Vec3& v : d.vertices) {
    b.top = std::min(b.top, v.y);
    b.bottom = std::max(b.bottom, v.y);
  }
  return b;
}

// Each pose looks like its state: upright ones stand on the ground (y = 0),
// lying, kneeling and sitting ones are as low as that, and the water poses
// reach down into the sea with no more than head and shoulders above it.
TEST(DemoPeople, EachPoseStandsLiesSitsOrSwimsAsItsStateWants) {
  const struct {
    int slot;
    double minHeight, maxHeight;  // above y = 0
    bool inWater;
  } rows[] = {
      {5, 1.7, 1.8, false},  {6, 1.7, 1.8, false},  {7, 1.7, 1.8, false},  // upright
      {0, 0.2, 0.3, false},                                             // lying
      {2, 1.2, 1.4, false},  {1, 1.2, 1.4, false},                        // kneeling
      {3, 0.9, 1.1, false},                                             // sitting
      {14, 0.1, 0.3, true},  {16, 0.2, 0.35, true}, {17, 0.2, 1.0, true},  // in the sea
  };
  for (const auto& row : rows) {
    Bounds b = Of(DemoHumanPose(row.slot));
    EXPECT_GE(-b.top, row.minHeight) << row.slot;
    EXPECT_LE(-b.top, row.maxHeight) << row.slot;
    if (row.inWater)
      EXPECT_GT(b.bottom, 0.25) << row.slot;  // the body under the surface
    else
      EXPECT_EQ(b.bottom, 0.0) << row.slot;  // on the ground
  }
  // Sitting on an edge: the lower legs hang below it.
  EXPECT_GT(Of(DemoHumanPose(4)).bottom, 0.3);
  for (int slot = 0; slot < 18; ++slot) {
    MeshDesc d = DemoHumanPose(slot);
    EXPECT_EQ(d.materials.size(), 1u);
    EXPECT_EQ(d.materials[0], "body.pcx");
    EXPECT_GE(d.polygons.size(), 30u) << slot;
  }
}

// On the rope everyone stands on the hook; a crew member holding a survivor
// has him just ahead, turned to face him, his arm round the survivor.
TEST(DemoPeople, TheRopePosesStandOnTheHookAndThePairFaceEachOther) {
  for (int slot = 9; slot <= 12; ++slot) {
    if (slot == 11) continue;  // held, so a little lower
    EXPECT_EQ(Of(DemoHumanPose(slot)).bottom, 0.0) << slot;
  }
  auto zRange = [](const MeshDesc& d) {
    double lo = 1e9, hi = -1e9;
    for (const Vec3& v : d.vertices) {
      lo = std::min(lo, v.z);
      hi = std::max(hi, v.z);
    }
    return std::pair<double, double>(lo, hi);
  };
  const auto held = zRange(DemoHumanPose(11));
  const auto holder = zRange(DemoHumanPose(12));
  const auto alone = zRange(DemoHumanPose(9));
  EXPECT_LT(held.second, alone.second - 0.2) << "the survivor is ahead of the crew member";
  EXPECT_LT(holder.first, alone.first - 0.3) << "the holding arm reaches ahead";
  EXPECT_GE(holder.first, held.first - 0.1) << "round the survivor, not past him";
  EXPECT_GT(Of(DemoHumanPose(11)).bottom, 0.0);
  // The sling's strap makes it more than the bare hanging figure.
  EXPECT_GT(DemoHumanPose(13).polygons.size(), DemoHumanPose(9).polygons.size());
}

TEST(DemoPeople, WritesThePosesAndListsTheRingTexture) {
  ScopedTempDir dir;
  WriteTestFile("lists/textures.tx", "body body.pcx\r\n");
  std::string error;
  ASSERT_TRUE(GenerateDemoPeople(".", error)) << error;
  EXPECT_EQ(ReadTestFile("lists/textures.tx"), "body body.pcx\r\nwatereye watereye.pcx alpha\r\n");
  EXPECT_TRUE(std::filesystem::exists("textures/watereye.pcx"));
  for (const char* name : {"cm_Standing.bsp", "rs_Swimming.bsp", "rsns_StationaryWater.bsp"})
    EXPECT_TRUE(std::filesystem::exists(std::string("models/") + name)) << name;
  // Without the texture list it says so instead of writing a partial one.
  std::filesystem::remove("lists/textures.tx");
  EXPECT_FALSE(GenerateDemoPeople(".", error));
  EXPECT_NE(error.find("textures.tx"), std::string::npos);
}

}  // namespace
