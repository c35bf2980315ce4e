// The hoist cable as the mission sees it, and what the cable asks of the
// mission: the places, the people's states and the hook point.
#include "mission/sim/SimCable.h"

#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/hoist/HoistCable.h"
#include "mission/core/MissionLinks.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewPerson.h"
#include "mission/crew/CrewVoice.h"
#include "mission/data/HumanModels.h"
#include "mission/people/Person.h"
#include "mission/procedure/ProcedureErrors.h"

namespace {

constexpr int kPoseRopeSecondary = 11;  // "OnRope_CMSecondary"
constexpr int kPoseRopePrimary = 12;    // "onrope_RSPrimary"

class FlightCable : public MissionCable {
 public:
  WorldObject* Load() const override { return gHoistCable ? gHoistCable->load : nullptr; }
  int32_t RiggedDevice() const override { return gHoistCable ? gHoistCable->device : 0; }
  void AttachLoad(WorldObject* load, int32_t kind, int32_t mode, double mass) override {
    if (gHoistCable) gHoistCable->AttachLoad(load, kind, mode, mass);
  }
  void ReleaseLoad() override {
    if (gHoistCable) gHoistCable->ReleaseLoad();
  }
};
FlightCable gFlightCable;

// A load changes lists by its kind; people are found by their class, so a
// plain object is never filed as a person.
void MoveHoistLoad(WorldObject* load, int32_t kind, int32_t to) {
  const int from = to == kHeliPlace ? kFieldPlace : kHeliPlace;
  if (kind == kLoadCargo) {
    gMission.RemoveCargo(load, from);
    gMission.AddCargo(load, to);
    return;
  }
  Person* person = dynamic_cast<Person*>(load);
  if (!person) return;
  if (kind == kLoadVictim) {
    gMission.RemoveVictim(person, from);
    gMission.AddVictim(person, to);
  } else if (kind == kLoadSwimmer || kind == kLoadSlingPerson) {
    CrewPerson* crew = dynamic_cast<CrewPerson*>(person);
    // The survivor he brings up comes in first, as a victim.
    if (crew && to == kHeliPlace) crew->DeliverPartner();
    gMission.RemoveHelper(person, from);
    gMission.AddHelper(person, to);
    if (crew && to == kHeliPlace) crew->role = kRoleInHeli;
  }
}

}  // namespace

void BindHoistCable() {
  gMission.hoistCable = &gFlightCable;
  BindCrewPersonServices();
  HelicopterServices& s = gHelicopterServices;
  s.moveHoistLoad = MoveHoistLoad;
  s.setPersonState = [](WorldObject* o, int32_t state) {
    Person* p = dynamic_cast<Person*>(o);
    if (!p) return;
    p->SetState(state);
    // A crew member in the sling holds his survivor: the two paired poses.
    CrewPerson* crew = dynamic_cast<CrewPerson*>(p);
    if (!crew || state != OnRope || !crew->models) return;
    if (crew->partner || crew->helperType == kHelperDirectHoister)
      crew->mesh = crew->models->Pose(kPoseRopePrimary);
    if (crew->partner && crew->partner->models)
      crew->partner->mesh = crew->partner->models->Pose(kPoseRopeSecondary);
  };
  s.personAlive = [](WorldObject* o) {
    Person* p = dynamic_cast<Person*>(o);
    return int32_t(p && p->health.health > 0.0 ? 1 : 0);
  };
  s.reportCondition = [](WorldObject*) { gMission.ReportCondition(false); };
  s.fieldVictimCount = [] { return int32_t(gMission.places[kFieldPlace].victimCount); };
  s.waitingDirectHoistVictims = [] {
    return int32_t(gMission.NearestWaitingVictim(gHookPoint, 10000.0, kHelperDirectHoister,
                                                 kFieldPlace) != nullptr);
  };
  s.sayLoadAttached = CrewVoice::SayLoadAttached;
  s.sayBelowAircraft = CrewVoice::SayBelowAircraft;
  s.sayDeviceInWater = [](int32_t device, int32_t) { CrewVoice::SayDeviceInWater(device); };
  s.saySwimmerContact = CrewVoice::SaySwimmerContact;
  s.saySwimmerReleased = CrewVoice::SaySwimmerReleased;
  gProcedureCableLength = [] { return gHoistCable ? gHoistCable->length : 0.0; };
  s.publishHookPoint = [](const Vec3& hook) {
    gMission.hookPoint = hook;
    gMission.doorPoint = gCabinDoorPoint;
  };
}
