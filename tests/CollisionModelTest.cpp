/*
 * Checks how collision models are loaded from BSP files and how segments and moving models are
 * tested against them. Test files are built in memory by BoxBsp, BuildBsp and EncodeBsp, some are
 * then damaged on purpose, and they are written to a temporary directory for the loader to read.
 * The loading tests cover the search path, the bounding data and the report of missing models; the
 * segment and sweep tests place boxes by a pose and compare hits with distances worked out by
 * hand. The search path, the list of missing names and the tunnelling switch outlive a single
 * call, which is why the fixture resets state around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "tests/CollisionTestSupport.h"
#include "tests/TestSupport.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionResult.h"

namespace {

class CollisionModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    ResetCollisionModels();
  }
  // The tunnelling switch is global, so it goes back on here for the tests that expect it,
  // whatever the test before did.
  void TearDown() override {
    ResetCollisionModels();
    SetTunnellingCheck(1);
  }
  // Skips the opening line, "start" and its newline, which make 6 characters. An empty result
  // therefore means that nothing was logged.
  static std::string LogAfterStart() { return ReadTestFile("test.log").substr(6); }
  ScopedTempDir dir_;
};

void ExpectVec(const Vec3& v, double x, double y, double z, double tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

// Modes 0 and 1 find a file both in the folder and under the plain name, and mode 2 looks in the
// folder alone. Other modes ignore the folder, and so does mode 2 when the folder is empty.
TEST_F(CollisionModelTest, TheSearchPathAndModeDecideWhichFilesOpen) {
  const std::string box = EncodeBsp(BoxBsp({-1, -1, -1}, {1, 1, 1}));
  WriteTestFile("models/inside.bsp", box);
  WriteTestFile("outside.bsp", box);
  struct Case {
    const char* directory;
    int mode;
    bool inside, outside;  // which of the two names load
  } cases[] = {
      {"models", 0, true, true},     // a backslash is appended
      {"models\\", 1, true, true},
      {"models", 2, true, false},
      {"models", 7, false, true},   // an unknown mode: the name as given
      {"models", -1, false, true},
      {"", 2, false, true},         // no folder: the mode stays -1
  };
  for (const Case& c : cases) {
    // The path is a global setting and applies to both loads that follow.
    SetCollisionModelPath(c.directory, c.mode);
    std::unique_ptr<CollisionModel> in(LoadCollisionModel("inside.bsp"));
    std::unique_ptr<CollisionModel> out(LoadCollisionModel("outside.bsp"));
    EXPECT_EQ(in != nullptr, c.inside) << c.directory << " " << c.mode;
    EXPECT_EQ(out != nullptr, c.outside) << c.directory << " " << c.mode;
  }
  EXPECT_EQ(LogAfterStart(), "") << "a missing file logs nothing";
}

TEST_F(CollisionModelTest, AModelIsReadInDoublesWithASpherePerNode) {
  std::unique_ptr<CollisionModel> m = LoadTestModel(BoxBsp({-1, -2, -3}, {3, 2, 1}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->polygons.size(), 6u);
  EXPECT_EQ(m->nodes.size(), 6u);
  // Spheres are matched to nodes by index, so the two arrays must have the same length.
  ASSERT_EQ(m->spheres.size(), m->nodes.size());
  const CollisionNodeSphere& root = m->spheres[0];
  ExpectVec(root.centre, 1, 0, -1, 1e-12, "root centre");
  // The box is 4 long on each axis, so its half extents are 2 and the squared radius is 12. The
  // sphere encloses the corners and is not merely fitted inside the faces.
  EXPECT_FLOAT_EQ(root.radiusSquared, 4 + 4 + 4);
  EXPECT_FLOAT_EQ(root.radius, std::sqrt(12.0f));
  for (const CollisionPolygon& p : m->polygons) {
    EXPECT_EQ(p.stamp, 0u);
    EXPECT_EQ(p.flags, 0u);
  }
}

// The radius is measured from the model's origin and not from the centre of its box, because a
// pose turns the model about that origin. A null or empty model yields 1.0.
TEST_F(CollisionModelTest, RadiusReachesTheFarthestCornerOfTheRootBox) {
  EXPECT_EQ(CollisionModelRadius(nullptr), 1.0);
  CollisionModel empty;
  EXPECT_EQ(CollisionModelRadius(&empty), 1.0);
  std::unique_ptr<CollisionModel> cube = LoadTestModel(BoxBsp({-1, -1, -1}, {1, 1, 1}));
  EXPECT_NEAR(CollisionModelRadius(cube.get()), std::sqrt(3.0), 1e-12);
  // |min| and |max| are both 7.07 here, but the corner (-5, -5, 5) is 8.66
  // away: a smaller radius would let sphere tests pass over real contacts.
  std::unique_ptr<CollisionModel> skew = LoadTestModel(BoxBsp({-5, -5, 0}, {0, 0, 5}));
  EXPECT_NEAR(CollisionModelRadius(skew.get()), std::sqrt(75.0), 1e-12);
}

// Each case breaks one thing in an otherwise valid box. A bad index would read outside an array,
// and a cycle would keep a walk over corners, links or nodes from ending, so the loader must
// refuse such files before use.
TEST_F(CollisionModelTest, DamagedFilesAreRefusedWithOneLogLine) {
  const BspFile good = BoxBsp({-1, -1, -1}, {1, 1, 1});
  // The child cycle case writes to nodes[1], which must exist.
  ASSERT_GE(good.nodes.size(), 2u);
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty file", [] { return std::string(); }},
      {"truncated", [&] {
         std::string b = EncodeBsp(good);
         return b.substr(0, b.size() / 2);
       }},
      {"huge count", [&] {
         std::string b = EncodeBsp(good);
         // The file starts with a count; with its bits all set it must be refused before it is
         // used to size or read anything.
         b[0] = b[1] = b[2] = b[3] = char(0xFF);
         return b;
       }},
      {"corner vertex out of range", [&] {
         BspFile f = good;
         f.corners[2].vertex = 500;
         return EncodeBsp(f);
       }},
      {"corner cycle", [&] {
         BspFile f = good;
         f.corners[3].next = 0;  // the first polygon's last corner back to its first
         return EncodeBsp(f);
       }},
      {"polygon link cycle", [&] {
         BspFile f = good;
         // The first link now points to itself, the shortest possible cycle.
         f.links[0].next = 0;
         return EncodeBsp(f);
       }},
      {"child cycle", [&] {
         BspFile f = good;
         // A child that names node 0 leads back to the root.
         f.nodes[1].childA = 0;
         return EncodeBsp(f);
       }},
      {"child out of range", [&] {
         BspFile f = good;
         f.nodes[0].childB = 1000;
         return EncodeBsp(f);
       }},
      {"list out of range", [&] {
         BspFile f = good;
         f.nodes[0].listA = 1000;
         return EncodeBsp(f);
       }},
      {"polygon index out of range", [&] {
         BspFile f = good;
         f.links[0].polygon = 99;
         return EncodeBsp(f);
       }},
      {"vertex not finite", [&] {
         BspFile f = good;
         // Comparisons with NaN are false, so such a vertex could slip past simple range tests and
         // spoil the planes and spheres.
         f.vertices[0].x = NAN;
         return EncodeBsp(f);
       }},
  };
  for (const Case& c : cases) {
    // Reopening the log for every case keeps its check to the one line this case wrote.
    OpenLog("test.log", "start");
    WriteTestFile("bad.bsp", c.bytes());
    EXPECT_EQ(LoadCollisionModelOrReport("bad.bsp"), nullptr) << c.what;
    std::string log = LogAfterStart();
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    EXPECT_EQ(log.rfind("collision model bad.bsp refused: ", 0), 0u) << c.what << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
  }
  int count = 0;
  MissingCollisionModels(&count);
  // A refused file counts as missing too, and the same name counts again on every attempt.
  EXPECT_EQ(count, int(std::size(cases)));
}

// A name that does not fit is left out whole, not cut short, but it is still counted. With 79
// characters the text grows to 4012 + 3 + 79 = 4094 bytes and is kept; with 80 it would reach
// 4095, and with its closing zero 4096, so it stays at 4012.
TEST_F(CollisionModelTest, MissingNamesAreListedWhileTheTextStaysBelow4096Bytes) {
  // Four names of 1000 characters make 4012 bytes (" - " before each).
  const std::string long1000(1000, 'a');
  struct Case {
    size_t lastLength;
    bool appended;
  } cases[] = {{79, true}, {80, false}};
  for (const Case& c : cases) {
    // Clears both the text and the count, so the second case starts from nothing.
    ResetCollisionModels();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadCollisionModelOrReport(long1000.c_str()), nullptr);
    std::string last(c.lastLength, 'b');
    LoadCollisionModelOrReport(last.c_str());
    int count = 0;
    std::string text = MissingCollisionModels(&count);
    EXPECT_EQ(count, 5) << "counted either way";
    EXPECT_EQ(text.size(), c.appended ? 4012 + 3 + c.lastLength : 4012u) << c.lastLength;
    EXPECT_LT(text.size(), 4096u);
  }
  ResetCollisionModels();
  LoadCollisionModelOrReport("gone.bsp");
  LoadCollisionModelOrReport("lost.bsp");
  int count = 0;
  EXPECT_STREQ(MissingCollisionModels(&count), " - gone.bsp - lost.bsp");
  EXPECT_EQ(count, 2);
}

class SegmentTest : public CollisionModelTest {};

// The fraction refers to the face itself, while the contact point is moved 0.05 out along the
// normal. Straight on, the face is at x = 9: fraction 9 / 20 = 0.45 and point 8.95. The turned bar
// brings its half length of 3 onto the x axis, so its face is at 7. From inside, the exit face at
// 11 is hit with its outward normal, and the point lies beyond it at 11.05.
TEST_F(SegmentTest, ASegmentHitsTheNearFaceOfAPlacedModel) {
  std::unique_ptr<CollisionModel> cube = LoadTestModel(BoxBsp({-1, -1, -1}, {1, 1, 1}));
  std::unique_ptr<CollisionModel> bar = LoadTestModel(BoxBsp({-1, -1, -3}, {1, 1, 3}), "bar.bsp");
  struct Case {
    const char* what;
    CollisionModel* model;
    Transform pose;
    Vec3 p0, p1;
    double fraction;  // < 0: no hit
    Vec3 normal, point;
  } cases[] = {
      {"straight on", cube.get(), Pose({10, 0, 0}), {0, 0, 0}, {20, 0, 0}, 0.45, {-1, 0, 0},
       {8.95, 0, 0}},
      {"turned model", bar.get(), Pose({10, 0, 0}, {M_PI / 2, 0, 0}), {0, 0.5, 0}, {20, 0.5, 0},
       0.35, {-1, 0, 0}, {6.95, 0.5, 0}},
      {"from inside", cube.get(), Pose({10, 0, 0}), {10, 0, 0}, {20, 0, 0}, 0.1, {1, 0, 0},
       {11.05, 0, 0}},
      {"passing by", cube.get(), Pose({10, 0, 0}), {0, 5, 0}, {20, 5, 0}, -1, {}, {}},
      {"stopping short", cube.get(), Pose({10, 0, 0}), {0, 0, 0}, {8, 0, 0}, -1, {}, {}},
  };
  for (const Case& c : cases) {
    CollisionResult r;
    // No real fraction can be 7, so finding it unchanged proves that a miss writes nothing there.
    r.fraction = 7.0;
    // The caller supplies the inverse pose as well; it must belong to the same pose, or the
    // segment would be tested in the wrong place.
    int hit = SegmentVsModel(c.p0, c.p1, c.model, c.pose, Inverse(c.pose), &r);
    if (c.fraction < 0) {
      EXPECT_EQ(hit, 0) << c.what;
      EXPECT_EQ(r.fraction, 7.0) << c.what << ": a miss leaves the result alone";
      continue;
    }
    ASSERT_EQ(hit, 1) << c.what;
    EXPECT_NEAR(r.fraction, c.fraction, 1e-9) << c.what;
    ExpectVec(r.normal, c.normal.x, c.normal.y, c.normal.z, 1e-9, c.what);
    ExpectVec(r.contactPoint, c.point.x, c.point.y, c.point.z, 1e-9, c.what);
  }
  CollisionResult r;
  EXPECT_EQ(SegmentVsModel({0, 0, 0}, {20, 0, 0}, nullptr, kIdentityTransform, kIdentityTransform, &r), 0);
}

// List A holds polygons that face along the node's plane normal and list B those that face against
// it. A hit in list B must therefore flip the plane normal to get the polygon's own. Up is -y, as
// the expected normal shows.
TEST_F(SegmentTest, ASecondListPolygonReportsTheReversedPlaneNormal) {
  // The same upward-facing square, once in list A of a plane facing up and
  // once in list B of a plane facing down: both report up.
  BspFile a = BuildBsp(UpPlateDesc(1.0));
  ASSERT_EQ(a.nodes.size(), 1u);
  ASSERT_GE(a.nodes[0].listA, 0);
  BspFile b = a;
  // Negating all four plane numbers describes the same plane seen from the other side, and
  // swapping the lists keeps the square's facing true to it.
  for (int i = 0; i < 3; ++i) b.nodes[0].plane[i] = -b.nodes[0].plane[i];
  b.nodes[0].plane[3] = -b.nodes[0].plane[3];
  std::swap(b.nodes[0].listA, b.nodes[0].listB);
  for (const BspFile* f : {&a, &b}) {
    std::unique_ptr<CollisionModel> m = LoadTestModel(*f);
    CollisionResult r;
    ASSERT_EQ(SegmentVsModel({0.2, -5, 0.3}, {0.2, 5, 0.3}, m.get(), kIdentityTransform,
                             kIdentityTransform, &r),
              1);
    ExpectVec(r.normal, 0, -1, 0, 1e-12, f == &a ? "list A" : "list B");
    ExpectVec(r.contactPoint, 0.2, -0.05, 0.3, 1e-12, "point");
    EXPECT_NEAR(r.fraction, 0.5, 1e-12);
  }
}

// Crossing a node's plane outside its polygons is not a hit, but the rest of the segment still has
// to be tested behind that plane. Where both plates are crossed, the nearer one must win.
TEST_F(SegmentTest, InPlaneSegmentsPassAndMissesOutsideAPolygonGoOnToTheFarSide) {
  // A small plate at y = 0 first, a wide one at y = 5 behind it (+y).
  MeshDesc d = UpPlateDesc(1.0);
  MeshDesc far = UpPlateDesc(10.0, 5.0);
  d.vertices.insert(d.vertices.end(), far.vertices.begin(), far.vertices.end());
  MeshDescPolygon p = far.polygons[0];
  // The far plate's vertices were appended after the first plate's four, so its corner indices
  // move up by 4.
  for (MeshDescCorner& c : p.corners) c.vertex += 4;
  d.polygons.push_back(p);
  std::unique_ptr<CollisionModel> m = LoadTestModel(BuildBsp(d));
  ASSERT_TRUE(m);
  CollisionResult r;
  EXPECT_EQ(SegmentVsModel({-5, 0, 0}, {5, 0, 0}, m.get(), kIdentityTransform, kIdentityTransform, &r), 0)
      << "lying in the plate's plane";
  // At x = 5 the segment misses the small plate and meets the wide one at y = 5, after 10 of its
  // 15 units.
  ASSERT_EQ(SegmentVsModel({5, -5, 0}, {5, 10, 0}, m.get(), kIdentityTransform, kIdentityTransform, &r), 1);
  EXPECT_NEAR(r.fraction, 10.0 / 15.0, 1e-12);
  ExpectVec(r.contactPoint, 5, 4.95, 0, 1e-12, "on the far plate");
  ASSERT_EQ(SegmentVsModel({0.5, -5, 0}, {0.5, 10, 0}, m.get(), kIdentityTransform, kIdentityTransform, &r), 1);
  EXPECT_NEAR(r.fraction, 5.0 / 15.0, 1e-12) << "the near plate first";
}

class SweepTest : public CollisionModelTest {
 protected:
  void SetUp() override {
    CollisionModelTest::SetUp();
    // The mover is a cube with half size 1 and the block one with half size 2, so contact along x
    // begins when the centres are 3 apart.
    mover_ = LoadTestModel(BoxBsp({-1, -1, -1}, {1, 1, 1}), "mover.bsp");
    block_ = LoadTestModel(BoxBsp({-2, -2, -2}, {2, 2, 2}), "block.bsp");
    ASSERT_TRUE(mover_ && block_);
  }
  std::unique_ptr<CollisionModel> mover_, block_;
};

// A contact is narrowed down to eighths of the move. For a move of 8.5, six eighths put the
// mover's front at 7.375, still free, but seven put it at 8.4375, past the face at 8.3, so the
// fraction is 0.75. If the end pose is free but the centre's path crosses the block, the move is
// first shortened to the crossing at 8.3: seven eighths of that is 7.2625, or 0.363125 of the full
// 20.
TEST_F(SweepTest, ASweepStopsAtTheLastFreeEighthBeforeTheContact) {
  // The block's near face lies at x = 8.3.
  const Transform block = Pose({10.3, 0, 0});
  struct Case {
    const char* what;
    double start, move;
    double fraction;  // < 0: no contact
  } cases[] = {
      {"touching at the end pose", 0, 8.5, 0.75},
      {"touching all along", 7.5, 1.0, 0.0},
      {"free all along", 0, 5.0, -1},
      {"passing through: the shortened move", 0, 20.0, 0.875 * 8.3 / 20.0},
      {"moving away", 13.5, 5.0, -1},
  };
  for (const Case& c : cases) {
    Transform m = Pose({c.start, 0, 0});
    CollisionResult r;
    // The mover's pose is both input and output: on return it holds the place reached, so it is
    // rebuilt for each case.
    int hit = SweepModelVsModel(mover_.get(), &m, {c.move, 0, 0}, {0, 0, 0}, block_.get(), block,
                                Inverse(block), &r);
    if (c.fraction < 0) {
      EXPECT_EQ(hit, 0) << c.what;
      EXPECT_EQ(r.fraction, 1.0) << c.what;
      continue;
    }
    ASSERT_EQ(hit, 1) << c.what;
    EXPECT_NEAR(r.fraction, c.fraction, 1e-12) << c.what;
    // With a fraction of 0 the mover has not left its start, even though it touches there already.
    EXPECT_NEAR(m.m[0][3], c.start + c.fraction * c.move, 1e-9) << c.what << ": the last free pose";
    ExpectVec(r.normal, -1, 0, 0, 1e-12, c.what);
    // The block's face at 8.3, less the same 0.05 offset along the normal as for segments.
    EXPECT_NEAR(r.contactPoint.x, 8.25, 1e-9) << c.what;
    // The long move is left out, since it was shortened before the search and its travel is not
    // the one asked for.
    if (c.move < 10) ExpectVec(r.contactTravel, c.move, 0, 0, 1e-9, c.what);
  }
}

// With the check off, only the end pose counts: the mover's back is then at 19, well beyond the
// block's far face at 12.3, so the jump goes unnoticed. Switched on, the same sweep reports the
// contact.
TEST_F(SweepTest, TheTunnellingCheckCanBeSwitchedOff) {
  const Transform block = Pose({10.3, 0, 0});
  Transform m = Pose({0, 0, 0});
  CollisionResult r;
  SetTunnellingCheck(0);
  EXPECT_EQ(SweepModelVsModel(mover_.get(), &m, {20, 0, 0}, {0, 0, 0}, block_.get(), block,
                              Inverse(block), &r),
            0);
  EXPECT_NEAR(m.m[0][3], 20.0, 1e-12) << "at the end pose";
  SetTunnellingCheck(1);
  // The first sweep moved m to its end pose, so it has to return to the start before the second.
  m = Pose({0, 0, 0});
  EXPECT_EQ(SweepModelVsModel(mover_.get(), &m, {20, 0, 0}, {0, 0, 0}, block_.get(), block,
                              Inverse(block), &r),
            1);
}

// A missing model on either side gives no contact, although this move would hit the block if both
// were loaded.
TEST_F(SweepTest, MissingModelsNeverTouch) {
  const Transform block = Pose({10.3, 0, 0});
  for (auto [a, b] : {std::pair<CollisionModel*, CollisionModel*>{nullptr, block_.get()},
                      {mover_.get(), nullptr}}) {
    Transform m = Pose({0, 0, 0});
    CollisionResult r;
    EXPECT_EQ(SweepModelVsModel(a, &m, {20, 0, 0}, {0, 0, 0}, b, block, Inverse(block), &r), 0);
  }
}

}  // namespace
