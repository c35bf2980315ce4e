// The crew persons' part of the helicopter's services: what the cabin
// operations do to the crew member they send out or take back.
#include "heli/helicopter/HelicopterServices.h"
#include "mission/crew/CrewPerson.h"
#include "mission/data/HumanModels.h"

namespace {
CrewPerson* AsCrew(WorldObject* o) { return dynamic_cast<CrewPerson*>(o); }
Person* AsPerson(WorldObject* o) { return dynamic_cast<Person*>(o); }
}  // namespace

void BindCrewPersonServices() {
  HelicopterServices& s = gHelicopterServices;
  s.recallCrew = [](WorldObject* o) {
    if (CrewPerson* c = AsCrew(o)) c->Recall();
  };
  s.sendCrewToMission = [](WorldObject* o) {
    if (CrewPerson* c = AsCrew(o)) c->SendToMission();
  };
  s.setCrewRole = [](WorldObject* o, int32_t role) {
    if (CrewPerson* c = AsCrew(o)) c->role = role;
  };
  s.setCrewJob = [](WorldObject* o, int32_t job) {
    if (CrewPerson* c = AsCrew(o)) c->job = job;
  };
  // In the water a person keeps to the surface; on the rope he must not.
  s.setInWater = [](WorldObject* o, int32_t inWater) {
    if (Person* p = AsPerson(o)) p->followGround = inWater ? 1 : 0;
  };
  s.setPersonPose = [](WorldObject* o, int32_t pose) {
    Person* p = AsPerson(o);
    if (p && p->models) p->mesh = p->models->Pose(pose);
  };
  s.setPersonTarget = [](WorldObject* o, const Vec3& target) {
    if (Person* p = AsPerson(o)) p->SetTarget(target);
  };
}
