// The flight model's segment query against the scene's collision bodies.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "heli/flight/FlightWorld.h"
#include "heli/flight/WorldSegment.h"
#include "tests/CollisionTestSupport.h"
#include "tests/TestSupport.h"
#include "world/collision/CollisionSystem.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"

namespace {

// A grid of box bodies for the segment query to search. The fixture owns the cube model and lends
// it to each body, so the model has to outlive them.
class WorldSegmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLog("test.log", "start");
    cube_ = LoadTestModel(BoxBsp({-1, -1, -1}, {1, 1, 1}), "cube.bsp");
    ASSERT_TRUE(cube_);
    grid_ = std::make_unique<ObjectGrid>();
    gObjectGrid = grid_.get();
  }
  // The self pointer is global and would otherwise still name this test's object in the next one.
  void TearDown() override {
    SetWorldSegmentSelf(nullptr);
    grid_.reset();
    gObjectGrid = nullptr;
  }
  // The matrix is brought up to date before the body is made and the object enters the grid.
  WorldObject* Place(Vec3 at) {
    WorldObject* o = new WorldObject();
    o->position = at;
    o->mass = 500.0;
    o->UpdateMatrix();
    o->body = new CollisionBody(o, cube_.get());
    grid_->Add(o, 2);
    return o;
  }
  ScopedTempDir dir_;
  std::unique_ptr<CollisionModel> cube_;
  std::unique_ptr<ObjectGrid> grid_;
};

// Segment a to b starts inside the helicopter's own box. The boat's near face is at 5010 - 1 =
// 5009, so the hit lies 9 m along 20 m. Its velocity of 0.1 per step is reported as 0.1 * 30 = 3
// m/s.
TEST_F(WorldSegmentTest, HitsBodiesButNeverTheHelicopter) {
  WorldObject* self = Place({5000, -50, 5000});
  WorldObject* boat = Place({5010, -50, 5000});
  boat->velocity = {0.1, 0, 0};  // per step: 3 m/s
  const Vec3 a{5000, -50, 5000}, b{5020, -50, 5000};
  CollisionResult r;
  ASSERT_EQ(QueryWorldSegment(&a, &b, &r), 1);
  EXPECT_EQ(r.hitObject, self) << "without a self the helicopter's own body is hit";

  SetWorldSegmentSelf(self);
  ASSERT_EQ(QueryWorldSegment(&a, &b, &r), 1);
  EXPECT_EQ(r.hitObject, boat);
  EXPECT_EQ(r.kind, kContactObject);
  EXPECT_NEAR(r.fraction, 9.0 / 20.0, 1e-3);
  EXPECT_NEAR(r.contactVelocity.x, 3.0, 1e-9) << "the hit object's velocity in m/s";
  EXPECT_NEAR(LastSegmentContactPoint().x, r.contactPoint.x, 0);
  EXPECT_NEAR(LastSegmentContactNormal().x, r.normal.x, 0);

  // Runs 30 m to the side of both boxes.
  const Vec3 c{5000, -50, 5030}, d{5020, -50, 5030};
  EXPECT_EQ(QueryWorldSegment(&c, &d, &r), 0) << "a segment that misses";
  EXPECT_NEAR(LastSegmentContactPoint().x, 5009.0, 0.1) << "the last hit is kept";
  EXPECT_EQ(DefaultFlightWorld().querySegment, &QueryWorldSegment);
}

}  // namespace
