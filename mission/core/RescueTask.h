#pragma once
#include <cstdint>

#include "engine/math/MathLib.h"

class WorldObject;

// One piece of work the mission file asks for: hoist up, set down with the
// hoist, unload from the landed helicopter, or inspect a vessel. The build
// creates them, gMission keeps and frees them.
class RescueTask {
 public:
  enum Kind : int32_t {
    kDone = 0,
    kHoistDeliver = 1,
    kHoistPickup = 2,
    kUnloadAtSite = 3,
    kUnloadAtObject = 4,
    kInspect = 7,
  };

  void SetSubject(WorldObject* object, int32_t kindOfSubject);
  void SetPickup(WorldObject* object, const Vec3& point, int32_t neededDevice, double radius,
                 double time);
  void SetDelivery(WorldObject* object, const Vec3& point, double radius, double time);
  void SetRadiusAndTime(double radius, double time);
  void Remind(int textId);
  void Update(double dt);
  void DrawMarker();
  // Drops every reference to the object (it is about to be deleted).
  void Forget(const WorldObject* object);

  WorldObject* subject = nullptr;
  int32_t kind = 0;
  RescueTask* next = nullptr;
  WorldObject* pickupObject = nullptr;
  Vec3 pickupPoint = kZeroVector;
  double pickupRadius = 2.0;
  double pickupTime = 0.0, pickupTimer = 0.0;
  WorldObject* deliveryObject = nullptr;
  Vec3 deliveryPoint = kZeroVector;
  double deliveryRadius = 2.0;
  double deliveryTime = 0.0, deliveryTimer = 0.0;
  double reminderTimer = 5.0;
  double unloadPromptTimer = 15.0;
  Vec3 hookOffset = kZeroVector;
  int32_t subjectKind = 0;
  double inspectTime = 0.0, inspectLeft = 0.0;
  double inspectRadiusSquared = 0.0;
  double inspectMessageTimer = 0.0;
  bool inspectEntered = false;
  int32_t device = 0;

 private:
  void UpdateHoistPickup(double dt);
  void UpdateHoistDelivery(double dt);
  void UpdateUnload();
  Vec3 DeliveryPlace() const;
};
