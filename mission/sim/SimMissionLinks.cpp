/*
 * Connects the mission to the flight by filling in one pointer and two callback tables. gMission
 * gets an adapter that answers its questions from gHelicopter and gFlightModelOutput,
 * gMissionStartHooks gets the steps of a mission start, and gAreaServerServices gets the view,
 * transit and clock calls. The adapter holds no state and reads the globals at each call, without
 * testing gHelicopter for null, so the helicopter must exist before the mission asks about it.
 */
#include "mission/sim/SimMissionLinks.h"

#include "engine/game/ConfigBlock.h"
#include "heli/flight/FlightAxes.h"
#include "heli/flight/FlightModel.h"
#include "heli/helicopter/Helicopter.h"
#include "mission/Simulation.h"
#include "mission/core/MissionStart.h"
#include "mission/core/MissionState.h"
#include "mission/sim/FlightFlags.h"
#include "mission/sim/SimKeys.h"
#include "mission/sim/SimParts.h"
#include "world/areas/AreaServer.h"

namespace {
constexpr int kChaseView = 1;

// The mission's view of the helicopter object.
class FlightHelicopter : public MissionHelicopter {
 public:
  const WorldObject& Body() const override { return *gHelicopter; }
  int32_t LandedState() const override { return gHelicopter->landedState; }
  double DoorOpening() const override { return gHelicopter->doorOpening; }
  // Sets the command as well as the opening, so the door is shut in one step and not over the
  // helicopter's updates.
  void CloseDoorAtOnce() override {
    gHelicopter->doorCommand = 0;
    gHelicopter->doorOpening = 0.0;
  }
  double IndicatedAirspeedKnots() const override { return gFlightModelOutput.airspeed; }
  bool GearInTransit() const override { return gFlightModelOutput.gearInTransit != 0; }
  bool GearUp() const override { return gHelicopter->IsGearUp() != 0; }
  int32_t WreckState() const override { return gHelicopter->wreckState; }
  // A part number not listed here counts as intact, so a caller needs no check of its own.
  int32_t PartState(int32_t part) const override {
    switch (part) {
      case kPartHull:
        return gHelicopter->hullState;
      case kPartTailRotor:
        return gHelicopter->tailRotorState;
      case kPartGearUnit0:
        return gHelicopter->gear[0].state;
      case kPartGearUnit1:
        return gHelicopter->gear[1].state;
      case kPartGearUnit2:
        return gHelicopter->gear[2].state;
      default:
        return kPartIntact;
    }
  }
  // The mass is set only if the flight model accepts the position; a refused slot keeps the mass
  // it had.
  void SetPayload(int slot, const Vec3& position, double mass) override {
    if (!FlightModel::SetPayloadPosition(slot, position.x, position.y, position.z)) return;
    FlightModel::SetPayloadMass(slot, mass);
  }
};

FlightHelicopter gFlightHelicopter;

// Reads the settings and the physics mode anew at each call, so a change to them reaches the axes
// at the next mission start.
void BindFlightAxesFromSettings() {
  const ConfigBlock& c = *gSimulationServices.config();
  const int32_t mode = gFlightFlags.physicsMode;
  BindFlightAxes(gCrewKeys, FlightAxisFromSettings(0, c.axisSource[0], c.axisInvert[0], mode),
                 FlightAxisFromSettings(1, c.axisSource[1], c.axisInvert[1], mode),
                 FlightAxisFromSettings(2, c.axisSource[2], c.axisInvert[2], mode),
                 FlightAxisFromSettings(3, c.axisSource[3], c.axisInvert[3], mode));
}
}  // namespace

void BindMissionToFlight() {
  gMission.helicopter = &gFlightHelicopter;

  MissionStartHooks& h = gMissionStartHooks;
  h.resetCameras = [] {
    SimInitViewCamera(kChaseView);
    SimResetCamera();
  };
  // Nothing to do at this hook: SimPlaceHelicopter in SimParts.cpp calls ResetCabin itself, just
  // before it places the helicopter.
  h.resetCabin = [] {};
  h.placeHelicopter = [](int32_t physicsMode, int32_t crashes, int32_t startKind, double x,
                         double z, double height, double fuelPercent, const Vec3& velocity,
                         const Angles& angles) {
    SimPlaceHelicopter(physicsMode, crashes, startKind, x, z, height, fuelPercent, velocity,
                       angles);
  };
  h.setFlightAxes = BindFlightAxesFromSettings;

  gAreaServerServices.viewMode = [] { return int(SimViewMode()); };
  gAreaServerServices.setViewMode = [](int mode) { SimSetViewMode(mode); };
  gAreaServerServices.initViewCamera = [](int mode) { SimInitViewCamera(mode); };
  gAreaServerServices.setViewEye = [](const Vec3& eye) { SimSetEye(eye); };
  gAreaServerServices.applyTimeJump = MissionApplyTimeJump;
  gAreaServerServices.enterArea = SimEnterArea;
  gAreaServerServices.addMissionTime = [](double seconds) { gMission.missionTime += seconds; };
}
