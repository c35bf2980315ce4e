/*
 * Checks how named site lists are filled, from text files or by Add, and how they answer random
 * and nearest-site queries. The fixture swaps the global area grid for a two-area map and puts the
 * old lookup back afterwards, so later tests see it unchanged. Refusals show as 0 or null, and in
 * two tests also in the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"
#include "world/areas/SiteLists.h"

namespace {

class SiteListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    saved = gSiteAreaGrid;
    // Areas 0 and 1 side by side on x.
    gSiteAreaGrid = [](int n, int* gx, int* gz) {
      // A refused area leaves gx and gz unwritten. Areas such as 5 and 7 thus have no place on
      // this map.
      if (n < 0 || n > 1) return false;
      *gx = n;
      *gz = 0;
      return true;
    };
  }
  void TearDown() override { gSiteAreaGrid = saved; }
  ScopedTempDir dir;
  SiteLists lists;
  AreaGridLookup saved;
};

TEST_F(SiteListsTest, LoadsLinesAndSkipsMalformedOnes) {
  WriteTestFile("Sites.txt",
                "base 100 -20 300\n"
                "hospital 1 2\n"       // three values: skipped
                "Base 5 6 7\n"         // the same list in other letters
                "\n"
                "dropoffsite x 1 2\n");
  // Malformed lines do not fail the load: it returns 1 with two of the five lines stored.
  ASSERT_EQ(lists.LoadArea(1, "Sites.txt"), 1);
  SiteList* base = lists.Find("BASE");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(lists.count, 1);
  EXPECT_EQ(base->count[1], 2);
  EXPECT_EQ(base->total, 2);
  Site* first = base->head[1]->next;  // newest first
  EXPECT_EQ(first->position.x, 100.0);
  EXPECT_EQ(first->position.y, -20.0);
  EXPECT_EQ(first->position.z, 300.0);
  EXPECT_EQ(lists.Find("hospital"), nullptr);
}

TEST_F(SiteListsTest, RefusesBadIndexesMissingFilesAndLongNames) {
  WriteTestFile("Sites.txt", std::string(40, 'n') + " 1 2 3\nok 1 2 3\n");
  // The file exists and holds a good line, so the 0 comes from the area number.
  EXPECT_EQ(lists.LoadArea(20, "Sites.txt"), 0);
  EXPECT_EQ(lists.LoadArea(-1, "Sites.txt"), 0);
  EXPECT_EQ(lists.LoadArea(0, "none.txt"), 0);
  EXPECT_EQ(lists.Add("x", 20, Vec3{}), 0);
  ASSERT_EQ(lists.LoadArea(0, "Sites.txt"), 1);
  EXPECT_EQ(lists.count, 1);  // the 40-byte name does not fit a list name
  EXPECT_NE(ReadTestFile("test.log").find("site list name too long"), std::string::npos);
}

TEST_F(SiteListsTest, RandomSitesAnswerNullOutOfRangeAndWhenEmpty) {
  // x tells the area a site came from: 1 for area 0, 2 for area 2. Area 1 stays empty, which is in
  // range yet answers null.
  lists.Add("a", 0, Vec3{1, 0, 0});
  lists.Add("a", 2, Vec3{2, 0, 0});
  SiteList* a = lists.Find("a");
  EXPECT_EQ(a->RandomSite(20), nullptr);
  EXPECT_EQ(a->RandomSite(-2), nullptr);
  EXPECT_EQ(a->RandomSite(1), nullptr);
  SRand(3);
  bool seen[3] = {};
  for (int i = 0; i < 50; ++i) {
    int area = -1;
    Site* s = a->RandomSiteAnyArea(&area);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(int(s->position.x), area == 0 ? 1 : 2);
    // -1 draws from all areas, whereas -2 was refused above.
    seen[int(a->RandomSite(-1)->position.x)] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2]);
  SiteList empty{};
  EXPECT_EQ(empty.RandomSite(-1), nullptr);
  EXPECT_EQ(empty.RandomSiteAnyArea(nullptr), nullptr);
  EXPECT_EQ(lists.RandomSite("nothing", 0), nullptr);
  EXPECT_NE(ReadTestFile("test.log").find("list not found"), std::string::npos);
}

TEST_F(SiteListsTest, NearestSiteMeasuresAcrossTheBorderOnTheMapGrid) {
  lists.Add("hospital", 0, Vec3{10000, 0, 14000});
  lists.Add("hospital", 1, Vec3{1000, 0, 14000});
  lists.Add("hospital", 5, Vec3{0, 0, 0});  // no such area: never answered
  int area = -1;
  // Near area 0's east border: area 1's site lies 20480 - 19000 + 1000 away.
  Site* s = lists.NearestSite("hospital", Vec3{19000, 0, 14000}, 0, &area);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(area, 1);
  EXPECT_EQ(s->position.x, 1000.0);
  // From x 12000 the home site is 2000 away and the neighbour's 20480 - 12000 + 1000 = 9480. From
  // 19000 it was 9000 against 2480.
  s = lists.NearestSite("hospital", Vec3{12000, 0, 14000}, 0, &area);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(lists.NearestSite("hospital", Vec3{}, 7, &area), nullptr);
}

}  // namespace
