/*
 * Holds what the people have in common: the pose for each state, harm from the downwash, and the
 * order of a motion step. Move measures the way to the target, applies the harm, settles death,
 * and only then moves the figure, on its parent or freely. The drawn placement is worked out last,
 * from the new position.
 */
#include "mission/people/Person.h"

#include <cmath>
#include <cstring>

#include "engine/frame/Recorders.h"
#include "mission/data/HumanModels.h"
#include "mission/people/Downwash.h"

double gDownwashRate = 1.0;

namespace {
// Pose slot by MovementState 0..11.
constexpr int kPoseSlots[] = {5, 0, 2, 6, 7, 14, 3, 16, 13, 8, 3, 4};
constexpr int kStandingSlot = 5;
// Health a second lost right under the rotor.
constexpr double kDownwashHarm = 1.6666666666666667;
}  // namespace

// A state outside the table, such as the initial -1, gives the standing pose.
int PoseSlotOfState(int32_t state) {
  if (state < 0 || state >= int32_t(sizeof kPoseSlots / sizeof kPoseSlots[0])) return kStandingSlot;
  return kPoseSlots[state];
}

Person::Person() {
  mass = 80.0;
  mesh = nullptr;
  state = -1;
  models = gHumanModels.RandomTextureSet("_");
  Person::SetState(Standing);
}

// Setting the same state again does nothing, so after a change of models the state must first be
// put to -1 for the mesh to follow.
void Person::SetState(int32_t value) {
  if (value == state) return;
  state = value;
  mesh = models ? models->Pose(PoseSlotOfState(value)) : nullptr;
}

// Only people in the water are harmed. At 15 m from the helicopter and a rate of 1, the loss is
// 0.25 * 1.667, about 0.42 health a second.
void Person::ApplyDownwash(double dt) {
  if (health.health <= 0.0) return;
  if (state != Swimming && state != LayingInWater) return;
  double d = DownwashFactorAt(position) * gDownwashRate * dt * kDownwashHarm;
  health.downwashExposure += d;
  health.health -= d;
}

int Person::Move(double dt) {
  previousPosition = position;
  toTarget = {target.x - position.x, 0.0, target.z - position.z};
  double dy = target.y - position.y;
  targetDistanceFlat = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
  targetDistance = std::sqrt(targetDistanceFlat * targetDistanceFlat + dy * dy);
  ApplyDownwash(dt);
  if (health.health <= 0.0 || health.timeToDeath < 0.0) {
    health.health = 0.0;
    std::strcpy(health.text, "Dead");
    // Other states keep their pose at death.
    if (state == Walking || state == Running)
      SetState(Laying);
    else if (state == Swimming)
      SetState(LayingInWater);
  }
  if (parent)
    MoveOnParent(dt);
  else
    MoveFree(dt);
  UpdateMatrix();
  // poseOffset is in the body's own axes, so it turns with the figure; position itself stays
  // unshifted.
  renderPosition = {position.x + axisX.x * poseOffset.x + axisY.x * poseOffset.y +
                        axisZ.x * poseOffset.z,
                    position.y + axisX.y * poseOffset.x + axisY.y * poseOffset.y +
                        axisZ.y * poseOffset.z,
                    position.z + axisX.z * poseOffset.x + axisY.z * poseOffset.y +
                        axisZ.z * poseOffset.z};
  renderAngles = angles;
  moved = true;
  return 0;
}

void Person::Draw() {
  if (!mesh) return;
  QueueMesh(mesh, &DrawPosition(), &DrawAngles(), 1.0, 0);
}
