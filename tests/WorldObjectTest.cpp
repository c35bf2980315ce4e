/*
 * Checks the base world object: its defaults, the matrices and axes made from its pose, drawing,
 * cloning and deletion. Position and angles are the source of the pose, UpdateMatrix derives the
 * axes and both matrices from them, and SetFromMatrix goes the other way from the world matrix.
 * Drawing is checked through the hand-over packet that a second fixture attaches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/frame/HandOverData.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "world/objects/ObjectGrid.h"
#include "world/objects/WorldObject.h"

namespace {

void ExpectVec(const Vec3& v, double x, double y, double z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-12) << what;
  EXPECT_NEAR(v.y, y, 1e-12) << what;
  EXPECT_NEAR(v.z, z, 1e-12) << what;
}

// Three rows of four: the rotation in columns 0 to 2, the position in column 3.
void ExpectTransform(const Transform& t, const Transform& want, const char* what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(t.m[i][j], want.m[i][j], 1e-12) << what << " " << i << j;
}

TEST(WorldObjectTest, FreshObjectIsImportantWeighsOneAndSitsAtTheOriginUnturned) {
  WorldObject o;
  EXPECT_EQ(o.important, 1);
  EXPECT_EQ(o.mass, 1.0);
  EXPECT_EQ(o.gridKind, 0);
  EXPECT_EQ(o.mesh, nullptr);
  EXPECT_EQ(o.body, nullptr);
  EXPECT_EQ(o.parent, nullptr);
  ExpectVec(o.axisX, 1, 0, 0, "x");
  ExpectVec(o.axisY, 0, 1, 0, "y");
  ExpectVec(o.axisZ, 0, 0, 1, "z");
  ExpectTransform(o.world, kIdentityTransform, "world");
  ExpectTransform(o.inverse, kIdentityTransform, "inverse");
  EXPECT_EQ(o.Update(1 / 30.0), 0);
}

// The array needs 25 bytes, the closing zero included. snprintf would cut a longer name silently,
// hence the check at compile time.
TEST(WorldObjectTest, NameHoldsAFullResourceName) {
  WorldObject o;
  const char name[] = "abcdefghijklmnopqrstuvwx";  // 24 characters
  static_assert(sizeof(name) <= sizeof(o.name));
  std::snprintf(o.name, sizeof o.name, "%s", name);
  EXPECT_STREQ(o.name, name);
}

// Heading 0 faces +Z and a positive one turns towards +X: 0.7 gives a forward axis of about
// (0.644, 0, 0.765).
TEST(WorldObjectTest, HeadingTurnsForwardAndRightAxes) {
  WorldObject o;
  const double h = 0.7;
  o.angles = {h, 0, 0};
  o.position = {10, -3, 20};
  o.UpdateMatrix();
  ExpectVec(o.axisZ, std::sin(h), 0, std::cos(h), "z");
  ExpectVec(o.axisX, std::cos(h), 0, -std::sin(h), "x");
  Transform both;
  ComposeTransform(&o.world, &o.inverse, &both);
  ExpectTransform(both, kIdentityTransform, "world * inverse");
  EXPECT_EQ(o.world.m[0][3], 10);
  EXPECT_EQ(o.world.m[2][3], 20);
}

// Angles come back unchanged because each pitch stays within a quarter turn (1.5708) and yaw and
// roll within a half turn. Beyond that, another set of angles describes the same orientation.
TEST(WorldObjectTest, SetFromMatrixReturnsTheAnglesUpdateMatrixUsed) {
  const Angles cases[] = {
      {0, 0, 0}, {0.3, 0.2, 0.1}, {-2.5, -1.2, 2.9}, {3.0, 1.5, -0.4}, {-0.01, -1.55, 3.1},
  };
  for (const Angles& a : cases) {
    WorldObject o;
    o.angles = a;
    o.position = {1, 2, 3};
    o.UpdateMatrix();
    WorldObject back;
    back.world = o.world;
    back.SetFromMatrix();
    EXPECT_NEAR(back.angles.yaw, a.yaw, 1e-9) << a.yaw << " " << a.pitch << " " << a.roll;
    EXPECT_NEAR(back.angles.pitch, a.pitch, 1e-9);
    EXPECT_NEAR(back.angles.roll, a.roll, 1e-9);
    ExpectVec(back.position, 1, 2, 3, "position");
    ExpectVec(back.axisZ, o.axisZ.x, o.axisZ.y, o.axisZ.z, "axis z");
    ExpectTransform(back.inverse, kIdentityTransform, "inverse left alone");
  }
}

class WorldObjectDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHandOverData(packet_.get());
    ClearHandOverData();
  }
  void TearDown() override { SetHandOverData(nullptr); }
  std::unique_ptr<HandOverData> packet_{new HandOverData};
};

TEST_F(WorldObjectDrawTest, DrawQueuesTheMeshAtThePoseOrNothingWithoutOne) {
  WorldObject bare;
  bare.Draw();
  EXPECT_EQ(packet_->meshCount, 0);

  Mesh mesh;
  WorldObject o;
  o.mesh = &mesh;
  o.position = {5, -1, 7};
  o.angles = {0.5, 0.1, 0.0};
  // The test doesn't call UpdateMatrix: the request carries position and angles, not the matrix.
  o.Draw();
  ASSERT_EQ(packet_->meshCount, 1);
  const MeshRequest& r = packet_->meshes[0];
  EXPECT_EQ(r.mesh, &mesh);
  EXPECT_EQ(r.position.z, 7);
  EXPECT_EQ(r.angles.yaw, 0.5);
  EXPECT_EQ(r.level, 1.0);
  EXPECT_EQ(r.pass, 0u);
}

// A subclass without a clone of its own; counts its destructions.
struct Crate : WorldObject {
  explicit Crate(int* d) : destroyed(d) {}
  ~Crate() override { ++*destroyed; }
  int* destroyed;
};

// Mesh, person area and cargo position are carried over; mass, importance and name return to their
// defaults. The clone takes the given pose with its matrix already updated, and the caller owns
// it.
TEST(WorldObjectTest, CloneOfASubclassIsAPlainObjectKeepingMeshAreaAndCargo) {
  int destroyed = 0;
  Mesh mesh;
  Crate c(&destroyed);
  c.mesh = &mesh;
  c.personArea = {{1, 2, 3}, {0, -1, 0}, 0.5, 4, 6};
  c.cargoPosition = {0, -2, 1};
  c.mass = 500;
  c.important = 0;
  std::snprintf(c.name, sizeof c.name, "crate");
  std::unique_ptr<WorldObject> copy(c.Clone({100, -5, 200}, {1.0, 0, 0}));
  EXPECT_EQ(dynamic_cast<Crate*>(copy.get()), nullptr);
  EXPECT_EQ(copy->mesh, &mesh);
  EXPECT_EQ(copy->personArea.width, 4);
  EXPECT_EQ(copy->cargoPosition.y, -2);
  EXPECT_EQ(copy->mass, 1.0);
  EXPECT_EQ(copy->important, 1);
  EXPECT_STREQ(copy->name, "");
  EXPECT_EQ(copy->world.m[0][3], 100);
  EXPECT_NEAR(copy->axisZ.x, std::sin(1.0), 1e-12);
}

// The count reaches 1 only through a virtual destructor, since the pointer is of the base type.
// Null is accepted.
TEST(WorldObjectTest, DeletingThroughTheBaseRunsTheSubclassDestructor) {
  int destroyed = 0;
  WorldObject* o = new Crate(&destroyed);
  DeleteWorldObject(o);  // in no list, no body
  EXPECT_EQ(destroyed, 1);
  DeleteWorldObject(nullptr);
}

}  // namespace
