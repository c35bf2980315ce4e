/*
 * Builds, places, steps and tears down the helicopter, joining the flight model to the meshes,
 * gear, door, cabin and hoist. The constructor loads the assets and binds the segment query and
 * damage hooks; Place then sets the start pose and makes the parts whole again. Update runs the
 * flight model, turns its output into the mesh pose, and hands that pose to landing detection,
 * gear, door, cabin and hoist in that order. Commands arrive through HandleMessage, which sets
 * flags for the next Update or forwards to the hoist. Resources and module state are globals, so
 * one instance may exist at a time. World y points down.
 */
#include "heli/helicopter/Helicopter.h"

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/ResourceLists.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "heli/flight/FlightAxes.h"
#include "heli/flight/FlightWorld.h"
#include "heli/flight/WorldSegment.h"
#include "heli/helicopter/HelicopterResources.h"
#include "heli/helicopter/HelicopterServices.h"
#include "heli/damage/HelicopterDamage.h"
#include "heli/hoist/Hoist.h"
#include "heli/hoist/HoistCable.h"
#include "world/collision/CollisionModel.h"
#include "world/collision/CollisionSystem.h"

Helicopter* gHelicopter = nullptr;
FlightModelOutput gFlightModelOutput{};
Vec3 gCabinDoorPoint = kZeroVector;
HelicopterResources gHelicopterResources;
HelicopterModuleState gHelicopterState;

// The order is the index of both breakUp and breakUpModels, and the collision file names are
// derived from these names, so a renamed mesh needs a matching "_col" file.
const char* const kBreakUpMeshNames[HelicopterResources::kBreakUpParts] = {
    "Heli-part01-body.BSP",     "Heli-part02-RotorTop.BSP",   "Heli-part03-Tale.BSP",
    "Heli-part04-TaleWingL.BSP", "Heli-part05-TaleWingR.BSP", "Heli-part06-rotorthing.BSP",
    "Heli-part07-hoist.BSP",    "Heli-part08-slidedoor.BSP",  "Heli-part09-hoisthatch.BSP",
    "Heli-part10-blades.BSP",   "Heli-part11-blade.BSP",
};

namespace {

TransitShiftHook gTransitShift = nullptr;

// Each file name is loaded twice, once as the drawn mesh and once as the collision model. The
// mount is in helicopter axes, the wheel offset in strut axes.
struct GearUnitFiles {
  const char* strut;
  const char* wheel;
  Vec3 mount;
  Vec3 wheelOffset;
};
constexpr GearUnitFiles kGearFiles[kGearUnitCount] = {
    {"helfrost.bsp", "helfrowe.bsp", {0.01285, 1.749783, 3.05968}, {0.0706, 0.374, -0.2261}},
    {"helstle.bsp", "helwele.bsp", {0.76, 1.493, -0.687}, {0.13, 0.63, 0.005}},
    {"helstri.bsp", "helweri.bsp", {-0.76, 1.493, -0.687}, {-0.13, 0.63, 0.005}},
};
// The flight-model leg of each gear unit.
constexpr int kUnitLeg[kGearUnitCount] = {0, 2, 1};

// In helicopter axes; Update turns it into the world point gCabinDoorPoint.
constexpr Vec3 kDoorPoint = {0.7, 1.43, 1.63};

// "_col" before the extension: "Heli-part01-body.BSP" -> "Heli-part01-body_col.BSP".
std::string CollisionNameOf(const char* mesh) {
  std::string name = mesh;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_col";
  return name.substr(0, dot) + "_col" + name.substr(dot);
}

// The upward ground below the helicopter, from the flight model's world so
// the tests can give their own.
double GroundY(double x, double z) { return gFlightWorld.terrainHeight(x, z); }

// Landed means gear down, slower than 2 m/s, and so for more than 2 s without a break. The state
// falls back to airborne at the start of each call and is set again at the end, so it must be read
// after this has run.
void LandingDetection(Helicopter* h, double dt) {
  HelicopterModuleState& m = gHelicopterState;
  m.landingTimer += dt;
  h->landedState = kAirborne;
  const FlightModelOutput& o = h->lastOutput;
  bool extended = true, loaded = true;
  for (const FlightGearOutput& leg : o.legs) {
    // Written as a negated test so that a NaN from the flight model counts as not extended.
    if (!(leg.extension > 0.9)) extended = false;
    if (!(leg.compression > 0.0005)) loaded = false;
  }
  const bool resting = extended && loaded;
  // With y down, ground minus position is the height: ground at -100 and the helicopter at -102
  // give 2 m, which is near. Being near is enough without weight on the wheels.
  const bool near = extended && GroundY(h->position.x, h->position.z) - h->position.y < 2.5;
  if (!resting && !near) {
    // Called on every step in the air, not just at the moment of leaving the ground.
    gHelicopterServices.checkLiftOff();
    m.landingTimer = 0.0;
    m.touchdownAnnounced = 0;
    return;
  }
  // The squared speed is compared, so 4.0 stands for 2 m/s. Rolling faster restarts the wait but
  // does not report a lift-off.
  if (!(DotProduct(h->velocity, h->velocity) < 4.0)) {
    m.landingTimer = 0.0;
    m.touchdownAnnounced = 0;
    return;
  }
  if (m.landingTimer > 2.0) {
    h->landedState = gFlightModel.onObject ? kLandedOnObject : kLandedOnGround;
    // The timer keeps growing while landed, so this flag is what limits the call to one per
    // landing.
    if (!m.touchdownAnnounced) {
      gHelicopterServices.sayTouchdown();
      m.touchdownAnnounced = 1;
    }
  }
}

}  // namespace

namespace {
// Names already logged as missing; insert reports true for a new name alone, which keeps a
// repeated load from filling the log.
std::set<std::string> gReportedMeshes;
}

Mesh* LoadHelicopterMesh(const char* name) {
  Mesh* mesh = LoadMesh(name);
  if (!mesh && gReportedMeshes.insert(name).second) LogWith("Helicopter mesh missing: %s", name);
  return mesh;
}

void ForgetReportedHelicopterMeshes() { gReportedMeshes.clear(); }

double RotorBlur(double rpm) {
  if (rpm < 100.0) return 0.0;
  if (rpm > 200.0) return 1.0;
  // 150 rpm gives 0.5. The line meets 0 at 100 and 1 at 200, so the blur has no jump at either
  // limit.
  return (rpm - 100.0) * 0.01;
}

void SetTransitShiftHook(TransitShiftHook hook) { gTransitShift = hook; }

Helicopter::Helicopter() {
  rotorDiscTexture = FindTexture("propel");
  tailDiscTexture = FindTexture("propel_back");
  shadowTexture = FindTexture("shadow");
  bodyMesh = LoadHelicopterMesh("helbody.bsp");
  doorMesh = LoadHelicopterMesh("helslide.bsp");

  HelicopterResources& r = gHelicopterResources;
  // Cleared before loading so that no pointer of an earlier helicopter survives in the shared
  // table.
  r = HelicopterResources{};
  r.windows = LoadHelicopterMesh("helwindo.bsp");
  r.cockpit = LoadHelicopterMesh("helcock.bsp");
  r.cabin = LoadHelicopterMesh("helinsba.bsp");
  r.doorWindow = LoadHelicopterMesh("helsliwi.bsp");
  r.mainRotor = LoadHelicopterMesh("helimrot.bsp");
  r.tailRotor = LoadHelicopterMesh("helitrot.bsp");
  r.crewBody = LoadHelicopterMesh("copilot_body.bsp");
  r.crewHead = LoadHelicopterMesh("copilot_head.bsp");
  r.unused[0] = LoadHelicopterMesh("col_dau.bsp");
  r.unused[1] = LoadHelicopterMesh("lyskegle.bsp");
  r.unused[2] = LoadHelicopterMesh("helilight.bsp");
  r.rotorBottom = FindTexture("propel_bottom");
  r.lightGreen = FindTexture("plight_green");
  r.lightRed = FindTexture("plight_red");
  r.lightWhite = FindTexture("plight_white");
  r.landingLight = FindTexture("llight");
  r.lens = FindTexture("lens1");
  r.waterRing = FindTexture("waterring");
  r.dustCloud = FindTexture("dust_cloud");
  r.dust = FindTexture("dust");
  for (int i = 0; i < HelicopterResources::kBreakUpParts; ++i) {
    r.breakUp[i] = LoadHelicopterMesh(kBreakUpMeshNames[i]);
    r.breakUpModels[i] = LoadCollisionModelOrReport(CollisionNameOf(kBreakUpMeshNames[i]).c_str());
  }

  cockpitEngineSound = kNoVoice;
  HelicopterModuleState& m = gHelicopterState;
  m = HelicopterModuleState{};
  rotorDiscAngle = 0.0;
  hullState = tailRotorState = wreckState = kPartIntact;

  CollisionModel* bodyModel = LoadCollisionModel("col_dau.bsp");
  if (!bodyModel) Log("error loading heli collision mesh");
  bodyCollision = new CollisionBody(this, bodyModel);
  CollisionModel* rotorModel = LoadCollisionModel("col_rot.bsp");
  if (!rotorModel) Log("error loading heli rotor collision mesh");
  rotorCollision = new CollisionBody(this, rotorModel);
  // The base class sees the airframe through this second pointer to the same object; bodyCollision
  // remains the owner.
  body = bodyCollision;

  hoist = new Hoist(this);

  for (int i = 0; i < kGearUnitCount; ++i) {
    LandingGearUnit& u = gear[i];
    u.strutMesh = LoadHelicopterMesh(kGearFiles[i].strut);
    u.wheelMesh = LoadHelicopterMesh(kGearFiles[i].wheel);
    u.strutModel = LoadCollisionModel(kGearFiles[i].strut);
    u.wheelModel = LoadCollisionModel(kGearFiles[i].wheel);
    u.mountPoint = kGearFiles[i].mount;
    u.wheelOffset = kGearFiles[i].wheelOffset;
    u.wheelTurn = 0.0;
    u.state = kPartIntact;
  }

  effectsTimer = 0.0;
  SetWorldSegmentSelf(this);
  BindHelicopterDamage(this);
  FlightModel::Init();
  ResetCabin();
}

Helicopter::~Helicopter() {
  // The global and the two bindings go first, so nothing can reach this object through them while
  // its parts are being deleted.
  if (gHelicopter == this) gHelicopter = nullptr;
  SetWorldSegmentSelf(nullptr);
  BindHelicopterDamage(nullptr);
  // Everything it loaded is its own: the bodies before their models.
  CollisionModel* bodyModel = bodyCollision ? bodyCollision->model : nullptr;
  // The model pointers are held in the bodies alone, so both are read out before the bodies are
  // deleted.
  CollisionModel* rotorModel = rotorCollision ? rotorCollision->model : nullptr;
  // Clears the base's copy of the pointer, which would otherwise still name the deleted body.
  if (body == bodyCollision) body = nullptr;
  delete bodyCollision;
  delete rotorCollision;
  delete bodyModel;
  delete rotorModel;
  delete hoist;
  delete bodyMesh;
  delete doorMesh;
  for (LandingGearUnit& u : gear) {
    delete u.strutMesh;
    delete u.wheelMesh;
    delete u.strutModel;
    delete u.wheelModel;
  }
  HelicopterResources& r = gHelicopterResources;
  for (Mesh* m : {r.windows, r.cockpit, r.cabin, r.doorWindow, r.mainRotor, r.tailRotor,
                  r.crewBody, r.crewHead, r.unused[0], r.unused[1], r.unused[2]})
    delete m;
  for (Mesh* m : r.breakUp) delete m;
  for (CollisionModel* m : r.breakUpModels) delete m;
  r = HelicopterResources{};
}

// Resets the flight model before giving it the new state, then the payload, the parts and the
// hoist, and last the pose. The terrain must already be loaded, since the start height is measured
// from it.
void Helicopter::Place(int32_t physicsModel, int32_t crashes, int32_t startKind, float x,
                       float z, float height, float fuel, const Vec3& startVelocity,
                       const Angles& startAngles) {
  HelicopterModuleState& m = gHelicopterState;
  for (double& e : m.previousExtension) e = -1.0;
  FlightModel::Reset();

  Vec3 start = {static_cast<double>(x), 0.0, static_cast<double>(z)};
  const double ground = GroundY(start.x, start.z);
  // Up is negative y: with the ground at -100 and a height of 50 the start is at -150.
  start.y = startKind == kStartOnGround ? ground - 2.5 : ground - static_cast<double>(height);

  const bool onGround = startKind == kStartOnGround;
  // Landed again only once the detection says so at the new place.
  landedState = kAirborne;
  if (onGround) {
    m.touchdownAnnounced = 0;
    m.landingTimer = 0.0;
  } else {
    m.touchdownAnnounced = 1;
    m.landingTimer = 3.0;
  }
  FlightModel::SetState(start, startVelocity, startAngles,
                        physicsModel == 0 ? kModeArcade : kModeRealistic,
                        static_cast<uint8_t>(crashes != 0), startKind, fuel, onGround ? 1 : 0,
                        onGround ? 1 : 0, 0, 0,
                        startKind == kStartInFlight && physicsModel == 1 ? 1 : 0);

  FlightModel::ClearPayload();
  // Two equal masses one unit either side of the origin along the third axis, so their moments
  // cancel: 200 * 1 + 200 * -1 = 0.
  FlightModel::SetPayloadMass(0, 200.0);
  FlightModel::SetPayloadPosition(0, 0.0, 0.0, 1.0);
  FlightModel::SetPayloadMass(1, 200.0);
  FlightModel::SetPayloadPosition(1, 0.0, 0.0, -1.0);

  doorOpening = 0.0;
  doorCommand = 0;
  hullState = tailRotorState = wreckState = kPartIntact;
  for (LandingGearUnit& u : gear) {
    u.state = kPartIntact;
    u.exploded = 0;
  }
  hoist->Reset();

  // The pose of the start, so the first drawing and the camera see it.
  position = start;
  // The mesh origin sits 0.45 below the flight model's point. Update and HelicopterEnterArea add
  // the same offset; changing one alone would make the helicopter jump when the next one runs.
  position.y += 0.45;
  velocity = startVelocity;
  angles = startAngles;
  UpdateMatrix();
}

int Helicopter::Update(double dt) {
  // A wreck stops here, so its door, cabin and hoist stand still as well.
  if (wreckState == kPartDestroyed) return 0;
  HelicopterModuleState& m = gHelicopterState;
  effectsTimer += dt;

  const ActionState* keys = gHelicopterServices.crewKeyStates();
  // Without key states the controls keep the values of the previous step.
  if (keys) GetFlightAxes(keys, &gPilotControls);

  // In stage 5 the model is not stepped and the last output is used again, while the rest of the
  // step still runs.
  if (gHelicopterServices.missionStage() != 5)
    lastOutput = FlightModel::Step(dt, gPilotControls);
  gFlightModelOutput = lastOutput;

  velocity = lastOutput.velocity;
  const Angles before = angles;
  angles = lastOutput.attitude;
  // The change over one step, not divided by dt, so it is an angle per step and not per second.
  angularRate = {angles.yaw - before.yaw, angles.pitch - before.pitch, angles.roll - before.roll};
  position = lastOutput.position;
  position.y += 0.45;
  // The model turns about its centre of gravity, the mesh about its origin.
  Transform R;
  OrientationFromAngles(&angles, &R);
  const Vec3 c = lastOutput.centreOfGravity;
  Vec3 rc;
  // Adding c - R c keeps the centre of gravity at position + c in any attitude. With c = (0, 0, 1)
  // and a half turn of yaw, R c is (0, 0, -1) and the mesh origin moves by 2 along z.
  RotateVector(&R, &c, &rc);
  position.x += c.x - rc.x;
  position.y += c.y - rc.y;
  position.z += c.z - rc.z;
  UpdateMatrix();

  LandingDetection(this, dt);

  // 300 rpm advances the main rotor's drawn angle by 20 radians a second.
  m.mainRotorAngle += dt * lastOutput.rotorRpm / 15.0;
  m.tailRotorAngle += dt * lastOutput.tailRotorRpm / 30.0;

  for (int i = 0; i < kGearUnitCount; ++i) {
    // Units 1 and 2 take the model's legs 2 and 1, and the steering of unit 0 changes sign.
    const FlightGearOutput& leg = lastOutput.legs[kUnitLeg[i]];
    gear[i].extension = leg.extension;
    gear[i].compression = leg.compression;
    gear[i].steering = i == 0 ? -leg.steering : leg.steering;
    gear[i].wheelSpin = leg.wheelSpin;
  }

  m.lightClock += dt;
  const double t = m.lightClock;
  // Each level swings between 0.3 and 0.5; the differing rates keep the three lamps out of step.
  positionLightLevels[0] = 0.5 * (0.8 + 0.2 * std::cos(1.2 * t + 4.0));
  positionLightLevels[1] = 0.5 * (0.8 + 0.2 * std::cos(1.4 * t + 2.0));
  positionLightLevels[2] = 0.5 * (0.8 + 0.2 * std::cos(1.1 * t + 1.0));
  // A sawtooth from 0 to 1: a step of 1/30 s adds 0.05, so a cycle takes about 20 steps.
  m.strobePhase += 1.5 * dt;
  while (m.strobePhase > 1.0) m.strobePhase -= 1.0;

  UpdateEngineSounds();
  UpdateGear(dt);
  UpdateDoor(dt);

  // Needs the matrix of this step's pose, so it must stay after UpdateMatrix.
  TransformPoint(&world, &kDoorPoint, &gCabinDoorPoint);
  gHelicopterServices.updateCabin(this, dt);
  // A request lives for one cabin update; one that could not be carried out is dropped, not kept
  // waiting.
  for (int32_t& request : cabinRequests) request = 0;
  hoist->Update(dt);
  return 0;
}

void Helicopter::HandleMessage(Message* message) {
  if (!message) return;
  // The command is tested too, so a door that has just been told to close no longer counts as
  // open.
  const bool doorOpen = doorOpening >= 0.97 && doorCommand == 1;
  switch (message->id) {
    case kRotateHoist:
      if (doorOpen)
        hoist->HandleMessage(message);
      else
        gHelicopterServices.consoleMessage("DoorIsNotOpen");
      break;
    case kToggleDoor:
      if (doorCommand == 0) {
        doorCommand = 1;
        gHelicopterServices.sayDoorOpen();
        gHelicopterServices.consoleMessage("OpeningHoistDoor");
      } else if (hoist->HookInUse()) {
        gHelicopterServices.consoleMessage("HoistIsInUse");
      } else if (hoist->boomPosition <= 0.01 && hoist->boomCommand == 1) {
        doorCommand = 0;
        gHelicopterServices.consoleMessage("ClosingHoistDoor");
        gHelicopterServices.sayDoorClosed();
      } else {
        gHelicopterServices.consoleMessage("HoistIsNotSecure");
      }
      break;
    case kReleaseDiver:
    case kHookOnRope:
    case kRigBasket:
    case kRigSling:
    case kRigLitter: {
      static constexpr int kRequestOf[] = {0, 4, 1, 2, 3};  // 6..10 to the request order
      // For example kRigSling is 9, index 3 in the table, and sets request 2. Repeats before the
      // next step merge into one.
      cabinRequests[kRequestOf[message->id - kReleaseDiver]] = 1;
      break;
    }
    case kWinch:
      // Unlike the hoist command, a winch command with the door shut is dropped without a message.
      if (doorOpen) {
        if (message->param == 1) gHelicopterServices.sayTakingTheLoad();
        hoist->HandleMessage(message);
      }
      break;
    default:
      break;
  }
}

// Destroyed units are passed over, so with all three gone the answer is 1. A unit halfway down, at
// 0.5, also counts as up.
int32_t Helicopter::IsGearUp() const {
  for (const LandingGearUnit& u : gear)
    if (u.state == kPartIntact && u.extension > 0.91) return 0;
  return 1;
}

double HelicopterEnterArea(double x, double altitude, double z, double distance,
                           double heading) {
  const double time = FlightModel::EnterArea(x, altitude, z, distance, heading);
  Helicopter* h = gHelicopter;
  if (!h) return time;
  // The helicopter and whatever hangs below it arrive together: the cable's
  // points move by the same shift, so no rope is stretched across the map.
  const Vec3 before = h->position;
  // Altitude is positive upwards: 100 becomes y = -99.55 with the mesh offset.
  h->position = {x, -altitude + 0.45, z};
  h->angles = {heading, 0.0, 0.0};
  h->UpdateMatrix();
  const Vec3 shift = {h->position.x - before.x, h->position.y - before.y,
                      h->position.z - before.z};
  if (h->hoist && h->hoist->cable) h->hoist->cable->Shift(shift);
  if (gTransitShift) gTransitShift(shift);
  return time;
}
