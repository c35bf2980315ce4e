#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"
#include "heli/flight/RopeNodes.h"
#include "world/objects/WorldObject.h"

struct Mesh;
struct TextureRecord;
class Helicopter;

enum RescueDevice : int32_t {
  kDeviceHookOnly = 0,
  kDeviceBasket = 1,
  kDeviceSling = 2,
  kDeviceLightBasket = 3,
  kDeviceLitter = 4,
};

enum HoistLoadKind : int32_t {
  kLoadNone = 0,
  kLoadVictim = 1,
  kLoadCargo = 2,
  kLoadSwimmer = 4,
  kLoadSlingPerson = 5,
};

// The rescue hoist's steel cable with its hook: 41 points hanging from the
// hoist head (0 the head, 39 the hook, 40 trailing it), paid out and wound
// in by the winch, carrying a rescue device and a load. The Hoist owns it;
// gHoistCable points to it. Its position is the hook's after each step.
class HoistCable : public WorldObject {
 public:
  HoistCable(Helicopter* helicopter, Vec3* headPoint);
  ~HoistCable() override;

  void Draw() override;
  int Update(double dt) override;
  void HandleMessage(Message* message) override;

  void Reset(Vec3* headPoint);
  void SetLength(double length);
  void SetAutoLength(int32_t on, double length);
  // 0 (refused) while a load hangs on the hook; a device outside 0..4 is
  // the hook only.
  int32_t SetDevice(int32_t device);
  // Null unhooks the load and shows the device again. Always 1.
  int32_t AttachLoad(WorldObject* object, int32_t kind, int32_t mode, double mass);
  // The load goes back to the helicopter's place by its kind; the cable is
  // wound in to 0.2 m with the hook only.
  void ReleaseLoad();
  // Every point moved with the helicopter (area transit).
  void Shift(const Vec3& shift);

  RopeNode points[kRopeNodeCount];
  double maxLength = 30.0;
  double segmentLength = 30.0 / 39.0;
  double totalMass = 5.1;
  double segmentMass = 5.1 / 39.0;
  int32_t winchCommand = 0;  // 0 stop, 1 up (in), 2 down (out)
  int32_t lastCommand = 0;
  double length = 0.2;
  double winchSpeed = 0.0;
  int32_t wholeSegments = 0;
  int32_t firstPoint = 39;
  VoiceHandle winchVoice = kNoVoice;
  Vec3* headPoint = nullptr;
  Helicopter* owner = nullptr;
  int32_t loadKind = kLoadNone;
  int32_t loadMode = 0;  // 0 into the cabin, 1 released at the surface, 2 direct hoister
  double loadMass = 0.0;
  WorldObject* load = nullptr;
  uint8_t loadOnGround = 0;
  Mesh* deviceMesh = nullptr;
  double deviceMass = 0.0;
  int32_t device = kDeviceHookOnly;
  Vec3 attachOffset = kZeroVector;
  Vec3 hookPosition = kZeroVector;
  Angles loadAngles = {0, 0, 0};
  int32_t autoLength = 0;
  double autoTarget = 0.2;

  // Shared by the one cable.
  double loadHeadingOffset = 0.0;
  double loadRadius = 0.0;
  double partialLength = 0.0;
  Vec3 attachPoint = kZeroVector;
  TextureRecord* ropeTexture = nullptr;
  Mesh* deviceMeshes[5] = {};  // by RescueDevice; 0 none

 private:
  void Layout();
  void KeepAboveGround();
  void CarryLoad();
  void CollidePath();
  void CollideSegments();
  void PullDown(int i);
};

extern HoistCable* gHoistCable;
// The hook's position after the last cable step.
extern Vec3 gHookPoint;
