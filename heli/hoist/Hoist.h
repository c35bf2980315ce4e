#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"
#include "engine/sound/SoundEngine.h"
#include "world/objects/WorldObject.h"

struct Mesh;
class Helicopter;
class HoistCable;

// The rescue hoist above the cabin door: the boom swinging between out
// (position 0, the cable hangs outside) and in (1, at the door opening),
// the hatch that flips as it swings, and the cable from the boom's head.
// Its pose is the boom's. The helicopter owns one and updates it last.
class Hoist : public WorldObject {
 public:
  explicit Hoist(Helicopter* helicopter);
  ~Hoist() override;

  void Draw() override;
  int Update(double dt) override;
  // RotateHoist toggles the boom command; Winch goes to the cable.
  void HandleMessage(Message* message) override;

  void Reset();
  // The cabin operations steer the boom: target 0 in, 1 out.
  void SetAutoBoom(int32_t on, int32_t target);
  // A load of any kind or a rescue device on the hook.
  bool HookInUse() const;

  Mesh* boomMesh = nullptr;
  Helicopter* helicopter = nullptr;
  int32_t boomCommand = 1;  // 1 swing out, 0 swing in
  int32_t previousBoomCommand = 1;
  VoiceHandle boomSound = kNoVoice;
  double boomPosition = 0.0;  // 0 fully out .. 1 fully in
  Vec3 headPoint = kZeroVector;
  int32_t autoBoom = 0;
  int32_t autoTarget = 0;
  HoistCable* cable = nullptr;  // owned

  // The hatch's pose (drawing and tests).
  Vec3 hatchPosition = kZeroVector;
  Angles hatchAngles = {0, 0, 0};
};
