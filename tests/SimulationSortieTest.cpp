#include "heli/flight/FlightMath.h"
#include "heli/flight/FlightModel.h"
#include "mission/core/MissionState.h"
#include "mission/objects/ObjectFactories.h"
#include "mission/objects/Ship.h"
#include "tests/SimulationTestSupport.h"
#include "world/areas/Area.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/Primitives.h"

namespace {

class SimulationSortie : public SimulationFixture {
 protected:
  // The helideck ship is a rocking Ship only with the mission's classes
  // bound, as the game binds them.
  void SetUp() override {
    gMakeSpecialObject = MakeSceneShip;
    SimulationFixture::SetUp();
  }
  void TearDown() override { gMakeSpecialObject = nullptr; }

  // The ship with open water 60 m round it: the helideck ship, not the
  // coaster at the pier.
  static Ship* HelideckShip() {
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell) {
          auto* ship = dynamic_cast<Ship*>(o);
          bool open = ship != nullptr;
          for (double a = 0.0; open && a < 6.28; a += 0.5)
            open = TerrainHeight(ship->position.x + 60.0 * std::sin(a),
                                 ship->position.z + 60.0 * std::cos(a)) >= 0.0;
          if (open) return ship;
        }
    return nullptr;
  }
  // The middle of the demo ship's helideck (12 x 16 m, 4 m above the
  // waterline, 6 to 22 m astern), as the ship stands now.
  static Vec3 DeckCentre(const Ship* ship) {
    const Vec3 local = {0.0, -4.0, -14.0};
    Vec3 at;
    TransformPoint(&ship->world, &local, &at);
    return at;
  }
  // Holds the helicopter still over its place: the cyclic against the
  // speed and the attitude, the collective toward the wanted height.
  Stick Hover(double wantHeight) { return FlyTo(wantHeight, 0.0, 0.0); }
  // Toward a world point at up to the given ground speed.
  Stick FlyToward(double wantHeight, double x, double z, double speed) {
    SimHelicopterPose p = SimHelicopter();
    double dx = x - p.position.x, dz = z - p.position.z;
    double d = std::sqrt(dx * dx + dz * dz);
    double v = std::fmin(speed, 0.2 * d);
    double h = p.angles.yaw;
    double ux = d > 1e-6 ? dx / d : 0.0, uz = d > 1e-6 ? dz / d : 0.0;
    return FlyTo(wantHeight, v * (ux * std::sin(h) + uz * std::cos(h)),
                 v * (ux * std::cos(h) - uz * std::sin(h)));
  }
  double GroundSpeed() const {
    SimHelicopterPose p = SimHelicopter();
    return std::sqrt(p.velocity.x * p.velocity.x + p.velocity.z * p.velocity.z);
  }
  // Steps with the stick a script gives until the condition holds; false
  // after the time limit.
  template <typename Script, typename Done>
  bool FlyUntil(double seconds, Script script, Done done) {
    for (int i = 0; i < int(seconds * 30); ++i) {
      if (done()) return true;
      Step(script());
      if (HasFatalFailure()) return false;
    }
    return done();
  }
  // Toward a ground speed along and across the heading (m/s) at a height:
  // the attitude follows the speed error, the stick follows the attitude
  // error; the arcade collective asks for a climb rate.
  Stick FlyTo(double wantHeight, double wantForward, double wantRight) {
    SimHelicopterPose p = SimHelicopter();
    double h = p.angles.yaw;
    double forward = p.velocity.x * std::sin(h) + p.velocity.z * std::cos(h);
    double right = p.velocity.x * std::cos(h) - p.velocity.z * std::sin(h);
    auto clamp = [](double v, double limit) { return std::fmax(-limit, std::fmin(limit, v)); };
    double pitch = clamp(0.03 * (forward - wantForward), 0.25);
    double roll = clamp(-0.03 * (right - wantRight), 0.25);
    Stick s;
    s.collective = clamp(0.1 * (wantHeight - Height()) + 0.15 * p.velocity.y, 0.8);
    s.pitch = clamp(3.0 * (pitch - p.angles.pitch), 1.0);
    s.bank = clamp(3.0 * (roll - p.angles.roll), 1.0);
    return s;
  }
};

// A whole first sortie through the real step: ground start with the rotor
// braked, engine start, lift-off, a hover, the transit into the other area,
// and a landing there with the touchdown call-out.
TEST_F(SimulationSortie, GroundStartHoverTransitAndLanding) {
  StartFlight(0);
  // Landed once it has rested on its wheels for 2 s.
  for (int i = 0; i < 90; ++i) Step();
  ASSERT_EQ(SimHelicopter().landedState, 1) << "settled on its wheels";
  EXPECT_LT(SimFlightOutput().rotorRpm, 1.0) << "rotor braked";
  const double onWheels = Height();

  // Rotor brake off, both engines to idle, then to flight.
  Tap('R');
  Tap('E');
  Tap('T');
  ASSERT_TRUE(FlyUntil(40, [] { return Stick{}; }, [] {
    return SimFlightOutput().gasGeneratorSpeed[0] > 55.0 && SimFlightOutput().gasGeneratorSpeed[1] > 55.0;
  })) << "engines at idle: " << SimFlightOutput().gasGeneratorSpeed[0];
  for (int i = 0; i < 90; ++i) Step();
  Tap('E');
  Tap('T');
  ASSERT_TRUE(FlyUntil(60, [] { return Stick{}; }, [] { return SimFlightOutput().rotorRpm > 340; }))
      << "spool-up: " << SimFlightOutput().rotorRpm;
  EXPECT_EQ(SimHelicopter().landedState, 1) << "still on the ground at flight speed";
  EXPECT_NEAR(Height(), onWheels, 0.3);

  // Lift-off and a hover at 20 m.
  int touchdowns = SimTouchdownCount();
  ASSERT_TRUE(FlyUntil(20, [&] { return Hover(20.0); }, [&] { return Height() > 15.0; }));
  EXPECT_EQ(SimHelicopter().landedState, 0);
  for (int i = 0; i < 30 * 15; ++i) Step(Hover(20.0));
  EXPECT_NEAR(Height(), 20.0, 5.0);
  EXPECT_LT(GroundSpeed(), 2.0);

  // The transit into area 0, toward its drop-off site.
  Site* target = gSiteLists.RandomSite("dropoffsite", 0);
  ASSERT_NE(target, nullptr);
  Vec3 goal = target->position;
  SimHelicopterPose before = SimHelicopter();
  ASSERT_EQ(gAreaServer->BeginTransition(before.position, goal, 0), 0);
  ASSERT_TRUE(FlyUntil(10, [&] { return Hover(20.0); }, [] { return !gAreaServer->switching; }));
  EXPECT_EQ(gCurrentAreaNumber, 0);
  EXPECT_GT(GroundSpeed(), 55.0) << "enters at 120 knots";

  // Toward the site and down onto it.
  ASSERT_TRUE(FlyUntil(600, [&] { return FlyToward(150.0, goal.x, goal.z, 30.0); }, [&] {
    SimHelicopterPose p = SimHelicopter();
    double dx = goal.x - p.position.x, dz = goal.z - p.position.z;
    return dx * dx + dz * dz < 20.0 * 20.0 && GroundSpeed() < 3.0;
  })) << "reaching the site: at " << SimHelicopter().position.x << ", " << SimHelicopter().position.z
       << " height " << Height() << " speed " << GroundSpeed() << " wreck " << SimHelicopter().wreckState
       << " steps " << steps_;
  // The transit left the gear up: down with it before landing.
  EXPECT_LT(SimFlightOutput().legs[0].extension, 0.1);
  Tap('G', 0, FlyToward(150.0, goal.x, goal.z, 3.0));
  ASSERT_TRUE(FlyUntil(10, [&] { return FlyToward(150.0, goal.x, goal.z, 3.0); }, [] {
    return SimFlightOutput().legs[0].extension > 0.99 && SimFlightOutput().legs[1].extension > 0.99 &&
           SimFlightOutput().legs[2].extension > 0.99;
  })) << "gear down";
  ASSERT_TRUE(FlyUntil(120, [&] { return FlyToward(-3.0, goal.x, goal.z, 3.0); },
                       [] { return SimHelicopter().landedState != 0; }))
      << "landing: height " << Height() << " speed " << GroundSpeed() << " sink "
      << SimHelicopter().velocity.y << " wreck " << SimHelicopter().wreckState << " legs "
      << SimFlightOutput().legs[0].compression << " " << SimFlightOutput().legs[1].compression << " "
      << SimFlightOutput().legs[2].compression << " ext " << SimFlightOutput().legs[0].extension
      << " pitch " << SimHelicopter().angles.pitch << " roll " << SimHelicopter().angles.roll
      << " ground " << TerrainHeight(goal.x, goal.z);
  EXPECT_EQ(SimHelicopter().landedState, 1);
  EXPECT_EQ(SimTouchdownCount(), touchdowns + 1) << "one touchdown call-out";
  for (int i = 0; i < 60; ++i) Step(FlyToward(-3.0, goal.x, goal.z, 0.0));
  EXPECT_EQ(SimHelicopter().landedState, 1) << "stays down";
  EXPECT_EQ(SimTouchdownCount(), touchdowns + 1);

  // Off again and out to the helideck ship rocking on the open sea.
  Ship* ship = HelideckShip();
  ASSERT_NE(ship, nullptr) << "the helideck ship of area 0";
  ASSERT_TRUE(FlyUntil(20, [&] { return Hover(30.0); }, [&] { return Height() > 25.0; }));
  ASSERT_TRUE(FlyUntil(400, [&] {
    const Vec3 deck = DeckCentre(ship);
    return FlyToward(60.0, deck.x, deck.z, 30.0);
  }, [&] {
    const Vec3 deck = DeckCentre(ship);
    return std::hypot(deck.x - SimHelicopter().position.x, deck.z - SimHelicopter().position.z) <
           150.0;
  })) << "reaching the ship: at " << SimHelicopter().position.x << ", "
      << SimHelicopter().position.z;
  // Over the deck at 15 m, still.
  ASSERT_TRUE(FlyUntil(120, [&] {
    const Vec3 deck = DeckCentre(ship);
    return FlyToward(15.0, deck.x, deck.z, 10.0);
  }, [&] {
    const Vec3 deck = DeckCentre(ship);
    return std::hypot(deck.x - SimHelicopter().position.x, deck.z - SimHelicopter().position.z) <
               2.0 && GroundSpeed() < 0.5 && std::fabs(Height() - 15.0) < 2.0;
  })) << "over the deck: " << Height() << " m, " << GroundSpeed() << " m/s";
  // Down at no more than 3 m/s onto the deck, 4 m above the sea.
  auto down = [&] {
    const Vec3 deck = DeckCentre(ship);
    Stick s = FlyToward(0.0, deck.x, deck.z, 2.0);
    s.collective = std::fmax(-0.3, std::fmin(0.3, 0.1 * (1.0 - Height())));
    return s;
  };
  ASSERT_TRUE(FlyUntil(60, down, [] { return SimHelicopter().landedState != 0; }))
      << "deck landing: height " << Height() << " wreck " << SimHelicopter().wreckState;
  EXPECT_EQ(SimHelicopter().landedState, 2) << "on an object";
  EXPECT_NE(SimHelicopter().wreckState, 3) << "no wreck";
  EXPECT_EQ(SimTouchdownCount(), touchdowns + 2) << "the touchdown call-out on the deck";
  EXPECT_EQ(gFlightModel.deckLockEngaged, 0);

  // The deck lock engages. Its pull settles the helicopter deeper on its
  // main wheels (the nose wheel leaves the deck for a moment, so it is
  // landed again 2 s later); then it holds it where it stands on the
  // rocking deck for 20 s, the cyclic centred and the collective down.
  const Stick parked{-1.0, 0.0, 0.0, 0.0};
  Tap('V', 0, parked);
  ASSERT_EQ(gFlightModel.deckLockEngaged, 1) << "deck lock engaged";
  for (int i = 0; i < 30 * 4 && (i < 30 || SimHelicopter().landedState != 2); ++i) Step(parked);
  ASSERT_EQ(SimHelicopter().landedState, 2) << "settled on the deck, locked";
  Vec3 onDeck, now;
  const Vec3 at = SimHelicopter().position;
  InverseTransformPoint(&ship->world, &at, &onDeck);
  double minRoll = ship->angles.roll, maxRoll = ship->angles.roll, drift = 0.0;
  for (int i = 0; i < 30 * 20; ++i) {
    Step(parked);
    if (HasFatalFailure()) return;
    const Vec3 p = SimHelicopter().position;
    InverseTransformPoint(&ship->world, &p, &now);
    drift = std::fmax(drift, std::hypot(now.x - onDeck.x, now.z - onDeck.z));
    minRoll = std::fmin(minRoll, ship->angles.roll);
    maxRoll = std::fmax(maxRoll, ship->angles.roll);
    ASSERT_EQ(SimHelicopter().landedState, 2) << "step " << i;
    ASSERT_EQ(gFlightModel.deckLockEngaged, 1) << "step " << i;
  }
  EXPECT_GT(maxRoll - minRoll, 0.02) << "the deck rocks";
  EXPECT_LT(drift, 0.5) << "held where it landed on the deck";
}

}  // namespace
