#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"
#include "world/roads/RoadNet.h"

namespace {

class RoadNetTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenLog("test.log", "start"); }
  int Load(const std::string& text) {
    WriteTestFile("roads.txt", text);
    return net.Load("roads.txt");
  }
  // Roads are pushed at the head: the n-th road of the file.
  Road* FileRoad(int n) {
    Road* r = net.first;
    for (int i = net.count - 1; i > n; --i) r = r->next;
    return r;
  }
  ScopedTempDir dir;
  RoadNet net;
};

TEST_F(RoadNetTest, ReadsRoadsAndSkipsWhatIsNoPoint) {
  ASSERT_EQ(Load("ignored 1 2 3\n"
                 "ROAD one\n0 0 0\nnot a point\n10 0 0\n20 0 0\nRoadEnd\n"
                 "outside 5 5 5\n"
                 "road two\n100 0 0\n"),  // the end of the file ends it
            1);
  EXPECT_EQ(net.count, 2);
  EXPECT_EQ(net.NodeCount(), 4);
  Road* one = FileRoad(0);
  EXPECT_EQ(one->pointCount, 3);
  EXPECT_EQ(one->FirstNode()->position.x, 0.0);
  EXPECT_EQ(one->FirstNode()->next->position.x, 10.0);
  EXPECT_EQ(one->last->position.x, 20.0);
  EXPECT_EQ(one->last->road, one);
}

TEST_F(RoadNetTest, MissingFileFailsAndEmptyRoadsAreDropped) {
  EXPECT_EQ(net.Load("none.txt"), 0);
  // A road without points would have no ends to join; it is not kept.
  ASSERT_EQ(Load("road\nroadend\nroad\n0 0 0\nroadend\nroad\nroadend\n"), 1);
  EXPECT_EQ(net.count, 1);
  RoadNet empty;
  EXPECT_EQ(empty.NodeCount(), 0);
  EXPECT_EQ(empty.RandomNode(), nullptr);
}

TEST_F(RoadNetTest, JoinsEndsWithin25Units) {
  struct Case {
    double gap;
    int joins;
  };
  for (Case c : {Case{25.0, 1}, Case{25.01, 0}, Case{0.0, 1}}) {
    RoadNet n;
    WriteTestFile("r.txt", "road\n0 0 0\n100 0 0\nroadend\nroad\n" + std::to_string(100 + c.gap) +
                               " 0 0\n300 0 0\nroadend\n");
    ASSERT_EQ(n.Load("r.txt"), 1);
    for (Road* r = n.first; r; r = r->next) EXPECT_EQ(r->joinCount, c.joins) << c.gap;
  }
}

TEST_F(RoadNetTest, LoopJoinsOnlyTheHighestTouchingPair) {
  // A from (0,0) to (100,0), B from (0,0) to (100,0) too: d1 and d4 touch;
  // only d4 (last with last) is joined.
  ASSERT_EQ(Load("road\n0 0 0\n50 0 10\n100 0 0\nroadend\nroad\n0 0 0\n50 0 -10\n100 0 0\nroadend\n"),
            1);
  Road* a = net.first;  // the second road of the file comes first in the list
  Road* b = a->next;
  ASSERT_EQ(a->joinCount, 1);
  ASSERT_EQ(b->joinCount, 1);
  EXPECT_EQ(a->joins[0], b->last);
  EXPECT_EQ(b->joins[0], a->last);
}

TEST_F(RoadNetTest, NextTargetKeepsDirectionAndUsesJoinsAtEnds) {
  // Three roads meet the end of a single-point road at (0,0).
  ASSERT_EQ(Load("road\n0 0 0\nroadend\n"
                 "road\n0 0 0\n0 0 100\nroadend\n"
                 "road\n0 0 0\n100 0 0\nroadend\n"
                 "road\n0 0 0\n-100 0 0\nroadend\n"),
            1);
  Road* single = FileRoad(0);
  ASSERT_EQ(single->pointCount, 1);
  EXPECT_EQ(single->joinCount, 3);
  RoadNode* node = single->last;
  SRand(7);
  for (int i = 0; i < 20; ++i) {
    Vec3 v{0, 0, 1};
    RoadNode* next = node->NextTarget(&v);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->road, single);  // both sides come from joins
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-9);  // both sides
  }
  // At a road's start the joins stand behind it; the way ahead still wins.
  Road* north = FileRoad(1);
  RoadNode* start = north->FirstNode();
  Vec3 v{0, 0, 1};
  EXPECT_EQ(start->NextTarget(&v), north->last);
  EXPECT_NEAR(v.z, 1.0, 1e-9);
  // At its far end nothing is joined: back the way it came, not normalised.
  v = Vec3{0, 0, 1};
  EXPECT_EQ(north->last->NextTarget(&v), start);
  EXPECT_NEAR(v.z, -100.0, 1e-9);
}

TEST_F(RoadNetTest, RandomNodeReachesEveryPoint) {
  ASSERT_EQ(Load("road\n0 0 0\n1 0 0\n2 0 0\nroadend\nroad\n10 0 0\n11 0 0\nroadend\n"), 1);
  SRand(1);
  bool seen[12] = {};
  for (int i = 0; i < 200; ++i) {
    RoadNode* n = net.RandomNode();
    ASSERT_NE(n, nullptr);
    seen[int(n->position.x)] = true;
  }
  for (int x : {0, 1, 2, 10, 11}) EXPECT_TRUE(seen[x]) << x;
}

}  // namespace
