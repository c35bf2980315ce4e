/*
 * This scenario runs five minutes of simulated time with a crowd of spectators on a strip of land
 * and six victims in the sea under a hovering helicopter stub. The fixture writes a one-tile
 * landscape, opens it and sets up the object grid, which owns whatever is added to it. One grid
 * update moves everybody for each step. After it the test checks each spectator's place and
 * compares each victim's downwash exposure with a sum it keeps by the rule itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "mission/people/Bystanders.h"
#include "mission/people/Downwash.h"
#include "mission/people/PeopleStandIns.h"
#include "platform/Random.h"
#include "tests/TestSupport.h"
#include "tools/TileSetWriter.h"
#include "world/effects/Effects.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/terrain/Landscape.h"

namespace {

// Thirty steps a second, so the 9000 steps of the test are 300 seconds.
constexpr double kDt = 1.0 / 30.0;
// Tile (2, 2) covers x and z from 8192 to 12288: land 3 m above the sea up
// to post 40 (x 10752), the sea from post 42 (x 10880) on.
constexpr double kShoreX = 10880.0;
// Heights are negative upward, so y = -3 is ground 3 m above the sea.
const Vec3 kSite{10600.0, -3.0, 10200.0};
// Ten metres above the water, at x 11000 and so beyond the shore.
const Vec3 kHover{11000.0, -10.0, 10200.0};

CollisionModel gNoShape;
int gReports = 0;
// Stands in for the mission's report procedure. It ignores the kind and counts the calls.
void CountReport(int32_t) { ++gReports; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Angles& a) {
  return std::isfinite(a.yaw) && std::isfinite(a.pitch) && std::isfinite(a.roll);
}
// A NaN spreads from one field to others within a few steps. Looking at them all after each step
// catches it where it starts, before it reaches a position.
bool AllFieldsFinite(const Person& p) {
  return Finite(p.position) && Finite(p.velocity) && Finite(p.acceleration) && Finite(p.angles) &&
         Finite(p.axisX) && Finite(p.axisY) && Finite(p.axisZ) && Finite(p.target) &&
         Finite(p.targetInParent) && Finite(p.parentPosition) && Finite(p.previousPosition) &&
         Finite(p.poseOffset) && Finite(p.renderPosition) && Finite(p.renderAngles) &&
         Finite(p.toTarget) && std::isfinite(p.speed) && std::isfinite(p.speedChange) &&
         std::isfinite(p.push) && std::isfinite(p.targetDistance) &&
         std::isfinite(p.targetDistanceFlat) && std::isfinite(p.avoidSide) &&
         std::isfinite(p.health.health) && std::isfinite(p.health.timeToDeath) &&
         std::isfinite(p.health.downwashExposure);
}

// Makes a person, gives it a body of the given radius and files it in the grid, which owns it from
// then on. The matrix is brought up to date with the position before the grid gets the object.
template <typename T>
T* File(const Vec3& at, double radius) {
  T* p = new T("_");
  p->position = at;
  p->body = new CollisionBody(p, &gNoShape);
  p->body->radius = radius;
  p->UpdateMatrix();
  // The 1 files it among the moving objects. The boxes and the helicopter are added with 0, as
  // still ones.
  gObjectGrid->Add(p, 1);
  return p;
}

class PeopleScenario : public ::testing::Test {
 protected:
  // The tile file must be written before it is opened and placed, and the grid must be installed
  // before objects can be filed. The fixed random seed makes each run the same.
  void SetUp() override {
    OpenLog("test.log", "start");
    TileSetFileTile tile;
    tile.name = "shore";
    tile.post.resize(kTilePostCount);
    // Each row is alike, so the shore is a straight line along z. The single post at 1 m makes the
    // slope between land and sea.
    for (int z = 0; z < kTilePosts; ++z)
      for (int x = 0; x < kTilePosts; ++x)
        tile.post[size_t(kTilePosts * z + x)] = x <= 40 ? 3.0f : x == 41 ? 1.0f : 0.0f;
    TileSetFile file;
    file.tiles.push_back(tile);
    TileSetFileImage image;
    // The picture is not looked at in this test: one colour index throughout and a black palette
    // are enough for a complete tile set.
    image.pixels.assign(kTileImageSide * kTileImageSide, 1);
    image.palette.assign(768, 0);
    file.images.push_back(image);
    WriteTestFile("tiles.dat", EncodeTileSet(file));
    ASSERT_EQ(OpenTileSet("tiles.dat"), 1);
    PlaceTile(2, 2, "shore");
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
    gObjectGridRebinRow = 0;
    saved_ = PeopleStandIn::ReportProcedureError;
    PeopleStandIn::ReportProcedureError = CountReport;
    PeopleStandIn::gMissionSite = kSite;
    gReports = 0;
    SRand(5);
  }
  // The pointers to the helicopter and the grid are cleared before the grid goes, as the grid
  // deletes its objects and would leave them dangling.
  void TearDown() override {
    PeopleStandIn::ReportProcedureError = saved_;
    gPeopleHelicopter = nullptr;
    gObjectGrid = nullptr;
    grid_.reset();
    FreeTileLists();
  }

  ScopedTempDir dir_;
  std::unique_ptr<ObjectGrid> grid_;
  void (*saved_)(int32_t) = nullptr;
};

TEST_F(PeopleScenario, SpectatorsRoamTheirRingAndVictimsTakeTheDownwashByTheRule) {
  // The posts stand 64 m apart. The site is (10600 - 8192) / 64 = 37.6 posts in, on land, and the
  // helicopter 43.9 posts in, over the sea. If these two fail, the rest of the test means nothing.
  ASSERT_EQ(TerrainHeight(kSite.x, kSite.z), -3.0);
  ASSERT_EQ(TerrainHeight(kHover.x, kHover.z), 0.0);

  // A few boxes in the spectators' ring.
  for (const Vec3& at : {Vec3{kSite.x + 12, -3, kSite.z}, Vec3{kSite.x - 8, -3, kSite.z + 10},
                         Vec3{kSite.x, -3, kSite.z - 18}, Vec3{kSite.x + 20, -3, kSite.z + 14}}) {
    auto* box = new WorldObject();
    box->position = at;
    box->body = new CollisionBody(box, &gNoShape);
    box->body->radius = 2.0;
    box->UpdateMatrix();
    grid_->Add(box, 0);
  }
  // The hovering helicopter stub.
  auto* heli = new WorldObject();
  heli->position = kHover;
  heli->body = new CollisionBody(heli, &gNoShape);
  heli->body->radius = 7.0;
  heli->UpdateMatrix();
  grid_->Add(heli, 0);
  gPeopleHelicopter = heli;

  std::vector<Spectator*> spectators;
  for (int i = 0; i < 30; ++i) {
    // Spreads them over angles 0.6 rad apart and over six distances from 6 to 26 m, so they start
    // inside their 30 m ring.
    double a = i * 0.6, r = 6.0 + (i % 6) * 4.0;
    Spectator* s = File<Spectator>({kSite.x + r * std::cos(a), -3, kSite.z + r * std::sin(a)}, 0.4);
    s->angles.yaw = a;
    spectators.push_back(s);
  }
  // The expected exposure is added up here from the rate alone, independently of the value kept in
  // the victim.
  struct Watched {
    Victim* victim;
    double rate;  // exposure per second while alive
    double expected = 0.0;
  };
  std::vector<Watched> victims;
  for (int i = 0; i < 6; ++i) {
    // In a row at sea level, 3 m apart, starting 1 m beside the point below the helicopter.
    Victim* v = File<Victim>({kHover.x + 3.0 * i, 0.0, kHover.z + 1.0}, 0.5);
    v->SetState(LayingInWater);
    // The target is where it already lies, so it has no reason to move and its distance stays
    // constant.
    v->target = v->position;
    // The helicopter is 10 m up and 1 m aside. The first victim is sqrt(101) = 10.05 m away and
    // takes about 0.74 a second, the last 18.06 m and about 0.26.
    double d = std::sqrt(9.0 * i * i + 100.0 + 1.0);
    victims.push_back({v, (1.0 - d / 30.0) * (1.0 - d / 30.0) * 1.6666666666666667});
  }

  double farthest = 0.0;
  double sumDistance = 0.0;
  for (int step = 0; step < 9000; ++step) {
    // Added before the update, because the health at the start of a step decides whether that step
    // still counts. Once a victim is dead its exposure stands still.
    for (Watched& w : victims)
      if (w.victim->health.health > 0.0) w.expected += w.rate * kDt;
    grid_->Update(kDt);
    for (Spectator* s : spectators) {
      ASSERT_TRUE(AllFieldsFinite(*s)) << step;
      ASSERT_EQ(s->state, Walking);
      double d = std::hypot(s->position.x - kSite.x, s->position.z - kSite.z);
      farthest = std::max(farthest, d);
      // The ring: the roam radius, the stand-off from a box and a turn's swing.
      // Crowding pushes some out beyond the ring for a while (each keeps
      // 5 m beyond another's radius), never far.
      ASSERT_LT(d, 2.0 * s->roamRadius) << step;
      // Summed over 9000 steps and 30 spectators. The mean must end below 0.9 x 30 = 27 m,
      // although single ones may be pushed farther out.
      sumDistance += d;
      ASSERT_LT(s->position.x, kShoreX);  // never into the sea
      // Compared exactly: the height is taken from the terrain and not approached.
      ASSERT_EQ(s->position.y, TerrainHeight(s->position.x, s->position.z));
    }
    for (Watched& w : victims) {
      ASSERT_TRUE(AllFieldsFinite(*w.victim)) << step;
      // The tolerance leaves room for the rounding of up to 9000 additions.
      ASSERT_NEAR(w.victim->health.downwashExposure, w.expected, 1e-6) << step;
    }
  }
  // The stand-in site lies on the land, the ring reaches out to its radius.
  EXPECT_GT(farthest, 25.0);
  // The crowd as a whole keeps to its ring.
  EXPECT_LT(sumDistance / (9000.0 * 30.0), 0.9 * 30.0);
  // Each victim near enough reports once (the monitor counts the kind once).
  int over = 0;
  // Even the farthest victim collects about 0.26 x 300 = 79, well past the limit of 25. The
  // reports must equal this count, so none may report twice.
  for (Watched& w : victims) over += w.victim->health.downwashExposure > 25.0;
  EXPECT_GE(over, 1);
  EXPECT_EQ(gReports, over);
}

}  // namespace
