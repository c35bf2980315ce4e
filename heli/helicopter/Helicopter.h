#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"
#include "heli/flight/FlightModel.h"
#include "world/collision/CollisionResult.h"
#include "world/objects/WorldObject.h"

struct Mesh;
struct TextureRecord;
struct CollisionModel;
class Hoist;

// The player's helicopter, the one gHelicopter. Not kept in the object grid:
// the simulation step drives it directly.
//
// How the simulation uses it (mission/Simulation.cpp):
//   InitSimulation:  gHelicopter = new Helicopter();   (after the resource
//                    lists, landscape and collision system are loaded; it
//                    calls FlightModel::Init and binds gFlightWorld's damage
//                    hooks and the segment query's self)
//   StartMission:    gHelicopter->Place(physics, crashes, startKind, x, z,
//                    height, 100, velocity, angles);
//   SimCallback:     gHelicopter->Update(1.0 / 30) unless paused, then
//                    gHelicopter->Draw() every step (also while paused),
//                    between SetHandOverData and the publish.
//   Camera::Update:  gHelicopter->HandleMessage(&m) with a HelicopterCommand.
//   app/Bindings:    gHelicopterServices (HelicopterServices.h) and
//                    gAreaServerServices.enterArea = HelicopterEnterArea.

enum HelicopterCommand : int32_t {
  kRotateHoist = 4,
  kToggleDoor = 5,
  kReleaseDiver = 6,
  kHookOnRope = 7,
  kRigBasket = 8,
  kRigSling = 9,
  kRigLitter = 10,
  kWinch = 11,  // parameter 1 up, 2 down
};

// What damage and explosion address.
enum HelicopterPart : int32_t {
  kPartHull = 0,
  kPartTailRotor = 1,
  kPartGearUnit0 = 2,
  kPartGearUnit2 = 3,
  kPartGearUnit1 = 4,
};

constexpr int32_t kPartIntact = 4;
constexpr int32_t kPartDestroyed = 3;

enum LandedState : int32_t {
  kAirborne = 0,
  kLandedOnGround = 1,
  kLandedOnObject = 2,
};

// The view modes the helicopter looks at (ViewMode).
constexpr int32_t kViewCockpit = 0;
constexpr int32_t kViewDoor = 10;
constexpr int32_t kViewInstruments = 11;

constexpr int kGearUnitCount = 3;
constexpr int kCabinRequestCount = 5;

struct LandingGearUnit {
  Mesh* strutMesh = nullptr;
  CollisionModel* strutModel = nullptr;
  Vec3 strutAxes[3] = {kUnitX, kUnitY, kUnitZ};  // world
  Vec3 mountPoint = kZeroVector;  // helicopter axes
  Vec3 strutPosition = kZeroVector;
  Angles strutAngles = {0, 0, 0};
  Vec3 wheelOffset = kZeroVector;  // strut axes
  Vec3 wheelPosition = kZeroVector;
  Angles wheelAngles = {0, 0, 0};
  double wheelTurn = 0.0;
  Mesh* wheelMesh = nullptr;
  CollisionModel* wheelModel = nullptr;
  double extension = 0.0;    // 0 retracted .. 1 down
  double compression = 0.0;  // m
  double steering = 0.0;     // rad
  double wheelSpin = 0.0;    // rad/s
  int32_t state = kPartIntact;
  int32_t exploded = 0;  // its debris was thrown since the last placement
};

class Helicopter : public WorldObject {
 public:
  // Loads the meshes, textures and collision models (each missing one logged
  // once), builds the hoist and calls FlightModel::Init.
  Helicopter();
  ~Helicopter() override;

  // The airframe and its effects into the current frame packet; nothing for
  // a wreck.
  void Draw() override;
  // One step: the flight model, pose, landing detection, lights, sounds,
  // gear, door, door point, cabin and hoist. Always 0.
  int Update(double dt) override;
  // HelicopterCommand dispatch; other ids are ignored.
  void HandleMessage(Message* message) override;

  // The start of a mission. physicsModel 0 Arcade, 1 Realistic; startKind
  // 0 on the ground (2.5 m up), 1 and 2 at height above the ground.
  void Place(int32_t physicsModel, int32_t crashes, int32_t startKind, float x, float z,
             float height, float fuel, const Vec3& startVelocity, const Angles& startAngles);
  // 1 unless an intact gear unit is extended above 0.91.
  int32_t IsGearUp() const;

  // The crew's work at the cabin door (heli/cabin/). ResetCabin clears the
  // requests, the rigging, swimmer-out and delivering flags and the stowed
  // positions; UpdateCabin runs the step's requests after the door point is
  // published and before the hoist.
  void ResetCabin();
  void UpdateCabin(double dt);
  // 1 when the device may be rigged now; a refusal shows its console text.
  int32_t CanRigDevice(int32_t device);
  // Starts putting the device on, or taking it off when it is on the hook.
  int32_t RigDevice(int32_t device);
  // The person operation of each mission type.
  void SendStretcherTeam();          // 1 LandAndPickup
  void SendStretcherTeamOnObject();  // 3 LandOnObjectAndPickup
  void HandleDirectHoisting();       // 5 DirectHoisting
  void HandleHoistDeliver();         // 9 HoistDeliver
  void HandleRescueSwimmer();        // 11 RescueSwimmer
  // The rescue devices not on the hook, in the cabin.
  void DrawStowedDevices();

  // Damage and crash (heli/damage/). The swept test of the body and rotor
  // models against the scene and the trees: 0 none, 1 body, 2 main rotor;
  // M is moved to the pose of the earliest contact only when there is one.
  int CheckCollision(Transform* M, const Vec3& displacement, const Vec3& rotation,
                     CollisionResult* result);
  void DamagePart(int32_t part);
  void ExplodePart(int32_t part);

  // Engine sounds, landing gear and door of one step (Update calls them).
  void UpdateEngineSounds();
  void UpdateGear(double dt);
  void UpdateDoor(double dt);

  Mesh* bodyMesh = nullptr;
  Mesh* doorMesh = nullptr;
  TextureRecord* shadowTexture = nullptr;
  TextureRecord* rotorDiscTexture = nullptr;
  TextureRecord* tailDiscTexture = nullptr;
  CollisionBody* bodyCollision = nullptr;   // owned (also the base body)
  CollisionBody* rotorCollision = nullptr;  // owned
  VoiceHandle cockpitEngineSound = kNoVoice;
  double rotorDiscAngle = 0.0;  // [0, 2 pi)
  int32_t hullState = kPartIntact;
  int32_t tailRotorState = kPartIntact;
  int32_t wreckState = kPartIntact;  // 3: crashed
  double positionLightLevels[3] = {0, 0, 0};  // white, red, green
  LandingGearUnit gear[kGearUnitCount];
  FlightModelOutput lastOutput{};
  Vec3 doorMeshPosition = kZeroVector;
  int32_t doorCommand = 0;  // 1 open
  double doorOpening = 0.0;  // 0 closed .. 1 open
  Vec3 doorSlide = {0.1, 0.0, -1.1};
  double effectsTimer = 0.0;
  int32_t cabinRequests[kCabinRequestCount] = {};
  int32_t landedState = kAirborne;
  Hoist* hoist = nullptr;  // owned

 private:
  void SendStretcherTeamTo(bool onObject);
};

extern Helicopter* gHelicopter;
// The last flight-model output, copied every step.
extern FlightModelOutput gFlightModelOutput;
// The cabin door's world position, published every step.
extern Vec3 gCabinDoorPoint;

// The area switch's hand-over (AreaServerServices::enterArea): moves the
// flight model and the helicopter to the entry point and shifts whatever
// hangs below it (the transit hook); answers the transit time in seconds.
double HelicopterEnterArea(double x, double altitude, double z, double distance, double heading);

// Called with the helicopter's displacement (world axes) during an area
// transit, so the hoist cable's points move with it; null: nothing hangs.
using TransitShiftHook = void (*)(const Vec3& shift);
void SetTransitShiftHook(TransitShiftHook hook);

// Blur of a rotor at n RPM: 0 below 100, 1 above 200.
double RotorBlur(double rpm);
