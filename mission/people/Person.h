#pragma once
#include <cstdint>

#include "mission/data/HealthRecord.h"
#include "mission/people/Actor.h"

struct HumanModelSet;

// The movement states of a person, as the mission files write them.
enum MovementState : int32_t {
  Standing = 0,
  Laying = 1,
  Kneeling = 2,
  Walking = 3,
  Running = 4,
  Swimming = 5,
  Sitting = 6,
  LayingInWater = 7,
  OnRope = 8,
  InAir = 9,
  InHeli = 10,
  SittingOnEdge = 11,
};

// The pose slot of a HumanModelSet a state shows; the standing pose for a
// value outside the table.
int PoseSlotOfState(int32_t state);

// How hard the rotor downwash hurts people in the water: 1.0, and 0.5 while
// the rescue swimmer moves.
extern double gDownwashRate;

// Every human figure: victims, bystanders, spectators and the crew members
// that leave the cabin. People face along their negative local z axis.
class Person : public Actor {
 public:
  // Civilian figure, 80 kg, no mesh, then standing.
  Person();

  void Draw() override;
  // A new state shows its pose; the present one again changes nothing, so a
  // mesh other code put in place stays.
  void SetState(int32_t value) override;
  // Death, downwash, motion and render pose of one step; 0.
  int Move(double dt) override;
  // Harm of the rotor downwash while in the water.
  virtual void ApplyDownwash(double dt);

  void ReduceHealth(double amount) { health.health -= amount; }

  // The speed step of the present state (falling and water rings too).
  void StepMotion(double dt);
  // One step on open ground or in the water, steering around obstacles.
  int MoveFree(double dt);
  // One step on the parent's deck, in the parent's frame.
  int MoveOnParent(double dt);

  double walkSpeed = 2.0;  // m/s
  double runSpeed = 4.0;
  double swimSpeed = 5.0;
  double accel = 2.0;  // m/s^2, SpeedControl's limit
  double turnStep = 0.06;  // rad per step
  int32_t followGround = 0;
  Vec3 previousPosition = kZeroVector;
  int32_t avoiding = 0;
  double avoidSide = 1.0;
  WorldObject* lastObstacle = nullptr;
  Vec3 poseOffset = kZeroVector;  // own axes
  Vec3 renderPosition = kZeroVector;
  Angles renderAngles = {0, 0, 0};
  Vec3 toTarget = kZeroVector;
  double targetDistance = 0.0;
  double targetDistanceFlat = 0.0;
  HealthRecord health;
  HumanModelSet* models = nullptr;
  WorldObject* interest = nullptr;
  Vec3 approachAxis = kZeroVector;  // zero: from any side
  // What this person carries moves with it, so it is never in its way.
  WorldObject* carried = nullptr;
  // Until the first move the render pose follows the pose itself, so a
  // frame recorded before it (a mission that starts paused) and the first
  // obstacle query see the person where it is.
  bool moved = false;
  const Vec3& DrawPosition() const { return moved ? renderPosition : position; }
  const Angles& DrawAngles() const { return moved ? renderAngles : angles; }

 protected:
  // The facing turned toward wanted (x and z) by at most turnStep; the
  // facing before the turn, and the speed factor of the turn in *k.
  Vec3 TurnTowards(const Vec3& wanted, double* k);
  // Rings on the water: a swimmer's small one, a fall's large one.
  void LeaveRing(const Vec3& normal, double startSize, double endSize, double lifetime,
                 double level);
};
