/*
 * Turns a mission definition into world objects, registered people and cargo, and rescue tasks.
 * PickSite supplies the site that Instantiate places objects around. Build sets up the route,
 * instantiates every description and only then lets BuildTasks connect them by id, since a task
 * may refer to an object later in the list. A step that returns 0 ends the build at once.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/language/Language.h"
#include "engine/math/Geometry.h"
#include "engine/texture/Texture.h"
#include "mission/core/CrewStandIns.h"
#include "mission/core/MissionBuild.h"
#include "mission/core/MissionState.h"
#include "mission/core/RescueTask.h"
#include "mission/data/Injuries.h"
#include "mission/data/MissionDefinition.h"
#include "mission/objects/Cargo.h"
#include "mission/objects/Ship.h"
#include "mission/people/Bystanders.h"
#include "mission/people/PeopleStandIns.h"
#include "platform/AsciiCase.h"
#include "platform/Random.h"
#include "world/areas/AreaServer.h"
#include "world/areas/SiteLists.h"
#include "world/collision/CollisionSystem.h"
#include "world/effects/Effects.h"
#include "world/objects/ObjectGrid.h"
#include "world/scenery/ObjectLists.h"
#include "world/scenery/Primitives.h"

namespace {

// The build's two values: the site area's grid and the dying-time allowance.
ObjectGrid* gBuildGrid = nullptr;
// Build sets it from the route's legTimes[0]; Instantiate adds it to the time a dying person has
// left.
double gDyingAllowance = 0.0;

constexpr double kTwoPi = 6.283185307179586;

// The description holds its entry untyped; Instantiate stores the list entry there, null when the
// list gave none.
const ObjectListEntry* EntryOf(const ObjectDescription& d) {
  return static_cast<const ObjectListEntry*>(d.entry);
}

// Finds only descriptions whose object exists. With duplicate ids the first in the list wins.
ObjectDescription* FindById(MissionDefinition* m, int32_t id) {
  for (int i = 0; i < m->objectCount; ++i)
    if (m->objects[i].id == id && m->objects[i].created) return &m->objects[i];
  return nullptr;
}

}  // namespace

// The type name is compared without regard to case. In the checks below, -1 and -999 mean that a
// needed value was not given.
WorldObject* CreateMissionObject(const ObjectDescription& d) {
  const ObjectListEntry* entry = EntryOf(d);
  const char* ai = d.aiType;
  if (EqualNoCase(ai, "victim")) {
    if (d.movementState == -1 || d.helperType == -1) return nullptr;
    Victim* v = new Victim(d.textureSet);
    v->SetState(d.movementState);
    v->isMissionVictim = 1;
    v->helperNeeded = d.helperType;
    return v;
  }
  if (EqualNoCase(ai, "Static")) {
    if (d.movementState == -1) return nullptr;
    StaticPerson* s = new StaticPerson(d.textureSet);
    s->SetState(d.movementState);
    return s;
  }
  if (EqualNoCase(ai, "SinkingShip")) {
    if (d.aiParams[0] == -999.0 || d.aiParams[1] == -999.0) return nullptr;
    SinkingShip* ship = CreateSinkingShip(d.aiParams[0], d.aiParams[1]);
    // The ship is created from its two parameters alone, so its mesh has to come from the list
    // entry.
    if (ship && entry) ship->mesh = entry->mesh;
    return ship;
  }
  if (EqualNoCase(ai, "stretcher")) {
    StretcherTeam* c = new StretcherTeam();
    c->SetState(d.movementState);
    return c;
  }
  if (EqualNoCase(ai, "RescueSwimmer") || EqualNoCase(ai, "DirectHoister")) {
    CrewPerson* c = nullptr;
    if (EqualNoCase(ai, "RescueSwimmer"))
      c = new RescueSwimmer();
    else
      c = new DirectHoister();
    c->role = kRoleInHeli;
    return c;
  }
  if (EqualNoCase(ai, "Cargo")) {
    Cargo* c = new Cargo();
    // Without an entry the cargo keeps the hook and mesh its constructor gave it.
    if (entry) {
      c->SetHook(entry->hookpos, 2.0);
      c->mesh = entry->mesh;
    }
    return c;
  }
  if (EqualNoCase(ai, "Spectator")) return new Spectator(d.textureSet);
  return nullptr;
}

// Makes one object, gives it its injury, position and collision body, puts it in the grid and
// registers it with the mission. A return of 0 can come after the object exists, so failure does
// not mean that created is null.
int ObjectDescription::Instantiate() {
  const ObjectListEntry* e = gObjectLists.RandomEntry(objectName);
  entry = e;
  if (!e) {
    LogWith("couldn\xB4t find object list: %s", objectName);
    return 0;
  }
  WorldObject* object = nullptr;
  // No AI type means plain scenery: a known primitive is created by mesh name, otherwise a bare
  // object carries the mesh.
  if (aiType[0] == 0) {
    WorldObject* primitive = gPrimitives.Find(e->meshName);
    object = primitive ? gPrimitives.Create(e->meshName) : new WorldObject();
    object->mesh = e->mesh;
  } else {
    object = CreateMissionObject(*this);
    if (!object) {
      Log("unknown AI specified");
      return 0;
    }
  }
  created = object;
  // Null for anything that is not a person; the registration below relies on this too.
  Person* person = dynamic_cast<Person*>(object);
  if (person && injuryGroup[0]) {
    InjuryGroup* group = gInjuries.FindGroup(injuryGroup);
    // An empty group has no injury to give: the person stays healthy.
    InjuryType* injury = group ? group->RandomInjury() : nullptr;
    if (injury) {
      // The record is copied, so the extra time goes to this person and not to the shared injury
      // type.
      person->health = injury->record;
      if (person->health.dying) person->health.timeToDeath += gDyingAllowance;
    }
  }
  Vec3 p = gMission.site;
  // Distance and angle are drawn between their two limits. The factor runs from 0 to 0.999, so
  // limits of 10 and 30 with a draw of 500 give 20.
  double r = position[0] + (position[1] - position[0]) * (Rand() % 1000) * 0.001;
  double angle = position[2] + (position[3] - position[2]) * (Rand() % 1000) * 0.001;
  p.x += std::cos(angle) * r;
  p.z += std::sin(angle) * r;
  // Only objects with none of these links need free ground of their own. The mesh radius is the
  // room they ask for.
  if (!deliver && !deliverTo && !pickupFrom && !attachTo) {
    double clearance = e->mesh ? e->mesh->radius : 0.0;
    if (!FindFreeSpot(&p, 35.0, clearance)) {
      Log("unable to find free spot on ground");
      return 0;
    }
  }
  object->SetPosition(p);
  object->angles = rotation;
  // BuildTasks later picks random points in this area and uses cargoPosition as a delivery point,
  // so both must be set here.
  if (e->hasPersonArea) object->personArea = e->personArea;
  if (e->hasCargopos) object->cargoPosition = e->cargopos;
  // A body that the object already has is kept.
  if (!noCollision && !object->body) object->body = new CollisionBody(object, e->model);
  // Must follow the position and angles, which the matrix is made from.
  object->UpdateMatrix();
  if (gBuildGrid) gBuildGrid->Add(object, 1);
  if (onFire) {
    // Limited by the entry's count and by the array's size. Each spot is given in the object's own
    // space and turned into a world position.
    for (int i = 0; i < e->fireSpotCount && i < kMaxFireSpots; ++i) {
      Vec3 at;
      LocalToWorld(&at, &object->position, &rotation, &e->fireSpots[i].position);
      FireSource* fire = new FireSource(&at, e->fireSpots[i].size, e->fireSpots[i].size);
      if (gBuildGrid) {
        gBuildGrid->Add(fire, 1);
      } else {
        // With no grid to take the fire, nothing else would own it.
        delete fire;
      }
    }
  }
  if (registered) {
    if (registerPlace == -1) {
      Log("Don\xB4t know where to register");
      return 0;
    }
    // Kind 0 is a victim and 2 a helper, and both must be a Person. Kind 1 is cargo and takes any
    // object.
    if (registerKind == 0 || registerKind == 2) {
      if (!person) {
        Log("Don\xB4t know what to register");
        return 0;
      }
      if (registerKind == 0) {
        gMission.AddVictim(person, registerPlace);
      } else {
        gMission.AddHelper(person, registerPlace);
      }
    } else if (registerKind == 1) {
      gMission.AddCargo(object, registerPlace);
    } else {
      Log("Don\xB4t know what to register");
      return 0;
    }
  }
  return 1;
}

// Chooses a random site from the mission's list and shares it with the mission and the bystanders;
// returns 0 when the list has none for the area.
int MissionDefinition::PickSite() {
  Site* s = gSiteLists.RandomSite(siteList, siteArea);
  if (!s) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "couldn\xB4t find random site from the %s list in missionarea %d", siteList,
                  siteArea);
    Log(line);
    return 0;
  }
  gMission.site = s->position;
  // The spectators roam around it.
  PeopleStandIn::gMissionSite = s->position;
  gMission.SetPointerRadii(pointerInner, pointerOuter);
  return 1;
}

namespace {

// Adds the tasks each description asks for. The flags are tested independently, so one object can
// get several tasks, with deliveries added before pickups.
int BuildTasks(MissionDefinition* m, int32_t device) {
  for (int i = 0; i < m->objectCount; ++i) {
    ObjectDescription& d = m->objects[i];
    const ObjectListEntry* e = EntryOf(d);
    Vec3 hook = e ? e->hookpos : kZeroVector;
    // Victims are subject kind 1, everything else 2.
    int32_t subjectKind = d.registerKind == 0 ? 1 : 2;
    // Adds the task to the mission with its subject set; the caller fills in the rest through the
    // returned pointer.
    auto task = [&](int32_t kind) {
      RescueTask* t = new RescueTask();
      t->kind = kind;
      t->SetSubject(d.created, subjectKind);
      gMission.AddTask(t);
      return t;
    };
    if (d.deliverTo) {
      ObjectDescription* target = FindById(m, d.deliverId);
      if (!target) {
        Log("deliverto ID doesn\xB4t exists");
        return 0;
      }
      RescueTask* t = task(RescueTask::kHoistDeliver);
      t->SetDelivery(target->created, target->created->cargoPosition, d.deliverRadius,
                     d.deliverTime);
      t->hookOffset = hook;
    }
    if (d.deliver) {
      // -2 stands for the site itself, so no target object is looked up.
      if (d.deliverId == -2) {
        task(RescueTask::kUnloadAtSite)->SetDelivery(nullptr, kZeroVector, d.deliverRadius, 0.0);
      } else {
        ObjectDescription* target = FindById(m, d.deliverId);
        if (!target) {
          Log("deliverto ID doesn\xB4t exists");
          return 0;
        }
        task(RescueTask::kUnloadAtObject)
            ->SetDelivery(target->created, target->created->cargoPosition, d.deliverRadius, 0.0);
      }
    }
    if (d.pickupFrom) {
      ObjectDescription* from = FindById(m, d.pickupId);
      if (!from) {
        Log("PickupFrom ID doesn\xB4t exists");
        return 0;
      }
      Vec3 point;
      // The pickup point is a random spot in the other object's person area.
      RandomPointInRect(&point, &from->created->personArea);
      RescueTask* t = task(RescueTask::kHoistPickup);
      t->SetPickup(from->created, point, device, d.pickupRadius, d.pickupTime);
      t->hookOffset = hook;
    }
    if (d.pickup) {
      RescueTask* t = task(RescueTask::kHoistPickup);
      // A pickup without a source object uses a fixed radius and time of 5.
      t->SetPickup(nullptr, kZeroVector, device, 5.0, 5.0);
      t->hookOffset = hook;
    }
    // Attaching makes no task: the object becomes a child of the other one, at a random point in
    // its person area and without rotation of its own.
    if (d.attachTo) {
      ObjectDescription* parent = FindById(m, d.attachId);
      if (!parent) {
        Log("Attachto ID doesn\xB4t exists");
        return 0;
      }
      d.created->parent = parent->created;
      RandomPointInRect(&d.created->parentPosition, &parent->created->personArea);
      d.created->parentAngles = {0.0, 0.0, 0.0};
    }
    if (d.inspect) {
      RescueTask* t = task(RescueTask::kInspect);
      // Overrides the kind that the helper above has just set.
      t->subjectKind = 0;
      t->SetRadiusAndTime(d.inspectRadius, d.inspectTime);
    }
  }
  return 1;
}

// Gives the text id of a mission type's name, or -1 for types without one, such as 6 and 10.
int TypeNameId(int type) {
  switch (type) {
    case 1: return TXT_LandAndPickup;
    case 2: return TXT_LandAndDeliver;
    case 3: return TXT_LandOnObjectAndPickup;
    case 4: return TXT_LandOnObjectAndDeliver;
    case 5: return TXT_DirectHoisting;
    case 7: return TXT_Inspect;
    case 8: return TXT_HoistPickup;
    case 9: return TXT_HoistDeliver;
    case 11: return TXT_RescueSwimmer;
    case 12: return TXT_FreeFlight;
    default: return -1;
  }
}

}  // namespace

int MissionDefinition::Build() {
  // Selected before the grid is read, so that objects go into the site area's grid.
  if (gAreaServer) gAreaServer->SelectArea(siteArea);
  gBuildGrid = gObjectGrid;
  // A mission without its hospital or drop-off site would fly to the last
  // mission's ones.
  if (!gMission.SetupRoute(baseArea, base, startArea, start, siteArea, objectiveCount)) return 0;
  if (type == 0) {
    Log("MissionType not specified");
    return 0;
  }
  gMission.type = type;
  // Must come after SetupRoute and before the first person is instantiated.
  gDyingAllowance = gMission.legTimes[0];
  // Cleared for the whole list first, so that FindById cannot return an object from an earlier
  // build.
  for (int i = 0; i < objectCount; ++i) {
    objects[i].created = nullptr;
    objects[i].entry = nullptr;
  }
  for (int i = 0; i < objectCount; ++i)
    if (!objects[i].Instantiate()) return 0;
  // The hoist device is asked for only now, when the victims have been registered.
  if (!BuildTasks(this, gMission.HoistDeviceNeeded())) return 0;
  int id = TypeNameId(type);
  std::snprintf(typeName, sizeof typeName, "%s", id < 0 ? "WWWWHHHHHHHAAAAAATTT" : gLanguage.Text(id));
  gMission.ComputeTimeBudget();
  // Looked up once and then kept for later missions.
  if (!gMission.markerTexture) gMission.markerTexture = FindLoadedTexture("gul_spot");
  return 1;
}
