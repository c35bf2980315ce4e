#pragma once
#include <cstdint>

struct Message;
class WorldObject;

// The rescue hoist as far as the helicopter needs it until the hoist and its
// cable are built: the boom stays out and secure, nothing hangs on the hook,
// and commands passed to it are dropped.
class Hoist {
 public:
  explicit Hoist(WorldObject* owner) : owner_(owner) {}
  void Reset() { boomPosition = 0.0; boomCommandOut = 1; }
  void Update(double) {}
  void Draw() {}
  void HandleMessage(Message*) {}
  // A load of any kind or a rescue device on the hook.
  bool HookInUse() const { return false; }

  double boomPosition = 0.0;  // 0 fully out
  int32_t boomCommandOut = 1;

 private:
  WorldObject* owner_;
};
