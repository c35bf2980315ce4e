// The hoist cable: its record, devices and loads, and its step (winch,
// layout, free motion, constraints, collisions, the load and the cabin).
#include "heli/hoist/HoistCable.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/frame/Recorders.h"
#include "engine/mesh/Mesh.h"
#include "heli/flight/FlightModel.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/flight/FlightWorld.h"
#include "world/weather/WeatherServer.h"

HoistCable* gHoistCable = nullptr;
Vec3 gHookPoint = kZeroVector;

namespace {

// MovementState values of the people on the hook.
constexpr int32_t kStateLaying = 1;
constexpr int32_t kStateSwimming = 5;
constexpr int32_t kStateSitting = 6;
constexpr int32_t kStateOnRope = 8;
constexpr int32_t kStateInHeli = 10;

constexpr int32_t kPlaceHeli = 0;
constexpr int32_t kPlaceField = 1;

// Indexed by RescueDevice. The offset runs from the hook to the load in the load's own turned
// frame; y grows downward, so 0.95 puts the load below the hook.
struct DeviceRecord {
  double mass;
  Vec3 attachOffset;
};
constexpr DeviceRecord kDevices[5] = {
    {0.0, {0, 0, 0}}, {50.0, {0, 0.95, 0.3}}, {2.0, {0, 0, 0}}, {5.0, {0, 0.95, 0}},
    {25.0, {0, 0.73, 0}}};

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(double s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
double Length(Vec3 v) { return std::sqrt(DotProduct(v, v)); }
// A vector shorter than 1e-12 gives zero instead of a division by nearly nothing, so a node that
// did not move adds no direction in the collision code.
Vec3 Unit(Vec3 v) {
  const double l = Length(v);
  return l > 1e-12 ? Scale(1.0 / l, v) : kZeroVector;
}

double HelicopterHeading(const Helicopter* h) { return h ? h->angles.yaw : 0.0; }

// The voice handle is dropped, so the caller cannot stop or move the sound afterwards.
void PlayOnce(const char* name, const Vec3* at) {
  gHelicopterSound.play(name, 1.0, 1.0, at, nullptr);
}

// The scene's bodies without the helicopter's own.
int Collide(const Vec3& a, const Vec3& b, CollisionResult* hit) {
  // Without an installed query nothing is hit and the cable swings free.
  return gFlightWorld.querySegment ? gFlightWorld.querySegment(&a, &b, hit) : 0;
}

bool IsPerson(int32_t kind) {
  return kind == kLoadVictim || kind == kLoadSwimmer || kind == kLoadSlingPerson;
}

}  // namespace

HoistCable::HoistCable(Helicopter* helicopter, Vec3* head) : owner(helicopter) {
  const Vec3 at = head ? *head : kZeroVector;
  // Reset clears speeds and forces but places no node, so the nodes get their position, mass and
  // rest length here.
  for (RopeNode& p : points) p = {at, at, kZeroVector, kZeroVector, segmentMass, segmentLength, 0};
  // The meshes are not loaded yet. That does no harm, as Reset selects the hook only, whose mesh
  // slot stays null.
  Reset(head);
  winchVoice = kNoVoice;
  deviceMeshes[kDeviceBasket] = LoadMesh("r_basket.bsp");
  // The same model is loaded again because the destructor deletes slot by slot.
  deviceMeshes[kDeviceLightBasket] = LoadMesh("r_basket.bsp");
  deviceMeshes[kDeviceSling] = LoadMesh("sling.bsp");
  deviceMeshes[kDeviceLitter] = LoadMesh("litter.bsp");
  if (!deviceMeshes[kDeviceLightBasket]) Log("errorr in model ");
}

HoistCable::~HoistCable() {
  if (winchVoice != kNoVoice) gHelicopterSound.stop(winchVoice);
  // Another cable may have taken the global over; then it must stay.
  if (gHoistCable == this) gHoistCable = nullptr;
  // The device meshes are the cable's own, loaded with it, as the
  // helicopter's are its own.
  for (Mesh*& m : deviceMeshes) {
    delete m;
    m = nullptr;
  }
  deviceMesh = nullptr;
}

// Winds the cable in and empties the hook. Unlike ReleaseLoad it neither moves the load to the
// helicopter nor changes a person's state. The nodes keep their places until the next Update lays
// them out.
void HoistCable::Reset(Vec3* head) {
  length = 0.2;
  headPoint = head;
  winchCommand = lastCommand = 0;
  winchSpeed = 0.0;
  loadOnGround = 0;
  for (int i = 0; i < 40; ++i) points[i].velocity = points[i].force = kZeroVector;
  // The load has to go first: SetDevice refuses while one hangs on the hook.
  AttachLoad(nullptr, kLoadNone, 0, 0.0);
  SetDevice(kDeviceHookOnly);
  ropeTexture = FindTexture("reb");
  autoLength = 0;
  autoTarget = 0.2;
}

// Only the lower limit is kept here; Update cuts the upper one to maxLength - 1.
void HoistCable::SetLength(double l) { length = l < 0.2 ? 0.2 : l; }

// While on, Update overwrites the winch command in each step to bring the length within 0.1 of the
// target.
void HoistCable::SetAutoLength(int32_t on, double l) {
  autoLength = on;
  autoTarget = l < 0.2 ? 0.2 : l;
}

int32_t HoistCable::SetDevice(int32_t d) {
  if (load) return 0;
  if (d < 0 || d > 4) d = kDeviceHookOnly;
  device = d;
  deviceMass = kDevices[d].mass;
  deviceMesh = deviceMeshes[d];
  attachOffset = kDevices[d].attachOffset;
  return 1;
}

// Hooks a load on or, with null, off. The load pointer is set first, so that SetDevice accepts the
// change when unhooking. Moving the old load or changing its state is the caller's task and must
// come before, since the pointer and kind are lost here.
int32_t HoistCable::AttachLoad(WorldObject* object, int32_t kind, int32_t mode, double m) {
  load = object;
  if (!object) {
    // Choose the device again: a rider may have hidden its mesh.
    const int32_t old = device;
    SetDevice(kDeviceHookOnly);
    SetDevice(old);
  }
  loadMass = m;
  loadKind = kind;
  loadMode = mode;
  // Holds until the next Update, which sets the masses of the nodes anew.
  points[39].mass = m + segmentMass;
  loadOnGround = 0;
  loadRadius = 0.0;
  if (object) {
    // Kept so that the load turns with the helicopter. A load at yaw 1.2 under a heading of 0.5
    // gives 0.7; when the helicopter turns to 0.9, CarryLoad sets the load to 1.6.
    loadHeadingOffset = object->angles.yaw - HelicopterHeading(owner);
    loadRadius = object->mesh ? GetMeshRadius(object->mesh) : 0.0;
  }
  gHelicopterServices.sayLoadAttached(kind, device, mode);
  return 1;
}

void HoistCable::ReleaseLoad() {
  if (load) {
    if (loadKind == kLoadCargo || IsPerson(loadKind))
      gHelicopterServices.moveHoistLoad(load, loadKind, kPlaceHeli);
    if (IsPerson(loadKind)) gHelicopterServices.setPersonState(load, kStateInHeli);
    AttachLoad(nullptr, kLoadNone, 0, 0.0);
  }
  length = 0.2;
  SetDevice(kDeviceHookOnly);
}

// The command counts for one step, as Update clears it at its end; a held winch needs a new
// message for each step.
void HoistCable::HandleMessage(Message* message) {
  if (message && message->id == kWinch) winchCommand = message->param;
}

// Position and previous move by the same amount, so the jump does not show up as motion of the
// cable.
void HoistCable::Shift(const Vec3& shift) {
  for (RopeNode& p : points) {
    p.position = Add(p.position, shift);
    p.previous = Add(p.previous, shift);
  }
  hookPosition = Add(hookPosition, shift);
  position = hookPosition;
  gHookPoint = hookPosition;
}

// Splits the length into nodes. Those before firstPoint wait at the head, the last of them holding
// the partial segment, and the rest hang free. For length 10: q = 13.33, 13 whole segments,
// firstPoint 26, partialLength 0.333 * 0.769 = 0.256, and node 25 is the upper end at the head.
void HoistCable::Layout() {
  const double q = length / maxLength * 40.0;
  wholeSegments = static_cast<int32_t>(q);
  firstPoint = 39 - wholeSegments;
  // Node 0 is the fixed head. At the longest length Update allows, 29, q is 38.67 and firstPoint
  // is just 1.
  if (firstPoint < 1) firstPoint = 1;
  partialLength = (q - wholeSegments) * segmentLength;
  const Vec3 head = headPoint ? *headPoint : kZeroVector;
  points[0].position = points[0].previous = head;
  for (int i = 1; i < firstPoint; ++i) {
    points[i] = points[firstPoint];
    points[i].position = points[i].previous = head;
    points[i].restLength = segmentLength;
  }
  points[firstPoint - 1].restLength = partialLength;
}

// Point i + 1 onto the sphere of point i's rest length around point i.
void HoistCable::PullDown(int i) {
  const Vec3 d = Sub(points[i + 1].position, points[i].position);
  double l = Length(d);
  // A cable pulls but does not push: a slack segment is left as it is.
  if (l > points[i].restLength) {
    if (l < 1e-05) l = 1e-05;
    points[i + 1].position = Add(points[i].position, Scale(points[i].restLength / l, d));
  }
}

// Y grows downward, so a node is under the ground when its y is larger than the terrain's. Setting
// previous.y as well takes the vertical speed out, because Update derives velocity from the two
// positions.
void HoistCable::KeepAboveGround() {
  for (int i = firstPoint; i <= 38; ++i) {
    RopeNode& p = points[i];
    const double g = gFlightWorld.terrainHeight(p.position.x, p.position.z);
    if (p.position.y > g - 0.01) p.position.y = p.previous.y = g - 0.01;
  }
  RopeNode& hook = points[39];
  const double g = gFlightWorld.terrainHeight(hook.position.x, hook.position.z);
  // Over land the hook stays a load radius up; where the terrain is at or below about sea level (y
  // >= -0.1) the load may sink in. A person in the sling who is not standing alive on the ground
  // gets a third of the radius: with 0.9 and ground at -5 the hook stops at -5.31. loadOnGround is
  // still the last step's value here.
  double clearance = g >= -0.1 ? 0.0 : loadRadius;
  if (loadKind == kLoadSlingPerson && load &&
      (!loadOnGround || !gHelicopterServices.personAlive(load)))
    clearance = loadRadius / 3.0;
  if (hook.position.y > g - clearance - 0.01)
    hook.position.y = hook.previous.y = g - clearance - 0.01;
}

// Follows each node's way through this step, from previous to position, and bends it at the first
// surface hit. The hook and the first free node are not tested.
void HoistCable::CollidePath() {
  for (int i = 38; i >= firstPoint + 1; --i) {
    RopeNode& p = points[i];
    CollisionResult hit;
    if (!Collide(p.previous, p.position, &hit)) continue;
    const Vec3 n = Unit(hit.normal);
    const Vec3 m = Sub(p.position, p.previous);
    // The motion left after the hit goes on along direction plus normal. Straight into a wall the
    // two cancel and the node stays at the contact; at a slant it slides on and lifts off a
    // little.
    const Vec3 target = Add(hit.contactPoint, Scale(Length(m) * (1.0 - hit.fraction), Add(Unit(m), n)));
    CollisionResult second;
    // The deflected way may meet another surface, so it is tested too and cut at that contact.
    p.position = Collide(hit.contactPoint, target, &second) ? second.contactPoint : target;
    p.collided = 1;
  }
}

// Catches edges that cut between two nodes, which CollidePath misses. It goes from the head down,
// since moving a segment's lower end moves the upper end of the next; PullDown then restores the
// length at once.
void HoistCable::CollideSegments() {
  for (int i = firstPoint - 1; i <= 39; ++i) {
    // The piece at the head and the one trailing the hook are not tested, just kept to length.
    if (i != firstPoint - 1 && i != 39) {
      CollisionResult hit;
      if (Collide(points[i].position, points[i + 1].position, &hit)) {
        const Vec3 n = Unit(hit.normal);
        const Vec3 m = Sub(points[i + 1].position, points[i].position);
        const Vec3 target = Add(
            hit.contactPoint, Scale(Length(m) * (1.0 - hit.fraction) * 0.5, Add(Unit(m), Scale(0.3, n))));
        CollisionResult second;
        points[i + 1].position =
            Collide(hit.contactPoint, target, &second) ? second.contactPoint : target;
        points[i + 1].collided = 1;
      }
    }
    PullDown(i);
  }
}

// Yaw comes from the helicopter, tilt from the last cable segment. The segment is turned by
// -heading into the load's frame, so leaning along its z gives pitch and along its x roll; hanging
// straight down gives 0 for both. The fabs keeps both within a quarter turn even if the segment
// points upward.
void HoistCable::CarryLoad() {
  const double heading = HelicopterHeading(owner) + loadHeadingOffset;
  loadAngles.yaw = heading;
  Transform turn;
  SetRotationY(-heading, &turn);
  Vec3 s = Unit(Sub(points[39].position, points[38].position));
  Vec3 turned;
  RotateVector(&turn, &s, &turned);
  loadAngles.pitch = std::atan2(turned.z, std::fabs(turned.y));
  loadAngles.roll = -std::atan2(turned.x, std::fabs(turned.y));
  // Needs the new angles, as the offset swings with the tilt.
  LocalToWorld(&attachPoint, &hookPosition, &loadAngles, &attachOffset);
}

int HoistCable::Update(double dt) {
  HelicopterServices& svc = gHelicopterServices;
  const Vec3 head = headPoint ? *headPoint : kZeroVector;
  if (winchVoice != kNoVoice) gHelicopterSound.update(winchVoice, 1.0, 1.0, &head, nullptr);

  if (autoLength) {
    // The 0.1 band keeps the winch from hunting: with a target of 5, length 4.8 pays out and 4.95
    // stops. Speed is zeroed on arrival so it does not coast past.
    if (autoTarget > length + 0.1) {
      winchCommand = 2;
    } else if (autoTarget < length - 0.1) {
      winchCommand = 1;
    } else {
      winchCommand = 0;
      winchSpeed = 0.0;
    }
  }

  // Winch.
  if (winchCommand == 0 && lastCommand != 0) {
    if (winchVoice != kNoVoice) gHelicopterSound.stop(winchVoice);
    winchVoice = kNoVoice;
    PlayOnce("rope_end", &head);
  }
  if (winchCommand == 1) winchSpeed -= 0.1;
  if (winchCommand == 2) winchSpeed += 0.1;
  if (winchCommand != 0 && lastCommand == 0) {
    PlayOnce("rope_beg", &head);
    if (winchVoice != kNoVoice) gHelicopterSound.stop(winchVoice);
    winchVoice = gHelicopterSound.play("rope", 1.0, 1.0, &head, nullptr);
  }
  lastCommand = winchCommand;
  // Held, the speed settles where s = 0.8 * (s + 0.1), at 0.4, which is 0.4 * 4.5 = 1.8 m/s.
  // Released, it runs down through 0.32 and 0.256. The change is per step, not per second.
  winchSpeed *= 0.8;
  length += winchSpeed * dt * 4.5;
  const double longest = maxLength - 1.0;
  if (length < 0.2 || length > longest) {
    length = length < 0.2 ? 0.2 : longest;
    // At either stop the running sound ends. lastCommand still holds the command, so pressing on
    // does not start it again.
    if (winchVoice != kNoVoice) gHelicopterSound.stop(winchVoice);
    winchVoice = kNoVoice;
  }

  Layout();

  // The flight model's copy, for the rope's pull.
  for (int i = 0; i < kRopeNodeCount; ++i) FlightModel::StoreRopeNode(points[i], i);
  RopeParams params;
  params.firstNode = firstPoint;
  params.partialLength = partialLength;
  params.loadAttached = load ? 1 : 0;
  params.loadMass = deviceMass + loadMass;
  FlightModel::SetRopeParams(params);

  for (int i = 0; i < kRopeNodeCount; ++i) {
    // The full load goes on each node, not just the hook. A basket (50) with a load of 80 gives
    // 132, and 134 while its mesh is shown.
    points[i].mass = load ? deviceMass + loadMass + 2.0 : 2.0;
    if (deviceMesh) points[i].mass += 2.0;
  }
  for (int i = 1; i <= 39; ++i) points[i].collided = 0;
  for (int i = firstPoint; i <= 39; ++i) {
    // The start of this step's way, needed by CollidePath and for the velocities below.
    points[i].previous = points[i].position;
    const int32_t collided = points[i].collided;
    points[i] = FlightModel::AdvanceRopeNode(points[i]);
    points[i].collided = collided;
  }

  // A person in the sling standing on the ground holds the hook.
  if (loadKind == kLoadSlingPerson && loadOnGround && load && svc.personAlive(load)) {
    // The hook follows the person instead of carrying them. Taking over their yaw keeps the load
    // from snapping round when it is lifted again.
    points[39].position = points[39].previous = load->position;
    loadHeadingOffset = load->angles.yaw - HelicopterHeading(owner);
  }

  KeepAboveGround();

  // Length pass upward.
  for (int i = 39; i >= firstPoint + 1; --i) {
    const Vec3 d = Sub(points[i - 1].position, points[i].position);
    double l = Length(d);
    const double rest = points[i - 1].restLength;
    if (l > rest) {
      if (l < 1e-05) l = 1e-05;
      points[i - 1].position = Add(points[i].position, Scale(rest / l, d));
    }
  }
  CollidePath();
  // Runs from the fixed head, so the length holds over the ground and the person: a cable too
  // short for them lifts the hook off. The last turn, i = 39, draws the trailing node 40 after the
  // hook.
  for (int i = firstPoint - 1; i <= 39; ++i) PullDown(i);
  CollideSegments();

  loadOnGround = 0;
  if (load) {
    const double g = gFlightWorld.terrainHeight(points[39].position.x, points[39].position.z);
    // Half a metre of slack; this value steers the next step's hold and clearance.
    if (points[39].position.y >= g - loadRadius - 0.5) loadOnGround = 1;
  }
  // A zero dt gives zero velocities instead of a division by zero.
  const double invDt = dt > 0.0 ? 1.0 / dt : 0.0;
  for (int i = 1; i <= 39; ++i) {
    RopeNode& p = points[i];
    if (p.collided) {
      p.velocity = kZeroVector;
      p.collided = 0;
    } else {
      // Velocity is what the node really moved after all corrections, so the constraints feed back
      // into the next free motion.
      p.velocity = Scale(invDt, Sub(p.position, p.previous));
    }
  }
  // A hook this fast is being dragged or lifted, so the person must not hold it in the next step.
  if (loadKind == kLoadSlingPerson && Length(points[39].velocity) > 3.0) loadOnGround = 0;

  hookPosition = points[39].position;
  position = hookPosition;
  gHookPoint = hookPosition;
  svc.publishHookPoint(hookPosition);
  CarryLoad();

  // Surface call-outs.
  const double ground = gFlightWorld.terrainHeight(hookPosition.x, hookPosition.z);
  const bool water = ground >= -0.1;
  const bool touching = water ? hookPosition.y >= ground - 0.1
                              : hookPosition.y >= ground - loadRadius - 0.2;
  svc.sayBelowAircraft(device, loadKind, length);
  if (touching) {
    if (ground <= -0.5)
      svc.saySwimmerContact(device, loadKind);
    else
      svc.sayDeviceInWater(device, loadKind);
  }

  if (load) {
    load->SetPosition(attachPoint);
    if (loadKind == kLoadVictim) {
      if (device == kDeviceBasket) svc.setPersonState(load, kStateSitting);
      if (device == kDeviceSling) svc.setPersonState(load, kStateOnRope);
      if (device == kDeviceLitter) svc.setPersonState(load, kStateLaying);
    } else if (loadKind == kLoadSwimmer) {
      if (device == kDeviceBasket) {
        svc.setPersonState(load, kStateSitting);
      } else if (device == kDeviceSling) {
        svc.setPersonState(load, kStateOnRope);
        deviceMesh = nullptr;  // the pose shows the sling
      } else {
        svc.setPersonState(load, kStateLaying);
      }
    } else if (loadKind == kLoadSlingPerson) {
      deviceMesh = nullptr;
      svc.setPersonState(load, kStateOnRope);
      load->SetPosition(attachPoint);
    }
    // A person standing in the sling keeps their own angles; otherwise the load tilts with the
    // cable.
    const bool walking = loadKind == kLoadSlingPerson && loadOnGround && svc.personAlive(load);
    if (!walking) {
      load->angles = loadAngles;
      load->UpdateMatrix();
    }

    const double door = owner ? owner->doorOpening : 0.0;
    if (loadMode == 0 && length < 1.7) {
      // The cast makes this true only from 1.0 on: a door at 0.99 counts as closed.
      if (static_cast<int>(door) == 1) {
        // Copied because AttachLoad clears the member, while the condition report still needs the
        // person.
        WorldObject* taken = load;
        const int32_t kind = loadKind;
        svc.moveHoistLoad(taken, kind, kPlaceHeli);
        if (kind == kLoadCargo) {
          gHelicopterSound.say(SpeechId::EquipmentInCabin);
          AttachLoad(nullptr, kLoadNone, 0, 0.0);
        } else if (kind == kLoadVictim) {
          svc.setPersonState(taken, kStateInHeli);
          AttachLoad(nullptr, kLoadNone, 0, 0.0);
          gHelicopterSound.say(SpeechId::SurvivorInCabin);
          svc.reportCondition(taken);
        } else if (kind == kLoadSwimmer || kind == kLoadSlingPerson) {
          gHelicopterSound.say(SpeechId::SwimmerInTheCabin);
          AttachLoad(nullptr, kLoadNone, 0, 0.0);
          if (svc.fieldVictimCount() > 0) SetDevice(kDeviceHookOnly);
        } else {
          AttachLoad(nullptr, kLoadNone, 0, 0.0);
        }
      } else {
        svc.consoleMessage("DoorIsNotOpen");
        length = 1.0;  // let down to 1 m again
      }
    } else if (loadMode == 1 && loadKind == kLoadSwimmer && hookPosition.y > ground - 1.0) {
      svc.sayDeviceInWater(device, kLoadSwimmer);
      svc.setPersonState(load, kStateSwimming);
      svc.consoleMessage("SwimmerInWater");
      svc.saySwimmerReleased();
      AttachLoad(nullptr, kLoadNone, 0, 0.0);
    } else if (loadMode == 2 && loadKind == kLoadSlingPerson && length < 1.8) {
      // While victims wait for a direct hoist the person stays on the cable, even when it is wound
      // in.
      if (svc.waitingDirectHoistVictims() == 0) {
        svc.moveHoistLoad(load, kLoadSlingPerson, kPlaceHeli);
        gHelicopterSound.say(SpeechId::SwimmerInTheCabin);
        AttachLoad(nullptr, kLoadNone, 0, 0.0);
      }
    }
  }
  (void)kPlaceField;
  winchCommand = 0;
  return 0;
}

void HoistCable::Draw() {
  double b = gWeatherServer ? 1.5 * gWeatherServer->Brightness() : 1.0;
  if (b > 1.0) b = 1.0;
  if (deviceMesh) QueueMesh(deviceMesh, &hookPosition, &loadAngles, 1.0, 0);
  BeginRibbon(ropeTexture, 0.05, b, 0, 0);
  int s = firstPoint - 1;
  if (s < 1) s = 1;
  // Texture runs one unit per segment, counted from the first free node, so it comes out of the
  // head with the cable. With partialLength 0.256 the ribbon starts at 0.667 and the next node is
  // at 1.
  AddRibbonPoint(&points[s].position, 1.0 - partialLength / segmentLength);
  for (int i = s + 1; i <= 39; ++i) {
    // Nodes lying on each other would give ribbon pieces without a direction.
    if (Length(Sub(points[i].position, points[i - 1].position)) > 0.0005)
      AddRibbonPoint(&points[i].position, static_cast<double>(i - s));
  }
}
