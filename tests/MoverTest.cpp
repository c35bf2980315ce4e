/*
 * Checks the timed move of an object between two points: when it reports that it is done, that it
 * ends exactly on the target, and that points given relative to a parent follow that parent.
 */
#include <gtest/gtest.h>

#include "heli/hoist/Mover.h"

namespace {

TEST(Mover, OneSecondArrivesOnThe31stStepAndIsThenDone) {
  WorldObject cargo;
  Mover m(&cargo, nullptr, {0, 1.41, 0}, {0.7, 1.43, 1.63}, 1.0);
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(m.Update(1.0 / 30.0), 0) << i;
  EXPECT_LT(cargo.position.x, 0.7);
  EXPECT_EQ(m.Update(1.0 / 30.0), 1);
  EXPECT_DOUBLE_EQ(cargo.position.x, 0.7);
  EXPECT_DOUBLE_EQ(cargo.position.y, 1.43);
  EXPECT_DOUBLE_EQ(cargo.position.z, 1.63);
}

TEST(Mover, AMovingParentCarriesTheObject) {
  WorldObject cargo, heli;
  heli.position = {100, -20, 50};
  heli.angles = {1.5707963267948966, 0, 0};
  // The expected points come from the world matrix, so it must be rebuilt after each change of
  // position or angles.
  heli.UpdateMatrix();
  Mover m(&cargo, &heli, {0, 0, 0}, {0, 0, 2}, 1.0);
  m.Update(0.5);
  Vec3 expected, local = {0, 0, 1};
  TransformPoint(&heli.world, &local, &expected);
  EXPECT_NEAR(cargo.position.x, expected.x, 1e-12);
  EXPECT_NEAR(cargo.position.z, expected.z, 1e-12);
  heli.position = {130, -25, 50};
  heli.UpdateMatrix();
  // 0.75 of the second has passed, so the local z is 0.75 * 2 = 1.5, now seen from the parent's
  // new place.
  m.Update(0.25);
  local = {0, 0, 1.5};
  TransformPoint(&heli.world, &local, &expected);
  EXPECT_NEAR(cargo.position.x, expected.x, 1e-12);
  EXPECT_NEAR(cargo.position.y, expected.y, 1e-12);
  EXPECT_NEAR(cargo.position.z, expected.z, 1e-12);
}

TEST(Mover, OneLongStepLandsExactlyOnTheEnd) {
  WorldObject cargo;
  Mover m(&cargo, nullptr, {1, 2, 3}, {4, -5, 6.25}, 1.0);
  m.Update(0.3);
  EXPECT_EQ(m.Update(5.0), 1);
  // 0.3 + 5.0 is cut to the duration of 1.0, which is why the end can be compared exactly.
  EXPECT_EQ(m.elapsed, 1.0);
  EXPECT_EQ(cargo.position.x, 4.0);
  EXPECT_EQ(cargo.position.y, -5.0);
  EXPECT_EQ(cargo.position.z, 6.25);
}

}  // namespace
