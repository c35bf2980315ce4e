#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

class WorldObject;

// The crew's work at the cabin door (Helicopter::UpdateCabin and its
// operations in HelicopterCabin.cpp). One helicopter, so one record;
// Helicopter::ResetCabin clears the rigging, swimmer-out and delivering
// flags and the stowed positions, the step and the operations the rest.
struct CabinState {
  Vec3 doorPoint = kZeroVector;   // gCabinDoorPoint at the start of the step
  Angles doorAngles = {0, 0, 0};  // facing of a person who leaves by the door
  double heightOverGround = 0.0;  // m, of the helicopter's origin less 2.5
  int32_t rigging = 0;            // a device is being put on or taken off
  int32_t riggingMode = 0;        // 1 put on, 0 take off
  double rigTimer = 0.0;          // s
  int32_t riggedDevice = 0;       // RescueDevice
  // 0 at its cabin spot .. 1 at the hook: basket, sling, litter.
  double stowed[3] = {0, 0, 0};
  double rigLength = 0.0;  // m, the automatic cable length of the operation
  int32_t swimmerOut = 0;  // the swimmer or the direct hoister is out
  int32_t delivering = 0;  // a cargo is being handed out by the hoist
  double deliveryTimer = 0.0;
  WorldObject* deliveredObject = nullptr;
  int32_t deliveryPlace = 0;
  int32_t deliveryKind = 0;  // HoistLoadKind
};

extern CabinState gCabinState;

// The cable lengths the devices are rigged at (m).
constexpr double kRigLengthBasket = 0.6;
constexpr double kRigLengthSling = 1.0;
constexpr double kRigLengthLitter = 0.85;

// The mission types with a person operation at the door (MissionType).
constexpr int32_t kCabinLandAndPickup = 1;
constexpr int32_t kCabinLandOnObjectAndPickup = 3;
constexpr int32_t kCabinDirectHoisting = 5;
constexpr int32_t kCabinHoistDeliver = 9;
constexpr int32_t kCabinRescueSwimmer = 11;

// The crew members the operations send (HelperType) and the procedure
// errors they report.
constexpr int32_t kCabinHelperStretcher = 1;
constexpr int32_t kCabinHelperSwimmer = 2;
constexpr int32_t kCabinHelperDirectHoister = 3;
constexpr int32_t kErrorSwimmerDroppedTooHigh = 5;
constexpr int32_t kErrorSwimmerBeforeReady = 6;
constexpr int32_t kErrorEquipmentBeforeReady = 11;
constexpr int32_t kErrorStretcherBeforeReady = 14;
constexpr int32_t kErrorDeviceBeforeReady = 15;
