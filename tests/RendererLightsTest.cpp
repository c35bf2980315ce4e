/*
 * Checks the lights: their colours at a vertex and the two linked lists, on and off, that hold
 * them. The lists are global, so they are reset before and after each test. Passing a null light
 * to a setter creates one; passing an existing light changes it and moves it between the lists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Lights.h"

namespace {

class LightsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLights(); }
  void TearDown() override { ResetLights(); }
  static bool InList(const Light* head, const Light* l) {
    for (; head; head = head->next)
      if (head == l) return true;
    return false;
  }
  static int Length(const Light* head) {
    int n = 0;
    // Walks forward and checks each back link on the way, so a broken unlink shows up even when
    // the count is right.
    for (const Light* prev = nullptr; head; prev = head, head = head->next) {
      EXPECT_EQ(head->prev, prev);
      ++n;
    }
    return n;
  }
};

TEST_F(LightsTest, VertexColours) {
  // World y points down, so a light shining along +y strikes a surface whose normal is -y.
  const Vec3 down{0, 1, 0}, up{0, -1, 0}, side{1, 0, 0}, origin{0, 0, 0};
  Light* ambient = SetAmbientLight(nullptr, 1, 0x808080, 1.0);
  ASSERT_NE(ambient, nullptr);
  EXPECT_EQ(LightMeshVertex(&origin, &up, 1.0), 0x808080u);

  Light* sun = SetDirectionalLight(nullptr, 1, 0xFFFFFF, 0.5, &down);
  struct Case {
    Vec3 normal;
    double factor;
    uint32_t colour;
  } cases[] = {
      {up, 1.0, 0xFFFFFFu},     // 128 + 127.5 per channel
      {down, 1.0, 0x808080u},   // facing away: ambient only
      {side, 1.0, 0x808080u},
      {up, 0.5, 0x7F7F7Fu},     // trunc(255.5 / 2)
      {up, -1.0, 0x000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LightQuadVertex(&origin, &c.normal, c.factor), c.colour) << c.normal.y << " x " << c.factor;
  }
  SetLightEnabled(sun, 0);
  SetAmbientLight(ambient, 1, 0xC00000, 1.0);
  EXPECT_EQ(LightQuadVertex(&origin, &up, 2.0), 0xFF0000u);  // 384 clamped
}

TEST_F(LightsTest, MeshSpaceDirections) {
  const Vec3 down{0, 1, 0}, origin{0, 0, 0};
  SetDirectionalLight(nullptr, 1, 0xFFFFFF, 1.0, &down);
  // A mesh turned upside down about z: its local up is the world's down.
  gMeshInverseWorld = kIdentityTransform;
  RotateZ(M_PI, &gMeshInverseWorld);
  SetupMeshLights(&origin, 1.0);
  // Half a turn about z makes the light point along -y in mesh space, so this normal faces it.
  // Quads use the world direction, so there the same normal faces away and gets nothing.
  const Vec3 meshDown{0, 1, 0};
  EXPECT_EQ(LightMeshVertex(&origin, &meshDown, 1.0), 0xFFFFFFu);
  EXPECT_EQ(LightQuadVertex(&origin, &meshDown, 1.0), 0u);
}

TEST_F(LightsTest, ListsFollowTheEnabledFlag) {
  Light* sun = SetDirectionalLight(nullptr, 1, 0xFFFFFF, 1, nullptr);
  Light* ambient = SetAmbientLight(nullptr, 1, 0x404040, 1);
  Light* spare = SetLightEnabled(nullptr, 0);
  EXPECT_EQ(Length(gLightsOn), 2);
  EXPECT_EQ(Length(gLightsOff), 1);
  SetDirectionalLight(sun, 0, 0, 0, nullptr);
  EXPECT_TRUE(InList(gLightsOff, sun));
  EXPECT_FALSE(InList(gLightsOn, sun));
  SetDirectionalLight(sun, 1, 0xFFFFFF, 1, nullptr);
  // Enabling a light that is already on must not link it twice; the length below would show it.
  SetDirectionalLight(sun, 1, 0xFFFFFF, 1, nullptr);
  EXPECT_EQ(gLightsOn, sun);
  EXPECT_TRUE(InList(gLightsOn, ambient));
  EXPECT_TRUE(InList(gLightsOff, spare));
  EXPECT_EQ(Length(gLightsOn), 2);
  EXPECT_EQ(Length(gLightsOff), 1);
}

TEST_F(LightsTest, AZeroDirectionKeepsAUsableOne) {
  const Vec3 zero{0, 0, 0}, tilted{0, 3, 4}, up{0, -1, 0}, origin{0, 0, 0};
  Light* sun = SetDirectionalLight(nullptr, 1, 0xFFFFFF, 1.0, &zero);
  EXPECT_EQ(sun->direction.x, 0);
  EXPECT_EQ(sun->direction.y, 1);
  EXPECT_EQ(sun->direction.z, 0);
  EXPECT_EQ(LightQuadVertex(&origin, &up, 1.0), 0xFFFFFFu);
  SetDirectionalLight(sun, 1, 0xFFFFFF, 1.0, &tilted);
  // Directions are stored at unit length: (0, 3, 4) / 5 gives 0.6 and 0.8. A later zero vector,
  // which has no length to divide by, leaves them alone.
  EXPECT_DOUBLE_EQ(sun->direction.y, 0.6);
  SetDirectionalLight(sun, 1, 0xFFFFFF, 1.0, &zero);
  EXPECT_DOUBLE_EQ(sun->direction.z, 0.8);
}

}  // namespace
