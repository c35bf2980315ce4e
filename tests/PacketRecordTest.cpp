/*
 * These tests call the recorders and read the packet they fill, without drawing anything. The
 * recorders find the packet through the pointer set by SetHandOverData, so the fixture installs
 * one for each test and removes it afterwards. Between two clears each list grows from index 0 up
 * to a fixed capacity, and later requests are dropped. Trail and ribbon points carry no index and
 * go to the trail or ribbon begun last, so the order of calls matters there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/frame/Recorders.h"

namespace {

// A packet on the heap, filled with garbage first as a reused slot would be.
class PacketRecordTest : public ::testing::Test {
 protected:
  // The packet is installed first, since ClearHandOverData acts on the installed one. The clear
  // must make it usable whatever bytes it held before.
  void SetUp() override {
    packet_.reset(new HandOverData);
    std::memset(static_cast<void*>(packet_.get()), 0xA5, sizeof(HandOverData));
    SetHandOverData(packet_.get());
    ClearHandOverData();
  }
  // Uninstalls the packet before the fixture frees it, so the global pointer does not outlive it.
  void TearDown() override { SetHandOverData(nullptr); }
  // Reads the packet directly, not through the installed pointer, so it also works while no packet
  // is installed.
  HandOverData& P() { return *packet_; }
  std::unique_ptr<HandOverData> packet_;
  const Vec3 origin_ = {0, 0, 0};
  const Angles still_ = {0, 0, 0};
};

TEST_F(PacketRecordTest, FullListsDropSilently) {
  // Calling record(i) puts i into a number of the request, such as a viewport's x or a billboard's
  // width. The checks after the loop can then tell which requests were kept.
  struct Case {
    const char* list;
    int capacity;
    std::function<void(int)> record;
    std::function<int()> count;
  };
  // The lambdas below hold these two by reference, so they are valid only inside this test.
  Vec3 o = origin_;
  Angles a = still_;
  const Case cases[] = {
      {"viewports", kMaxViewportRequests,
       [&](int i) { QueueViewport(&o, &a, i, 0, 64, 48, 0, 0, 64, 48, 60, 0.2, 100, 0, 0); },
       [&] { return P().viewportCount; }},
      {"meshes", kMaxMeshRequests, [&](int i) { QueueMesh(nullptr, &o, &a, i, 0); },
       [&] { return P().meshCount; }},
      {"screen sprites", kMaxScreenSpriteRequests,
       [&](int i) { QueueScreenSprite(nullptr, i, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1); },
       [&] { return P().screenSpriteCount; }},
      {"billboards", kMaxBillboardRequests,
       [&](int i) { QueueBillboard(nullptr, &o, i, 1, 0, 0, 1, 0); },
       [&] { return P().billboardCount; }},
      {"quads", kMaxQuadRequests,
       [&](int i) { QueueQuad(nullptr, &o, &o, &o, i, 1, 0, 0, 1, 0); },
       [&] { return P().quadCount; }},
      {"glows", kMaxGlowRequests, [&](int i) { QueueGlow(nullptr, &o, i, 1, 10, 1); },
       [&] { return P().glowCount; }},
      {"textured quads", kMaxTexturedQuadRequests,
       [&](int i) { QueueTexturedQuad(nullptr, &o, &o, &o, i, 1, 0, 0, 1, 0, 1, 0, 1, 0); },
       [&] { return P().texturedQuadCount; }},
      {"trails", kMaxTrailRequests, [&](int i) { BeginTrail(nullptr, i, 1, 0, 0); },
       [&] { return P().trailCount; }},
      {"ribbons", kMaxRibbonRequests, [&](int i) { BeginRibbon(nullptr, i, 1, 0, 0); },
       [&] { return P().ribbonCount; }},
      {"ground shadows", kMaxGroundShadowRequests,
       [&](int i) { QueueGroundShadow(nullptr, &o, i, 0, 10, 1, 2); },
       [&] { return P().groundShadowCount; }},
  };
  for (const Case& c : cases) {
    // Three requests more than fit. A recorder that wrote without a bound would pass the end of
    // its array here, and one that only kept counting would fail the check below.
    for (int i = 0; i < c.capacity + 3; ++i) c.record(i);
    EXPECT_EQ(c.count(), c.capacity) << c.list;
  }
  // The requests kept are the first ones, in order.
  EXPECT_EQ(P().meshes[kMaxMeshRequests - 1].level, kMaxMeshRequests - 1);
  // The second viewport was recorded with i = 1. Overwriting with later requests would leave a
  // larger number.
  EXPECT_EQ(P().viewports[1].x, 1);
  EXPECT_EQ(P().billboards[kMaxBillboardRequests - 1].width, kMaxBillboardRequests - 1);

  ClearHandOverData();
  EXPECT_EQ(P().meshCount + P().viewportCount + P().trailCount + P().groundShadowCount, 0);
}

TEST_F(PacketRecordTest, TrailAndRibbonPointsGoToTheLastBegunUpToCapacity) {
  Vec3 p = {1, 2, 3};
  // With a count of 0 there is no last trail, and taking index count - 1 would write in front of
  // the array.
  AddTrailPoint(&p);  // nothing begun in this packet
  AddRibbonPoint(&p, 0.5);
  EXPECT_EQ(P().trailCount, 0);
  EXPECT_EQ(P().ribbonCount, 0);

  BeginTrail(nullptr, 0.1, 1, 0, 0);
  // The eleventh point finds the trail full. The earlier ones stay as they were, so points[9]
  // still holds the x of the tenth.
  for (int i = 0; i < 11; ++i) {
    p.x = i;
    AddTrailPoint(&p);
  }
  EXPECT_EQ(P().trails[0].pointCount, kTrailPointCapacity);
  EXPECT_EQ(P().trails[0].points[9].x, 9);

  // Past the last trail, points still go to the 1500th until it is full.
  for (int i = 1; i < kMaxTrailRequests; ++i) BeginTrail(nullptr, 0.1, 1, 0, 0);
  // The width 7.0 marks this trail. The last slot must keep 0.1, which proves the dropped one did
  // not overwrite it.
  BeginTrail(nullptr, 7.0, 1, 0, 0);  // dropped
  for (int i = 0; i < 12; ++i) AddTrailPoint(&p);
  EXPECT_EQ(P().trailCount, kMaxTrailRequests);
  EXPECT_EQ(P().trails[kMaxTrailRequests - 1].pointCount, kTrailPointCapacity);
  EXPECT_EQ(P().trails[kMaxTrailRequests - 1].width, 0.1);

  BeginRibbon(nullptr, 0.05, 1, 0, 4);
  // The u values rise by 0.25 a point. The fortieth is 39 x 0.25 = 9.75, and the points after it
  // are dropped.
  for (int i = 0; i < 45; ++i) AddRibbonPoint(&p, i * 0.25);
  EXPECT_EQ(P().ribbons[0].pointCount, kRibbonPointCapacity);
  EXPECT_EQ(P().ribbons[0].u[39], 39 * 0.25);

  // A clear forgets every trail's points.
  ClearHandOverData();
  // Walks the whole array and not just the first trailCount entries, which are none after a clear.
  for (const TrailRequest& t : P().trails) ASSERT_EQ(t.pointCount, 0);
}

// The recorders take long rows of plain numbers, where a swapped pair would still compile.
// Neighbouring arguments therefore get different values, and each check ties one position to one
// field.
TEST_F(PacketRecordTest, RecordersFillTheirRecordsInTheRecordsOrder) {
  Vec3 centre = {1, 2, 3}, normal = {0, 0, -1}, up = {0, -1, 0};
  QueueQuad(nullptr, &centre, &normal, &up, 4, 5, 0.5, 8, 0.75, 3);
  const QuadRequest& q = P().quads[0];
  // The normal comes before the up vector in the call. Each has its -1 in a different component,
  // so an exchange would show.
  EXPECT_EQ(q.up.y, -1);
  EXPECT_EQ(q.normal.z, -1);
  EXPECT_EQ(q.flags, 8u);
  EXPECT_EQ(q.level, 0.75);
  EXPECT_EQ(q.pass, 3u);

  QueueGlow(nullptr, &centre, 2, 3, 400, 0.5);
  const GlowRequest& g = P().glows[0];
  EXPECT_EQ(g.widthFactor, 2);
  EXPECT_EQ(g.heightFactor, 3);
  EXPECT_EQ(g.maxDistance, 400);
  EXPECT_EQ(g.intensity, 0.5);

  QueueScreenSprite(nullptr, 10, 20, 30, 40, 0.1, 5, 0.6, 4, 0.1, 0.2, 0.3, 0.4, 0.2);
  const ScreenSpriteRequest& s = P().screenSprites[0];
  EXPECT_EQ(s.width, 30);
  EXPECT_EQ(s.flags, 5u);
  EXPECT_EQ(s.level, 0.6);
  EXPECT_EQ(s.pass, 4u);
  // The four texture numbers arrive as u origin, u size, v origin, v size, so the last of them,
  // 0.4, is the v size. The depth follows.
  EXPECT_EQ(s.vSize, 0.4);
  EXPECT_EQ(s.depth, 0.2);

  QueueTexturedQuad(nullptr, &centre, &normal, &up, 4, 5, 0, 1, 0.5, 0.1, 0.2, 0.3, 0.4, 1);
  EXPECT_EQ(P().texturedQuads[0].uSize, 0.2);
  EXPECT_EQ(P().texturedQuads[0].normal.z, -1);
  EXPECT_EQ(P().texturedQuads[0].pass, 1u);
}

TEST_F(PacketRecordTest, TheFirstFadeOfAStepWinsAndIsClamped) {
  SetFrameFade(0xFF0000, 0.5);
  // Ignored, because a fade is already set in this packet. Only a clear makes room for another
  // one.
  SetFrameFade(0x000000, 1.0);
  EXPECT_EQ(P().fade.colour, 0xFF0000u);
  EXPECT_EQ(P().fade.level, 0.5);
  ClearHandOverData();
  // The level is brought into 0 to 1 when it is recorded: 1.7 becomes 1.0 and, below, -0.2 becomes
  // 0.0.
  SetFrameFade(0x000000, 1.7);
  EXPECT_EQ(P().fade.level, 1.0);
  ClearHandOverData();
  SetFrameFade(0x000000, -0.2);
  EXPECT_EQ(P().fade.level, 0.0);

  // Fog, lights and tint: the last call wins; the tint survives a clear.
  SetFrameFog(1, 10, 20, 0x123456);
  SetFrameFog(1, 30, 40, 0x654321);
  SetFrameLandscapeTint(0xABCDEF);
  // The start is 30 from the second call, not the 10 of the first: fog overwrites where a fade
  // does not.
  EXPECT_EQ(P().fog.start, 30);
  ClearHandOverData();
  EXPECT_EQ(P().fog.set, 0u);
  EXPECT_EQ(P().fade.set, 0u);
  EXPECT_EQ(P().landscapeTint, 0xABCDEFu);
}

// With no packet installed the recorders, and the clear too, must return without writing. The
// fixture's packet is put back afterwards and must be as empty as before.
TEST_F(PacketRecordTest, NothingIsRecordedWithoutAPacket) {
  SetHandOverData(nullptr);
  Vec3 o = origin_;
  Angles a = still_;
  QueueMesh(nullptr, &o, &a, 1, 0);
  BeginTrail(nullptr, 1, 1, 0, 0);
  AddTrailPoint(&o);
  SetFrameFade(0, 1);
  ClearHandOverData();
  SetHandOverData(packet_.get());
  EXPECT_EQ(P().meshCount, 0);
  EXPECT_EQ(P().trailCount, 0);
  EXPECT_EQ(P().fade.set, 0u);
}

TEST_F(PacketRecordTest, DrumWindowsRollWithTheValue) {
  // A drum texture carries ten digits, each 0.1 of its height. One digit of 7.5 starts at 0.75,
  // half way from 7 to 8. For 12 with three digits the window holds 1, 2 and 3 with the 2 in the
  // middle, so it starts at 0.1 and is 0.3 high. A negative value keeps a negative origin: -2.5
  // gives -0.25.
  struct Case {
    double value, digits, vOrigin, vSize;
  } cases[] = {
      {7.0, 1, 0.7, 0.1}, {7.5, 1, 0.75, 0.1}, {12.0, 3, 0.1, 0.3},
      {19.5, 1, 0.95, 0.1},  // 9 rolling on into 0
      {-2.5, 1, -0.25, 0.1},  // negative digits wrap in the texture
  };
  for (const Case& c : cases) {
    double v0, vs;
    DrumDigitWindow(c.value, 0.1, c.digits, &v0, &vs);
    EXPECT_NEAR(v0, c.vOrigin, 1e-12) << c.value;
    EXPECT_NEAR(vs, c.vSize, 1e-12) << c.value;
  }
  // The same window as the row for 12 above, now stored in a sprite. Level, pass and depth are not
  // arguments: the recorder fixes them at 1.0, 0 and kDrumSpriteDepth.
  QueueDrumDigitSprite(12.0, 100, 50, 8, 24, nullptr, 0.5, 0.1, 3);
  const ScreenSpriteRequest& s = P().screenSprites[0];
  EXPECT_NEAR(s.vOrigin, 0.1, 1e-12);
  EXPECT_EQ(s.uSize, 0.5);
  EXPECT_EQ(s.depth, kDrumSpriteDepth);
  EXPECT_EQ(s.level, 1.0);
  EXPECT_EQ(s.pass, 0u);
  Vec3 c = {0, 0, 1}, n = {0, 0, -1}, u = {0, -1, 0};
  // One digit of 7.5, so the v origin is 0.75 as in the table. The quad also goes to pass 0.
  QueueDrumDigitQuad(7.5, &c, &n, &u, 0.02, 0.03, nullptr, 1.0, 0.1, 1);
  EXPECT_NEAR(P().texturedQuads[0].vOrigin, 0.75, 1e-12);
  EXPECT_EQ(P().texturedQuads[0].pass, 0u);
}

TEST_F(PacketRecordTest, ALineIsATwoPointOpaqueTrailOrNothing) {
  Vec3 a = {0, 0, 5}, b = {1, 0, 5};
  // A line takes one slot of the trail list and fills it with its two ends, in the order given.
  QueueLine(&a, &b, nullptr, 0.05, 0.8);
  ASSERT_EQ(P().trailCount, 1);
  EXPECT_EQ(P().trails[0].pointCount, 2);
  EXPECT_EQ(P().trails[0].pass, 0u);
  EXPECT_EQ(P().trails[0].points[1].x, 1);

  // Fills the rest of the list, starting at 1 because the line holds slot 0.
  for (int i = 1; i < kMaxTrailRequests; ++i) BeginTrail(nullptr, 0.1, 1, 0, 3);
  // The list is full, so the line must give up as a whole. Simply adding its points would put them
  // on the last trail, since points go there when a new trail is dropped.
  QueueLine(&a, &b, nullptr, 0.05, 0.8);
  EXPECT_EQ(P().trails[kMaxTrailRequests - 1].pointCount, 0);  // not topped up by the line
}

// Needs no packet: the number logged is the size of the type. It is compared with sizeof in this
// build, so the test holds on platforms with other pointer sizes or padding.
TEST(PacketSizeTest, TheLoggedSizeIsTheBuildsOwn) {
  const std::string path = ::testing::TempDir() + "packet_size.log";
  OpenLog(path.c_str(), "Log created....");
  LogHandOverDataSize();
  // The log has not been closed at this point, so the line must already have reached the file when
  // LogHandOverDataSize returns.
  std::ifstream f(path);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  const std::string expected =
      "SIM callback function set up! HandOverData is " + std::to_string(sizeof(HandOverData)) +
      " bytes";
  // Searched for as part of the text, because the log also holds its opening line.
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  std::remove(path.c_str());
}

}  // namespace
