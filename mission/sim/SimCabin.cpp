// What the helicopter's cabin operations ask of the mission: the places and
// their nearest queries and the crew voice. The crew persons bind their own
// part (BindCrewPersonServices, with the cable's).
#include "mission/sim/SimCabin.h"

#include "heli/helicopter/HelicopterServices.h"
#include "heli/hoist/HoistCable.h"
#include "mission/core/MissionState.h"
#include "mission/crew/CrewVoice.h"
#include "mission/objects/Cargo.h"
#include "mission/people/Person.h"

namespace {

// A list by its HoistLoadKind; people are found by their class, so a plain
// object is never filed as a person.
void File(WorldObject* o, int32_t kind, int32_t place, bool add) {
  // A null object is ignored, so callers need not test what a nearest query gave them.
  if (!o) return;
  if (kind == kLoadCargo) {
    add ? gMission.AddCargo(o, place) : gMission.RemoveCargo(o, place);
    return;
  }
  Person* person = dynamic_cast<Person*>(o);
  if (!person) return;
  // Swimmers and sling persons share the helper list. A person with any other kind is left
  // unfiled.
  if (kind == kLoadVictim)
    add ? gMission.AddVictim(person, place) : gMission.RemoveVictim(person, place);
  else if (kind == kLoadSwimmer || kind == kLoadSlingPerson)
    add ? gMission.AddHelper(person, place) : gMission.RemoveHelper(person, place);
}

}  // namespace

// The lambdas capture nothing and read gMission when they are called, so what they answer follows
// the mission's state at that moment, not at binding.
void BindCabinServices() {
  HelicopterServices& s = gHelicopterServices;
  s.missionType = [] { return gMission.type; };
  // The written return type turns the mission's result into a plain WorldObject pointer, whatever
  // class the query itself returns.
  s.nearestHelper = [](const Vec3& p, double radius, int32_t type, int32_t place) -> WorldObject* {
    return gMission.NearestHelperOfType(p, radius, type, place);
  };
  s.nearestWaitingVictim = [](const Vec3& p, double radius, int32_t type,
                              int32_t place) -> WorldObject* {
    return gMission.NearestWaitingVictim(p, radius, type, place);
  };
  s.nearestCargo = [](const Vec3& p, double radius, int32_t place) {
    return gMission.NearestCargo(p, radius, place);
  };
  s.nearestVictim = [](const Vec3& p, double radius, int32_t place) -> WorldObject* {
    return gMission.NearestVictim(p, radius, place);
  };
  // Kind and place together pick the list, so an object must be removed with the same pair it was
  // added with. Adding as kLoadVictim and removing as kLoadSwimmer would search the helpers and
  // leave the victim entry behind. Neither call touches the other place; a move needs both.
  s.addToPlace = [](WorldObject* o, int32_t kind, int32_t place) { File(o, kind, place, true); };
  s.removeFromPlace = [](WorldObject* o, int32_t kind, int32_t place) {
    File(o, kind, place, false);
  };
  s.cabinSpot = [](int32_t spot, double t) { return gMission.GetCabinSpot(spot, t); };
  s.cargoHookOffset = [](WorldObject* o) {
    // The cast gives null for a null object and for a load that is not Cargo; both get a zero
    // offset.
    const Cargo* cargo = dynamic_cast<const Cargo*>(o);
    return cargo ? cargo->hookOffset : kZeroVector;
  };
  s.cancelChecklist = CrewVoice::CancelChecklist;
  // The crew voice answers are converted to int32_t here, as the services hand flags on as
  // integers.
  s.stretcherReadyGiven = [] { return int32_t(CrewVoice::StretcherReadyGiven()); };
  s.rescueDeviceReadyGiven = [] { return int32_t(CrewVoice::RescueDeviceReadyGiven()); };
  s.equipmentReadyGiven = [] { return int32_t(CrewVoice::EquipmentReadyGiven()); };
  s.swimmerReadyGiven = [] { return int32_t(CrewVoice::SwimmerReadyGiven()); };
  s.deviceChangeAllowed = [](int32_t device) {
    return int32_t(CrewVoice::DeviceChangeAllowed(device));
  };
  s.swimmerDeployAllowed = [] { return int32_t(CrewVoice::SwimmerDeployAllowed()); };
  s.saySwimmerAway = CrewVoice::SaySwimmerAway;
  s.sayStretcherMoving = CrewVoice::SayStretcherMoving;
  s.sayBoomingOut = CrewVoice::SayBoomingOut;
  s.resetHoistCallouts = CrewVoice::ResetHoistCallouts;
}
