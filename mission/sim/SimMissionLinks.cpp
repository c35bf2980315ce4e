#include "mission/sim/SimMissionLinks.h"

#include "engine/game/ConfigBlock.h"
#include "heli/flight/FlightAxes.h"
#include "heli/flight/FlightModel.h"
#include "mission/Simulation.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "world/areas/AreaServer.h"

namespace {
constexpr int kChaseView = 1;

// The mission's view of the flying helicopter.
class FlightHelicopter : public MissionHelicopter {
 public:
  const WorldObject& Body() const override { return body; }
  int32_t LandedState() const override { return SimHelicopter().landedState; }
  double DoorOpening() const override { return doorOpening; }
  void CloseDoorAtOnce() override { doorOpening = 0.0; }
  double IndicatedAirspeedKnots() const override { return SimFlightOutput().airspeed; }
  bool GearInTransit() const override { return SimFlightOutput().gearInTransit != 0; }
  bool GearUp() const override {
    for (const FlightGearOutput& leg : SimFlightOutput().legs)
      if (leg.extension > 0.91) return false;
    return true;
  }
  int32_t WreckState() const override { return SimHelicopter().wreckState; }
  int32_t PartState(int32_t) const override { return 4; }
  void SetPayload(int slot, const Vec3& position, double mass) override {
    if (!FlightModel::SetPayloadPosition(slot, position.x, position.y, position.z)) return;
    FlightModel::SetPayloadMass(slot, mass);
  }

  WorldObject body;
  double doorOpening = 0.0;
};

FlightHelicopter gFlightHelicopter;

void BindFlightAxesFromSettings() {
  const ConfigBlock& c = *gSimulationServices.config();
  const int32_t mode = gFlightFlags.physicsMode;
  BindFlightAxes(gCrewKeys, FlightAxisFromSettings(0, c.axisSource[0], c.axisInvert[0], mode),
                 FlightAxisFromSettings(1, c.axisSource[1], c.axisInvert[1], mode),
                 FlightAxisFromSettings(2, c.axisSource[2], c.axisInvert[2], mode),
                 FlightAxisFromSettings(3, c.axisSource[3], c.axisInvert[3], mode));
}
}  // namespace

void SyncMissionHelicopter() {
  SimHelicopterPose p = SimHelicopter();
  gFlightHelicopter.body.position = p.position;
  gFlightHelicopter.body.angles = p.angles;
  gFlightHelicopter.body.UpdateMatrix();
}

void BindMissionToFlight() {
  gMission.helicopter = &gFlightHelicopter;
  SyncMissionHelicopter();

  MissionStartHooks& h = gMissionStartHooks;
  h.resetCameras = [] {
    SimInitViewCamera(kChaseView);
    SimResetCamera();
  };
  h.resetCabin = [] {};
  h.placeHelicopter = [](int32_t physicsMode, int32_t crashes, int32_t startKind, double x,
                         double z, double height, double fuelPercent, const Vec3& velocity,
                         const Angles& angles) {
    SimPlaceHelicopter(physicsMode, crashes, startKind, x, z, height, fuelPercent, velocity,
                       angles);
    SyncMissionHelicopter();
  };
  h.setFlightAxes = BindFlightAxesFromSettings;

  gAreaServerServices.viewMode = [] { return int(SimViewMode()); };
  gAreaServerServices.setViewMode = [](int mode) { SimSetViewMode(mode); };
  gAreaServerServices.initViewCamera = [](int mode) { SimInitViewCamera(mode); };
  gAreaServerServices.setViewEye = [](const Vec3& eye) { SimSetEye(eye); };
  gAreaServerServices.applyTimeJump = MissionApplyTimeJump;
  gAreaServerServices.enterArea = SimEnterArea;
  gAreaServerServices.addMissionTime = [](double seconds) { gMission.clock += seconds; };
}
