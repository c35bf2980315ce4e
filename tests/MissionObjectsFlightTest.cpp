#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mission/objects/ObjectFactories.h"
#include "mission/objects/RoadVehicle.h"
#include "mission/objects/Ship.h"
#include "tests/SimulationTestSupport.h"
#include "world/areas/Area.h"
#include "world/objects/ObjectGrid.h"
#include "world/roads/RoadNet.h"
#include "world/scenery/Primitives.h"

namespace {

// The real start-up and step on the demo installation, with the mission
// classes bound as the game binds them.
class MissionObjectsInFlight : public SimulationFixture {
 protected:
  void SetUp() override {
    gMakeSpecialObject = MakeSceneShip;
    gMakeCar = MakeTrafficCar;
    SimulationFixture::SetUp();
  }
  void TearDown() override {
    gMakeSpecialObject = nullptr;
    gMakeCar = nullptr;
  }
  template <typename T>
  static std::vector<T*> Find() {
    std::vector<T*> found;
    if (!gObjectGrid) return found;
    for (int ix = 0; ix < kGridCells; ++ix)
      for (int iz = 0; iz < kGridCells; ++iz)
        for (WorldObject* o = gObjectGrid->Cell(ix, iz).dynamicList; o; o = o->nextInCell)
          if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
    return found;
  }
  // Ground-plane distance from p to the nearest stretch of the active
  // area's roads.
  static double RoadDistance(const Vec3& p) {
    double best = 1e30;
    for (Road* r = gCurrentRoadNet->first; r; r = r->next)
      for (RoadNode* n = r->last; n && n->previous; n = n->previous) {
        const Vec3 &a = n->previous->position, &b = n->position;
        double dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz)));
      }
    return best;
  }
};

TEST_F(MissionObjectsInFlight, TrafficDrivesTheRoadsAndTheHarbourShipRocks) {
  StartFlight(1);
  ASSERT_NE(gCurrentRoadNet, nullptr);
  std::vector<Car*> cars = Find<Car>();
  ASSERT_GE(cars.size(), 1u) << "the mission start spawns traffic";
  std::vector<Ship*> ships = Find<Ship>();
  ASSERT_EQ(ships.size(), 2u) << "the coaster at the harbour pier and the helideck ship";
  Step();
  std::vector<Vec3> from;
  for (Car* c : cars) from.push_back(c->position);
  std::vector<Vec3> berth;
  for (Ship* s : ships) berth.push_back(s->position);
  std::vector<double> minRoll(ships.size(), 1.0), maxRoll(ships.size(), -1.0);
  std::vector<double> farthest(cars.size(), 0.0);
  std::vector<int> outOfLane(cars.size(), 0);
  constexpr int kSteps = 30 * 20;
  for (int i = 0; i < kSteps; ++i) {
    Step();
    if (HasFatalFailure()) return;
    for (size_t c = 0; c < cars.size(); ++c) {
      double d = RoadDistance(cars[c]->position);
      farthest[c] = std::fmax(farthest[c], d);
      outOfLane[c] += d >= 6.0;
    }
    for (size_t k = 0; k < ships.size(); ++k) {
      minRoll[k] = std::fmin(minRoll[k], ships[k]->angles.roll);
      maxRoll[k] = std::fmax(maxRoll[k], ships[k]->angles.roll);
    }
  }
  for (size_t i = 0; i < cars.size(); ++i) {
    EXPECT_NE(cars[i]->roadNode, nullptr);
    EXPECT_GT(std::hypot(cars[i]->position.x - from[i].x, cars[i]->position.z - from[i].z), 20.0)
        << "car " << i << " drives";
    // It keeps to the road: the lane is 2 m off the centre line, but the
    // gentle steering swings wide through the demo roads' bends and the
    // turn at a road's end, never beyond about two turning circles at top
    // speed.
    EXPECT_LT(farthest[i], 16.0) << "car " << i << ", " << outOfLane[i]
                                 << " steps more than 6 m from the centre line";
    EXPECT_NEAR(cars[i]->position.y,
                TerrainHeight(cars[i]->position.x, cars[i]->position.z), 1e-9);
  }
  for (size_t k = 0; k < ships.size(); ++k) {
    EXPECT_EQ(ships[k]->position.x, berth[k].x);
    EXPECT_EQ(ships[k]->position.z, berth[k].z);
    EXPECT_GT(maxRoll[k] - minRoll[k], 0.02) << "ship " << k << " rocks where it lies";
  }
}

}  // namespace
