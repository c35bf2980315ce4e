#include <gtest/gtest.h>

#include <cmath>

#include "heli/flight/FlightModel.h"
#include "heli/flight/RopeNodes.h"

namespace {

class RopeNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gFlightModel;
    savedParams_ = FlightModel::StoredRopeParams();
    FlightModelState& s = gFlightModel;
    s.dt = 1.0 / 30.0;
    s.position = kZeroVector;
    s.velocity = kZeroVector;
    s.wind = kZeroVector;
    s.inducedVelocity = 0.0;
    s.density = 1.225;
    s.F = {1, 0, 0};
    s.L = {0, 1, 0};
    s.N = {0, 0, 1};
    s.cg = kZeroVector;
    s.mass = 5000.0;
    s.ixx = s.iyy = s.izz = 10000.0;
    s.forwardSum = s.lateralSum = s.verticalSum = 0.0;
    s.rollSum = s.pitchSum = s.yawSum = 0.0;
  }
  void TearDown() override {
    gFlightModel = saved_;
    FlightModel::SetRopeParams(savedParams_);
  }

  // A rope of flight-frame points: j - 1 at top, hanging straight down to
  // node 39 at the given stretch of its rest length.
  static void HangRope(int j, Vec3 top, double stretch, double hookMass) {
    const double segment = 30.0 / 39.0;
    const double rest = 0.1 + (39 - (j - 1)) * segment;
    const double span = stretch * rest - 0.1;
    for (int i = 0; i < kRopeNodeCount; ++i) {
      RopeNode n{};
      n.mass = 2.0;
      n.restLength = segment;
      const double down = i < j - 1 ? 0.0 : span * (i - (j - 1)) / (39 - (j - 1));
      // world: y down; flight Z = -y, X = z, Y = x
      n.position = {top.y, -top.z + down, top.x};
      FlightModel::StoreRopeNode(n, i);
    }
    RopeParams p;
    p.firstNode = j;
    p.loadAttached = 1;
    p.loadMass = hookMass;
    FlightModel::SetRopeParams(p);
  }

  FlightModelState saved_;
  RopeParams savedParams_;
};

TEST_F(RopeNodesTest, BothFrameConversions) {
  RopeNode w{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 4.0, 0.5, 7};
  const FlightRopeNode f = RopeNodeToFlightFrame(w);
  for (const Vec3& v : {f.position, f.previous, f.velocity, f.force}) {
    EXPECT_DOUBLE_EQ(v.x, 3);
    EXPECT_DOUBLE_EQ(v.y, 1);
    EXPECT_DOUBLE_EQ(v.z, -2);
  }
  EXPECT_DOUBLE_EQ(f.mass, 4.0);
  EXPECT_DOUBLE_EQ(f.restLength, 0.5);
  const RopeNode back = RopeNodeToWorldFrame(f);
  EXPECT_DOUBLE_EQ(back.velocity.x, 1);
  EXPECT_DOUBLE_EQ(back.velocity.y, 2);
  EXPECT_DOUBLE_EQ(back.velocity.z, 3);
  EXPECT_EQ(back.collided, 0);
}

TEST_F(RopeNodesTest, OneStepFromRestFallsUnderGravity) {
  RopeNode n{};
  n.mass = 2.0;
  n.restLength = 30.0 / 39.0;
  n.collided = 1;
  const RopeNode out = FlightModel::AdvanceRopeNode(n);
  EXPECT_NEAR(out.velocity.x, 0.0, 1e-12);
  EXPECT_NEAR(out.velocity.y, 0.3055, 5e-5);  // 9.82/30 x (1 - 2/30)
  EXPECT_NEAR(out.velocity.y, 9.82 / 30.0 * (1.0 - 2.0 / 30.0), 1e-12);
  EXPECT_NEAR(out.velocity.z, 0.0, 1e-12);
  EXPECT_NEAR(out.position.y, out.velocity.y / 30.0, 1e-12);
  EXPECT_EQ(out.collided, 1);  // the cable's own field is kept
  EXPECT_DOUBLE_EQ(out.force.y, 0.0);
}

TEST_F(RopeNodesTest, DragComesFromTheNodesOwnSpeed) {
  gFlightModel.wind = {20, -5, 3};
  gFlightModel.inducedVelocity = 12.0;
  FlightRopeNode rest{};
  rest.restLength = 0.77;
  Vec3 d = RopeNodeAirDrag(rest);
  EXPECT_EQ(d.x, 0.0);
  EXPECT_EQ(d.y, 0.0);
  EXPECT_EQ(d.z, 0.0);

  FlightRopeNode moving = rest;
  moving.velocity = {2, 0, 0};
  d = RopeNodeAirDrag(moving);
  // r = v + W - k U = (22, -5, -9); magnitude 4 x 0.77 x 0.01 x 1.225 x 0.25
  const double m = 4.0 * 0.77 * 0.01 * 1.225 * 0.25;
  EXPECT_NEAR(d.x, -m * 22 / 2, 1e-12);
  EXPECT_NEAR(d.y, m * 5 / 2, 1e-12);
  EXPECT_NEAR(d.z, m * 9 / 2, 1e-12);
}

TEST_F(RopeNodesTest, PullRisesFromSlackToTheFullHookWeight) {
  struct Case { double stretch, share; } cases[] = {{0.85, 0.0}, {0.95, 0.5}, {1.0, 1.0}, {1.2, 1.0}};
  for (const Case& c : cases) {
    SetUp();
    HangRope(20, {0, 0, -1}, c.stretch, 100.0);
    FlightModel::ApplyRopeTension();
    // The pull runs down the rope (and a little along -N): all vertical here.
    EXPECT_NEAR(gFlightModel.verticalSum, -100.0 * 9.82 * c.share / 5000.0, 1e-9) << c.stretch;
    EXPECT_NEAR(gFlightModel.forwardSum, 0.0, 1e-12);
  }
}

TEST_F(RopeNodesTest, HookAtTheFirstFreeNodePullsAlongMinusN) {
  gFlightModel.N = {0.6, 0, 0.8};
  gFlightModel.F = {0.8, 0, -0.6};
  HangRope(39, {0, 0, 0}, 1.0, 50.0);
  FlightModel::ApplyRopeTension();
  EXPECT_NEAR(gFlightModel.verticalSum, -50.0 * 9.82 / 5000.0, 1e-9);
  EXPECT_NEAR(gFlightModel.forwardSum, 0.0, 1e-12);
  EXPECT_NEAR(gFlightModel.lateralSum, 0.0, 1e-12);
}

// A rearward pull right of the centre of gravity turns the nose right
// (yawSum below 0), as the gear drag's D y term does with y left-positive;
// the centre of gravity's model y is left-positive too.
TEST_F(RopeNodesTest, YawSignAgreesWithTheOtherForceModules) {
  struct Case {
    double hookForward;  // where the rope hangs to, relative to its top (F)
    double topRight;     // the rope's top, right of the origin (L)
    double cgLeft;       // model y of the centre of gravity
    double yawSign;
  } cases[] = {
      {-3.0, 1.0, 0.0, -1},   // rearward, right: nose right
      {-3.0, -1.0, 0.0, +1},  // rearward, left: nose left
      {3.0, 1.0, 0.0, +1},    // forward, right: nose left
      {-3.0, 0.0, 0.5, -1},   // on the axis, cg left: the rope is right of it
      {-3.0, 0.0, -0.5, +1},  // cg right: the rope is left of it
      {-3.0, 0.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    gFlightModel.cg = {0, c.cgLeft, 0};
    HangRope(30, {0, c.topRight, -1}, 1.0, 80.0);
    // Swing the rope back or forward at full stretch: nodes 30..40 along a
    // line down and along F from the top (node 29).
    RopeNode n{};
    n.mass = 2.0;
    n.restLength = 30.0 / 39.0;
    const double down = 7.0, along = c.hookForward, norm = std::hypot(down, along);
    for (int i = 30; i <= 40; ++i) {
      const double d = (i - 29) * 30.0 / 39.0 / norm;
      n.position = {c.topRight, 1.0 + down * d, along * d};  // world: x right, y down, z F
      FlightModel::StoreRopeNode(n, i);
    }
    FlightModel::ApplyRopeTension();
    const double y = gFlightModel.yawSum;
    if (c.yawSign == 0)
      EXPECT_NEAR(y, 0.0, 1e-12);
    else
      EXPECT_GT(y * c.yawSign, 1e-9) << c.hookForward << " " << c.topRight << " " << c.cgLeft;
  }
}

}  // namespace
