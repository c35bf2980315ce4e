// The rescue hoist: boom swing with its sounds, the cable guard, the hatch,
// the head point and the cable's step.
#include "heli/hoist/Hoist.h"

#include <cmath>

#include "engine/frame/Recorders.h"
#include "engine/math/Geometry.h"
#include "engine/mesh/Mesh.h"
#include "heli/helicopter/Helicopter.h"
#include "heli/helicopter/HelicopterSound.h"
#include "heli/hoist/HoistCable.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Mesh* gHatchMesh = nullptr;
// The boom voice as it stood at the end of the previous step; Update uses it to decide whether a
// stroke ends with a lock sound.
VoiceHandle gPreviousBoomSound = kNoVoice;

// Returns p moved by a, b and c along the axes x, y and z, turning a local offset into a world
// point.
Vec3 Along(const Vec3& p, double a, const Vec3& x, double b, const Vec3& y, double c,
           const Vec3& z) {
  return {p.x + a * x.x + b * y.x + c * z.x, p.y + a * x.y + b * y.y + c * z.y,
          p.z + a * x.z + b * y.z + c * z.z};
}

}  // namespace

// The cable is handed the address of headPoint, so this hoist must stay in place while the cable
// exists.
Hoist::Hoist(Helicopter* owner) : helicopter(owner) {
  boomMesh = LoadMesh("helhoist.bsp");
  gHatchMesh = LoadMesh("helhoiha.bsp");
  gPreviousBoomSound = kNoVoice;
  cable = new HoistCable(owner, &headPoint);
  gHoistCable = cable;
}

Hoist::~Hoist() {
  if (boomSound != kNoVoice) gHelicopterSound.stop(boomSound);
  delete cable;
  // The boom and hatch meshes were loaded with this hoist.
  delete boomMesh;
  boomMesh = nullptr;
  delete gHatchMesh;
  gHatchMesh = nullptr;
}

// Position 0 with command 1 is the boom at rest fully out, so the next Update starts no stroke.
void Hoist::Reset() {
  boomCommand = previousBoomCommand = 1;
  boomPosition = 0.0;
  headPoint = kZeroVector;
  autoBoom = 0;
  autoTarget = 0;
  cable->Reset(&headPoint);
}

// The target uses boomCommand's values: 0 brings the boom in, 1 puts it out.
void Hoist::SetAutoBoom(int32_t on, int32_t target) {
  autoBoom = on;
  autoTarget = target;
}

bool Hoist::HookInUse() const {
  return cable->load != nullptr || cable->device != kDeviceHookOnly;
}

void Hoist::HandleMessage(Message* message) {
  if (!message) return;
  if (message->id == kRotateHoist) {
    boomCommand = boomCommand == 0 ? 1 : 0;
  } else if (message->id == kWinch) {
    cable->HandleMessage(message);
  }
}

int Hoist::Update(double dt) {
  if (boomSound != kNoVoice) gHelicopterSound.update(boomSound, 1.0, 1.0, &position, nullptr);

  // Reapplied each step, so it overrides a manual toggle. It comes before the cable guard, which
  // therefore has the last word.
  if (autoBoom) {
    if (autoTarget == 0 && boomCommand == 1) boomCommand = 0;
    if (autoTarget == 1 && boomCommand == 0) boomCommand = 1;
  }

  // The boom never comes in with more than 1.3 m of cable out.
  if (cable->length > 1.3 && boomCommand == 0) {
    // Past half way in, the cable is shortened to 1.3 and the winch stopped; before that the boom
    // is sent out again. At position 0.2 with 2 m out, the command becomes 1.
    if (boomPosition >= 0.5) {
      cable->SetLength(1.3);
      cable->winchSpeed = 0.0;
      cable->winchCommand = 0;
    } else {
      boomCommand = 1;
    }
  }

  if (boomCommand == 0) {
    if (boomPosition != 1.0) {
      if (boomSound == kNoVoice)
        boomSound = gHelicopterSound.play("hoist", 1.0, 1.0, &position, nullptr);
      // A full stroke takes three seconds.
      boomPosition += dt / 3.0;
      if (boomPosition >= 1.0) {
        // A stroke that starts and ends within one step has no voice from the step before and so
        // makes no lock sound.
        if (gPreviousBoomSound != kNoVoice)
          gHelicopterSound.play("hoist_dunk", 1.0, 1.0, &position, nullptr);
        boomPosition = 1.0;
        if (boomSound != kNoVoice) gHelicopterSound.stop(boomSound);
        boomSound = kNoVoice;
      }
    }
  } else if (boomCommand == 1) {
    if (boomPosition != 0.0) {
      if (boomSound == kNoVoice)
        boomSound = gHelicopterSound.play("hoist", 1.0, 1.0, &position, nullptr);
      boomPosition -= dt / 3.0;
      if (boomPosition <= 0.0) {
        boomPosition = 0.0;
        if (gPreviousBoomSound != kNoVoice)
          gHelicopterSound.play("hoist_dunk", 1.0, 1.0, &position, nullptr);
        if (boomSound != kNoVoice) gHelicopterSound.stop(boomSound);
        boomSound = kNoVoice;
      }
    }
  }
  gPreviousBoomSound = boomSound;
  previousBoomCommand = boomCommand;

  // The boom on the helicopter, turned in about its own y axis.
  const Helicopter& h = *helicopter;
  // Takes over the helicopter's position and axes first, because the mounting offset below is
  // measured along them, before the boom's own turn.
  WorldObject::SetPosition(h.position);
  angles = h.angles;
  BuildAxes();
  position = Along(position, 0.72958, axisX, 0.012052, axisY, 1.0275, axisZ);
  UpdateMatrix();
  // Position 1 is a quarter turn; 0.5 gives 45 degrees.
  RotateY(-boomPosition * kPi / 2.0, &world);
  SetFromMatrix();

  headPoint = Along(position, 0.6, axisX, -0.155, axisY, -0.01, axisZ);

  hatchPosition = Along(h.position, 0.50855, h.axisX, 0.06724, h.axisY, 1.41, h.axisZ);
  Transform hatch = kIdentityTransform;
  RotateY(h.angles.yaw, &hatch);
  RotateX(h.angles.pitch, &hatch);
  RotateZ(h.angles.roll, &hatch);
  // The hatch turns twice as fast as the boom: 90 degrees at position 0.25, and the full 180 from
  // 0.5 onwards.
  RotateZ(-std::fmin(2.0 * boomPosition, 1.0) * kPi, &hatch);
  MatrixToAngles(&hatch, &hatchAngles);

  // Must follow the head point's update, so that the cable works from this step's boom position.
  cable->Update(dt);
  // The winch of this very step must not carry the cable past the guard.
  if (boomCommand == 0 && boomPosition >= 0.5 && cable->length > 1.3) cable->SetLength(1.3);
  return 0;
}

void Hoist::Draw() {
  if (boomMesh) QueueMesh(boomMesh, &position, &angles, 1.0, 0);
  if (gHatchMesh) QueueMesh(gHatchMesh, &hatchPosition, &hatchAngles, 1.0, 0);
  cable->Draw();
}
